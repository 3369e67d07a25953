// The calm pace both hosts keep behind a panel nobody touches: when it applies (a panel shows,
// nothing touched for a second, the UI standing still) and, for the page whose animation frames
// come at the display's rate, which frames it draws.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/view/resting_frame.h"
#include "game/names.h"
#include "support/game_harness.h"

namespace qr::view {
namespace {

TEST(CalmPace, OnlyAnUntouchedPanelWithAStillUiIsCalm) {
    test::GameHarness h;
    h.Launch();
    h.Frames(1);
    ASSERT_EQ(h.sceneName(), kMenuScene);
    ASSERT_TRUE(h.scene().Find("RulesPan")->activeInHierarchy());  // a first launch shows the rules
    const Scene& withPanel = h.scene();

    struct Case {
        const char* what;
        double sinceTouch;
        bool uiMoving;
        bool calm;
    };
    const std::vector<Case> cases = {
        {"untouched for a second, nothing moving", 1.0, false, true}, {"untouched for a minute", 60.0, false, true},
        {"touched just under a second ago", 0.99, false, false},      {"touched this frame", 0.0, false, false},
        {"the UI changed in the last frame", 5.0, true, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsCalm(&withPanel, c.sinceTouch, c.uiMoving), c.calm) << c.what;
    }

    h.Press(op::kExitRulesPan);
    h.Frames(1);
    ASSERT_FALSE(h.scene().Find("RulesPan")->activeInHierarchy());
    EXPECT_FALSE(IsCalm(&h.scene(), 60.0, false)) << "the bare menu, no panel over the room";
    EXPECT_FALSE(IsCalm(nullptr, 60.0, false)) << "no scene";
}

// Animation frames at `rate` a second for `count` frames, calm or not: which of them draw.
std::string DrawnFrames(CalmPace& pace, double rate, int count, bool calm, double start = 0.0) {
    std::string drawn;
    for (int i = 0; i < count; ++i) {
        drawn += pace.Due(start + i / rate, calm) ? 'x' : '.';
    }
    return drawn;
}

TEST(CalmPace, DrawsEveryOtherDisplayFrameWhileCalmAndEveryOneOtherwise) {
    struct Case {
        const char* what;
        double rate;
        bool calm;
        const char* drawn;
    };
    const std::vector<Case> cases = {
        {"full pace at 60", 60.0, false, "xxxxxxxx"},
        {"calm at 60: 30 drawn", 60.0, true, "x.x.x.x."},
        {"calm at 30: every one", 30.0, true, "xxxxxxxx"},
        {"calm at 144: about 36", 144.0, true, "x...x..."},
    };
    for (const Case& c : cases) {
        CalmPace pace;
        EXPECT_EQ(DrawnFrames(pace, c.rate, 8, c.calm), c.drawn) << c.what;
    }
}

TEST(CalmPace, AFrameThatIsNoLongerCalmDrawsAtOnce) {
    CalmPace pace;
    EXPECT_EQ(DrawnFrames(pace, 60.0, 3, true), "x.x");
    // The next frame would be left out while calm; a touch makes it draw, and every one after.
    EXPECT_EQ(DrawnFrames(pace, 60.0, 3, false, 3.0 / 60.0), "xxx");
}

TEST(CalmPace, JitteredAnimationFramesStillDrawThirtyASecond) {
    // Frames a millisecond early and late in turn, as a browser's come.
    CalmPace pace;
    int drawn = 0;
    for (int i = 0; i < 60; ++i) {
        const double jitter = (i % 2 == 0 ? -0.001 : 0.001);
        drawn += pace.Due(i / 60.0 + jitter, true) ? 1 : 0;
    }
    EXPECT_EQ(drawn, 30);
}

}  // namespace
}  // namespace qr::view
