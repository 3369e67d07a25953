// The floor lamp in use, as a finger meets it: the first light's button and decoy stand over the
// floor lamp the camera shows, so a tap on the lamp while it flickers answers it, and a tap there
// before it flickers reaches the lamp's own decoy, not another object's nor empty room.
#include <gtest/gtest.h>

#include "app/view/input_routing.h"
#include "app/view/tap_tracker.h"
#include "engine/camera.h"
#include "level/level_fixture.h"

namespace qr::view {
namespace {

class FloorLampTap : public test::LevelTest {
protected:
    void SetUp() override {
        h.record.furnitureBought[4] = true;
        h.record.furnitureInUse[4] = true;
        StartLevelPicking({0});
        ASSERT_EQ(main().ObjectsInScene[0], main().additiveFurniture[4]);
    }

    // Where the camera shows the floor lamp, on the reference screen (the window's own layout).
    [[nodiscard]] Vec2 FloorLampOnScreen() const {
        const Vec3 p = main().mainCamera->WorldToScreenPoint(main().additiveFurniture[4]->worldPosition());
        EXPECT_GT(p.z, 0.0f);
        return {p.x, p.y};
    }

    // A finger's tap at `at`, as the page and the window hand it to the tracker.
    TapOutcome TapAt(Vec2 at) {
        TapContext context;
        context.scene = &h.scene();
        context.sceneGeneration = h.engine.sceneGeneration();
        context.now = now_;
        now_ += 1.0;
        tracker_.PointerDown(context, context.layout.ToWindow(at));
        return tracker_.PointerUp(context, context.layout.ToWindow(at));
    }

private:
    TapTracker tracker_;
    double now_ = 10.0;
};

TEST_F(FloorLampTap, BeforeItFlickersTheTapReachesTheLampsOwnDecoy) {
    const Button* reached = ButtonUnderPoint(h.scene(), FloorLampOnScreen());
    ASSERT_NE(reached, nullptr) << "nothing under the floor lamp";
    EXPECT_EQ(reached->binding.operation, op::kDecoy);
    EXPECT_EQ(reached->binding.argument, kRoomObjects[0].decoyArg);
}

TEST_F(FloorLampTap, WhileItFlickersATapOnTheLampAnswersIt) {
    h.Frames(test::kFirstWaitFrames);
    ASSERT_TRUE(shown(0));
    ASSERT_TRUE(timer(0).needToTick);

    const TapOutcome outcome = TapAt(FloorLampOnScreen());
    ASSERT_EQ(outcome.kind, TapOutcome::Kind::Pressed) << outcome.Describe();
    EXPECT_EQ(outcome.button->binding.operation, kRoomObjects[0].response);
    EXPECT_FALSE(timer(0).needToTick) << "the floor lamp still flickers";
    EXPECT_EQ(main().earnedCoins, 2);
    EXPECT_EQ(main().livesLeft, 3);
}

}  // namespace
}  // namespace qr::view
