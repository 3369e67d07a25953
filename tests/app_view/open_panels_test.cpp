// Open panels in the game's own scenes: every panel the routing treats as open-panel kind exists
// in a scene, and while one shows, nothing drawn beneath it takes a tap or a key -- the shop's
// button beside the first visit's rules panel, the level's buttons and keys under the pause panel.
#include <gtest/gtest.h>

#include <string>

#include "app/view/input_routing.h"
#include "app/view/tap_tracker.h"
#include "engine/game_object.h"
#include "engine/scene_query.h"
#include "game/names.h"
#include "level/end_level.h"
#include "support/game_harness.h"

namespace qr::view {
namespace {

// EXPECT_NE marks a missing button as a failure and lets the test go on with a default point;
// ASSERT can't be used here because it needs a function that returns void.
Vec2 CentreOf(const Scene& scene, const char* operation, const char* argument = "") {
    const Button* button = FindButton(scene, operation, argument);
    EXPECT_NE(button, nullptr) << operation;
    return button != nullptr ? button->gameObject().rect.center : Vec2{};
}

// Looks for each name in the menu scene first and in the level scene second. Names found in
// neither are gathered into one string, so a single run reports the whole list instead of stopping
// at the first.
TEST(OpenPanels, EveryNamedPanelIsOneOfTheScenes) {
    test::GameHarness h;
    h.Launch();
    h.Frames(1);
    ASSERT_EQ(h.sceneName(), kMenuScene);
    std::string missing;
    for (const char* name : panels::kModal) {
        bool found = h.scene().Find(name) != nullptr;
        if (!found) {
            // The load is only requested here; the frame after it carries out the switch, so Find
            // must wait for that frame.
            h.engine.LoadScene(kMainScene);
            h.Frames(1);
            found = h.scene().Find(name) != nullptr;
            // Back to the menu, so that the next name starts from the same scene as the first did.
            h.engine.LoadScene(kMenuScene);
            h.Frames(1);
        }
        if (!found) {
            missing += std::string(" ") + name;
        }
    }
    EXPECT_EQ(missing, "") << "named as open panels but in no scene";
}

TEST(OpenPanels, TheRulesOfTheFirstVisitKeepTheShopShut) {
    test::GameHarness h;
    h.Launch();
    h.Frames(1);
    ASSERT_TRUE(h.scene().Find("RulesPan")->activeInHierarchy());  // a first launch shows them
    // Taken while the panel is open: FindButton looks a button up whether or not a tap could reach
    // it, and ButtonUnderPoint answers the second question.
    const Vec2 shop = CentreOf(h.scene(), op::kShop);
    ASSERT_FALSE(h.scene().Find("RulesPan")->rect.Contains(shop));  // Shop lies beside the panel
    EXPECT_EQ(ButtonUnderPoint(h.scene(), shop), nullptr);
    EXPECT_EQ(ButtonUnderPoint(h.scene(), CentreOf(h.scene(), op::kExitRulesPan)), FindButton(h.scene(), op::kExitRulesPan, ""));

    h.Press(op::kExitRulesPan);
    // The same point now reaches Shop, which shows that the null above came from the open panel
    // and not from a badly chosen point.
    EXPECT_EQ(ButtonUnderPoint(h.scene(), shop), FindButton(h.scene(), op::kShop, ""));
}

TEST(OpenPanels, EachMenuPanelKeepsPlayFromATap) {
    test::GameHarness h;
    h.Launch();
    h.Frames(1);
    // The first visit's rules have to go first, or the baseline check on Play below would already
    // find it blocked.
    h.Press(op::kExitRulesPan);
    const Vec2 play = CentreOf(h.scene(), op::kPlay);
    Button* playButton = FindButton(h.scene(), op::kPlay, "");
    ASSERT_EQ(ButtonUnderPoint(h.scene(), play), playButton);
    for (const char* panel : {"RulesPan", "NoInternetTab", "ShopPan", "SettingsPan", "ResetConfirmPan", "RatePan"}) {
        SCOPED_TRACE(panel);
        GameObject* object = h.scene().Find(panel);
        ASSERT_NE(object, nullptr);
        object->SetActive(true);
        EXPECT_NE(ButtonUnderPoint(h.scene(), play), playButton);  // the panel's own control, or nothing
        // Settings is expected to reach nothing at all, while over Play a panel may have a control
        // of its own.
        EXPECT_EQ(ButtonUnderPoint(h.scene(), CentreOf(h.scene(), op::kSettings)), nullptr);
        // Hidden again so that the next panel is tried alone; left open, this one would do the
        // blocking for it.
        object->SetActive(false);
    }
}

TEST(OpenPanels, ThePausePanelKeepsTheRoomFromTapsAndKeys) {
    test::GameHarness h;
    h.StartLevel();
    ASSERT_EQ(h.sceneName(), kMainScene);
    h.Seconds(3.2);  // the first disturbance is up
    h.Press(op::kPauseGame, arg::kTrue);
    // A fresh tracker has no earlier press to remember, so a None below can't come from its guard
    // against double taps.
    TapTracker tracker;
    TapContext context;
    context.scene = &h.scene();
    context.sceneGeneration = h.engine.sceneGeneration();
    for (int digit = 1; digit <= 9; ++digit) {
        EXPECT_EQ(tracker.Key(context, TapKey::Digit, digit).kind, TapOutcome::Kind::None) << digit;
    }
    for (const RoomObjectName& object : kRoomObjects) {
        Button* decoy = FindButton(h.scene(), op::kDecoy, object.decoyArg);
        ASSERT_NE(decoy, nullptr);
        // The message below reads the button's binding only when the check fails, and it fails
        // only for a button that isn't null.
        const Button* reached = ButtonUnderPoint(h.scene(), decoy->gameObject().rect.center);
        // Nothing, or the pause panel's own button lying there.
        EXPECT_TRUE(reached == nullptr || reached->binding.operation == op::kPauseGame ||
                    reached->binding.operation == op::kFinishLevel)
            << object.decoyArg << " reaches " << reached->binding.ToString();
    }
    // The digits must not have resumed the level either; the loop over the decoys only looks
    // buttons up and presses none.
    EXPECT_TRUE(h.scene().Find("PausePan")->activeInHierarchy());
}

// Back (Escape, the phone's back gesture) goes one step: a running level pauses, the pause panel
// resumes, and the end panel goes to the menu rather than doing nothing.
TEST(BackOneStep, PausesResumesAndLeavesTheEndPanelForTheMenu) {
    test::GameHarness h;
    h.StartLevel();
    ASSERT_EQ(h.sceneName(), kMainScene);
    EXPECT_TRUE(PressEscape(h.scene()));
    EXPECT_TRUE(h.scene().Find("PausePan")->activeInHierarchy());
    EXPECT_TRUE(PressEscape(h.scene()));
    EXPECT_FALSE(h.scene().Find("PausePan")->activeInHierarchy());
    // Paused again because the way to the end panel leads through the pause panel, whose button
    // finishes the level.
    h.Press(op::kPauseGame, arg::kTrue);
    h.Press(op::kFinishLevel);
    h.Frames(2);
    ASSERT_TRUE(h.scene().Find("LevelEndPanel")->activeInHierarchy());
    EXPECT_TRUE(PressEscape(h.scene()));
    h.Frames(2);
    EXPECT_EQ(h.sceneName(), kMenuScene);
}

// ---- Keys on every panel: Escape leaves or closes it, Enter and Space press its main button.

struct KeyCase {
    // Becomes part of the gtest name through KeyCaseName, so it has to be unique in the table and
    // made of letters, digits and underscores.
    const char* name;
    // A plain function pointer: lambdas in the table can't capture, and whatever they need comes
    // from the harness.
    void (*reach)(test::GameHarness&);  // from a menu past its first visit, to the panel
    TapKey key;
    void (*check)(test::GameHarness&);  // what the key did
    // False only where the panel offers nothing for the key to press, as on the rate prompt.
    bool presses = true;                // whether the key presses a button at all
};
// Without it gtest would print a failing case as raw bytes. It is found through the type's
// namespace, so it must stay beside KeyCase.
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

// The panel must exist in the current scene, shown or hidden: Find gives null for an absent name,
// and the result is used unchecked.
bool Shown(const test::GameHarness& h, const char* name) { return h.scene().Find(name)->activeInHierarchy(); }
// Expects the menu with its rules closed, since an open panel would keep Play from its tap.
void IntoALevel(test::GameHarness& h) {
    h.Press(op::kPlay);
    h.Frames(1);
    ASSERT_EQ(h.sceneName(), kMainScene);
}
void ToTheEndPanel(test::GameHarness& h) {
    IntoALevel(h);
    h.Press(op::kPauseGame, arg::kTrue);
    h.Press(op::kFinishLevel);
    h.Frames(1);
}
void ToTheThanks(test::GameHarness& h) {
    ToTheEndPanel(h);
    // Set by hand, so no video has to run; the next frame turns the value into the shown notice.
    h.scene().FindComponent<endLevel>()->coinsAfterAd = 3;  // as a watched video leaves it
    h.Frames(1);
    ASSERT_TRUE(Shown(h, "YouGotx3Coins"));
}
// The picker opens over the shop, which stays open beneath it; the cases that use this check that
// a key closes the picker alone.
void ToThePicker(test::GameHarness& h) {
    h.record.coins = 1000;
    h.Press(op::kShop);
    h.Press("Walls", "8");
    h.Press("Walls", "8");
    ASSERT_TRUE(Shown(h, "ColorPicker"));
}
// For cases that start on the menu itself: the test has already launched the game and closed the
// rules.
void Stay(test::GameHarness&) {}

// Where Play lies beneath a panel, a check also asks whether a scene load is pending, because a
// key that fell through to Play would show only there until a frame runs.
const KeyCase kKeyCases[] = {
    {"EnterOnTheMenuPlays", Stay, TapKey::Confirm, [](test::GameHarness& h) { EXPECT_TRUE(h.engine.SceneLoadPending()); }},
    {"EnterClosesTheRules", [](test::GameHarness& h) { h.Press(op::kShowRulesAgain); }, TapKey::Confirm,
     [](test::GameHarness& h) {
         EXPECT_FALSE(Shown(h, "RulesPan"));
         EXPECT_FALSE(h.engine.SceneLoadPending()) << "Play lies beneath";
     }},
    {"SpaceClosesTheSettings", [](test::GameHarness& h) { h.Press(op::kSettings); }, TapKey::Confirm,
     [](test::GameHarness& h) {
         EXPECT_FALSE(Shown(h, "SettingsPan"));
         EXPECT_FALSE(h.engine.SceneLoadPending());
     }},
    {"EnterIsDoneWithThePicker", ToThePicker, TapKey::Confirm,
     [](test::GameHarness& h) {
         EXPECT_FALSE(Shown(h, "ColorPicker"));
         EXPECT_TRUE(Shown(h, "ShopPan"));
     }},
    {"EscapeIsDoneWithThePickerBeforeTheShop", ToThePicker, TapKey::Escape,
     [](test::GameHarness& h) {
         EXPECT_FALSE(Shown(h, "ColorPicker"));
         EXPECT_TRUE(Shown(h, "ShopPan"));
     }},
    {"EnterOnTheRatePromptDoesNothing", [](test::GameHarness& h) { h.scene().Find("RatePan")->SetActive(true); }, TapKey::Confirm,
     [](test::GameHarness& h) {
         // The prompt must stay as it was, with no page opened by a key the player may have meant
         // for something else.
         EXPECT_TRUE(Shown(h, "RatePan"));
         EXPECT_FALSE(h.engine.SceneLoadPending());
         EXPECT_TRUE(h.urls.opened().empty());
     },
     false},
    {"EnterResumesAPausedLevel",
     [](test::GameHarness& h) {
         IntoALevel(h);
         h.Press(op::kPauseGame, arg::kTrue);
     },
     TapKey::Confirm,
     [](test::GameHarness& h) {
         EXPECT_FALSE(Shown(h, "PausePan"));
         EXPECT_EQ(h.engine.time().timeScale, 1.0f);
     }},
    {"EnterOnTheEndPanelPlaysAgain", ToTheEndPanel, TapKey::Confirm,
     [](test::GameHarness& h) {
         // The end panel belongs to the level scene too, so the scene's name alone couldn't tell a
         // new level from the old one. The pending load and the hidden end panel are what show the
         // restart.
         ASSERT_TRUE(h.engine.SceneLoadPending());
         h.Frames(1);
         EXPECT_EQ(h.sceneName(), kMainScene);
         EXPECT_FALSE(Shown(h, "LevelEndPanel"));
     }},
    {"EscapeOnTheEndPanelGoesToTheMenu", ToTheEndPanel, TapKey::Escape,
     [](test::GameHarness& h) {
         h.Frames(1);
         EXPECT_EQ(h.sceneName(), kMenuScene);
     }},
    {"EscapeClosesTheThanksAndStaysOnTheEndPanel", ToTheThanks, TapKey::Escape,
     [](test::GameHarness& h) {
         // One step only: the notice goes, the end panel under it stays, and no scene is
         // requested.
         EXPECT_FALSE(Shown(h, "YouGotx3Coins"));
         EXPECT_FALSE(h.engine.SceneLoadPending());
         EXPECT_TRUE(Shown(h, "LevelEndPanel"));
     }},
    {"EnterClosesTheThanks", ToTheThanks, TapKey::Confirm,
     [](test::GameHarness& h) {
         EXPECT_FALSE(Shown(h, "YouGotx3Coins"));
         EXPECT_FALSE(h.engine.SceneLoadPending());
     }},
};

class PanelKeys : public ::testing::TestWithParam<KeyCase> {};

// Brings a new harness to the case's panel, sends one key through a tracker, compares whether a
// button was pressed with what the case expects, then lets the case look at the result. No frame
// runs between key and check, so a requested scene load is still pending there; checks that need
// the new scene run the frame themselves.
TEST_P(PanelKeys, DoWhatTheMainButtonOrTheWayOutDoes) {
    test::GameHarness h;
    h.Launch();
    h.Frames(1);
    h.Press(op::kExitRulesPan);
    // An ASSERT inside a helper leaves only that helper; this wrapper ends the test as well when
    // the panel wasn't reached.
    ASSERT_NO_FATAL_FAILURE(GetParam().reach(h));
    TapTracker tracker;
    TapContext context;
    // Read after reaching the panel, because the way there may load another scene and change the
    // generation.
    context.scene = &h.scene();
    context.sceneGeneration = h.engine.sceneGeneration();
    EXPECT_EQ(tracker.Key(context, GetParam().key).kind == TapOutcome::Kind::Pressed, GetParam().presses);
    GetParam().check(h);
}

std::string KeyCaseName(const ::testing::TestParamInfo<KeyCase>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(EveryPanel, PanelKeys, ::testing::ValuesIn(kKeyCases), KeyCaseName);

}  // namespace
}  // namespace qr::view
