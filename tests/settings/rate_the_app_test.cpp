// The rate prompt: due at the launch that reaches the required count, again ten launches after
// "later", never again after rating; rating opens the store page and its reward is kept.
#include "menu/menu_fixture.h"

namespace qr::test {
namespace {

class RatePrompt : public MenuSceneTest {
protected:
    // A player past the first visit, one launch before the prompt falls due.
    void SetUp() override {
        h.record.FirstTimeInGame = false;
        h.record.launchedTime = 9;
        h.record.requiredLaunchedTime = 10;
        h.record.coins = 150;
        StoreRecord();
    }
    void Launch() {
        h.Launch();
        h.Frames(1);
        ASSERT_EQ(h.sceneName(), kMenuScene);
    }
    [[nodiscard]] bool PromptShown() const { return Shown("RatePan"); }
};

TEST_F(RatePrompt, ShowsAtTheLaunchThatReachesTheRequiredCount) {
    Launch();
    EXPECT_EQ(h.record.launchedTime, 10);
    EXPECT_TRUE(PromptShown());
}

TEST_F(RatePrompt, LaterAsksAgainTenLaunchesOn) {
    Launch();
    h.Press("RateLater");
    EXPECT_FALSE(PromptShown());
    EXPECT_FALSE(h.record.needToRateTheApp);
    EXPECT_EQ(h.record.requiredLaunchedTime, 20);

    for (int launch = 11; launch < 20; ++launch) {
        Launch();
        EXPECT_FALSE(PromptShown()) << "launch " << launch;
    }
    Launch();
    EXPECT_EQ(h.record.launchedTime, 20);
    EXPECT_TRUE(PromptShown());
}

TEST_F(RatePrompt, RatingOpensTheStorePageAndNeverAsksAgain) {
    Launch();
    h.Press("RateIt");

    ASSERT_EQ(h.urls.opened().size(), 1u);
    EXPECT_EQ(h.urls.opened().front(), h.context.settings.storePageUrl);
    EXPECT_FALSE(PromptShown());
    EXPECT_FALSE(h.record.needToRateTheApp);
    EXPECT_EQ(h.record.coins, 150 + 2000);

    for (int launch = 11; launch <= 31; ++launch) {
        Launch();
        EXPECT_FALSE(PromptShown()) << "launch " << launch;
    }
}

// The reward shows in the coin labels at once, not only after the next menu start.
TEST_F(RatePrompt, RewardShowsInBothCoinLabelsAtOnce) {
    Launch();
    h.Press("RateIt");
    h.Frames(1);
    ASSERT_EQ(h.record.coins, 2150);
    EXPECT_EQ(menu().Coins->text, "2150");
    h.Press("Shop");
    h.Frames(1);
    EXPECT_EQ(shop().CoinsText->text, "2150");
}

// Both answers are saved straight away, so the next menu start's reload keeps them.
TEST_F(RatePrompt, RewardSurvivesAMenuRestart) {
    Launch();
    h.Press("RateIt");

    RestartMenu();

    EXPECT_EQ(h.record.coins, 2150);
    EXPECT_EQ(menu().Coins->text, "2150");
    EXPECT_FALSE(h.record.needToRateTheApp);
    EXPECT_FALSE(PromptShown());
}

TEST_F(RatePrompt, LaterSurvivesAMenuRestart) {
    Launch();
    h.Press("RateLater");

    RestartMenu();

    EXPECT_FALSE(PromptShown());
    EXPECT_EQ(h.record.requiredLaunchedTime, 20);
    EXPECT_EQ(Stored().requiredLaunchedTime, 20);
}

}  // namespace
}  // namespace qr::test
