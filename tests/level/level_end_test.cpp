// The level end: the three ways a level ends, the log a timeout writes, scoring (the quartering
// without network, the share of the best score, the coin picture), the purse and the save, the
// mends that keep a level from paying twice, pause and the scene changes.
#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "level_fixture.h"

namespace qr::test {
namespace {

using LevelEnd = LevelTest;

// ---- The three ways a level ends

struct WayToEnd {
    // Doubles as the test-name suffix and as the key into the title map further down, so a new way
    // needs a unique, alphanumeric name and an entry in that map.
    const char* name;
    // Takes the harness as its own argument because LevelTest keeps `h` protected and the lambdas
    // below are not its members.
    std::function<void(LevelTest&, GameHarness&)> end;
};

class LevelEndsBy : public LevelTest, public ::testing::WithParamInterface<WayToEnd> {
public:
    // Runs the way under test. As a member of a derived class it may reach the protected `h` and
    // hand it on.
    void End() { GetParam().end(*this, h); }
};

const std::vector<WayToEnd>& WaysToEnd() {
    // The timeout needs 180 frames of first wait, 3 * 60 frames for the disturbed object's 3 s to
    // run out, and 2 frames of slack: 362 in all, with nothing answered.
    static const std::vector<WayToEnd> ways = {
        {"Timeout", [](LevelTest&, GameHarness& harness) { harness.Frames(kFirstWaitFrames + 3 * 60 + 2); }},
        {"ThirdDecoy",
         [](LevelTest&, GameHarness& harness) {
             harness.Press("fakeButClick", "0");
             harness.Press("fakeButClick", "1");
             harness.Press("fakeButClick", "2");
         }},
        {"FinishWhilePaused",
         [](LevelTest&, GameHarness& harness) {
             // 30 frames is well inside the 180-frame first wait, so no object is disturbed yet
             // and the end can come only from the finish button.
             harness.Frames(30);
             harness.Press("PauseGame", "true");
             harness.Press("FinishLevel");
         }},
    };
    return ways;
}

// One body for the three ways, so they cannot drift apart in what they stop, show, pay or save.
// The record is filled before StartLevel(), which writes it to the save file; the connection flag
// is what makes the video button pressable below.
TEST_P(LevelEndsBy, StopsTheLevelShowsTheEndPanelPaysAndSaves) {
    h.record.coins = 10;
    h.record.totallyEarnedCoins = 100;
    h.record.internetConnection = true;
    StartLevel();
    End();
    Main& m = main();
    // An assertion rather than an expectation: if the level did not end, the checks below would
    // say nothing.
    ASSERT_TRUE(m.alreadyEndedLevel);
    EXPECT_EQ(h.engine.time().timeScale, 1.0f);
    EXPECT_FALSE(m.PausePan->activeInHierarchy());

    // Everything stops: no timer runs, no disturbance follows.
    EXPECT_EQ(DisturbedCount(), 0);
    EXPECT_EQ(m.RunningCoroutines(), 0u);
    // The scheduler logs its picks as bare numbers, so an unchanged count means that it has
    // stopped. 600 frames are 10 s, far longer than the 3 s first wait, which gives a leftover
    // scheduler time to show itself.
    const int picks = CountPicks();
    h.Frames(600);
    EXPECT_EQ(CountPicks(), picks);

    // The room wakes up.
    EXPECT_FALSE(animatorOf(m.Chair).GetBool("Use"));
    EXPECT_TRUE(animatorOf(m.Boss).GetBool("WakeUp"));
    EXPECT_TRUE(animatorOf(&m.mainCamera->gameObject()).GetBool("Use"));

    // The end panel, over a room whose response buttons are gone and whose decoys stay.
    EXPECT_TRUE(m.LevelEndPanel->activeInHierarchy());
    EXPECT_FALSE(m._score->gameObject().activeInHierarchy());
    for (std::size_t i = 0; i < kRoomObjectCount; ++i) {
        EXPECT_FALSE(shown(static_cast<int>(i)));
        EXPECT_TRUE(m.fakeButtons[i]->gameObject().activeInHierarchy());
    }
    EXPECT_EQ(m.CoinsText->text, "1");
    EXPECT_TRUE(m.x3But->IsPressable());
    EXPECT_TRUE(h.Pressable("RestartLevel"));
    EXPECT_TRUE(h.Pressable("GoToMenu"));
    // No pause once the level is over: its time scale 0 would go on into the next level.
    EXPECT_FALSE(h.Pressable("PauseGame", "true"));

    // A level that answered nothing still pays one coin: 10 + 1 in the purse and 100 + 1 in the
    // lifetime total.
    EXPECT_EQ(h.record.coins, 11);
    EXPECT_EQ(h.record.totallyEarnedCoins, 101);
    // Read back from the file, unlike the two lines above, which look at the record in memory. It
    // shows that the coin was added before the save.
    EXPECT_EQ(Stored().coins, 11);
    EXPECT_EQ(CountLogged("Data saved"), 1);
}

// The end panel's title says which way the level ended, and the boss is heard waking.
TEST_P(LevelEndsBy, TitleSaysHowItEndedAndTheBossWakesAudibly) {
    StartLevel();
    // The titles are read from the room scene's component, so the level has to be started first. A
    // way without an entry here makes at() throw.
    const std::map<std::string, std::string> titles = {
        {"Timeout", main().timeoutTitle}, {"ThirdDecoy", main().lastDecoyTitle}, {"FinishWhilePaused", main().finishedTitle}};
    const AudioSource& voice = *main().BossVoice;
    // The counter runs on over the level, so the test compares the difference across End().
    const int shotsBefore = voice.oneShotCount();
    End();
    EXPECT_EQ(main().EndTitle->text, titles.at(GetParam().name));
    EXPECT_EQ(voice.lastOneShotClip(), clips::kWakeUp);
    // The first two decoys grumble, the third wakes him; the other ways only wake him.
    EXPECT_EQ(voice.oneShotCount() - shotsBefore, std::string(GetParam().name) == "ThirdDecoy" ? 3 : 1);
}

// Guards the test above, which would pass even if the three ways shared one title.
TEST_F(LevelEnd, TheThreeTitlesDiffer) {
    StartLevel();
    EXPECT_NE(main().timeoutTitle, main().lastDecoyTitle);
    EXPECT_NE(main().timeoutTitle, main().finishedTitle);
    EXPECT_NE(main().lastDecoyTitle, main().finishedTitle);
}

INSTANTIATE_TEST_SUITE_P(EachWay, LevelEndsBy, ::testing::ValuesIn(WaysToEnd()),
                         [](const auto& param) { return std::string(param.param.name); });

// Index 4 is the Telephone. The level earns 1 coin, so 34 becomes 35. LogFrom() leaves out the
// scheduler's bare numbers and runs to the end of the log, so an extra line after the last
// expected one fails too.
TEST_F(LevelEnd, TimeoutLogsInTheOrderTheCodeRuns) {
    h.record.coins = 34;
    StartLevelPicking({4});
    h.Frames(kFirstWaitFrames + 3 * 60 + 2);
    ASSERT_TRUE(main().alreadyEndedLevel);
    // EndIt marks the level ended, runs the level end (which saves) and only then names the
    // object whose time ran out.
    const std::vector<std::string> expected = {"earned 1 coins", "Data saved", "coins: 35", "exists", "level ended by Telephone"};
    EXPECT_EQ(LogFrom("earned 1 coins"), expected);
}

// With no file to find, the level end creates one but writes no record into it: the size stays 0,
// so this level's coin is in memory and not on disk.
TEST_F(LevelEnd, WithoutASaveFileCreatesItEmpty) {
    StartLevel(false);
    FinishFromPause();
    EXPECT_TRUE(h.Logged("file does not exist"));
    EXPECT_FALSE(h.Logged("exists"));
    ASSERT_TRUE(std::filesystem::exists(h.savePath()));
    EXPECT_EQ(std::filesystem::file_size(h.savePath()), 0u);
}

// ---- Mends: a level pays once

TEST_F(LevelEnd, PaysOnceWhateverElseTriesToEndIt) {
    h.record.coins = 5;
    StartLevel();
    FinishFromPause();
    ASSERT_EQ(h.record.coins, 6);
    // Called directly rather than pressed, to get past whatever the panels hide and reach the
    // methods' own guards. The three decoys would be a full losing set, and 400 frames exceed the
    // 362 a timeout takes. The purse must stay at 5 + 1.
    main().EndLevel();
    main().FinishLevel();
    main().fakeButClick(0);
    main().fakeButClick(1);
    main().fakeButClick(2);
    h.Frames(400);
    EXPECT_EQ(h.record.coins, 6);
    EXPECT_EQ(h.record.totallyEarnedCoins, 1);
    EXPECT_EQ(CountLogged("earned 1 coins"), 1);
    EXPECT_EQ(CountLogged("Data saved"), 1);
}

TEST_F(LevelEnd, FinishAfterTheEndDoesNothing) {
    StartLevel();
    h.Press("fakeButClick", "0");
    h.Press("fakeButClick", "1");
    h.Press("fakeButClick", "2");
    ASSERT_TRUE(main().alreadyEndedLevel);
    // Comparing the length of the log is stricter than comparing coins: the late call may not even
    // write a line.
    const std::size_t lines = h.log.lines().size();
    main().FinishLevel();
    EXPECT_EQ(h.log.lines().size(), lines);
    EXPECT_EQ(h.record.coins, 1);
}

// ---- Scoring

struct QuarterCase {
    NetworkReachability network;
    int earned;
    int paid;
};

class LevelEndNetwork : public LevelTest, public ::testing::WithParamInterface<QuarterCase> {};

TEST_P(LevelEndNetwork, QuartersTheCoinsOnlyWithoutNetwork) {
    const QuarterCase& c = GetParam();
    h.network.Set(c.network);
    h.record.coins = 100;
    StartLevel();
    // Set after StartLevel(), because loading the scene creates the component that holds the
    // count.
    main().earnedCoins = c.earned;
    FinishFromPause();
    EXPECT_TRUE(h.Logged("earned " + std::to_string(c.earned) + " coins")) << "the log tells the whole count";
    EXPECT_EQ(main().earnedCoins, c.paid);
    EXPECT_EQ(main().CoinsText->text, std::to_string(c.paid));
    // The rewarded-ad component must hold the reduced count as well, not the one the level earned.
    EXPECT_EQ(ads().earnedCoins, c.paid);
    EXPECT_EQ(h.record.coins, 100 + c.paid);
    EXPECT_EQ(h.record.totallyEarnedCoins, c.paid);
}

// The quarter is a whole-number division that drops the rest: 7 pays 1, 3 pays 0 and 8 pays 2.
// Either kind of connection pays the full 7.
INSTANTIATE_TEST_SUITE_P(Cases, LevelEndNetwork,
                         ::testing::Values(QuarterCase{NetworkReachability::NotReachable, 7, 1},
                                           QuarterCase{NetworkReachability::NotReachable, 3, 0},
                                           QuarterCase{NetworkReachability::NotReachable, 8, 2},
                                           QuarterCase{NetworkReachability::ReachableViaCarrierDataNetwork, 7, 7},
                                           QuarterCase{NetworkReachability::ReachableViaLocalAreaNetwork, 7, 7}));

struct ShareCase {
    int best;
    int coins;
    const char* share;
    bool newHighScore;
};

class LevelEndShare : public LevelTest, public ::testing::WithParamInterface<ShareCase> {};

// The share is coins / best * 100 with two decimals, measured against the best score from before
// this level. The stored value is compared too, so a new best must be raised before the save.
TEST_P(LevelEndShare, ShowsTheShareOfTheBestScoreAndRaisesIt) {
    const ShareCase& c = GetParam();
    h.record.bestScore = c.best;
    StartLevel();
    main().earnedCoins = c.coins;
    FinishFromPause();
    EXPECT_EQ(main().BestScorePercent->text, std::string("You've earned ") + c.share + "%\nof your best score");
    EXPECT_EQ(main().BestScoreTXT->text, std::to_string(c.best)) << "the best score before this level";
    EXPECT_EQ(h.Logged("New high score"), c.newHighScore);
    // The label keeps the old best; the mark beside it says the level beat it.
    EXPECT_EQ(named("NewBestMark").activeInHierarchy(), c.newHighScore);
    EXPECT_EQ(h.record.bestScore, c.newHighScore ? c.coins : c.best);
    EXPECT_EQ(Stored().bestScore, h.record.bestScore);
}

// The share never shows less than 1.00: 0 of 5, and 1 of 200 (really 0.5), both give it. Equalling
// the best, 7 of 7, is no new high score; 4 against 3 is.
INSTANTIATE_TEST_SUITE_P(Cases, LevelEndShare,
                         ::testing::Values(ShareCase{10, 5, "50.00", false}, ShareCase{1, 12, "1200.00", true},
                                           ShareCase{7, 7, "100.00", false}, ShareCase{3, 1, "33.33", false},
                                           ShareCase{3, 2, "66.67", false}, ShareCase{5, 0, "1.00", false},
                                           ShareCase{200, 1, "1.00", false}, ShareCase{3, 4, "133.33", true}));

// A best below 1, as only a hand-made file holds it, loaded by the launch: the share counts it as
// 1 instead of showing "nan" or "inf", and the label still says the best the file held.
struct LowBestCase {
    int best;
    int coins;
    const char* share;
};

class LevelEndLowBest : public LevelTest, public ::testing::WithParamInterface<LowBestCase> {};

TEST_P(LevelEndLowBest, CountsTheBestAsOneInTheShare) {
    const LowBestCase& c = GetParam();
    SaveSystem handMade;
    handMade.FirstTimeInGame = false;
    handMade.bestScore = c.best;
    ASSERT_TRUE(WriteRecord(handMade, h.savePath(), [](std::string_view) {}));
    h.Launch();
    ASSERT_EQ(h.record.bestScore, c.best) << "the launch did not load the file";
    h.Frames(1);
    h.Press(op::kPlay);
    h.Frames(1);
    ASSERT_EQ(h.sceneName(), kMainScene);
    main().earnedCoins = c.coins;
    FinishFromPause();
    EXPECT_EQ(main().BestScorePercent->text, std::string("You've earned ") + c.share + "%\nof your best score");
    EXPECT_EQ(main().BestScoreTXT->text, std::to_string(c.best));
    EXPECT_EQ(h.Logged("New high score"), c.coins > c.best);
}

INSTANTIATE_TEST_SUITE_P(Cases, LevelEndLowBest,
                         ::testing::Values(LowBestCase{0, 0, "1.00"}, LowBestCase{0, 5, "500.00"},
                                           LowBestCase{0, 1, "100.00"}, LowBestCase{-4, 3, "300.00"}));

// The label would read 33.33 either way, so the number itself is compared exactly. In double
// precision the result would be about 33.333333 and miss the float's 33.333336.
TEST_F(LevelEnd, ShareIsComputedInSinglePrecision) {
    h.record.bestScore = 3;
    StartLevel();
    FinishFromPause();  // 1 coin
    EXPECT_EQ(main().percentCount, static_cast<double>(1.0f / 3.0f * 100.0f));
    EXPECT_EQ(main().percentCount, static_cast<double>(33.333336f));
}

struct PictureCase {
    int coins;
    const char* sprite;
};

class LevelEndPicture : public LevelTest, public ::testing::WithParamInterface<PictureCase> {};

TEST_P(LevelEndPicture, ChoosesTheCoinPictureByTheCoins) {
    StartLevel();
    main().earnedCoins = GetParam().coins;
    FinishFromPause();
    EXPECT_EQ(main().Coins_IMG->sprite, GetParam().sprite);
}

// The cases sit on both sides of each limit: up to 29 coins is small, 30 to 49 medium, 50 and more
// big.
INSTANTIATE_TEST_SUITE_P(Cases, LevelEndPicture,
                         ::testing::Values(PictureCase{0, sprites::kSmallCoins}, PictureCase{29, sprites::kSmallCoins},
                                           PictureCase{30, sprites::kMedCoins}, PictureCase{49, sprites::kMedCoins},
                                           PictureCase{50, sprites::kBigCoins}, PictureCase{400, sprites::kBigCoins}));

// Offline the panel says why it pays a quarter and why the video is greyed out, in one line.
struct OfflineCase {
    NetworkReachability atTheEnd;
    bool menuSawTheNetwork;
    const char* note;  // none: no line
};

class LevelEndOffline : public LevelTest, public ::testing::WithParamInterface<OfflineCase> {};

TEST_P(LevelEndOffline, OneLineSaysWhatTheMissingNetworkCost) {
    const OfflineCase& c = GetParam();
    h.record.internetConnection = c.menuSawTheNetwork;
    StartLevel();
    // Changed after the level has started, so the case turns on the network at the level's end.
    // The record's flag, set earlier, decides about the video on its own.
    h.network.Set(c.atTheEnd);
    main().earnedCoins = 8;
    FinishFromPause();
    const GameObject& note = named("OfflineNote");
    EXPECT_EQ(note.activeInHierarchy(), c.note != nullptr);
    if (c.note != nullptr) {
        EXPECT_EQ(Must(note.GetComponent<Text>())->text, c.note);
    }
    EXPECT_EQ(main().x3But->interactable, c.menuSawTheNetwork);
}

// The four combinations of the two facts. Both losses share one line, one loss gets its own
// wording, and none hides the line.
INSTANTIATE_TEST_SUITE_P(Cases, LevelEndOffline,
                         ::testing::Values(OfflineCase{NetworkReachability::NotReachable, false,
                                                       "Offline: coins quartered; the video needs internet"},
                                           OfflineCase{NetworkReachability::NotReachable, true, "Offline: coins quartered"},
                                           OfflineCase{NetworkReachability::ReachableViaLocalAreaNetwork, false,
                                                       "The video needs an internet connection"},
                                           OfflineCase{NetworkReachability::ReachableViaCarrierDataNetwork, true, nullptr}));

TEST_F(LevelEnd, OffersTheVideoOnlyWhenTheMenuSawTheNetwork) {
    h.record.internetConnection = false;
    StartLevel();
    FinishFromPause();
    EXPECT_FALSE(main().x3But->interactable);
    EXPECT_FALSE(h.Pressable("ViewX3Ad"));
}

// ---- Pause and scene changes

TEST_F(LevelEnd, FinishWhilePausedLeavesTheTimeScaleAtOne) {
    StartLevel();
    h.Press("PauseGame", "true");
    // Makes sure the pause took hold; otherwise the time scale of 1 below would prove nothing.
    ASSERT_EQ(h.engine.time().timeScale, 0.0f);
    h.Press("FinishLevel");
    EXPECT_EQ(h.engine.time().timeScale, 1.0f);
    EXPECT_FALSE(main().PausePan->activeInHierarchy());
    EXPECT_TRUE(main().LevelEndPanel->activeInHierarchy());
}

TEST_F(LevelEnd, RestartStartsAFreshLevelWithoutSaving) {
    StartLevel();
    // Ten frames past the first wait an object is disturbed and its 3 s have not run out.
    // Respond() needs that, since Disturbed() returns -1 when nothing is, which is no valid index.
    h.Frames(kFirstWaitFrames + 10);
    Respond(Disturbed());
    FinishFromPause();
    const int saves = CountLogged("Data saved");
    h.Press("RestartLevel");
    // The scene has the same name before and after, so the proof of a fresh level is in the reset
    // values below.
    EXPECT_EQ(h.sceneName(), kMainScene);
    h.Frames(1);
    EXPECT_EQ(CountLogged("Data saved"), saves);
    EXPECT_EQ(main().earnedCoins, 1);
    EXPECT_EQ(main().timeForCoolDown, 3.0f);
    EXPECT_FALSE(main().alreadyEndedLevel);
    // The first level paid 1 + 1 for the answer; the restart neither pays again nor takes anything
    // back.
    EXPECT_EQ(h.record.coins, 2);
}

TEST_F(LevelEnd, MenuButtonLoadsTheMenuWithoutSaving) {
    StartLevel();
    FinishFromPause();
    // Counted after the level end's own save, so a difference could come only from the menu
    // button.
    const int saves = CountLogged("Data saved");
    h.Press("GoToMenu");
    h.Frames(1);
    EXPECT_EQ(h.sceneName(), kMenuScene);
    EXPECT_EQ(CountLogged("Data saved"), saves);
}

}  // namespace
}  // namespace qr::test
