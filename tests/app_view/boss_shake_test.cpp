// The boss's shake at a decoy tap, measured where the player sees it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>

#include "app/view/motion.h"
#include "engine/camera.h"
#include "engine/mesh.h"
#include "game/motion_tags.h"
#include "game/names.h"
#include "game/room_object_names.h"
#include "support/game_harness.h"

namespace qr::view {
namespace {

// In the real room, seen through the level's own camera: a decoy tap shakes the boss by tens of
// pixels on the 540x960 screen, not a few.
TEST(BossShake, IsTensOfPixelsOnTheScreen) {
    test::GameHarness h;
    h.record.FirstTimeInGame = false;
    h.engine.LoadSceneNow(kMainScene);
    const Scene& scene = h.scene();
    const Camera* camera = scene.FindComponent<Camera>();
    ASSERT_NE(camera, nullptr);
    const MeshRenderer* body = nullptr;
    for (const MeshRenderer* mesh : scene.FindComponents<MeshRenderer>()) {
        if (MotionOf(mesh->motion) == Motion::Boss && (body == nullptr || mesh->size.y > body->size.y)) {
            body = mesh;
        }
    }
    ASSERT_NE(body, nullptr);
    MotionPoser poser;
    const auto screenAt = [&] {
        poser.BeginFrame(h.engine.time().time, h.engine.time().deltaTime, h.engine.sceneGeneration());
        const Mat4 m = poser.PoseOf(*body).model;
        const Vec3 p = camera->WorldToScreenPoint(Vec3{m[12], m[13], m[14]});
        return Vec2{p.x, p.y};
    };
    h.Frames(1);
    const Vec2 rest = screenAt();
    ASSERT_TRUE(h.Pressable(op::kDecoy, kRoomObjects[2].decoyArg));
    h.Press(op::kDecoy, kRoomObjects[2].decoyArg);
    float widest = 0.0f;
    for (int frame = 0; frame < 40; ++frame) {
        h.Frames(1);
        const Vec2 now = screenAt();
        widest = std::max(widest, std::hypot(now.x - rest.x, now.y - rest.y));
    }
    std::cout << "the boss shakes by up to " << widest << " px" << std::endl;
    EXPECT_GE(widest, 20.0f);
    h.Frames(90);
    const Vec2 settled = screenAt();
    EXPECT_LT(std::hypot(settled.x - rest.x, settled.y - rest.y), 3.0f);
}

}  // namespace
}  // namespace qr::view
