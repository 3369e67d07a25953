// A panel that fades in takes no press until it is drawn at full strength: the level's end panel
// comes up under the finger that was answering the room, and a tap in its wait or fade would press
// a button the player never saw (Menu, where the armchair's button was). The press is dropped,
// not kept for later; once the panel shows in full the same tap works. Each frame notes the fades
// as the UI renderer does when it draws, on the engine's real time; taps and keys go through the
// hosts' input layer.
#include <gtest/gtest.h>

#include <ostream>

#include "app/view/drawn_rewarded_video.h"
#include "app/view/host_input.h"
#include "app/view/panel_fades.h"
#include "app/view/screen_layout.h"
#include "engine/game_object.h"
#include "engine/scene_query.h"
#include "game/names.h"
#include "support/game_harness.h"

namespace qr::view {
namespace {

class EndPanelReveal : public ::testing::Test {
protected:
    void SetUp() override {
        h.StartLevel();
        ASSERT_EQ(h.sceneName(), kMainScene);
        input.SeeFades(fades);
        Frames(1);
        h.Press(op::kPauseGame, arg::kTrue);
        h.Press(op::kFinishLevel);
        for (int i = 0; i < 10 && !EndPanelShown(); ++i) {
            Frames(1);
        }
        ASSERT_TRUE(EndPanelShown());
        ASSERT_EQ(h.sceneName(), kMainScene);
    }

    // Frames drawn: each notes the panels' fades as the renderer does.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            h.Frames(1);
            fades.Track(h.scene(), h.engine.time().realtimeSinceStartup);
        }
    }
    void Seconds(double seconds) { Frames(static_cast<int>(seconds * 60.0 + 0.5)); }

    [[nodiscard]] bool EndPanelShown() const { return h.scene().Find("LevelEndPanel")->activeInHierarchy(); }

    [[nodiscard]] Vec2 WindowPointOf(const char* operation) const {
        const Button* button = FindButton(h.scene(), operation, "");
        EXPECT_NE(button, nullptr) << operation;
        return layout.ToWindow(button != nullptr ? button->gameObject().rect.center : Vec2{});
    }
    [[nodiscard]] double Now() const { return h.engine.time().realtimeSinceStartup; }

    TapOutcome Down(const char* operation) { return input.PointerDown(layout, WindowPointOf(operation), Now()); }
    TapOutcome Up(const char* operation) { return input.PointerUp(layout, WindowPointOf(operation), Now()); }
    TapOutcome Tap(const char* operation) {
        Down(operation);
        return Up(operation);
    }

    // The menu came up (or not): what the player sees after the frames that carry out a press.
    [[nodiscard]] bool WentToMenu() {
        Frames(3);
        return h.sceneName() == kMenuScene;
    }

    test::GameHarness h;
    PanelFades fades;
    HeadlessNetwork network;
    DrawnRewardedVideo ads{network};
    HostInput input{h.engine, ads};
    ScreenLayout layout = ComputeLayout(360, 640, 720, 1280);
};

// Just after the end panel shows in full.
constexpr double kInFull = kRevealDelaySeconds + kRevealSeconds + 0.05;

class EarlyTap : public EndPanelReveal, public ::testing::WithParamInterface<double> {};

TEST_P(EarlyTap, PressesNothingAndTheShownPanelThenTakesTheTap) {
    Seconds(GetParam());
    EXPECT_NE(Tap(op::kGoToMenu).kind, TapOutcome::Kind::Pressed);
    // Dropped, not kept: waiting for the panel to show does not carry it out.
    Seconds(kInFull);
    EXPECT_FALSE(WentToMenu()) << "a tap " << GetParam() << " s after the end pressed the unseen Menu";
    EXPECT_EQ(Tap(op::kGoToMenu).kind, TapOutcome::Kind::Pressed);
    EXPECT_TRUE(WentToMenu());
}

INSTANTIATE_TEST_SUITE_P(InTheWaitAndTheFade, EarlyTap, ::testing::Values(0.0, 0.1, 0.2, 0.3, 0.6, 0.9));

// A finger that comes down while the panel is still fading in and lifts once it shows presses
// nothing: the press began on what the player could not see.
TEST_F(EndPanelReveal, APressBegunUnseenDoesNotLandWhenItLiftsAfterTheReveal) {
    Seconds(0.2);
    Down(op::kGoToMenu);
    Seconds(kInFull);
    EXPECT_NE(Up(op::kGoToMenu).kind, TapOutcome::Kind::Pressed);
    EXPECT_FALSE(WentToMenu());
}

// Keys follow the same rule: Escape (the phone's back) does not leave, Enter does not play again,
// before the panel is seen; both work once it is.
struct KeyCase {
    const char* name;
    TapKey key;
};
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class EarlyKey : public EndPanelReveal, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(EarlyKey, PressesNothingUntilThePanelShows) {
    const std::uint64_t level = h.engine.sceneGeneration();
    Seconds(0.2);
    EXPECT_NE(input.Key(layout, GetParam().key, 0, Now()).kind, TapOutcome::Kind::Pressed);
    Seconds(kInFull);
    EXPECT_EQ(h.engine.sceneGeneration(), level) << "the key acted on the unseen panel";
    EXPECT_EQ(input.Key(layout, GetParam().key, 0, Now()).kind, TapOutcome::Kind::Pressed);
    Frames(3);
    EXPECT_NE(h.engine.sceneGeneration(), level);
}

INSTANTIATE_TEST_SUITE_P(BackAndConfirm, EarlyKey,
                         ::testing::Values(KeyCase{"Escape", TapKey::Escape}, KeyCase{"Confirm", TapKey::Confirm}));

// The other fading panels follow the rule too: the pause panel's Resume, tapped in the frame it
// comes up, does nothing; once its short fade is over it resumes.
TEST(PanelReveal, ThePausePanelTakesNoTapUntilItHasFadedIn) {
    test::GameHarness h;
    h.StartLevel();
    PanelFades fades;
    HeadlessNetwork network;
    DrawnRewardedVideo ads{network};
    HostInput input{h.engine, ads};
    input.SeeFades(fades);
    const ScreenLayout layout = ComputeLayout(360, 640, 720, 1280);
    const auto frame = [&] {
        h.Frames(1);
        fades.Track(h.scene(), h.engine.time().realtimeSinceStartup);
    };
    frame();
    h.Press(op::kPauseGame, arg::kTrue);
    frame();
    ASSERT_TRUE(h.scene().Find("PausePan")->activeInHierarchy());
    const Button* resume = FindButton(h.scene(), op::kPauseGame, arg::kFalse);
    ASSERT_NE(resume, nullptr);
    const Vec2 at = layout.ToWindow(resume->gameObject().rect.center);
    const auto tap = [&] {
        const double now = h.engine.time().realtimeSinceStartup;
        input.PointerDown(layout, at, now);
        return input.PointerUp(layout, at, now).kind;
    };
    EXPECT_NE(tap(), TapOutcome::Kind::Pressed);
    frame();
    EXPECT_TRUE(h.scene().Find("PausePan")->activeInHierarchy());
    for (int i = 0; i < static_cast<int>(kPanelFadeSeconds * 60.0) + 2; ++i) {
        frame();
    }
    EXPECT_EQ(tap(), TapOutcome::Kind::Pressed);
    frame();
    EXPECT_FALSE(h.scene().Find("PausePan")->activeInHierarchy());
}

}  // namespace
}  // namespace qr::view
