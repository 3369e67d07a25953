// The headless platform: the scriptable rewarded-video service, the log, reachability.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/headless/headless_platform.h"
#include "engine/time.h"

namespace qr::test {
namespace {

constexpr float kFrame = kFixedFrameSeconds;

// One ad with every event written down as a line, tagged with the poll it came in.
class AdWatch {
public:
    AdWatch(HeadlessRewardedVideo& service, std::vector<std::string>& events, const std::string& tag)
        : ad(service.CreateRewardedAd("unit")) {
        // The tag is copied, but the list is held by reference and the poll number is read through
        // this when an event arrives. The watch must therefore stay at one address, and the list
        // must outlive the ad.
        auto note = [&events, tag, this](const std::string& what) { events.push_back(tag + what + "@" + std::to_string(poll)); };
        ad->OnAdLoaded.Subscribe([note](RewardedAd&) { note("loaded"); });
        ad->OnAdFailedToLoad.Subscribe([note](RewardedAd&, const AdError& e) { note("load failed: " + e.message); });
        ad->OnAdOpening.Subscribe([note](RewardedAd&) { note("opening"); });
        ad->OnAdFailedToShow.Subscribe([note](RewardedAd&, const AdError& e) { note("show failed: " + e.message); });
        ad->OnUserEarnedReward.Subscribe([note](RewardedAd&, const Reward&) { note("reward"); });
        ad->OnAdClosed.Subscribe([note](RewardedAd&) { note("closed"); });
    }
    std::unique_ptr<RewardedAd> ad;
    int poll = 0;
};

class RewardedVideo : public ::testing::Test {
protected:
    void Polls(int n) {
        for (int i = 0; i < n; ++i) {
            // Counted before polling, so events raised by the first poll are numbered 1.
            ++watch->poll;
            service.Poll(kFrame);
        }
    }
    HeadlessRewardedVideo service;
    std::vector<std::string> events;
    // Declared last because its initializer uses the service and the list. It is also destroyed
    // first, while both still exist.
    std::unique_ptr<AdWatch> watch = std::make_unique<AdWatch>(service, events, "");
};

TEST_F(RewardedVideo, EventsComeFromPollOneAFrame) {
    watch->ad->LoadAd(AdRequest{});
    EXPECT_TRUE(events.empty()) << "nothing is raised from inside LoadAd";
    EXPECT_FALSE(watch->ad->IsLoaded());
    Polls(1);
    EXPECT_TRUE(watch->ad->IsLoaded());

    watch->ad->Show();
    // Showing uses up the loaded video at once, before the opening event is delivered.
    EXPECT_FALSE(watch->ad->IsLoaded());
    // One poll more than the three events need, so anything raised after "closed" would show up in
    // the list.
    Polls(4);
    EXPECT_EQ(events, (std::vector<std::string>{"loaded@1", "opening@2", "reward@3", "closed@4"}));
    EXPECT_EQ(service.loadCount(), 1);
    EXPECT_EQ(service.showCount(), 1);
}

TEST_F(RewardedVideo, ShowBeforeTheVideoHasLoadedShowsNothing) {
    watch->ad->LoadAd(AdRequest{});
    watch->ad->Show();
    // The early Show is not remembered: the video loads in poll 1, and polls 2 and 3 stay silent
    // instead of opening it.
    Polls(3);
    EXPECT_EQ(events, std::vector<std::string>{"loaded@1"});
    EXPECT_EQ(service.showCount(), 0);
}

TEST_F(RewardedVideo, NextLoadAndNextShowOutcomesAreOneShot) {
    service.SetNextLoad(AdOutcome{false, "No fill"});
    watch->ad->LoadAd(AdRequest{});
    Polls(1);
    EXPECT_FALSE(watch->ad->IsLoaded());
    watch->ad->LoadAd(AdRequest{});  // the next one is fine again
    Polls(1);
    ASSERT_TRUE(watch->ad->IsLoaded());

    service.SetNextShow(AdOutcome{false, "Ad was already shown, try later"});
    watch->ad->Show();
    // The failure comes in poll 3 and poll 4 is empty, so a refused show is not followed by a
    // reward or a close. The next load then arrives in poll 5.
    Polls(2);
    watch->ad->LoadAd(AdRequest{});
    Polls(1);
    watch->ad->Show();
    Polls(3);
    EXPECT_EQ(events,
              (std::vector<std::string>{"load failed: No fill@1", "loaded@2", "show failed: Ad was already shown, try later@3",
                                        "loaded@5", "opening@6", "reward@7", "closed@8"}));
}

TEST_F(RewardedVideo, LoadDelayHoldsTheLoadedEventBackThatLong) {
    service.SetLoadDelay(0.5f);
    watch->ad->LoadAd(AdRequest{});
    Polls(29);
    EXPECT_TRUE(events.empty());
    Polls(1);
    EXPECT_EQ(events, std::vector<std::string>{"loaded@30"});
}

TEST_F(RewardedVideo, LoadDelayOfWholeSecondsIsReachedOnTheExactFrame) {
    // 60 frames of 1/60 s are one second, whatever the float sum comes to.
    for (const int seconds : {1, 2, 3, 10}) {
        // Each pass reuses the same ad, so the list and the counter start afresh to keep the
        // expected number at seconds * 60, which is 600 for the last pass.
        events.clear();
        watch->poll = 0;
        service.SetLoadDelay(static_cast<float>(seconds));
        watch->ad->LoadAd(AdRequest{});
        Polls(seconds * 60 - 1);
        EXPECT_TRUE(events.empty()) << seconds << " s";
        Polls(1);
        EXPECT_EQ(events, std::vector<std::string>{"loaded@" + std::to_string(seconds * 60)}) << seconds << " s";
    }
}

TEST_F(RewardedVideo, DelayedLoadHoldsBackOnlyItself) {
    AdWatch other(service, events, "other ");
    service.SetLoadDelay(1.0f);
    watch->ad->LoadAd(AdRequest{});
    // Changing the delay now must not touch the load already under way: the first ad still arrives
    // in poll 60, while the second, requested later, arrives in poll 1.
    service.SetLoadDelay(0.0f);
    other.ad->LoadAd(AdRequest{});
    other.poll = 0;
    for (int i = 0; i < 60; ++i) {
        // Polls advances only the fixture's own watch, so the second watch's counter is kept in
        // step by hand.
        ++other.poll;
        Polls(1);
    }
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0], "other loaded@1");
    EXPECT_EQ(events[1], "loaded@60");
}

TEST_F(RewardedVideo, EventsOfADestroyedAdAreDropped) {
    watch->ad->LoadAd(AdRequest{});
    Polls(1);
    watch->ad->Show();
    // The scene is replaced while the video shows: the ad and its handlers go.
    std::vector<std::string> before = events;
    // Destroys the ad between Show and its first event, when opening, reward and close are all
    // still to come. The polls below must drop them, since the handlers went with the ad.
    watch->ad.reset();
    for (int i = 0; i < 5; ++i) {
        service.Poll(kFrame);
    }
    EXPECT_EQ(events, before);

    // A new ad of the next scene still gets its own events, at once.
    AdWatch next(service, events, "next ");
    next.ad->LoadAd(AdRequest{});
    // The service is polled directly here, so the number is set by hand. The new ad's event must
    // come in the very first poll, not queue behind those of the dropped show.
    next.poll = 1;
    service.Poll(kFrame);
    EXPECT_EQ(events.back(), "next loaded@1");
}

TEST_F(RewardedVideo, InitializeCallsBackFromTheNextPoll) {
    int completions = 0;
    service.Initialize([&completions] { ++completions; });
    EXPECT_EQ(completions, 0);
    service.Poll(kFrame);
    // A second poll shows that the completion is delivered once and not repeated.
    service.Poll(kFrame);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(service.initializeCount(), 1);
}

TEST(HeadlessLog, WritesEachLineExactlyAndKeepsThem) {
    std::ostringstream out;
    HeadlessLog log(&out);
    log.Write("exists");
    log.Write("coins: 12");
    log.Write("");
    // An empty line still writes its newline, so the output keeps one line for each Write.
    EXPECT_EQ(out.str(), "exists\ncoins: 12\n\n");
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"exists", "coins: 12", ""}));
}

TEST(HeadlessLog, KeepLimitBoundsTheLinesInMemoryButNotTheOutput) {
    std::ostringstream out;
    HeadlessLog log(&out);
    log.SetKeepLimit(10);
    for (int i = 0; i < 100; ++i) {
        log.Write(std::to_string(i));
    }
    // Only an upper bound is checked, which leaves the log free to drop old lines in batches, but
    // the newest line must be kept.
    EXPECT_LE(log.lines().size(), 10u);
    EXPECT_EQ(log.lines().back(), "99");
    const std::string written = out.str();
    EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 100);
}

TEST(HeadlessNetwork, ParsesTheThreeReachabilityWords) {
    struct Case {
        const char* text;
        bool ok;
        NetworkReachability r;
    };
    const Case cases[] = {
        {"none", true, NetworkReachability::NotReachable},
        {"mobile", true, NetworkReachability::ReachableViaCarrierDataNetwork},
        {"local", true, NetworkReachability::ReachableViaLocalAreaNetwork},
        {"wifi", false, NetworkReachability::ReachableViaLocalAreaNetwork},
        {"None", false, NetworkReachability::ReachableViaLocalAreaNetwork},
        {"", false, NetworkReachability::ReachableViaLocalAreaNetwork},
    };
    for (const Case& c : cases) {
        // Starts from a known value so that a refused word can be seen to leave it alone. Matching
        // is exact: "None" with a capital is refused.
        NetworkReachability r = NetworkReachability::ReachableViaLocalAreaNetwork;
        EXPECT_EQ(ParseReachability(c.text, r), c.ok) << c.text;
        EXPECT_EQ(r, c.r) << c.text;
    }
}

}  // namespace
}  // namespace qr::test
