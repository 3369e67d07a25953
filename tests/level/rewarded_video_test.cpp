// The tripled-coins video: the video asked for at the level start, the reward paid and shown on
// the tripled-coins panel (and saved at once), the close, and the ways the offer comes to nothing.
#include "level_fixture.h"

namespace qr::test {
namespace {

using RewardedVideo = LevelTest;

// Enough frames for the headless SDK to deliver opening, reward and closed (one event a frame).
constexpr int kVideoFrames = 5;

class RewardedVideoAtEnd : public LevelTest {
protected:
    // A level that ends with `coins` coins, the network reachable and the offer made.
    void EndLevelWith(int coins) {
        h.record.internetConnection = true;
        h.record.coins = 50;
        h.record.totallyEarnedCoins = 500;
        StartLevel();
        h.Frames(2);  // the video has loaded by now
        main().earnedCoins = coins;
        FinishFromPause();
        h.Frames(1);  // the end panel's first frame
    }
};

TEST_F(RewardedVideo, IsAskedForAtTheLevelStart) {
    StartLevel();
    EXPECT_EQ(h.ads.loadCount(), 1);
    h.Frames(1);
    EXPECT_TRUE(h.Logged("HandleRewardedAdLoaded event received"));
    EXPECT_EQ(h.ads.showCount(), 0);
}

TEST_F(RewardedVideoAtEnd, RewardTriplesTheLevelsCoinsShowsThemAndSavesAtOnce) {
    EndLevelWith(4);
    EXPECT_EQ(h.record.coins, 54);
    EXPECT_EQ(end().coinsBeforeAd, 4);
    h.Press("ViewX3Ad");
    EXPECT_FALSE(main().x3But->interactable) << "the offer is used up by the press";
    h.Frames(kVideoFrames);

    EXPECT_TRUE(h.Logged("HandleRewardedAdOpening event received"));
    EXPECT_TRUE(h.Logged("HandleRewardedAdClosed event received"));
    EXPECT_EQ(h.record.coins, 62);
    EXPECT_EQ(h.record.totallyEarnedCoins, 512);
    EXPECT_EQ(main().earnedCoins, 12);
    EXPECT_EQ(ads().earnedCoins, 12);
    EXPECT_TRUE(main().YouGotx3Coins->activeInHierarchy());
    EXPECT_EQ(end().coinsText->text, "12");
    EXPECT_EQ(CountLogged("coins after ad 12"), 1);
    // A watched reward is in the file as soon as it shows: leaving for the menu now (which reloads
    // the record from the file) does not lose it.
    EXPECT_EQ(Stored().coins, 62);
    EXPECT_EQ(Stored().totallyEarnedCoins, 512);

    // Closing keeps the panel closed and saves again.
    const int saves = CountLogged("Data saved");
    h.Press("CloseYouEarnedX3");
    EXPECT_FALSE(main().YouGotx3Coins->activeInHierarchy());
    EXPECT_EQ(end().coinsBeforeAd, 12);
    EXPECT_EQ(CountLogged("Data saved"), saves + 1);
    h.Frames(60);
    EXPECT_FALSE(main().YouGotx3Coins->activeInHierarchy());
    EXPECT_EQ(CountLogged("coins after ad 12"), 1);
    EXPECT_EQ(Stored().coins, 62);
}

TEST_F(RewardedVideoAtEnd, ClosedVideoAsksForANewOne) {
    EndLevelWith(2);
    h.Press("ViewX3Ad");
    h.Frames(kVideoFrames);
    EXPECT_EQ(h.ads.loadCount(), 2);
    h.Frames(1);
    EXPECT_EQ(CountLogged("HandleRewardedAdLoaded event received"), 2);
}

TEST_F(RewardedVideoAtEnd, WithNoCoinsNeverShowsThePanel) {
    EndLevelWith(0);
    h.Press("ViewX3Ad");
    h.Frames(kVideoFrames + 60);
    EXPECT_EQ(h.ads.showCount(), 1);
    EXPECT_FALSE(main().YouGotx3Coins->activeInHierarchy());
    EXPECT_EQ(h.record.coins, 50);
    EXPECT_EQ(CountLogged("coins after ad 0"), 0);
}

TEST_F(RewardedVideoAtEnd, FailedShowIsLoggedWithTheSdksMessageAndPaysNothing) {
    EndLevelWith(4);
    h.ads.SetNextShow(AdOutcome{false, "Internal error 3"});
    h.Press("ViewX3Ad");
    h.Frames(kVideoFrames + 60);
    EXPECT_TRUE(h.Logged("HandleRewardedAdFailedToShow event received with message: Internal error 3"));
    EXPECT_EQ(h.record.coins, 54);
    EXPECT_FALSE(main().YouGotx3Coins->activeInHierarchy());
    EXPECT_EQ(h.ads.loadCount(), 1) << "no new request after a failed show";
    EXPECT_FALSE(main().x3But->interactable);
}

TEST_F(RewardedVideo, FailedLoadIsLoggedAndThePressShowsNothing) {
    h.record.internetConnection = true;
    h.ads.SetNextLoad(AdOutcome{false, "No fill"});
    StartLevel();
    h.Frames(2);
    EXPECT_TRUE(h.Logged("HandleRewardedAdFailedToLoad event received with message: No fill"));
    FinishFromPause();
    h.Press("ViewX3Ad");
    h.Frames(kVideoFrames);
    EXPECT_EQ(h.ads.showCount(), 0);
    EXPECT_EQ(h.ads.loadCount(), 1) << "a failed load is not retried";
    EXPECT_FALSE(main().x3But->interactable);
    EXPECT_EQ(h.record.coins, 1);
}

TEST_F(RewardedVideo, PressBeforeTheVideoHasLoadedUsesTheOfferUp) {
    h.record.internetConnection = true;
    h.ads.SetLoadDelay(5.0f);
    StartLevel();
    FinishFromPause();
    h.Press("ViewX3Ad");
    EXPECT_FALSE(main().x3But->interactable);
    EXPECT_FALSE(h.Pressable("ViewX3Ad"));
    h.Frames(6 * 60);  // the video arrives after all
    EXPECT_TRUE(h.Logged("HandleRewardedAdLoaded event received"));
    EXPECT_EQ(h.ads.showCount(), 0);
    EXPECT_FALSE(main().YouGotx3Coins->activeInHierarchy());
    EXPECT_EQ(h.record.coins, 1);
}

TEST_F(RewardedVideo, RewardAfterAQuarteredLevelTriplesTheQuarter) {
    h.record.internetConnection = true;  // the menu saw a network; the level end does not
    h.network.Set(NetworkReachability::NotReachable);
    StartLevel();
    h.Frames(2);
    main().earnedCoins = 9;
    FinishFromPause();
    ASSERT_EQ(h.record.coins, 2);
    h.Frames(1);
    h.Press("ViewX3Ad");
    h.Frames(kVideoFrames);
    EXPECT_EQ(h.record.coins, 6);
    EXPECT_EQ(end().coinsText->text, "6");
}

}  // namespace
}  // namespace qr::test
