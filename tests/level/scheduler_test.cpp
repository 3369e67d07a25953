// The level start and the disturbance scheduler: when disturbances come, how the wait shrinks and
// where it settles, and that a pause stops it.
#include <cmath>

#include "engine/camera.h"
#include "level_fixture.h"

namespace qr::test {
namespace {

using LevelStart = LevelTest;
using Scheduler = LevelTest;

TEST_F(LevelStart, PreparesTheRoomFromTheRecord) {
    h.record.buttonsColor = kThemeColors[4];
    h.record.sound = 0.25f;
    h.record.music = 0.75f;
    StartLevel();
    Main& m = main();

    EXPECT_FALSE(m.alreadyEndedLevel);
    EXPECT_EQ(h.engine.time().targetFrameRate, 60);
    EXPECT_EQ(m.path, h.dir.str() + h.context.settings.folder);
    EXPECT_EQ(m.livesLeft, 3);
    EXPECT_EQ(m.earnedCoins, 1);
    EXPECT_EQ(m._score->text, "1");
    EXPECT_EQ(click().oneShotCount(), 1);
    EXPECT_EQ(click().lastOneShotClip(), m.clickBut);

    const Camera& camera = *m.mainCamera;
    for (std::size_t i = 0; i < kRoomObjectCount; ++i) {
        SCOPED_TRACE(i);
        const Vec3 at = camera.WorldToScreenPoint(m.ObjectsInScene[i]->worldPosition());
        EXPECT_FLOAT_EQ(m.buttons[i]->gameObject().rect.center.x, at.x);
        EXPECT_FLOAT_EQ(m.buttons[i]->gameObject().rect.center.y, at.y);
        EXPECT_EQ(m.fakeButtons[i]->gameObject().rect.center, m.buttons[i]->gameObject().rect.center);
        // The inner picture moves with its button.
        EXPECT_EQ(m.InnerButtons[i]->gameObject().rect.center, m.buttons[i]->gameObject().rect.center);
        EXPECT_EQ(m.buttons[i]->gameObject().GetComponent<Image>()->color, kThemeColors[4]);
        EXPECT_EQ(m.InnerButtons[i]->color, kThemeColors[4]);
    }
    ASSERT_FALSE(m.AllAudios.empty());
    for (const AudioSource* source : m.AllAudios) {
        EXPECT_FLOAT_EQ(source->volume, 0.25f) << source->gameObject().name();
        EXPECT_FALSE(source->isMusic);
    }
    EXPECT_FLOAT_EQ(m.MusicSource->volume, 0.75f);
    EXPECT_TRUE(m.MusicSource->isMusic);
    EXPECT_TRUE(m.MusicSource->isPlaying());
}

TEST_F(LevelStart, ShowsNoPanelAndNoResponseButton) {
    StartLevel();
    for (std::size_t i = 0; i < kRoomObjectCount; ++i) {
        EXPECT_FALSE(shown(static_cast<int>(i)));
        EXPECT_TRUE(main().fakeButtons[i]->IsPressable());
    }
    EXPECT_FALSE(main().LevelEndPanel->activeInHierarchy());
    EXPECT_FALSE(main().PausePan->activeInHierarchy());
    EXPECT_FALSE(main().YouGotx3Coins->activeInHierarchy());
    EXPECT_TRUE(h.Pressable("PauseGame", "true"));
}

TEST_F(Scheduler, FirstDisturbanceComesExactlyThreeSecondsIn) {
    StartLevel();
    ASSERT_EQ(CountPicks(), 1);  // the first run logs its pick at once
    h.Frames(kFirstWaitFrames - 1);
    EXPECT_EQ(DisturbedCount(), 0) << "one frame early";
    h.Frames(1);
    EXPECT_EQ(DisturbedCount(), 1);
    // The run that waited logged the index it then disturbed; the next run has already started
    // in the same frame and logged its own pick.
    const std::vector<int> picks = Picks();
    ASSERT_EQ(picks.size(), 2u);
    EXPECT_EQ(Disturbed(), picks[0]);
    EXPECT_TRUE(shown(picks[0]));
    EXPECT_EQ(main().randomNumberOfObjects, picks[1]);
}

TEST_F(Scheduler, SecondDisturbanceComesTwoPointSevenSecondsLater) {
    StartLevel();
    h.Frames(kFirstWaitFrames);
    const int first = Disturbed();
    Respond(first);  // so the second pick shows even when it repeats the first
    ASSERT_EQ(DisturbedCount(), 0);
    h.Frames(161);  // 2.6833 s
    EXPECT_EQ(DisturbedCount(), 0);
    h.Frames(1);  // 2.7 s
    EXPECT_EQ(DisturbedCount(), 1);
    EXPECT_FLOAT_EQ(main().timeForCoolDown, 3.0f * 0.9f * 0.9f);
}

TEST_F(Scheduler, WaitShrinksByANinthUntilItSettlesBelowPointThree) {
    StartLevel();
    // A player who answers every disturbance within a frame keeps the level going for ever; watch
    // the wait at each disturbance and the time between disturbances.
    std::vector<float> waits{main().timeForCoolDown};
    std::vector<double> at;
    double lastTime = h.engine.time().time;
    int picks = CountPicks();
    while (waits.size() < 40) {
        FrameAnsweringAll();
        ASSERT_FALSE(main().alreadyEndedLevel);
        if (CountPicks() != picks) {
            picks = CountPicks();
            const double now = h.engine.time().time;
            at.push_back(now - lastTime);
            lastTime = now;
            waits.push_back(main().timeForCoolDown);
        }
    }
    // Expected, in 32-bit floats: 3.0, 2.7, 2.43 ... 0.328257, then 0.29543108 from the 23rd on.
    float expected = 3.0f;
    for (std::size_t k = 0; k < waits.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(waits[k], expected);
        if (k >= 22) {
            EXPECT_EQ(waits[k], 0.29543108f);
        }
        if (expected > 0.3f) {
            expected *= 0.9f;
        }
    }
    EXPECT_NEAR(waits[21], 0.328257f, 1e-6f);
    // Each disturbance comes its wait after the last one, to within the frame that reaches it.
    for (std::size_t k = 0; k + 1 < waits.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_GE(at[k] + 1e-6, static_cast<double>(waits[k]));
        EXPECT_LT(at[k], static_cast<double>(waits[k]) + 1.0 / 60.0 + 1e-6);
    }
}

struct ShortWaitCase {
    float sceneValue;
    float afterOneDisturbance;
};

class SchedulerShortWait : public LevelTest, public ::testing::WithParamInterface<ShortWaitCase> {};

TEST_P(SchedulerShortWait, IsShortenedOnlyWhileAbovePointThree) {
    StartLevel();
    main().timeForCoolDown = GetParam().sceneValue;  // as a scene would set it, before the first wait ends
    h.Frames(kFirstWaitFrames);
    ASSERT_EQ(DisturbedCount(), 1);
    EXPECT_EQ(main().timeForCoolDown, GetParam().afterOneDisturbance);
    // And never again: the next runs leave it where it is.
    for (int i = 0; i < 120; ++i) {
        FrameAnsweringAll();
    }
    EXPECT_EQ(main().timeForCoolDown, GetParam().afterOneDisturbance);
}

INSTANTIATE_TEST_SUITE_P(Values, SchedulerShortWait,
                         ::testing::Values(ShortWaitCase{0.3f, 0.3f}, ShortWaitCase{0.2f, 0.2f},
                                           ShortWaitCase{std::nextafter(0.3f, 1.0f), std::nextafter(0.3f, 1.0f) * 0.9f}));

TEST_F(Scheduler, RepeatedPickKeepsTheTimerRunningReappliesTheDisturbanceAndShortensTheWait) {
    StartLevelPicking({4, 4});  // the telephone twice
    h.Frames(kFirstWaitFrames);
    ASSERT_EQ(Disturbed(), 4);
    AudioSource& ring = *object(4).GetComponent<AudioSource>();
    EXPECT_EQ(ring.playCount(), 1);
    h.Frames(161);  // 2.6833 s: just before the second disturbance
    const float left = timer(4).timeLeftToClick;
    h.Frames(1);
    EXPECT_EQ(DisturbedCount(), 1);
    EXPECT_TRUE(timer(4).needToTick);
    EXPECT_FLOAT_EQ(timer(4).timeLeftToClick, left - kFrame) << "no fresh 3 seconds";
    EXPECT_EQ(ring.playCount(), 2) << "the disturbance is applied again";
    EXPECT_FLOAT_EQ(main().timeForCoolDown, 2.43f);
}

TEST_F(Scheduler, PauseFreezesTheWaitAndTheTimersAndResumeGoesOnWhereTheyStood) {
    StartLevel();
    h.Frames(60);  // 1 s into the first wait
    h.Press("PauseGame", "true");
    EXPECT_TRUE(main().PausePan->activeInHierarchy());
    EXPECT_EQ(h.engine.time().timeScale, 0.0f);
    h.Frames(600);  // 10 s of real time, none of game time
    EXPECT_EQ(DisturbedCount(), 0);
    h.Press("PauseGame", "false");
    EXPECT_FALSE(main().PausePan->activeInHierarchy());
    EXPECT_EQ(h.engine.time().timeScale, 1.0f);
    h.Frames(119);
    EXPECT_EQ(DisturbedCount(), 0);
    h.Frames(1);  // 3 s of game time in all
    ASSERT_EQ(DisturbedCount(), 1);

    // The disturbed object's timer stands still while paused, too.
    const int picked = Disturbed();
    h.Frames(30);
    const float left = timer(picked).timeLeftToClick;
    h.Press("PauseGame", "true");
    h.Frames(600);
    EXPECT_EQ(timer(picked).timeLeftToClick, left);
    EXPECT_FALSE(main().alreadyEndedLevel);
    h.Press("PauseGame", "false");
    h.Frames(1);
    EXPECT_LT(timer(picked).timeLeftToClick, left);
}

}  // namespace
}  // namespace qr::test
