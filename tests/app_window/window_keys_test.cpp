// The window's keys, through its one table and the hosts' input layer, in a level: every digit
// of the number row and of the keypad reaches the room object of that number, Escape pauses the
// level, Enter and Space resume it as the pause panel's main button, and a key the table does not
// hold does nothing. The window is not opened: keys need no
// display.
#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

#include "app/desktop/window.h"
#include "app/desktop/window_input.h"
#include "app/view/drawn_rewarded_video.h"
#include "engine/headless/headless_platform.h"
#include "game/names.h"
#include "support/game_harness.h"

namespace qr::desktop {
namespace {

struct KeyCase {
    SDL_Keycode key;
    view::TapOutcome::Kind kind;
};

class WindowKeysTest : public ::testing::Test {
protected:
    // The key in a running level; with `afterEscape`, in the level Escape has paused.
    view::TapOutcome Press(SDL_Keycode key, bool afterEscape = false) {
        test::GameHarness h;
        h.StartLevel();
        HeadlessNetwork network;
        view::DrawnRewardedVideo ads(network);
        Window window;
        WindowInput input(window, h.engine, ads);
        if (afterEscape) {
            input.KeyDown(SDLK_ESCAPE);
        }
        const view::TapOutcome outcome = input.KeyDown(key);
        const GameObject* pause = h.scene().Find("PausePan");
        paused = pause != nullptr && pause->activeInHierarchy();
        return outcome;
    }

    bool paused = false;
};

TEST_F(WindowKeysTest, DigitsReachTheRoomObjectsAndOtherKeysNothing) {
    std::vector<KeyCase> cases;
    for (int digit = 1; digit <= 9; ++digit) {
        cases.push_back({SDLK_1 + digit - 1, view::TapOutcome::Kind::Pressed});
        cases.push_back({SDLK_KP_1 + digit - 1, view::TapOutcome::Kind::Pressed});
    }
    for (const SDL_Keycode other : {SDLK_0, SDLK_KP_0, SDLK_a, SDLK_F1, SDLK_TAB}) {
        cases.push_back({other, view::TapOutcome::Kind::None});
    }
    for (const KeyCase& c : cases) {
        EXPECT_EQ(Press(c.key).kind, c.kind) << SDL_GetKeyName(c.key);
        EXPECT_FALSE(paused) << SDL_GetKeyName(c.key);
    }
}

TEST_F(WindowKeysTest, EscapePausesTheLevel) {
    EXPECT_EQ(Press(SDLK_ESCAPE).kind, view::TapOutcome::Kind::Pressed);
    EXPECT_TRUE(paused);
}

TEST_F(WindowKeysTest, EnterAndSpaceResumeThePausedLevel) {
    for (const SDL_Keycode key : {SDLK_RETURN, SDLK_KP_ENTER, SDLK_SPACE}) {
        EXPECT_EQ(Press(key, true).kind, view::TapOutcome::Kind::Pressed) << SDL_GetKeyName(key);
        EXPECT_FALSE(paused) << SDL_GetKeyName(key);
    }
}

}  // namespace
}  // namespace qr::desktop
