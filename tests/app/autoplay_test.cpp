// The bot that plays (`quietroom --headless --autoplay N`), through the built binary: what it
// prints, that what it prints is what the game did and saved, and that it plays like a player
// (mistakes, pauses, the shop, the settings) without getting stuck.
#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "support/bot_output.h"
#include "support/child_process.h"
#include "support/game_harness.h"
#include "support/test_names.h"

namespace qr::test {
namespace {

struct BotRun {
    CommandResult command;
    std::vector<LevelLine> levels;
    std::vector<std::string> otherLines;  // everything that is not a level line
};

class Autoplay : public ::testing::Test {
protected:
    BotRun Play(const std::vector<std::string>& options, const std::string& dataDir = "") {
        std::vector<std::string> argv = {QR_BINARY, "--headless", "--data-dir", dataDir.empty() ? data() : dataDir};
        argv.insert(argv.end(), options.begin(), options.end());
        BotRun run;
        run.command = RunCommand(argv, dir.path().string());
        for (const std::string& line : SplitLines(run.command.out)) {
            if (const std::optional<LevelLine> level = ParseLevelLine(line)) {
                run.levels.push_back(*level);
            } else {
                run.otherLines.push_back(line);
            }
        }
        return run;
    }

    nlohmann::json SavedRecord() {
        const CommandResult printed = RunCommand({QR_BINARY, "--print-save", data() + "progress.sav"}, dir.path().string());
        EXPECT_EQ(printed.status, 0) << printed.err;
        return nlohmann::json::parse(printed.out, nullptr, false);
    }

    [[nodiscard]] std::string data() const { return dir.str() + "data/"; }

    TempDir dir;
};

TEST_F(Autoplay, PrintsOneLinePerLevelInOrderThenATotalThatAddsUp) {
    const BotRun run = Play({"--autoplay", "40", "--seed", "21"});
    ASSERT_EQ(run.command.status, 0) << run.command.err;
    ASSERT_EQ(run.levels.size(), 40u);
    int best = 1;
    long long coins = 0;
    for (std::size_t i = 0; i < run.levels.size(); ++i) {
        const LevelLine& l = run.levels[i];
        EXPECT_EQ(l.level, static_cast<int>(i) + 1);
        // The best score only rises, and a level that beat it is the new best.
        EXPECT_EQ(l.best, std::max(best, l.coins)) << "level " << l.level;
        best = l.best;
        coins += l.coins;
    }
    // The game's own log lines stay out of the way: the total is the only other line.
    ASSERT_EQ(run.otherLines.size(), 1u) << run.command.out;
    const std::optional<TotalLine> total = ParseTotalLine(run.otherLines[0]);
    ASSERT_TRUE(total) << run.otherLines[0];
    EXPECT_EQ(total->levels, 40);
    EXPECT_EQ(total->coins, coins);
    EXPECT_EQ(total->best, best);
}

TEST_F(Autoplay, SaveFileHoldsTheBestScoreAndPurseItReported) {
    const BotRun run = Play({"--autoplay", "25", "--seed", "5"});
    ASSERT_EQ(run.command.status, 0) << run.command.err;
    ASSERT_FALSE(run.otherLines.empty());
    const std::optional<TotalLine> total = ParseTotalLine(run.otherLines.back());
    ASSERT_TRUE(total) << run.otherLines.back();
    const nlohmann::json saved = SavedRecord();
    ASSERT_TRUE(saved.is_object());
    EXPECT_EQ(saved.value("bestScore", -1), total->best);
    EXPECT_EQ(saved.value("coins", -1), total->purse);
}

TEST_F(Autoplay, EndReasonsAgreeWithTheGameLog) {
    // With --verbose the game's lines come too: a timeout is the only end the game logs with
    // "level ended by ", so every timeout the bot names must follow one, and no other end may.
    const BotRun run = Play({"--autoplay", "150", "--seed", "8", "--mistakes", "0.1", "--verbose"});
    ASSERT_EQ(run.command.status, 0) << run.command.err;
    ASSERT_EQ(run.levels.size(), 150u);
    bool timedOut = false;
    std::size_t next = 0;
    std::map<std::string, int> reasons;
    for (const std::string& line : SplitLines(run.command.out)) {
        if (line.rfind("level ended by ", 0) == 0) {
            timedOut = true;
        } else if (ParseLevelLine(line)) {
            const LevelLine& l = run.levels[next++];
            EXPECT_EQ(l.reason == "timeout", timedOut) << "level " << l.level << " ended by " << l.reason;
            ++reasons[l.reason];
            timedOut = false;
        }
    }
    // Over this many levels the bot ends levels all three ways.
    EXPECT_GT(reasons["timeout"], 0);
    EXPECT_GT(reasons["decoys"], 0);
    EXPECT_GT(reasons["finish"], 0);
}

TEST_F(Autoplay, SameSeedPlaysTheSameGame) {
    const std::vector<std::string> options = {"--autoplay", "30", "--seed", "77", "--mistakes", "0.08"};
    const BotRun first = Play(options, dir.str() + "first/");
    const BotRun second = Play(options, dir.str() + "second/");
    ASSERT_EQ(first.command.status, 0) << first.command.err;
    EXPECT_EQ(first.command.out, second.command.out);
}

struct MistakeCase {
    const char* rate;
    bool decoyEndsExpected;
};

class AutoplayMistakes : public Autoplay, public ::testing::WithParamInterface<MistakeCase> {};

TEST_P(AutoplayMistakes, RateDecidesWhetherDecoysEndLevels) {
    const BotRun run = Play({"--autoplay", "40", "--seed", "3", "--mistakes", GetParam().rate});
    ASSERT_EQ(run.command.status, 0) << run.command.err;
    int decoyEnds = 0;
    for (const LevelLine& l : run.levels) {
        decoyEnds += l.reason == "decoys" ? 1 : 0;
    }
    if (GetParam().decoyEndsExpected) {
        // A slip with every disturbance: three of them come long before the bot misses one.
        EXPECT_GT(decoyEnds, 30);
    } else {
        EXPECT_EQ(decoyEnds, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Rates, AutoplayMistakes, ::testing::Values(MistakeCase{"0", false}, MistakeCase{"1", true}),
                         [](const auto& testCase) { return CaseName(std::string("rate ") + testCase.param.rate); });

TEST_F(Autoplay, ShopsAndChangesTheSettingsBetweenLevels) {
    const BotRun run = Play({"--autoplay", "60", "--seed", "12"});
    ASSERT_EQ(run.command.status, 0) << run.command.err;
    const nlohmann::json saved = SavedRecord();
    ASSERT_TRUE(saved.is_object());
    // Something beyond the free starting colours and the empty room was bought.
    bool bought = false;
    for (const auto& [name, value] : saved.items()) {
        if (!value.is_array() || name == "IdsOfUnlockedAchievements") {
            continue;
        }
        const bool colourRow = name.size() > 11 && name.ends_with("ColorBought");
        for (std::size_t i = colourRow ? 1 : 0; i < value.size(); ++i) {
            bought = bought || value[i] == true;
        }
    }
    EXPECT_TRUE(bought) << run.command.out;
    // A slider was dragged at some visit to the settings.
    EXPECT_TRUE(saved.value("music", 1.0) != 1.0 || saved.value("sound", 1.0) != 1.0);
}

TEST_F(Autoplay, PlaysOnOfflineWithTheNoticeInTheWay) {
    const BotRun run = Play({"--autoplay", "10", "--seed", "4", "--network", "none"});
    ASSERT_EQ(run.command.status, 0) << run.command.err;
    EXPECT_EQ(run.levels.size(), 10u);
}

}  // namespace
}  // namespace qr::test
