// The window's rewarded video raises what a real advertising SDK raises, in order, from Poll().
#include "app/view/drawn_rewarded_video.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/headless/headless_platform.h"
#include "engine/time.h"

namespace qr::view {
namespace {

// Every simulated frame in these tests advances the service by this one step, apart from the
// deliberate 30-second gaps.
constexpr float kFrame = kFixedFrameSeconds;

// Each ad callback appends a short string to one shared list, so a test checks both which events
// came and in what order by comparing vectors. Failure events carry the error message too, which
// pins its exact wording.
class RewardedVideoTest : public ::testing::Test {
protected:
    RewardedVideoTest() : ad(service.CreateRewardedAd("unit")) {
        ad->OnAdLoaded.Subscribe([this](RewardedAd&) { events.push_back("loaded"); });
        ad->OnAdFailedToLoad.Subscribe(
            [this](RewardedAd&, const AdError& e) { events.push_back("failed to load: " + e.message); });
        ad->OnAdOpening.Subscribe([this](RewardedAd&) { events.push_back("opening"); });
        ad->OnAdFailedToShow.Subscribe(
            [this](RewardedAd&, const AdError& e) { events.push_back("failed to show: " + e.message); });
        ad->OnUserEarnedReward.Subscribe([this](RewardedAd&, const Reward&) { events.push_back("reward"); });
        ad->OnAdClosed.Subscribe([this](RewardedAd&) { events.push_back("closed"); });
    }
    // Advances in whole frames until the running total reaches s, so the last step can overshoot
    // by up to a frame. Tests therefore keep a margin of a tenth of a second or more around the
    // moments they check.
    void Seconds(float s) {
        for (float t = 0.0f; t < s; t += kFrame) {
            service.Poll(kFrame);
        }
    }
    // Clears the "loaded" event at the end, so a test that starts here sees only what showing the
    // ad raises.
    void LoadAndWait() {
        ad->LoadAd(AdRequest{});
        Seconds(DrawnRewardedVideo::kLoadSeconds + 0.1f);
        ASSERT_TRUE(ad->IsLoaded());
        events.clear();
    }

    // Declaration order matters: the service is built on the network and the ad is created by the
    // service in the constructor's initialiser list, so each must exist before the next.
    HeadlessNetwork network;
    DrawnRewardedVideo service{network};
    std::unique_ptr<RewardedAd> ad;
    std::vector<std::string> events;
};

TEST_F(RewardedVideoTest, LoadsAfterAShortDelayNeverInsideTheCall) {
    ad->LoadAd(AdRequest{});
    EXPECT_TRUE(events.empty());
    // Half the delay must not be enough; the full delay added below brings the total to one and a
    // half times kLoadSeconds, well past the end.
    Seconds(DrawnRewardedVideo::kLoadSeconds * 0.5f);
    EXPECT_FALSE(ad->IsLoaded());
    Seconds(DrawnRewardedVideo::kLoadSeconds);
    EXPECT_TRUE(ad->IsLoaded());
    EXPECT_EQ(events, std::vector<std::string>{"loaded"});
}

TEST_F(RewardedVideoTest, LoadFailsWithoutNetwork) {
    network.Set(NetworkReachability::NotReachable);
    ad->LoadAd(AdRequest{});
    Seconds(1.0f);
    EXPECT_FALSE(ad->IsLoaded());
    EXPECT_EQ(events, std::vector<std::string>{"failed to load: no network connection"});
}

TEST_F(RewardedVideoTest, VideoOpensAtOnceRewardsAtItsEndAndClosesOnThePlayersPress) {
    LoadAndWait();
    ad->Show();
    // The screen state changes inside Show() itself, while the event waits for a Poll.
    EXPECT_TRUE(service.screen().showing);
    EXPECT_TRUE(events.empty());
    service.Poll(kFrame);
    EXPECT_EQ(events, std::vector<std::string>{"opening"});

    // Stops about half a second before the end; the further second below then crosses it by about
    // the same amount.
    Seconds(DrawnRewardedVideo::kVideoSeconds - 0.5f);
    EXPECT_EQ(events.size(), 1u);
    EXPECT_FALSE(service.screen().closable);
    EXPECT_GT(service.screen().progress, 0.8f);
    EXPECT_FALSE(service.PressClose());  // no close button before the end

    Seconds(1.0f);
    EXPECT_EQ(events, (std::vector<std::string>{"opening", "reward"}));
    EXPECT_TRUE(service.screen().closable);
    Seconds(3.0f);
    EXPECT_EQ(events.size(), 2u);  // the video waits for the player

    EXPECT_TRUE(service.PressClose());
    EXPECT_FALSE(service.screen().showing);
    EXPECT_EQ(events.size(), 2u);  // closed comes from the next Poll
    service.Poll(kFrame);
    EXPECT_EQ(events, (std::vector<std::string>{"opening", "reward", "closed"}));
    EXPECT_FALSE(service.PressClose());
}

// Nobody watches a minimised window or a hidden tab: the video stands still there and pays only
// once the whole of it has been seen. A long gap between two frames (nothing was drawn) counts as
// one short frame.
TEST_F(RewardedVideoTest, VideoStandsStillWhileUnseenAndRewardsOnlyWhatWasWatched) {
    LoadAndWait();
    ad->Show();
    service.Poll(kFrame);
    Seconds(1.0f);
    // Takes the measured time instead of assuming 1.0, since the polls add up in whole frames.
    const float watched = service.screen().elapsed;
    ASSERT_GT(watched, 0.9f);

    service.SetSeen(false);
    Seconds(DrawnRewardedVideo::kVideoSeconds * 3.0f);
    // A single long gap while unseen must add nothing either, not even the short frame it would
    // count as when seen.
    service.Poll(30.0f);
    EXPECT_FLOAT_EQ(service.screen().elapsed, watched);
    EXPECT_EQ(events, std::vector<std::string>{"opening"});
    EXPECT_FALSE(service.screen().closable);

    service.SetSeen(true);
    service.Poll(30.0f);  // the first frame back, long after the last
    EXPECT_LE(service.screen().elapsed, watched + DrawnRewardedVideo::kLongestSeenFrame + 1.0e-4f);
    EXPECT_EQ(events.size(), 1u);
    // The long frame above may already have added up to kLongestSeenFrame, so that constant has to
    // stay below the half second left here or the reward would come early.
    Seconds(DrawnRewardedVideo::kVideoSeconds - watched - 0.5f);
    EXPECT_EQ(events.size(), 1u);
    Seconds(1.0f);
    EXPECT_EQ(events, (std::vector<std::string>{"opening", "reward"}));
}

TEST_F(RewardedVideoTest, ShowWithoutALoadedVideoDoesNothing) {
    ad->Show();
    Seconds(1.0f);
    EXPECT_FALSE(service.screen().showing);
    EXPECT_TRUE(events.empty());
}

TEST_F(RewardedVideoTest, ScriptedOutcomesFailTheNextLoadOrShowOnly) {
    service.SetNextLoad(false, "no fill");
    ad->LoadAd(AdRequest{});
    Seconds(1.0f);
    EXPECT_EQ(events, std::vector<std::string>{"failed to load: no fill"});
    events.clear();
    // The helper asserts that this load succeeds, which shows the scripted failure was spent on
    // the first one.
    LoadAndWait();

    service.SetNextShow(false, "expired");
    ad->Show();
    Seconds(0.1f);
    EXPECT_FALSE(service.screen().showing);
    EXPECT_EQ(events, std::vector<std::string>{"failed to show: expired"});
}

TEST_F(RewardedVideoTest, ADestroyedAdTakesItsVideoAndEventsWithIt) {
    LoadAndWait();
    ad->Show();
    // No Poll has run since Show(), so even the pending "opening" event must be dropped along with
    // the ad.
    ad.reset();  // the level scene was replaced
    EXPECT_FALSE(service.screen().showing);
    // Runs past the video's full length, so that a late reward would be caught as well.
    Seconds(DrawnRewardedVideo::kVideoSeconds + 1.0f);
    EXPECT_TRUE(events.empty());
}

TEST_F(RewardedVideoTest, InitializeCompletesFromTheNextPoll) {
    bool done = false;
    service.Initialize([&] { done = true; });
    EXPECT_FALSE(done);
    service.Poll(kFrame);
    EXPECT_TRUE(done);
}

}  // namespace
}  // namespace qr::view
