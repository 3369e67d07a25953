// Timed sequences: waits in game time, sequences started from sequences, stopping, pausing.
#include <gtest/gtest.h>

#include <string>

#include "engine/component.h"
#include "engine/timed_coroutine.h"
#include "engine_fixture.h"

namespace qr::test {
namespace {

// Starts one wait of `seconds` in the Update of frame `startFrame` (0: in Start) and notes the
// frame in which it resumed.
class Waiter : public Component {
public:
    Waiter(long long startAt, double waitSeconds) : startFrame(startAt), seconds(waitSeconds) {}

    void Start() override {
        if (startFrame == 0) {
            StartCoroutine(Wait());
        }
    }
    void Update(float /*dt*/) override {
        // An exact match starts the wait only once, since the frame count goes up from frame to
        // frame.
        if (time().frameCount == startFrame) {
            StartCoroutine(Wait());
        }
    }
    Coroutine Wait() {
        co_await WaitForSeconds{seconds};
        // Runs only when the scheduler resumes the coroutine, so the count noted is that of the
        // resuming frame. The coroutine works on this component's fields and needs the component
        // to be alive then.
        resumedIn = time().frameCount;
    }

    long long startFrame;
    double seconds;
    // -1 means not resumed yet; no real frame count is negative.
    long long resumedIn = -1;
};

struct WaitCase {
    long long startFrame;
    double seconds;
    long long resumedIn;
};

class WaitInGameTime : public EngineTest, public ::testing::WithParamInterface<WaitCase> {};

TEST_P(WaitInGameTime, ResumesInTheFirstFrameThatReachesTheDeadline) {
    const WaitCase c = GetParam();
    Waiter* waiter = nullptr;
    Load([&](Scene& s) { waiter = &s.CreateObject("waiter").AddComponent<Waiter>(c.startFrame, c.seconds); });

    // Stops one frame short of the expected one, so an early resume and a late one fail
    // separately. For the case {30, 3.0, 210}, the wait starts in frame 30 and lasts 180 frames:
    // nothing by 209, resumed in 210. When the expected frame is 1, this runs no frame at all.
    Frames(static_cast<int>(c.resumedIn - 1));
    EXPECT_EQ(waiter->resumedIn, -1) << "resumed a frame early";
    Frames(1);
    EXPECT_EQ(waiter->resumedIn, c.resumedIn);
}

INSTANTIATE_TEST_SUITE_P(Waits, WaitInGameTime,
                         ::testing::Values(WaitCase{0, 3.0, 180},                            // the scheduler's first wait
                                           WaitCase{0, 0.5, 30}, WaitCase{0, 5.0, 300},      // the shop's notice
                                           WaitCase{30, 3.0, 210},                           // started half a second in
                                           WaitCase{0, 1.0 / 60.0, 1}, WaitCase{0, 0.0, 1},  // a zero wait still yields a frame
                                           WaitCase{0, 0.3, 18}),
                         [](const auto& param) {
                             // Test names may hold only letters, digits and underscores, so the
                             // seconds are written as whole milliseconds: {30, 3.0, 210} becomes
                             // From30Wait3000ms, and a sixtieth of a second is cut to 16.
                             return "From" + std::to_string(param.param.startFrame) + "Wait" +
                                    std::to_string(static_cast<int>(param.param.seconds * 1000)) + "ms";
                         });

// A sequence that, after a second, starts another one and notes when that one ran.
class Chain : public Component {
public:
    void Start() override { StartCoroutine(Outer()); }
    Coroutine Outer() {
        co_await WaitForSeconds{1.0};
        outerResumedIn = time().frameCount;
        StartCoroutine(Inner());
        // True only if Inner ran up to its first wait inside the StartCoroutine call. Had its
        // start been put off, innerStartedIn would still be -1 here.
        innerStartedBeforeReturn = innerStartedIn == outerResumedIn;
    }
    Coroutine Inner() {
        innerStartedIn = time().frameCount;
        co_await WaitForSeconds{innerWait};
        innerResumedIn = time().frameCount;
    }

    // Read when Inner reaches its wait, so a test can set it in the scene builder, long before the
    // first second is over.
    double innerWait = 1.0;
    long long outerResumedIn = -1;
    long long innerStartedIn = -1;
    long long innerResumedIn = -1;
    bool innerStartedBeforeReturn = false;
};

TEST_F(EngineTest, SequenceStartedInsideAResumedSequenceRunsAtOnceUpToItsWait) {
    Chain* chain = nullptr;
    Load([&](Scene& s) { chain = &s.CreateObject("chain").AddComponent<Chain>(); });

    Frames(60);
    EXPECT_EQ(chain->outerResumedIn, 60);
    EXPECT_EQ(chain->innerStartedIn, 60);
    EXPECT_TRUE(chain->innerStartedBeforeReturn);
    // The inner second counts from frame 60, where Inner started, so it is still waiting in frame
    // 119 and resumes in 120.
    Frames(59);
    EXPECT_EQ(chain->innerResumedIn, -1);
    Frames(1);
    EXPECT_EQ(chain->innerResumedIn, 120);
}

TEST_F(EngineTest, SequenceStartedWhileResumingIsNotResumedAgainInThatFrame) {
    Chain* chain = nullptr;
    Load([&](Scene& s) {
        chain = &s.CreateObject("chain").AddComponent<Chain>();
        // A zero wait is due the moment it begins. Inner starts while the scheduler is resuming
        // Outer in frame 60, so this shows that such a newcomer is left for frame 61.
        chain->innerWait = 0.0;
    });

    Frames(60);
    EXPECT_EQ(chain->innerStartedIn, 60);
    EXPECT_EQ(chain->innerResumedIn, -1);
    Frames(1);
    EXPECT_EQ(chain->innerResumedIn, 61);
}

// Two sequences; the first can stop all of them from inside itself.
class Stopper : public Component {
public:
    void Start() override {
        StartCoroutine(First());
        StartCoroutine(Second());
    }
    Coroutine First() {
        co_await WaitForSeconds{1.0};
        if (stopFromInside) {
            StopAllCoroutines();
            ranOnAfterStop = true;  // the rest of this step still runs; its next wait never ends
            if (restartAfterStop) {
                // Started after the stop, so it is not among the sequences dropped. Calling it
                // before StopAllCoroutines would lose it with the others.
                StartCoroutine(Restarted());
            }
        }
        // Reached with or without the stop. After a stop the sequence is suspended here for good,
        // which firstResumedAgain staying false proves.
        co_await WaitForSeconds{1.0};
        firstResumedAgain = true;
    }
    Coroutine Second() {
        co_await WaitForSeconds{2.0};
        secondResumed = true;
    }
    Coroutine Restarted() {
        co_await WaitForSeconds{1.0};
        restartedResumedIn = time().frameCount;
    }

    bool stopFromInside = false;
    bool restartAfterStop = false;
    bool ranOnAfterStop = false;
    bool firstResumedAgain = false;
    bool secondResumed = false;
    long long restartedResumedIn = -1;
};

TEST_F(EngineTest, StopAllCoroutinesDropsWaitingSequences) {
    Stopper* stopper = nullptr;
    Load([&](Scene& s) { stopper = &s.CreateObject("stopper").AddComponent<Stopper>(); });
    // Half a second in, both sequences are still in their first waits, due in frames 60 and 120,
    // so the stop finds two to drop.
    Frames(30);
    ASSERT_EQ(stopper->RunningCoroutines(), 2u);

    stopper->StopAllCoroutines();
    EXPECT_EQ(stopper->RunningCoroutines(), 0u);
    // Runs well past frame 120, by which both flags would have been set had either sequence
    // survived.
    Frames(300);
    EXPECT_FALSE(stopper->firstResumedAgain);
    EXPECT_FALSE(stopper->secondResumed);
}

TEST_F(EngineTest, StopAllCoroutinesFromInsideASequenceDropsItAndTheOthers) {
    Stopper* stopper = nullptr;
    Load([&](Scene& s) {
        stopper = &s.CreateObject("stopper").AddComponent<Stopper>();
        stopper->stopFromInside = true;
    });

    Frames(60);
    EXPECT_TRUE(stopper->ranOnAfterStop);
    // First went on to another co_await after the stop, yet it must not be counted as running
    // again.
    EXPECT_EQ(stopper->RunningCoroutines(), 0u);
    Frames(300);
    EXPECT_FALSE(stopper->firstResumedAgain);
    EXPECT_FALSE(stopper->secondResumed);
}

TEST_F(EngineTest, SequenceStartedRightAfterStoppingAllFromInsideRuns) {
    // The scheduler's pattern: stop everything, then start afresh.
    Stopper* stopper = nullptr;
    Load([&](Scene& s) {
        stopper = &s.CreateObject("stopper").AddComponent<Stopper>();
        stopper->stopFromInside = true;
        stopper->restartAfterStop = true;
    });

    Frames(60);
    // The one left is Restarted. Its second starts in frame 60, so it ends in frame 120.
    EXPECT_EQ(stopper->RunningCoroutines(), 1u);
    Frames(60);
    EXPECT_EQ(stopper->restartedResumedIn, 120);
    EXPECT_FALSE(stopper->firstResumedAgain);
    EXPECT_FALSE(stopper->secondResumed);
}

TEST_F(EngineTest, TimeScaleZeroFreezesWaitsAndResumingContinuesWhereTheyStood) {
    Waiter* waiter = nullptr;
    Load([&](Scene& s) { waiter = &s.CreateObject("waiter").AddComponent<Waiter>(0, 3.0); });

    Frames(60);  // one second of the three
    engine.time().timeScale = 0.0f;
    // Frames are still counted while game time stands still, so the wait keeps its remaining two
    // seconds, 120 frames at full speed. That is why the expected frame below includes all 600
    // frozen ones.
    Frames(600);
    EXPECT_EQ(waiter->resumedIn, -1);

    engine.time().timeScale = 1.0f;
    Frames(119);
    EXPECT_EQ(waiter->resumedIn, -1);
    Frames(1);
    EXPECT_EQ(waiter->resumedIn, 60 + 600 + 120);
}

TEST_F(EngineTest, HalfTimeScaleDoublesTheFramesOfAWait) {
    Waiter* waiter = nullptr;
    Load([&](Scene& s) { waiter = &s.CreateObject("waiter").AddComponent<Waiter>(0, 1.0); });
    // Set after loading but before the first frame, so the whole wait runs at half speed: each
    // frame adds 1/120 s, and one second takes 120 frames.
    engine.time().timeScale = 0.5f;

    Frames(119);
    EXPECT_EQ(waiter->resumedIn, -1);
    Frames(1);
    EXPECT_EQ(waiter->resumedIn, 120);
}

}  // namespace
}  // namespace qr::test
