// The camera's projection into the 540 x 960 reference screen (origin top left, y down).
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "engine/camera.h"
#include "engine_fixture.h"

namespace qr::test {
namespace {

// Checks how a Camera maps world points to the reference screen. SetUp loads a scene holding one
// camera 10 units from its target and looking level along -z, so expected positions follow from
// simple geometry. The tests project points through WorldToScreenPoint: x and y come back in
// screen units and z as the distance in front of the camera. The pointer belongs to the scene's
// object, so it is good only while that scene stays loaded.
class CameraTest : public EngineTest {
protected:
    // A camera at (0, 1, 10) looking down the -z axis at (0, 1, 0).
    void SetUp() override {
        Load([this](Scene& s) {
            GameObject& o = s.CreateObject("Main Camera");
            o.transform.localPosition = {0.0f, 1.0f, 10.0f};
            camera = &o.AddComponent<Camera>();
            camera->target = {0.0f, 1.0f, 0.0f};
        });
    }
    Camera* camera = nullptr;
};

TEST_F(CameraTest, PointOnTheViewAxisProjectsToTheScreenCentre) {
    for (const float z : {0.0f, 5.0f, -20.0f}) {
        const Vec3 p = camera->WorldToScreenPoint({0.0f, 1.0f, z});
        EXPECT_NEAR(p.x, kScreenWidth / 2, 1e-3f) << "z " << z;
        EXPECT_NEAR(p.y, kScreenHeight / 2, 1e-3f) << "z " << z;
        EXPECT_NEAR(p.z, 10.0f - z, 1e-3f) << "the distance in front of the camera";
    }
}

TEST_F(CameraTest, DirectionsInTheWorldGoTheSameWayOnTheScreen) {
    struct Case {
        const char* name;
        Vec3 world;
        int dx;  // sign of the screen offset from the centre
        int dy;
    };
    const Case cases[] = {
        {"right", {1.0f, 1.0f, 0.0f}, +1, 0}, {"left", {-1.0f, 1.0f, 0.0f}, -1, 0},
        {"up", {0.0f, 2.0f, 0.0f}, 0, -1},  // y grows downwards on the screen
        {"down", {0.0f, 0.0f, 0.0f}, 0, +1},  {"up and right", {1.0f, 2.0f, 0.0f}, +1, -1},
    };
    // Offsets under a thousandth count as zero, so float rounding on an axis that should not move
    // is not taken for a direction.
    const auto sign = [](float v) { return std::fabs(v) < 1e-3f ? 0 : (v > 0 ? 1 : -1); };
    for (const Case& c : cases) {
        const Vec3 p = camera->WorldToScreenPoint(c.world);
        EXPECT_EQ(sign(p.x - kScreenWidth / 2), c.dx) << c.name;
        EXPECT_EQ(sign(p.y - kScreenHeight / 2), c.dy) << c.name;
    }
}

TEST_F(CameraTest, EdgeOfTheVerticalFieldOfViewIsTheScreenEdge) {
    // The target plane is 10 units away, so half the visible height there is 10 * tan(half the
    // angle). A field of 60 degrees, for instance, would give 10 * tan(30°), about 5.77 units
    // above and below y = 1.
    const float halfHeight = 10.0f * std::tan(camera->fieldOfViewDegrees * 0.5f * std::numbers::pi_v<float> / 180.0f);
    EXPECT_NEAR(camera->WorldToScreenPoint({0.0f, 1.0f + halfHeight, 0.0f}).y, 0.0f, 0.05f);
    EXPECT_NEAR(camera->WorldToScreenPoint({0.0f, 1.0f - halfHeight, 0.0f}).y, kScreenHeight, 0.05f);
    const float halfWidth = halfHeight * camera->aspect;
    EXPECT_NEAR(camera->WorldToScreenPoint({halfWidth, 1.0f, 0.0f}).x, kScreenWidth, 0.05f);
    EXPECT_NEAR(camera->WorldToScreenPoint({-halfWidth, 1.0f, 0.0f}).x, 0.0f, 0.05f);
}

TEST_F(CameraTest, PointBehindTheCameraHasANegativeDistance) {
    EXPECT_LT(camera->WorldToScreenPoint({0.0f, 1.0f, 12.0f}).z, 0.0f);
}

TEST_F(CameraTest, MovingTheCameraRightMovesTheSceneLeft) {
    scene().Find("Main Camera")->transform.localPosition.x = 2.0f;
    // Eye and target shift by the same 2 units, which keeps the view parallel to -z. Moving only
    // one of them would turn the camera as well.
    camera->target.x = 2.0f;
    EXPECT_LT(camera->WorldToScreenPoint({0.0f, 1.0f, 0.0f}).x, kScreenWidth / 2);
}

}  // namespace
}  // namespace qr::test
