// The headless host: frames of 1/60 s, the launch hand-over, scripts run on it.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "engine/component.h"
#include "engine/timed_coroutine.h"
#include "engine/headless/host.h"

namespace qr::test {
namespace {

// A launch that hands over to "Menu" after `delay` seconds of game time (0: from its Start).
class FakeLaunch : public Component {
public:
    explicit FakeLaunch(double delaySeconds) : delay(delaySeconds) {}
    void Start() override {
        engine().Log("launching");
        if (delay == 0.0) {
            engine().LoadScene("Menu");
        } else {
            StartCoroutine(HandOver());
        }
    }
    // The wait is counted in game time, so with a delay the load request comes from a resumed
    // coroutine in the middle of a frame instead of from Start.
    Coroutine HandOver() {
        co_await WaitForSeconds{delay};
        engine().LoadScene("Menu");
    }
    double delay;
};

class HostTest : public ::testing::Test {
protected:
    // The scene builders capture `this` and run when a scene is loaded, so launchDelay is read at
    // that moment: a test can still set it up to its call of RunLaunch.
    HostTest() : host("/tmp/quietroom-host-test/", &logOut) {
        host.engine().RegisterScene("Launch",
                                    [this](Scene& s) { s.CreateObject("launch").AddComponent<FakeLaunch>(launchDelay); });
        host.engine().RegisterScene("Menu", [this](Scene&) { ++menuBuilds; });
        host.engine().RegisterScene("Stuck", [](Scene&) {});
    }

    // Declared before host because members are built in declaration order and destroyed in
    // reverse: the stream that the host gets a pointer to exists before the host and outlives it.
    std::ostringstream logOut;
    HeadlessHost host;
    double launchDelay = 0.0;
    int menuBuilds = 0;
};

TEST_F(HostTest, LaunchHandsOverToTheMenuAtTheEndOfTheFirstFrame) {
    ASSERT_TRUE(host.RunLaunch("Launch", "Menu"));
    EXPECT_EQ(host.engine().currentScene()->name(), "Menu");
    // Start asks for the menu before any frame has run, and the load lands at the end of frame 1,
    // so the hand-over costs one frame even without a delay.
    EXPECT_EQ(host.engine().time().frameCount, 1);
    EXPECT_EQ(menuBuilds, 1);
    EXPECT_EQ(logOut.str(), "launching\n");
    EXPECT_EQ(host.engine().platform().persistentDataPath, "/tmp/quietroom-host-test/");
}

TEST_F(HostTest, LaunchThatTakesAWhileIsWaitedFor) {
    launchDelay = 1.0;
    ASSERT_TRUE(host.RunLaunch("Launch", "Menu"));
    // 1.0 s at 1/60 s a frame is 60 frames; the menu replaces the launch scene at the end of the
    // same frame in which the wait runs out.
    EXPECT_EQ(host.engine().time().frameCount, 60);
    EXPECT_EQ(menuBuilds, 1);
}

TEST_F(HostTest, LaunchThatNeverHandsOverIsReportedAfterTheFrameLimit) {
    // The Stuck builder adds no objects, so nothing asks for the menu and the limit of 30 frames
    // ends the wait.
    EXPECT_FALSE(host.RunLaunch("Stuck", "Menu", 30));
    EXPECT_EQ(host.engine().time().frameCount, 30);
    EXPECT_EQ(host.engine().currentScene()->name(), "Stuck");
}

TEST_F(HostTest, FramesAreASixtiethOfASecondOfRealTimeScaledIntoGameTime) {
    ASSERT_TRUE(host.RunLaunch("Launch", "Menu"));
    host.engine().time().timeScale = 0.5f;
    host.Frames(120);
    EXPECT_FLOAT_EQ(host.engine().time().unscaledDeltaTime, 1.0f / 60.0f);
    EXPECT_FLOAT_EQ(host.engine().time().deltaTime, 1.0f / 120.0f);
    // The launch took one frame at full scale, then 120 frames ran at half scale. Real time is
    // 1/60 + 120/60 = 121/60 s, while game time is 1/60 + 120/120 s.
    EXPECT_NEAR(host.engine().time().realtimeSinceStartup, 121.0 / 60.0, 1e-6);
    EXPECT_NEAR(host.engine().time().time, 1.0 / 60.0 + 1.0, 1e-6);
}

TEST_F(HostTest, ScriptRunsOnTheHostsFramesAndServices) {
    ASSERT_TRUE(host.RunLaunch("Launch", "Menu"));
    std::ostringstream out;
    std::ostringstream err;
    ScriptHooks hooks = host.MakeScriptHooks();
    hooks.out = &out;
    hooks.err = &err;
    ScriptRunner runner(hooks);
    ASSERT_TRUE(runner.LoadText("network mobile\nad next-load fail No fill\nad load-delay 0.5\nwait 2\nscene\n"));
    EXPECT_EQ(host.RunScript(runner), 0);

    // One launch frame plus 2 s at 60 frames a second; the ad, network and scene commands take no
    // frames.
    EXPECT_EQ(host.engine().time().frameCount, 1 + 120);
    EXPECT_EQ(host.engine().Reachability(), NetworkReachability::ReachableViaCarrierDataNetwork);
    EXPECT_EQ(out.str(), "scene: Menu\n");
    EXPECT_TRUE(err.str().empty());

    // The ad settings reached the host's rewarded-video service.
    bool failed = false;
    std::string message;
    auto ad = host.ads().CreateRewardedAd("unit");
    ad->OnAdFailedToLoad.Subscribe([&](RewardedAd&, const AdError& e) {
        failed = true;
        message = e.message;
    });
    ad->LoadAd(AdRequest{});
    // A load delay of 0.5 s is 30 frames, so after 29 the failure must still be outstanding and
    // the next frame must deliver it.
    host.Frames(29);
    EXPECT_FALSE(failed);
    host.Frames(1);
    EXPECT_TRUE(failed);
    EXPECT_EQ(message, "No fill");
}

TEST_F(HostTest, ScriptErrorGivesExitStatusTwo) {
    ASSERT_TRUE(host.RunLaunch("Launch", "Menu"));
    std::ostringstream err;
    ScriptHooks hooks = host.MakeScriptHooks();
    hooks.err = &err;
    ScriptRunner runner(hooks);
    ASSERT_TRUE(runner.LoadText("frames 3\npress Nothing\n"));
    EXPECT_EQ(host.RunScript(runner), ScriptRunner::kErrorExitStatus);
    // A press that no button answers passes LoadText and fails when its line is reached, so the
    // three frames before it have run.
    EXPECT_EQ(host.engine().time().frameCount, 1 + 3);
    EXPECT_EQ(err.str().rfind("script:2: ", 0), 0u);
}

}  // namespace
}  // namespace qr::test
