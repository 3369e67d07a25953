// Whole games driven through the real binary by the scenario scripts in tests/scripts, as a player
// or a tester would run them: `quietroom --headless --data-dir DIR --seed N --script FILE` on a
// fresh data directory (or one holding a save prepared with --write-save). Each test reads what
// the run printed -- the game's log lines in their order, the `record:` JSON texts, the `scene:`
// lines the scripts use as time markers -- and the save file the run left, decoded with
// `quietroom --print-save`. The scripts say in their comments what they do and why their seed;
// the in-process tests of tests/level, tests/menu and tests/settings cover the cases one by one.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "state/save_system.h"
#include "support/child_process.h"
#include "support/temp_dir.h"

namespace qr::test {
namespace {

using nlohmann::json;

const std::string kScriptDir = std::string(QR_SOURCE_DIR) + "/tests/scripts/";

// The room objects' names in the room scene, by room-object index: what "level ended by " names.
constexpr std::array<const char*, 9> kRoomObjectNames = {
    "Lamp", "Light", "Curtain", "Fan", "Telephone", "Armchair", "Television", "Food", "Medicine",
};

// The log line of a timeout of room object `index`.
[[nodiscard]] std::string EndedBy(int index) {
    return std::string("level ended by ") + kRoomObjectNames.at(static_cast<std::size_t>(index));
}

using Lines = std::vector<std::string>;

[[nodiscard]] bool StartsWith(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

[[nodiscard]] bool IsDigits(const std::string& s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; });
}

// The scheduler writes each pick as a line of its bare index, 0 to 8. The save file's length,
// the other bare number in the log, has more digits than that.
[[nodiscard]] std::vector<int> Picks(const Lines& lines) {
    std::vector<int> picks;
    for (const std::string& line : lines) {
        if (line.size() == 1 && line[0] >= '0' && line[0] <= '8') {
            picks.push_back(line[0] - '0');
        }
    }
    return picks;
}

[[nodiscard]] std::size_t CountOf(const Lines& lines, const std::string& line) {
    return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), line));
}

[[nodiscard]] std::size_t CountStarting(const Lines& lines, const std::string& prefix) {
    return static_cast<std::size_t>(
        std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return StartsWith(l, prefix); }));
}

// `block` appears in `lines` as consecutive lines.
[[nodiscard]] ::testing::AssertionResult HasBlock(const Lines& lines, const Lines& block) {
    if (std::search(lines.begin(), lines.end(), block.begin(), block.end()) != lines.end()) {
        return ::testing::AssertionSuccess();
    }
    std::string want;
    for (const std::string& l : block) {
        want += "\n  " + l;
    }
    std::string got;
    for (const std::string& l : lines) {
        got += "\n  " + l.substr(0, 80);
    }
    return ::testing::AssertionFailure() << "missing the lines" << want << "\nin" << got;
}

// The lines after the first "menu scene loaded": what the game did once the menu had started.
[[nodiscard]] Lines AfterMenuStart(const Lines& lines) {
    const auto at = std::find(lines.begin(), lines.end(), "menu scene loaded");
    return at == lines.end() ? Lines{} : Lines(at + 1, lines.end());
}

// One run of the binary: exit status, standard output in lines, standard error, and the output
// cut at every `scene: ` line (the scripts' time markers) with the records parsed.
struct GameRun {
    int status = -1;
    Lines out;
    std::string err;
    std::vector<Lines> segments;  // segments[k]: the lines between marker k-1 and marker k
    std::vector<json> records;    // every `record: ` line's JSON, in order

    [[nodiscard]] std::size_t NotPressable(const std::string& what) const {
        return CountOf(SplitLines(err), "script: not pressable: " + what);
    }
};

[[nodiscard]] GameRun ReadGameRun(const CommandResult& result) {
    GameRun run;
    run.status = result.status;
    run.out = SplitLines(result.out);
    run.err = result.err;
    run.segments.emplace_back();
    for (const std::string& line : run.out) {
        if (StartsWith(line, "scene: ")) {
            run.segments.emplace_back();
            continue;
        }
        if (StartsWith(line, "record: ")) {
            run.records.push_back(json::parse(line.substr(8), nullptr, false));
        }
        run.segments.back().push_back(line);
    }
    return run;
}

[[nodiscard]] bool SameColor(const json& color, const Color& expected) {
    const auto channel = [&](const char* name) { return static_cast<float>(color.at(name).get<double>()); };
    return channel("r") == expected.r && channel("g") == expected.g && channel("b") == expected.b && channel("a") == expected.a;
}

[[nodiscard]] std::string Field(std::string_view prefix, const char* suffix) { return std::string(prefix) + suffix; }

class ScriptScenario : public ::testing::Test {
protected:
    // Runs tests/scripts/`script` headless on this test's data directory.
    [[nodiscard]] GameRun Play(const std::string& script, int seed) const {
        return ReadGameRun(RunCommand(
            {QR_BINARY, "--headless", "--data-dir", dataDir(), "--seed", std::to_string(seed), "--script", kScriptDir + script},
            tmp.str()));
    }

    // The save file as `quietroom --print-save` reads it; a discarded value if it cannot.
    [[nodiscard]] json SaveFile() const {
        const CommandResult printed = RunCommand({QR_BINARY, "--print-save", savePath()}, tmp.str());
        EXPECT_EQ(printed.status, 0) << printed.err;
        return json::parse(printed.out, nullptr, false);
    }

    // Puts a save file into the data directory: the record of a first launch, edited, packed by
    // `quietroom --write-save`. Returns the record written.
    json PrepareSave(const std::function<void(json&)>& edit) const {
        json record = FirstLaunchRecord();
        edit(record);
        const std::string jsonPath = tmp.file("prepared.json");
        {
            std::ofstream out(jsonPath, std::ios::binary);
            out << record.dump();
        }
        std::filesystem::create_directories(dataDir());
        const CommandResult written = RunCommand({QR_BINARY, "--write-save", jsonPath, savePath()}, tmp.str());
        EXPECT_EQ(written.status, 0) << written.err;
        return record;
    }

    // What a first launch leaves in memory, as `record` prints it: a record as the game makes it.
    [[nodiscard]] static json FirstLaunchRecord() {
        static const json record = [] {
            const TempDir scratch;
            const std::string script = kScriptDir + "first_launch.script";
            const GameRun run = ReadGameRun(
                RunCommand({QR_BINARY, "--headless", "--data-dir", scratch.file("data"), "--script", script}, scratch.str()));
            return run.records.empty() ? json() : run.records.front();
        }();
        return record;
    }

    [[nodiscard]] std::string dataDir() const { return tmp.file("data"); }
    [[nodiscard]] std::string savePath() const { return tmp.file("data") + "/progress.sav"; }

    TempDir tmp;
};

// ---- The menu

TEST_F(ScriptScenario, FirstLaunchSetsTheRoomUpOnceAndASecondLaunchOnlyCountsItself) {
    const GameRun first = Play("first_launch.script", 1);
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(first.err, "") << "the rules show on a first visit, so ExitRulesPan is pressable";

    // The launch saves once and the menu reloads what it wrote (its length is logged), then the
    // first-run set-up saves seventeen times: the reset and one colour selection per category.
    ASSERT_EQ(first.segments.size(), 2u);
    const Lines& launch = first.segments[0];
    ASSERT_EQ(launch.size(), 20u) << testing::PrintToString(launch);
    EXPECT_EQ(launch[0], "exists");
    EXPECT_TRUE(IsDigits(launch[1])) << launch[1];
    EXPECT_EQ(launch[2], "menu scene loaded");
    EXPECT_EQ(CountOf(launch, "exists"), 18u);

    ASSERT_EQ(first.records.size(), 1u);
    const json& record = first.records[0];
    EXPECT_EQ(record["coins"], 0);
    EXPECT_EQ(record["FirstTimeInGame"], false);
    EXPECT_EQ(record["launchedTime"], 1);
    EXPECT_EQ(record["bestScore"], 1);
    EXPECT_EQ(record["furnitureBought"], json(std::vector<bool>(kFurnitureCount, false)));
    EXPECT_EQ(record["furnitureInUse"], json(std::vector<bool>(kFurnitureCount, false)));
    std::vector<bool> onlySlotZero(kColorSlotCount, false);
    onlySlotZero[0] = true;
    for (std::string_view prefix : kCategoryFieldPrefix) {
        EXPECT_EQ(record[Field(prefix, "ColorBought")], json(onlySlotZero)) << prefix;
        EXPECT_EQ(record[Field(prefix, "Use")], 0) << prefix;
    }
    EXPECT_EQ(SaveFile(), record) << "the save file holds what the set-up left in memory";

    const GameRun second = Play("first_launch.script", 1);
    ASSERT_EQ(second.status, 0) << second.err;
    EXPECT_EQ(second.NotPressable("ExitRulesPan"), 1u) << "no rules on a second visit";
    ASSERT_EQ(second.segments.size(), 2u);
    EXPECT_EQ(CountOf(second.segments[0], "exists"), 1u) << "only the launch saves: no set-up";
    ASSERT_EQ(second.records.size(), 1u);
    json counted = second.records[0];
    EXPECT_EQ(counted["launchedTime"], 2);
    counted["launchedTime"] = 1;
    EXPECT_EQ(counted, record) << "coins, colours and every other field as the first launch left them";
}

TEST_F(ScriptScenario, ShopSellsFurnitureAndAColourForExactlyThePriceAndRefusesAShortPurse) {
    const json prepared = PrepareSave([](json& r) {
        r["coins"] = 240;  // the plant (200) and floor slot 3 (40)
        r["FirstTimeInGame"] = false;
        r["launchedTime"] = 5;
    });
    const GameRun run = Play("shop.script", 1);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "") << "a refused purchase is a press like any other";
    // Six presses in the shop, six saves; closing the shop saves nothing.
    const Lines menu = AfterMenuStart(run.out);
    ASSERT_EQ(menu.size(), 7u) << testing::PrintToString(menu);
    EXPECT_EQ(CountOf(menu, "exists"), 6u);

    ASSERT_EQ(run.records.size(), 1u);
    const json& record = run.records[0];
    EXPECT_EQ(record["coins"], 0) << "both bought with exactly their price, both refusals kept the purse";
    EXPECT_EQ(record["launchedTime"], 6);
    EXPECT_EQ(record["furnitureBought"], json({false, false, true, false, false, false}));
    EXPECT_EQ(record["furnitureInUse"], json({false, false, true, false, false, false}));
    EXPECT_EQ(record["floorColorBought"], json({true, false, false, true, false, false, false, false, false}));
    EXPECT_EQ(record["floorUse"], 3);
    // Floor slot 3's button colour in the menu scene (terracotta).
    EXPECT_TRUE(SameColor(record["floorColor"], Color{0.76f, 0.45f, 0.33f, 1.0f})) << record["floorColor"];
    for (std::string_view prefix : kCategoryFieldPrefix) {
        if (prefix == "floor") {
            continue;
        }
        for (const char* suffix : {"ColorBought", "Use", "Color"}) {
            EXPECT_EQ(record[Field(prefix, suffix)], prepared[Field(prefix, suffix)]) << Field(prefix, suffix);
        }
    }
    EXPECT_EQ(SaveFile(), record);
}

TEST_F(ScriptScenario, SettingsClosedWithoutASaveFileAreWrittenByTheRetryFiveSecondsLater) {
    PrepareSave([](json& r) {
        r["FirstTimeInGame"] = false;
        r["launchedTime"] = 3;
    });
    const GameRun run = Play("settings_retry.script", 1);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    ASSERT_EQ(run.segments.size(), 3u);

    // Nothing is written at the close (an empty file is made) nor in the 4.9 s after it; the
    // retry writes the record at 5 s.
    const Lines closed = AfterMenuStart(run.segments[0]);
    ASSERT_EQ(closed.size(), 2u) << testing::PrintToString(closed);
    EXPECT_EQ(closed[0], "file does not exist");
    EXPECT_TRUE(StartsWith(closed[1], "record: "));
    EXPECT_EQ(run.segments[1], Lines{"exists"}) << "the retry, between 4.9 s and 5.1 s after the close";
    EXPECT_EQ(run.segments[2], Lines{}) << "one retry: the file existed when it ran";

    ASSERT_EQ(run.records.size(), 1u);
    const json& record = run.records[0];
    EXPECT_FLOAT_EQ(record["music"].get<float>(), 0.25f);
    EXPECT_EQ(record["sound"], 1.0);
    EXPECT_EQ(record["colorResult"], 4) << "Pink, the last colour chosen";
    EXPECT_TRUE(SameColor(record["buttonsColor"], kThemeColors[4])) << record["buttonsColor"];

    const json saved = SaveFile();
    EXPECT_EQ(saved["music"].get<float>(), 0.25f);
    EXPECT_EQ(saved["colorResult"], 4);
    EXPECT_TRUE(SameColor(saved["buttonsColor"], kThemeColors[4])) << saved["buttonsColor"];
    EXPECT_EQ(saved, record);
}

TEST_F(ScriptScenario, RatingAtTheTenthLaunchPaysTwoThousandCoinsAndSavesThemAtOnce) {
    PrepareSave([](json& r) {
        r["coins"] = 123;
        r["FirstTimeInGame"] = false;
        r["launchedTime"] = 9;
        r["requiredLaunchedTime"] = 10;
        r["needToRateTheApp"] = false;
    });
    const GameRun tenth = Play("rate_prompt.script", 1);
    ASSERT_EQ(tenth.status, 0) << tenth.err;
    EXPECT_EQ(tenth.err, "") << "the prompt shows, so RateIt is pressable";
    ASSERT_EQ(tenth.records.size(), 2u);
    EXPECT_EQ(tenth.records[0]["launchedTime"], 10);
    EXPECT_EQ(tenth.records[0]["needToRateTheApp"], true);
    EXPECT_EQ(tenth.records[0]["coins"], 123);
    EXPECT_EQ(tenth.records[1]["coins"], 2123);
    EXPECT_EQ(tenth.records[1]["needToRateTheApp"], false);
    // Nothing but the rating saves after the menu has started, so the file shows what it wrote.
    EXPECT_EQ(CountOf(AfterMenuStart(tenth.out), "exists"), 1u);
    EXPECT_EQ(SaveFile(), tenth.records[1]);

    const GameRun eleventh = Play("rate_prompt.script", 1);
    ASSERT_EQ(eleventh.status, 0) << eleventh.err;
    EXPECT_EQ(eleventh.NotPressable("RateIt"), 1u) << "no prompt once rated";
    ASSERT_EQ(eleventh.records.size(), 2u);
    EXPECT_EQ(eleventh.records[0]["launchedTime"], 11);
    EXPECT_EQ(eleventh.records[0]["needToRateTheApp"], false);
    EXPECT_EQ(eleventh.records[0]["coins"], 2123);
}

// ---- The level

TEST_F(ScriptScenario, LevelEndsByTimeoutAfterOneAnswerAndPaysItsCoins) {
    const GameRun run = Play("level_timeout.script", 4);
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(run.segments.size(), 3u);
    ASSERT_EQ(Picks(run.segments[0]), (std::vector<int>{7, 4, 5, 0}))
        << "seed 4 no longer picks the food, then the telephone; the script presses the food";
    EXPECT_EQ(run.err, "script: not pressable: OnClickFood\n")
        << "the food's button is hidden until its disturbance at 3 s, then the press lands";

    // Ended between 8.5 s and 9.0 s, by the telephone disturbed at 5.7 s.
    EXPECT_EQ(run.segments[1],
              (Lines{"earned 2 coins", "New high score", "Data saved", "coins: 2", "exists", "level ended by Telephone"}));

    ASSERT_EQ(run.records.size(), 2u);
    EXPECT_EQ(run.records[0]["coins"], 0);
    EXPECT_EQ(run.records[0]["bestScore"], 1);
    EXPECT_EQ(run.records[1]["coins"], 2);
    EXPECT_EQ(run.records[1]["totallyEarnedCoins"], 2);
    EXPECT_EQ(run.records[1]["bestScore"], 2);
    EXPECT_EQ(SaveFile(), run.records[1]);
}

TEST_F(ScriptScenario, ThirdDecoyEndsTheLevelAndADecoyAfterTheEndPaysNothing) {
    const GameRun run = Play("level_decoys.script", 1);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "") << "every decoy is reachable, also the one tapped after the end";
    ASSERT_EQ(run.segments.size(), 3u);

    EXPECT_EQ(CountStarting(run.segments[0], "earned "), 0u) << "two decoys cost two lives, not the level";
    EXPECT_EQ(Picks(run.segments[0]).size(), 1u) << "only the first pick, waiting for its 3 s";
    EXPECT_EQ(run.segments[1], (Lines{"earned 1 coins", "Data saved", "coins: 1", "exists"}));
    // The fourth decoy and four more seconds: no second pay-out, no pick, no timeout.
    ASSERT_EQ(run.segments[2].size(), 1u) << testing::PrintToString(run.segments[2]);
    EXPECT_EQ(CountStarting(run.out, "level ended by "), 0u);

    ASSERT_EQ(run.records.size(), 1u);
    EXPECT_EQ(run.records[0]["coins"], 1);
    EXPECT_EQ(run.records[0]["totallyEarnedCoins"], 1);
    EXPECT_EQ(run.records[0]["bestScore"], 1);
    EXPECT_EQ(SaveFile(), run.records[0]);
}

TEST_F(ScriptScenario, PauseFreezesTheLevelAndFinishingFromItGivesTheNextLevelItsClock) {
    const GameRun run = Play("level_pause.script", 2);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    ASSERT_EQ(run.segments.size(), 8u);

    const std::vector<int> firstPick = Picks(run.segments[0]);
    ASSERT_EQ(firstPick.size(), 1u);
    EXPECT_EQ(run.segments[1], Lines{}) << "ten seconds paused: not a line";
    EXPECT_EQ(CountStarting(run.segments[2], "earned "), 0u) << "5.9 s of game time: still running";
    EXPECT_EQ(Picks(run.segments[2]).size(), 2u) << "the disturbances at 3.0 and 5.7 s of game time";
    EXPECT_EQ(run.segments[3], (Lines{"earned 1 coins", "Data saved", "coins: 1", "exists", EndedBy(firstPick[0])}))
        << "the first disturbance timed out at 6 s of game time";

    // The second level: finished from the pause panel.
    EXPECT_EQ(CountStarting(run.segments[4], "earned "), 0u);
    EXPECT_EQ(run.segments[5], (Lines{"earned 1 coins", "Data saved", "coins: 2", "exists"}));

    // The third level times out on the clock, so FinishLevel put the time scale back.
    const std::vector<int> thirdPicks = Picks(run.segments[6]);
    ASSERT_FALSE(thirdPicks.empty());
    EXPECT_TRUE(HasBlock(run.segments[6], {"earned 1 coins", "Data saved", "coins: 3", "exists", EndedBy(thirdPicks[0])}));
    EXPECT_EQ(SaveFile()["coins"], 3);
}

TEST_F(ScriptScenario, OfflineLevelOfSevenCoinsPaysOne) {
    const GameRun run = Play("level_offline.script", 3);
    ASSERT_EQ(run.status, 0) << run.err;
    // Twelve rounds of nine taps, each round answering exactly one disturbance.
    EXPECT_EQ(CountStarting(SplitLines(run.err), "script: not pressable: "), 12u * 9u - 6u) << run.err;
    EXPECT_EQ(run.NotPressable("ExitRulesPan"), 0u);

    const auto earned = std::find(run.out.begin(), run.out.end(), "earned 7 coins");
    ASSERT_NE(earned, run.out.end()) << "the log reports the coins before the cut";
    const std::vector<int> picks = Picks(Lines(run.out.begin(), earned));
    ASSERT_GE(picks.size(), 7u);
    // The seventh disturbance is the one left to time out.
    EXPECT_TRUE(HasBlock(run.out, {"earned 7 coins", "Data saved", "coins: 1", "exists", EndedBy(picks[6])}));
    EXPECT_EQ(CountOf(run.out, "New high score"), 0u) << "1 coin does not beat the best score of 1";

    ASSERT_EQ(run.records.size(), 1u);
    EXPECT_EQ(run.records[0]["coins"], 1);
    EXPECT_EQ(run.records[0]["totallyEarnedCoins"], 1);
    EXPECT_EQ(run.records[0]["bestScore"], 1);
    EXPECT_EQ(SaveFile(), run.records[0]);
}

TEST_F(ScriptScenario, TripledCoinsAreSavedWhenThePanelShowsAndAFailedShowPaysNothing) {
    const GameRun run = Play("tripled_coins.script", 5);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.NotPressable("ViewX3Ad"), 1u) << "the offer is taken once per level";
    ASSERT_EQ(run.segments.size(), 3u);

    // The first level: 2 coins, then the video; the panel's own save comes before the close.
    const Lines& first = run.segments[0];
    EXPECT_TRUE(HasBlock(first, {"earned 2 coins", "New high score", "Data saved", "coins: 2", "exists"}));
    EXPECT_TRUE(
        HasBlock(first, {"HandleRewardedAdOpening event received", "coins after ad 6", "Data saved", "coins: 6", "exists"}));
    EXPECT_EQ(CountOf(first, "HandleRewardedAdClosed event received"), 1u);
    ASSERT_EQ(run.records.size(), 2u);
    EXPECT_EQ(run.records[0]["coins"], 6);
    EXPECT_EQ(run.records[0]["totallyEarnedCoins"], 6);
    EXPECT_EQ(run.records[0]["bestScore"], 2) << "the best score is the level's, not the tripled count";

    // The close saves again; the second level earns 1 and its video fails to show.
    const Lines& second = run.segments[1];
    EXPECT_TRUE(HasBlock(second, {"Data saved", "coins: 6", "exists"}));
    EXPECT_TRUE(HasBlock(second, {"earned 1 coins", "Data saved", "coins: 7", "exists"}));
    EXPECT_EQ(CountOf(second, "HandleRewardedAdFailedToShow event received with message: Out of cheese"), 1u);
    EXPECT_EQ(CountStarting(second, "coins after ad "), 0u);

    // The menu reloaded the record from the save file.
    EXPECT_EQ(CountOf(run.segments[2], "menu scene loaded"), 1u);
    EXPECT_EQ(run.records[1]["coins"], 7);
    EXPECT_EQ(run.records[1]["totallyEarnedCoins"], 7);
    EXPECT_EQ(SaveFile()["coins"], 7);
}

}  // namespace
}  // namespace qr::test
