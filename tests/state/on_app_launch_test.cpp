// The launch sequence on a whole headless game: the save file found, loaded or set up, the SDK
// started once, the launch counted for the rate prompt, the record saved, and the menu asked for.
// Checks are made right after the launch scene has started, before the menu scene (which loads
// and changes the record itself) replaces it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "state/on_app_launch.h"
#include "state/save_file.h"
#include "state/save_stream.h"
#include "state_test_util.h"
#include "support/game_harness.h"

namespace qr {
namespace {

using test::GameHarness;

// The record a first launch leaves, field by field as the game promises it.
SaveSystem FirstLaunchRecord() {
    SaveSystem r;  // totallyEarnedCoins, the achievements, the flags and colours keep their defaults
    r.coins = 10000;
    r.bestScore = 1;
    r.colorResult = 2;
    // The theme colour has to match the index in colorResult, so both use 2.
    r.buttonsColor = kThemeColors[2];
    r.music = 1.0f;
    r.sound = 1.0f;
    r.FirstTimeInGame = true;
    // The launch that creates the record counts itself, so a fresh save holds 1 and not 0.
    r.launchedTime = 1;
    r.requiredLaunchedTime = 10;
    r.furnitureInUse = std::vector<bool>(6, false);
    r.furnitureBought = std::vector<bool>(6, false);
    // Every category starts with nine colours of which only the first is owned, and that one is in
    // use.
    for (CategoryRecord& c : r.categories) {
        c.colorBought = std::vector<bool>(9, false);
        c.colorBought[0] = true;
        c.use = 0;
    }
    return r;
}

// Counts whole-line matches only, so a longer line that merely contains the text is not counted.
long Count(const std::vector<std::string>& lines, const std::string& line) {
    return std::count(lines.begin(), lines.end(), line);
}

// The launch scene has run its start by the time this returns, while the menu load it asked for is
// still waiting for a frame. Tests must therefore check the record before they call Frames.
void StartLaunchScene(GameHarness& h) { h.engine.LoadSceneNow(kLaunchScene); }

TEST(LaunchSequence, FirstLaunchCreatesTheSaveAndHeadsForTheMenu) {
    GameHarness h;
    ASSERT_FALSE(std::filesystem::exists(h.savePath()));
    StartLaunchScene(h);

    EXPECT_EQ(h.record, FirstLaunchRecord());
    // No length line comes before "exists" here, because there was no file to measure. The
    // empty-file test below logs "0" first.
    EXPECT_EQ(h.log.lines(), std::vector<std::string>{"exists"});
    EXPECT_EQ(h.ads.initializeCount(), 1);
    ASSERT_TRUE(std::filesystem::exists(h.savePath()));
    EXPECT_EQ(test::LoadedFrom(h.savePath(), test::PlayedRecord()), FirstLaunchRecord());
    auto* launch = h.scene().FindComponent<OnAppLaunch>();
    ASSERT_NE(launch, nullptr);
    EXPECT_EQ(launch->path, h.dir.str() + "progress.sav");

    // The menu is requested but not yet loaded, which is why the checks above see the record
    // exactly as the launch left it. One frame carries out the switch.
    EXPECT_TRUE(h.engine.SceneLoadPending());
    h.Frames(1);
    EXPECT_EQ(h.sceneName(), kMenuScene);
}

TEST(LaunchSequence, EmptySaveFileGetsTheFirstLaunchValues) {
    GameHarness h;
    // A file of zero bytes exists but holds no record, so the launch has to log its length and
    // then still fall back to the first-launch values.
    test::WriteText(h.savePath(), "");
    StartLaunchScene(h);

    EXPECT_EQ(h.log.lines(), (std::vector<std::string>{"0", "exists"}));
    EXPECT_EQ(h.record, FirstLaunchRecord());
    EXPECT_EQ(test::LoadedFrom(h.savePath(), test::PlayedRecord()), FirstLaunchRecord());
    h.Frames(1);
    EXPECT_EQ(h.sceneName(), kMenuScene);
}

TEST(LaunchSequence, StoredRecordIsLoadedAndItsLengthLogged) {
    GameHarness h;
    // Exactly 200 bytes of text: a 225-byte file.
    std::string text = "{\"coins\":5,\"FirstTimeInGame\":false,\"launchedTime\":3,\"pad\":\"";
    // The text so far is 59 characters and the closing quote and brace take 2, so 200 - 59 - 2 =
    // 139 letters fill it up to exactly 200.
    text += std::string(200 - text.size() - 2, 'x') + "\"}";
    ASSERT_EQ(text.size(), 200u);
    test::WriteAll(h.savePath(), EncodeStream(text));
    StartLaunchScene(h);

    // The logged number is the size of the encoded file, 25 bytes more than the text inside it.
    EXPECT_EQ(h.log.lines(), (std::vector<std::string>{"225", "exists"}));
    EXPECT_EQ(h.record.coins, 5);  // no first-launch initialisation for a stored record
    EXPECT_EQ(h.record.launchedTime, 4);
    // Memory and disk must agree after the launch, so the raised count of 4 was saved and not just
    // held in the record.
    EXPECT_EQ(test::LoadedFrom(h.savePath()), h.record);
}

// The first four values after the name go into the stored save, and the last three are what one
// launch must turn them into.
struct CounterCase {
    const char* name;
    bool firstTime;
    int launched;
    int required;
    bool due;
    // after the launch
    int launchedAfter;
    int requiredAfter;
    bool dueAfter;
};

class LaunchCounter : public ::testing::TestWithParam<CounterCase> {};

TEST_P(LaunchCounter, CountsTheLaunchAndSavesIt) {
    const CounterCase& c = GetParam();
    GameHarness h;
    // Starting from a played record leaves only the four fields set below to vary between cases.
    SaveSystem stored = test::PlayedRecord();
    stored.FirstTimeInGame = c.firstTime;
    stored.launchedTime = c.launched;
    stored.requiredLaunchedTime = c.required;
    stored.needToRateTheApp = c.due;
    ASSERT_TRUE(WriteRecord(stored, h.savePath(), [](std::string_view) {}));
    StartLaunchScene(h);

    EXPECT_EQ(h.record.launchedTime, c.launchedAfter);
    EXPECT_EQ(h.record.requiredLaunchedTime, c.requiredAfter);
    EXPECT_EQ(h.record.needToRateTheApp, c.dueAfter);
    EXPECT_EQ(test::LoadedFrom(h.savePath()), h.record);
}

// The prompt falls due when the raised count equals the required one: 9 + 1 meets 10, while 10 + 1
// = 11 has passed it. A prompt already due stays so, as with 3 going to 4. A first visit drops the
// stored numbers for 1 and 10, so a stored required count of 1 must not match the new count of 1.
INSTANTIATE_TEST_SUITE_P(Cases, LaunchCounter,
                         ::testing::Values(CounterCase{"TenthLaunchMakesThePromptDue", false, 9, 10, false, 10, 10, true},
                                           CounterCase{"OnePastTheCountAsksNoMore", false, 10, 10, false, 11, 10, false},
                                           CounterCase{"DuePromptStaysDue", false, 3, 10, true, 4, 10, true},
                                           CounterCase{"PostponedPromptComesBackTenLater", false, 19, 20, false, 20, 20, true},
                                           CounterCase{"FirstVisitRestartsTheCount", true, 7, 25, false, 1, 10, false},
                                           CounterCase{"FirstVisitWithRequiredOneDoesNotAsk", true, 0, 1, false, 1, 10, false}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(LaunchSequence, PlayerWhoRatedIsNeverAskedAgain) {
    GameHarness h;
    SaveSystem stored = test::PlayedRecord();
    stored.FirstTimeInGame = false;
    stored.launchedTime = 10;
    stored.requiredLaunchedTime = 10;
    stored.needToRateTheApp = false;
    ASSERT_TRUE(WriteRecord(stored, h.savePath(), [](std::string_view) {}));
    // The counts run from 11 to 25, all past the required 10, so a test for "at least" instead of
    // "equal" would ask on every one. No frame runs between launches, so the menu scene never gets
    // to change the record.
    for (int launch = 1; launch <= 15; ++launch) {
        StartLaunchScene(h);  // each launch loads what the last one saved
        EXPECT_EQ(h.record.launchedTime, 10 + launch);
        EXPECT_FALSE(h.record.needToRateTheApp) << "launch " << launch;
    }
}

TEST(LaunchSequence, NinthLaunchAfterAResetMakesThePromptDue) {
    GameHarness h;
    SaveSystem stored = test::PlayedRecord();
    stored.needToRateTheApp = false;
    RestartSavings(stored);
    ASSERT_TRUE(WriteRecord(stored, h.savePath(), [](std::string_view) {}));
    // The ninth launch ends on a count of 10, so with one added per launch the reset has to leave
    // the count at 1.
    for (int launch = 1; launch <= 9; ++launch) {
        StartLaunchScene(h);
        EXPECT_EQ(h.record.needToRateTheApp, launch == 9) << "launch " << launch;
    }
    EXPECT_EQ(h.record.launchedTime, 10);
    EXPECT_TRUE(test::LoadedFrom(h.savePath()).needToRateTheApp);
}

TEST(LaunchSequence, RepeatStartDoesEverythingButStartTheSdk) {
    GameHarness h;
    StartLaunchScene(h);
    auto* launch = h.scene().FindComponent<OnAppLaunch>();
    ASSERT_NE(launch, nullptr);
    // Past the first visit, so that the repeat's count shows.
    h.record.FirstTimeInGame = false;
    // 77 differs from the 10000 of a first launch, so it shows below that the repeat did not set
    // the record up afresh.
    h.record.coins = 77;
    launch->SaveToFile();
    h.log.Clear();
    // Measured before the repeat, because the repeat logs the length of the file it finds and then
    // writes a new one.
    const auto sizeBefore = std::filesystem::file_size(h.savePath());

    launch->path.clear();  // resolved again
    launch->RepeatStart();

    // The single start counted here is the one from the scene's own launch.
    EXPECT_EQ(h.ads.initializeCount(), 1);
    EXPECT_EQ(launch->path, h.savePath());
    EXPECT_EQ(h.log.lines(), (std::vector<std::string>{std::to_string(sizeBefore), "exists"}));
    EXPECT_EQ(h.record.coins, 77);
    EXPECT_EQ(h.record.launchedTime, 2);
    EXPECT_EQ(test::LoadedFrom(h.savePath()), h.record);
    EXPECT_TRUE(h.engine.SceneLoadPending());
    h.Frames(1);
    EXPECT_EQ(h.sceneName(), kMenuScene);
}

TEST(LaunchSequence, OwnRestartSaveDataWorksOnItsRecord) {
    GameHarness h;
    StartLaunchScene(h);
    auto* launch = h.scene().FindComponent<OnAppLaunch>();
    ASSERT_NE(launch, nullptr);
    // The launch already left 10000 coins and the first-visit flag, so without this replacement
    // the checks below would pass even if the reset did nothing.
    h.record = test::PlayedRecord();
    launch->RestartSaveData();
    EXPECT_EQ(h.record.coins, 10000);
    EXPECT_TRUE(h.record.FirstTimeInGame);
    EXPECT_EQ(h.record.category(Category::Fan).use, 0);
}

TEST(LaunchSequence, UnreadableSaveIsKeptAsideAndTheLaunchGoesOn) {
    GameHarness h;
    const std::vector<std::uint8_t> damaged = test::Bytes("not a save at all");
    test::WriteAll(h.savePath(), damaged);
    StartLaunchScene(h);

    ASSERT_EQ(h.log.lines().size(), 3u);
    // The length of the 17 damaged bytes is logged even though they cannot be read as a save.
    EXPECT_EQ(h.log.lines()[0], "17");
    // rfind from position 0 gives 0 only when the line begins with this text, so the rest of the
    // reason is left open.
    EXPECT_EQ(h.log.lines()[1].rfind("save file unreadable (not a save stream", 0), 0u) << h.log.lines()[1];
    EXPECT_NE(h.log.lines()[1].find("): kept as progress.sav.corrupt"), std::string::npos) << h.log.lines()[1];
    EXPECT_EQ(h.log.lines()[2], "exists");
    // The damaged file is kept byte for byte under the new name, while the old name now holds a
    // first-launch record.
    EXPECT_EQ(test::ReadAll(h.savePath() + ".corrupt"), damaged);
    EXPECT_EQ(h.record, FirstLaunchRecord());
    EXPECT_EQ(test::LoadedFrom(h.savePath()), FirstLaunchRecord());
    h.Frames(1);
    EXPECT_EQ(h.sceneName(), kMenuScene);
}

TEST(LaunchSequence, DataDirectoryThatCannotHoldAFileStillReachesTheMenu) {
    GameHarness h;
    // The save's folder is a plain file: nothing can be created under it, whoever runs the test.
    test::WriteText(h.dir.str() + "blocked", "x");
    h.context.settings.folder = "blocked/progress.sav";
    h.save.SetPath(h.savePath());
    StartLaunchScene(h);

    EXPECT_EQ(h.record, FirstLaunchRecord());
    ASSERT_EQ(h.log.lines().size(), 1u);
    EXPECT_EQ(h.log.lines()[0].rfind("save file not created (", 0), 0u) << h.log.lines()[0];
    EXPECT_EQ(Count(h.log.lines(), "exists"), 0);
    h.Frames(1);
    EXPECT_EQ(h.sceneName(), kMenuScene);
}

}  // namespace
}  // namespace qr
