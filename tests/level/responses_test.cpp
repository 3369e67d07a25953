// Object timers, responses and decoys: what each room object's disturbance and response do, the
// coin and the click of a response, lives and the boss, and the presses that must do nothing.
#include <functional>

#include "engine/animation.h"
#include "engine/light.h"
#include "level_fixture.h"

namespace qr::test {
namespace {

using Responses = LevelTest;
using Decoys = LevelTest;
using Timers = LevelTest;

// What the room object of each index looks like disturbed and after its response.
struct RoomObjectCase {
    // Picks the object, its timer and its response button alike, and is forced as the first pick,
    // so one number ties the whole case together.
    int index;
    // Checked against the object's own name and also used as the test's suffix, so it has to be
    // unique and made of letters, digits or underscores.
    const char* name;
    // Runs in the very frame of the disturbance, before any answer.
    std::function<void(GameObject&)> expectDisturbed;
    // Runs straight after the answer, in the same level, so play counts checked here are totals
    // that include what the disturbance played.
    std::function<void(GameObject&)> expectRestored;
};

// These helpers dereference what they find without a check, so pass only objects that carry the
// component. The clip and the light may sit on a child; the sound must be on the object itself.
Animation& ClipOf(GameObject& o) { return *o.GetComponentInChildren<Animation>(); }
Light& LightOf(GameObject& o) { return *o.GetComponentInChildren<Light>(); }
AudioSource& SoundOf(GameObject& o) { return *o.GetComponent<AudioSource>(); }
// True is the resting state: a disturbance clears the flag and the response sets it again.
bool Use(GameObject& o) { return o.GetComponent<Animator>()->GetBool("Use"); }

// Built on the first call and kept for the whole run. The pairs differ in kind: food is silent
// until its response (0, then 1 play), while medicine sounds both when disturbed and when answered
// (1, then 2).
const std::vector<RoomObjectCase>& RoomObjectCases() {
    static const std::vector<RoomObjectCase> cases = {
        {0, "Lamp", [](GameObject& o) { EXPECT_TRUE(ClipOf(o).isPlaying()); },
         [](GameObject& o) {
             EXPECT_FALSE(ClipOf(o).isPlaying());
             EXPECT_EQ(SoundOf(o).playCount(), 1);
         }},
        {1, "Light", [](GameObject& o) { EXPECT_FALSE(LightOf(o).enabled); },
         [](GameObject& o) {
             // The reverse of the lamp: here the disturbance switches the light off, while the
             // lamp's starts an animation that the response must stop.
             EXPECT_TRUE(LightOf(o).enabled);
             EXPECT_EQ(SoundOf(o).playCount(), 1);
         }},
        {2, "Curtain", [](GameObject& o) { EXPECT_FALSE(Use(o)); }, [](GameObject& o) { EXPECT_TRUE(Use(o)); }},
        {3, "Fan", [](GameObject& o) { EXPECT_FALSE(Use(o)); }, [](GameObject& o) { EXPECT_TRUE(Use(o)); }},
        {4, "Telephone",
         [](GameObject& o) {
             // The telephone has two signs of disturbance, the ringing and the cleared flag, and
             // the response must undo both.
             EXPECT_TRUE(SoundOf(o).isPlaying());
             EXPECT_FALSE(Use(o));
         },
         [](GameObject& o) {
             EXPECT_FALSE(SoundOf(o).isPlaying());
             EXPECT_TRUE(Use(o));
         }},
        {5, "Armchair", [](GameObject& o) { EXPECT_FALSE(Use(o)); }, [](GameObject& o) { EXPECT_TRUE(Use(o)); }},
        {6, "Television", [](GameObject& o) { EXPECT_FALSE(SoundOf(o).isPlaying()); },
         [](GameObject& o) { EXPECT_TRUE(SoundOf(o).isPlaying()); }},
        {7, "Food", [](GameObject& o) { EXPECT_EQ(SoundOf(o).playCount(), 0); },
         [](GameObject& o) { EXPECT_EQ(SoundOf(o).playCount(), 1); }},
        {8, "Medicine", [](GameObject& o) { EXPECT_EQ(SoundOf(o).playCount(), 1); },
         [](GameObject& o) { EXPECT_EQ(SoundOf(o).playCount(), 2); }},
    };
    return cases;
}

class RoomObjectResponse : public LevelTest, public ::testing::WithParamInterface<RoomObjectCase> {};

TEST_P(RoomObjectResponse, DisturbanceShowsTheButtonAndTheResponseRestoresPaysAndClicks) {
    const RoomObjectCase& c = GetParam();
    // Forces the scheduler's first pick, so the object under test is the one disturbed when the
    // first wait ends.
    StartLevelPicking({c.index});
    GameObject& o = object(c.index);
    EXPECT_EQ(o.name(), c.name);
    h.Frames(kFirstWaitFrames);
    ASSERT_EQ(Disturbed(), c.index);
    EXPECT_TRUE(shown(c.index));
    c.expectDisturbed(o);

    // One second lets the timer fall to about 2 s, so finding exactly 3 s after the answer proves
    // a reset. The next disturbance is 2.7 s away and cannot interfere.
    h.Frames(60);
    Respond(c.index);
    c.expectRestored(o);
    EXPECT_FALSE(timer(c.index).needToTick);
    EXPECT_EQ(timer(c.index).timeLeftToClick, 3.0f);
    EXPECT_FALSE(shown(c.index));
    // A level starts with one coin and a response pays one: 1 + 1 = 2.
    EXPECT_EQ(main().earnedCoins, 2);
    EXPECT_EQ(main()._score->text, "2");
    EXPECT_EQ(click().oneShotCount(), 2);  // the level start's and this one's
    EXPECT_EQ(main()._score->gameObject().GetComponent<Animation>()->playCount(), 2);
}

INSTANTIATE_TEST_SUITE_P(EachRoomObject, RoomObjectResponse, ::testing::ValuesIn(RoomObjectCases()),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(Responses, TwoResponsesClickTwiceAsOneShots) {
    StartLevel();
    h.Frames(kFirstWaitFrames);
    Respond(Disturbed());
    // 162 frames are 2.7 s, the second wait (3.0 * 0.9). As the first object was already answered,
    // a count of one can only be the new disturbance, even if the same object was picked again.
    h.Frames(162);
    ASSERT_EQ(DisturbedCount(), 1);
    Respond(Disturbed());
    EXPECT_EQ(main().earnedCoins, 3);
    EXPECT_EQ(main()._score->text, "3");
    EXPECT_EQ(click().oneShotCount(), 3);
    EXPECT_EQ(click().playCount(), 0) << "a click never restarts the source";
}

TEST_F(Responses, ForAnUndisturbedObjectDoNothing) {
    StartLevel();
    // The television already plays from the level start, so its count is compared with this value
    // instead of zero.
    const int tvPlays = SoundOf(object(6)).playCount();
    for (std::size_t i = 0; i < kRoomObjectCount; ++i) {
        main().Respond(static_cast<int>(i));
    }
    main().OnClickTV();
    EXPECT_EQ(main().earnedCoins, 1);
    EXPECT_EQ(click().oneShotCount(), 1);
    EXPECT_EQ(SoundOf(object(6)).playCount(), tvPlays);
    // Medicine sounds for its disturbance as well as its response, so zero shows that neither was
    // run.
    EXPECT_EQ(SoundOf(object(8)).playCount(), 0);
}

TEST_F(Responses, AnsweredObjectGetsAFullThreeSecondsWhenDisturbedAgain) {
    // The fan is picked twice in a row, which lets the second disturbance meet a timer that has
    // already been used.
    StartLevelPicking({3, 3});
    h.Frames(kFirstWaitFrames + 60);
    Respond(3);
    h.Frames(102);  // the second wait, 2.7 s after the first disturbance
    ASSERT_TRUE(timer(3).needToTick);
    // Answered after 1 s, the timer had about 2 s left. Exact equality holds because this is the
    // frame of the disturbance itself, before the new countdown has lost any time.
    EXPECT_EQ(timer(3).timeLeftToClick, 3.0f);
}

TEST_F(Timers, RunningOutEndsTheLevelAndZeroCountsAsRunOut) {
    StartLevel();
    timer(5).timeLeftToClick = 0.0f;  // not even disturbed: the test is made every frame
    h.Frames(1);
    EXPECT_TRUE(main().alreadyEndedLevel);
    EXPECT_TRUE(h.Logged("level ended by Armchair"));
    // The object that ran out gets its full time back, unlike one that was merely stopped by the
    // level end.
    EXPECT_EQ(timer(5).timeLeftToClick, 3.0f);
}

TEST_F(Timers, OneFrameEndsTheLevelOnceWhenTwoRunOutTogether) {
    StartLevel();
    for (int i : {2, 7}) {
        timer(i).needToTick = true;
        // Less than one frame (about 0.0167 s), so both timers would fall below zero in the same
        // update: 0.01 - 0.0167 = -0.0067.
        timer(i).timeLeftToClick = 0.01f;
    }
    h.Frames(1);
    EXPECT_EQ(CountLogged("earned 1 coins"), 1);
    // The curtain has the lower index and its turn comes first, so the ending is put down to it
    // alone.
    EXPECT_EQ(CountLogged("level ended by Curtain"), 1);
    EXPECT_EQ(CountLogged("level ended by Food"), 0);
    // The second one was cleared by the level end before its turn came, and keeps its time.
    EXPECT_FALSE(timer(7).needToTick);
    EXPECT_FLOAT_EQ(timer(7).timeLeftToClick, 0.01f);
    h.Frames(10);
    EXPECT_EQ(CountLogged("earned 1 coins"), 1);
}

TEST_F(Decoys, ThreePressesEndTheLevelWithOneLifeLeft) {
    StartLevel();
    const Animator& boss = animatorOf(main().Boss);
    // Nothing is disturbed yet, so any index counts as a wrong press here.
    h.Press("fakeButClick", "0");
    EXPECT_EQ(main().livesLeft, 2);
    EXPECT_TRUE(boss.GetBool("Disturbed"));
    h.Press("fakeButClick", "5");
    EXPECT_EQ(main().livesLeft, 1);
    EXPECT_FALSE(main().alreadyEndedLevel);
    h.Press("fakeButClick", "8");
    EXPECT_TRUE(main().alreadyEndedLevel);
    // The third press ends the level instead of taking the last life: 3, 2, 1, and then the count
    // stays at 1.
    EXPECT_EQ(main().livesLeft, 1);
    EXPECT_EQ(boss.SetCount("Disturbed"), 2) << "only the first two presses disturb the boss";
    EXPECT_TRUE(main().LevelEndPanel->activeInHierarchy());
    EXPECT_EQ(h.record.coins, 1);
}

TEST_F(Decoys, OnADisturbedObjectCostNothing) {
    StartLevel();
    h.Frames(kFirstWaitFrames);
    const int disturbed = Disturbed();
    // Three presses, because three that counted would be enough to end the level.
    h.Press("fakeButClick", std::to_string(disturbed));
    h.Press("fakeButClick", std::to_string(disturbed));
    h.Press("fakeButClick", std::to_string(disturbed));
    EXPECT_EQ(main().livesLeft, 3);
    EXPECT_EQ(animatorOf(main().Boss).SetCount("Disturbed"), 0);
    EXPECT_FALSE(main().alreadyEndedLevel);
}

TEST_F(Decoys, AfterTheLevelEndDoNothing) {
    StartLevel();
    // One press while the level still runs sets the baseline: two lives left and the boss
    // disturbed once. The later checks must find both unchanged.
    h.Press("fakeButClick", "1");
    FinishFromPause();
    ASSERT_TRUE(main().alreadyEndedLevel);
    // Read after the end, when the level's coin has already been paid in, so any later change
    // would be a second payment.
    const int purse = h.record.coins;
    // The end panel covers them, but a script still reaches the decoys beneath it.
    h.Press("fakeButClick", "2");
    h.Press("fakeButClick", "3");
    h.Press("fakeButClick", "4");
    EXPECT_EQ(main().livesLeft, 2);
    EXPECT_EQ(animatorOf(main().Boss).SetCount("Disturbed"), 1);
    EXPECT_EQ(h.record.coins, purse);
    EXPECT_EQ(CountLogged("earned 1 coins"), 1);
}

TEST_F(Decoys, IndexOutsideTheRoomIsRefusedWithAClearLine) {
    StartLevel();
    // Called directly, since the decoy buttons carry only the indexes 0 to 8. The three values
    // cover far above, below zero, and 9, the first one past the end.
    main().fakeButClick(12);
    main().fakeButClick(-1);
    main().fakeButClick(9);
    EXPECT_TRUE(h.Logged("fakeButClick: no room object 12"));
    EXPECT_TRUE(h.Logged("fakeButClick: no room object -1"));
    EXPECT_TRUE(h.Logged("fakeButClick: no room object 9"));
    EXPECT_EQ(main().livesLeft, 3);
    EXPECT_FALSE(main().alreadyEndedLevel);
    EXPECT_EQ(animatorOf(main().Boss).SetCount("Disturbed"), 0);
}

}  // namespace
}  // namespace qr::test
