// The rule both hosts follow when nobody looks any more (the window loses its focus, the page's
// tab is hidden): a running level waits on its pause panel; nothing else changes.
#include <gtest/gtest.h>

#include "app/view/input_routing.h"
#include "engine/game_object.h"
#include "engine/scene_query.h"
#include "game/names.h"
#include "support/game_harness.h"

namespace qr::view {
namespace {

// A level a few seconds in, its first disturbance up.
void StartLevel(test::GameHarness& h) {
    h.StartLevel();
    ASSERT_EQ(h.sceneName(), kMainScene);
    h.Seconds(3.2);
}

TEST(NobodyLooks, ARunningLevelWaitsOnItsPausePanel) {
    test::GameHarness h;
    StartLevel(h);
    ASSERT_FALSE(h.scene().Find("PausePan")->activeInHierarchy());

    EXPECT_TRUE(PauseWhileNobodyLooks(h.scene(), false));
    h.Frames(1);
    EXPECT_TRUE(h.scene().Find("PausePan")->activeInHierarchy());
    EXPECT_EQ(h.engine.time().timeScale, 0.0f);
}

// What stays as it is: the level already paused, the level under another open panel or under the
// rewarded video, and the menu.
TEST(NobodyLooks, WhatIsNotARunningLevelInSightStaysAsItIs) {
    const struct {
        const char* what;
        bool video;
        const char* openPanel;  // shown over the level first, or null
        bool pausedFirst;
        bool inMenu;
    } cases[] = {
        {"the video covers the game", true, nullptr, false, false},
        {"the level's end panel is open", false, "LevelEndPanel", false, false},
        {"the tripled-coins notice is open", false, "YouGotx3Coins", false, false},
        {"the level is paused already", false, nullptr, true, false},
        {"the menu", false, nullptr, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::GameHarness h;
        if (c.inMenu) {
            h.Launch();
            h.Frames(1);
            ASSERT_EQ(h.sceneName(), kMenuScene);
        } else {
            StartLevel(h);
        }
        if (c.openPanel != nullptr) {
            h.scene().Find(c.openPanel)->SetActive(true);
        }
        if (c.pausedFirst) {
            h.Press(op::kPauseGame, arg::kTrue);
        }
        const float timeScale = h.engine.time().timeScale;
        const GameObject* pausePanel = h.scene().Find("PausePan");
        const bool pausePanelShown = pausePanel != nullptr && pausePanel->activeInHierarchy();

        EXPECT_FALSE(PauseWhileNobodyLooks(h.scene(), c.video));
        h.Frames(1);
        EXPECT_EQ(h.engine.time().timeScale, timeScale);
        EXPECT_EQ(pausePanel != nullptr && pausePanel->activeInHierarchy(), pausePanelShown);
    }
}

}  // namespace
}  // namespace qr::view
