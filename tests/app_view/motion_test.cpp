// The room's parts follow the game state that drives them, and only that.
#include "app/view/motion.h"

#include <gtest/gtest.h>

#include <cmath>

#include "app/view/mat4.h"
#include "engine/animation.h"
#include "engine/animator.h"
#include "engine/audio_source.h"
#include "engine/camera.h"
#include "engine/engine_fixture.h"
#include "engine/light.h"
#include "engine/mesh.h"
#include "game/motion_tags.h"

namespace qr::view {
namespace {

// Checks that a drawn part's pose changes when its driver does (an animator flag, a playing clip
// or sound, a light) and otherwise stays put. Part builds an object with the drawing beneath it,
// the test attaches the driver, and After runs engine frames, feeds the engine's clock to the
// poser and returns the last pose. Poses are compared as whole matrices, within 1e-4 per element,
// or through their origin and column lengths. The poser lives as long as the test, so each After
// call carries on from the one before.
bool SameMatrix(const Mat4& a, const Mat4& b) {
    for (std::size_t i = 0; i < 16; ++i) {
        if (std::fabs(a[i] - b[i]) > 1e-4f) {
            return false;
        }
    }
    return true;
}

// Matrices are stored column by column, so the translation sits in elements 12 to 14.
Vec3 Origin(const Mat4& m) { return {m[12], m[13], m[14]}; }
// The length of a column is the part's full extent along that axis, mesh size times scale,
// whatever the rotation.
float ColumnLength(const Mat4& m, int col) {
    const auto c = static_cast<std::size_t>(col * 4);
    return std::sqrt(m[c] * m[c] + m[c + 1] * m[c + 1] + m[c + 2] * m[c + 2]);
}

class MotionTest : public test::EngineTest {
protected:
    // A room object with a driver component on it and a drawn part beneath it.
    MeshRenderer& Part(Scene& s, Motion motion, Vec3 at, Vec3 size = {1, 1, 1}) {
        GameObject& object = s.CreateObject("Object");
        // The position belongs to the outer object and the mesh to its child. That is why tests
        // reach the driver's place through gameObject().parent().
        object.transform.localPosition = at;
        GameObject& drawing = s.CreateObject("Drawing", &object);
        MeshRenderer& mesh = drawing.AddComponent<MeshRenderer>(Shape::Box, size, nullptr);
        mesh.motion = MotionTag(motion);
        mesh.color = Color{0.5f, 0.5f, 0.5f, 1.0f};
        return mesh;
    }
    // Runs frames and poses the part after them.
    Pose After(const MeshRenderer& mesh, int frames) {
        Pose pose;
        for (int i = 0; i < frames; ++i) {
            // The engine goes first so that BeginFrame gets the time of the frame just run. The
            // part is posed on every frame, though only the last pose is returned.
            engine.Frame(test::kFrame);
            poser.BeginFrame(engine.time().time, engine.time().deltaTime, 1);
            pose = poser.PoseOf(mesh);
        }
        return pose;
    }
    MotionPoser poser;
};

TEST_F(MotionTest, StillPartStandsAtItsPositionPlusOffsetRotatedAndScaled) {
    MeshRenderer* mesh = nullptr;
    Load([&](Scene& s) {
        mesh = &Part(s, Motion::None, {1, 2, 3}, {2, 1, 1});
        // The offset is not stretched by the scale set below: the expected height is 2 + 0.5 =
        // 2.5, where a scaled offset would give 3.5.
        mesh->offset = {0, 0.5f, 0};
        mesh->gameObject().transform.localScale = {1, 3, 1};
        mesh->gameObject().transform.localEulerDegrees = {0, 90, 0};
    });
    const Mat4 m = After(*mesh, 1).model;
    const Vec3 o = Origin(m);
    EXPECT_NEAR(o.x, 1.0f, 1e-5f);
    EXPECT_NEAR(o.y, 2.5f, 1e-5f);
    EXPECT_NEAR(o.z, 3.0f, 1e-5f);
    EXPECT_NEAR(ColumnLength(m, 0), 2.0f, 1e-5f);
    EXPECT_NEAR(ColumnLength(m, 1), 3.0f, 1e-5f);
    // Turned a quarter about y: the part's x axis now points along -z.
    const Vec3 tip = TransformPoint(m, {0.5f, 0, 0});
    // The tip is half of the extent of 2, so 1 unit from the centre (1, 2.5, 3). Turned towards
    // -z, it ends at z = 2 with x unchanged.
    EXPECT_NEAR(tip.x, 1.0f, 1e-4f);
    EXPECT_NEAR(tip.z, 2.0f, 1e-4f);
}

TEST_F(MotionTest, FanTurnsWhileUseIsTrueAndComesToRestWhenFalse) {
    MeshRenderer* blade = nullptr;
    Animator* animator = nullptr;
    Load([&](Scene& s) {
        blade = &Part(s, Motion::FanBlades, {0, 3, 0}, {1.2f, 0.05f, 0.2f});
        // Sets the blade 0.4 away from the hub, the distance checked at the end.
        blade->offset = {0.4f, 0, 0};
        animator = &blade->gameObject().parent()->AddComponent<Animator>();
        animator->SetBool("Use", true);
    });
    const Mat4 a = After(*blade, 1).model;
    const Mat4 b = After(*blade, 5).model;
    EXPECT_FALSE(SameMatrix(a, b));
    animator->SetBool("Use", false);
    // The pose is thrown away; the call is there to let the poser slow the fan to a stop before
    // two later poses are compared.
    After(*blade, 120);  // spins down
    const Mat4 c = After(*blade, 1).model;
    const Mat4 d = After(*blade, 10).model;
    EXPECT_TRUE(SameMatrix(c, d));
    // The blade turns about the hub, not about itself: its distance from the hub holds.
    const Vec3 hub{0, 3, 0};
    EXPECT_NEAR(Length(Origin(d) - hub), 0.4f, 1e-4f);
}

TEST_F(MotionTest, CurtainGathersWhenOpenAndHangsFullWidthWhenClosed) {
    MeshRenderer* cloth = nullptr;
    Animator* animator = nullptr;
    Load([&](Scene& s) {
        cloth = &Part(s, Motion::Curtain, {0, 2, -3}, {1.5f, 2, 0.05f});
        animator = &cloth->gameObject().parent()->AddComponent<Animator>();
        animator->SetBool("Use", true);
    });
    // Column 0 is the cloth's width. Both states get 60 frames to settle before they are measured.
    const float open = ColumnLength(After(*cloth, 60).model, 0);
    animator->SetBool("Use", false);
    const float closed = ColumnLength(After(*cloth, 60).model, 0);
    EXPECT_NEAR(closed, 1.5f, 1e-4f);
    // Open must be under half of the closed 1.5, so below 0.75.
    EXPECT_LT(open, closed * 0.5f);
}

TEST_F(MotionTest, UnsetUseShowsTheQuietState) {
    MeshRenderer* cloth = nullptr;
    Load([&](Scene& s) {
        cloth = &Part(s, Motion::Curtain, {0, 2, -3}, {1.5f, 2, 0.05f});
        // The animator exists but "Use" is never set on it, which must read as open and not as
        // false.
        cloth->gameObject().parent()->AddComponent<Animator>();
    });
    // Checked after a single frame, so the curtain has to start out open and not ease there from
    // its full 1.5.
    EXPECT_LT(ColumnLength(After(*cloth, 1).model, 0), 1.0f);  // open, as after a restore
}

TEST_F(MotionTest, LampSwingsOnlyWhileItsClipPlays) {
    MeshRenderer* shade = nullptr;
    Animation* swing = nullptr;
    Load([&](Scene& s) {
        shade = &Part(s, Motion::LampSwing, {0, 2.5f, 0}, {0.4f, 0.3f, 0.4f});
        swing = &shade->gameObject().parent()->AddComponent<Animation>("swing", 2.0f, true);
    });
    // The model without any motion, used as the baseline for both the idle and the stopped lamp.
    const Mat4 resting = RestingModel(*shade);
    EXPECT_TRUE(SameMatrix(After(*shade, 1).model, resting));
    swing->Play();
    EXPECT_FALSE(SameMatrix(After(*shade, 20).model, resting));
    swing->Stop();
    // One frame after Stop the lamp is exactly at rest; unlike the fan, it has no run-down.
    EXPECT_TRUE(SameMatrix(After(*shade, 1).model, resting));
}

TEST_F(MotionTest, TelephoneShakesAndTelevisionGlowsWhileTheirSoundPlays) {
    MeshRenderer* phone = nullptr;
    MeshRenderer* screen = nullptr;
    AudioSource* ring = nullptr;
    AudioSource* tv = nullptr;
    Load([&](Scene& s) {
        phone = &Part(s, Motion::Telephone, {1, 1, 0});
        ring = &phone->gameObject().parent()->AddComponent<AudioSource>("ring", true);
        screen = &Part(s, Motion::TelevisionScreen, {-1, 1, 0});
        // Each sound sits on its own part's object, so the two parts are driven independently.
        tv = &screen->gameObject().parent()->AddComponent<AudioSource>("tv", true);
    });
    EXPECT_TRUE(SameMatrix(After(*phone, 1).model, RestingModel(*phone)));
    EXPECT_FALSE(After(*screen, 1).unlit);
    ring->Play();
    tv->Play();
    EXPECT_FALSE(SameMatrix(After(*phone, 7).model, RestingModel(*phone)));
    const Pose glowing = After(*screen, 1);
    EXPECT_TRUE(glowing.unlit);
    // Part gives every mesh a base red of 0.5, so a higher value shows that the pose brightens the
    // colour as well as dropping the lighting.
    EXPECT_GT(glowing.color.r, 0.5f);
}

TEST_F(MotionTest, BulbGlowsWhileTheLightBeneathItsObjectIsOn) {
    MeshRenderer* bulb = nullptr;
    Light* light = nullptr;
    Load([&](Scene& s) {
        bulb = &Part(s, Motion::LightBulb, {0, 2.8f, 0}, {0.2f, 0.2f, 0.2f});
        // The light hangs beneath the drawing itself, not on the outer object where the other
        // tests put their drivers.
        GameObject& source = s.CreateObject("Light", &bulb->gameObject());
        light = &source.AddComponent<Light>();
    });
    // The light was never switched on explicitly, so this also relies on a new Light being
    // enabled.
    EXPECT_TRUE(After(*bulb, 1).unlit);
    light->enabled = false;
    const Pose off = After(*bulb, 1);
    EXPECT_FALSE(off.unlit);
    // Below the base red of 0.5: an unlit bulb is darkened, not just returned to its plain colour.
    EXPECT_LT(off.color.r, 0.5f);
}

TEST_F(MotionTest, BossRisesOnWakeUpAndChairTurnsWhenUseGoesFalse) {
    MeshRenderer* boss = nullptr;
    MeshRenderer* chair = nullptr;
    Animator* bossAnimator = nullptr;
    Animator* chairAnimator = nullptr;
    Load([&](Scene& s) {
        boss = &Part(s, Motion::Boss, {0, 1, -1});
        bossAnimator = &boss->gameObject().parent()->AddComponent<Animator>();
        chair = &Part(s, Motion::Chair, {0, 0.5f, -1});
        chairAnimator = &chair->gameObject().parent()->AddComponent<Animator>();
        chairAnimator->SetBool("Use", true);
    });
    // Taken before "WakeUp" is set, as the height the rise is measured from.
    const float asleepY = Origin(After(*boss, 1).model).y;
    const Mat4 facing = After(*chair, 1).model;
    bossAnimator->SetBool("WakeUp", true);
    chairAnimator->SetBool("Use", false);
    // These 90 frames move the clock on for the chair too, though it is posed only once
    // afterwards, on the next line.
    EXPECT_GT(Origin(After(*boss, 90).model).y, asleepY + 0.2f);
    EXPECT_FALSE(SameMatrix(After(*chair, 1).model, facing));
}

TEST_F(MotionTest, BossTwitchesEachTimeHeIsDisturbed) {
    MeshRenderer* boss = nullptr;
    Animator* animator = nullptr;
    Load([&](Scene& s) {
        boss = &Part(s, Motion::Boss, {0, 1, -1});
        animator = &boss->gameObject().parent()->AddComponent<Animator>();
    });
    After(*boss, 1);
    animator->SetBool("Disturbed", true);
    // Element 1 is the y part of the body's x axis. It is zero under scaling alone and leaves zero
    // only when the body tilts.
    const Mat4 twitch = After(*boss, 3).model;
    // "Disturbed" is still true here, so the twitch has to die down by itself and not wait for the
    // flag to clear.
    const Mat4 calm = After(*boss, 90).model;
    // Breathing alone only scales; a twitch tilts the body.
    EXPECT_GT(std::fabs(twitch[1]), 1e-3f);
    EXPECT_LT(std::fabs(calm[1]), 1e-4f);
    // The value does not change, so the twitch must follow the act of setting the flag; comparing
    // old and new values would miss it.
    animator->SetBool("Disturbed", true);  // again, though already true
    EXPECT_GT(std::fabs(After(*boss, 3).model[1]), 1e-3f);
}

TEST_F(MotionTest, CameraMovesAtTheLevelEndOnlyWhenAllowed) {
    Camera* camera = nullptr;
    Animator* animator = nullptr;
    Load([&](Scene& s) {
        GameObject& o = s.CreateObject("Main Camera");
        o.transform.localPosition = {0, 1.6f, 4};
        camera = &o.AddComponent<Camera>();
        camera->target = {0, 1, 0};
        animator = &o.AddComponent<Animator>();
    });
    poser.BeginFrame(engine.time().time, 0.0f, 1);
    // Before "Use" is set, the view is the camera's own even with movement allowed.
    EXPECT_TRUE(SameMatrix(poser.ViewOf(*camera, true), camera->View()));
    animator->SetBool("Use", true);
    // Only the engine runs during these frames. The poser sees a single BeginFrame afterwards, and
    // the move must already show in it.
    Frames(120);
    poser.BeginFrame(engine.time().time, test::kFrame, 1);
    // Passing false holds the camera at its own view although the animator is already in use.
    EXPECT_TRUE(SameMatrix(poser.ViewOf(*camera, false), camera->View()));
    EXPECT_FALSE(SameMatrix(poser.ViewOf(*camera, true), camera->View()));
}

TEST(Mat4, NormalMatrixUndoesNonUniformScale) {
    // Scales first, then rotates. The unequal factors matter: for a pure rotation the inverse
    // transpose equals the matrix itself, and the test would prove nothing.
    const Mat4 m = Multiply(RotationEuler({20, 35, -10}), Scaling({2, 0.5f, 3}));
    const std::array<float, 9> n = NormalMatrix(m);
    // n is the inverse transpose: n^T * m3 is the identity.
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            float sum = 0.0f;
            for (int k = 0; k < 3; ++k) {
                // Dot product of column r of n, 3 floats per column, and column c of m, 4 per
                // column. An axis scaled by 2 needs a normal column of length 1/2 to give 1.
                sum += n[static_cast<std::size_t>(r * 3 + k)] * m[static_cast<std::size_t>(c * 4 + k)];
            }
            EXPECT_NEAR(sum, r == c ? 1.0f : 0.0f, 1e-5f) << r << "," << c;
        }
    }
}

}  // namespace
}  // namespace qr::view
