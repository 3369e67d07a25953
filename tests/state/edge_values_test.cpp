// A save edited to hold the ends of the 32-bit range in every integer field: the whole game runs
// on it (launch, rate prompt, shop, a level with its tripled-coins video, the menu again) and the
// counters stop at the edge instead of running past it. Under the sanitizer build (scripts/test)
// any signed overflow on the way stops the test.
#include <gtest/gtest.h>

#include <climits>
#include <ostream>
#include <string>

#include "state/save_file.h"
#include "state_test_util.h"
#include "support/game_harness.h"

namespace qr {
namespace {

struct EdgeCase {
    const char* name;
    int value;
    const char* answer;  // the rate prompt's button
};

void PrintTo(const EdgeCase& c, std::ostream* os) { *os << c.name; }

const EdgeCase kEdges[] = {
    {"MaximumRatedAtOnce", INT_MAX, "RateIt"},
    {"MaximumRatedLater", INT_MAX, "RateLater"},
    {"MinimumRatedAtOnce", INT_MIN, "RateIt"},
    {"MinimumRatedLater", INT_MIN, "RateLater"},
};

class EdgeValues : public ::testing::TestWithParam<EdgeCase> {};

TEST_P(EdgeValues, WholeGamePlaysAndCountersStopAtTheEdge) {
    const EdgeCase& c = GetParam();
    test::GameHarness h;
    SaveSystem r = test::PlayedRecord();
    r.coins = r.totallyEarnedCoins = r.colorResult = r.bestScore = c.value;
    r.launchedTime = r.requiredLaunchedTime = c.value;
    for (CategoryRecord& category : r.categories) {
        category.use = c.value;
    }
    r.FirstTimeInGame = false;
    r.needToRateTheApp = true;
    ASSERT_TRUE(WriteRecord(r, h.savePath(), [](std::string_view) {}));

    h.Launch();
    h.Frames(1);
    ASSERT_EQ(h.sceneName(), kMenuScene);
    const bool max = c.value == INT_MAX;
    EXPECT_EQ(h.StoredRecord().launchedTime, max ? INT_MAX : INT_MIN + 1) << "the launch count ran past the edge";

    h.Press(c.answer);
    const SaveSystem answered = h.StoredRecord();
    if (std::string(c.answer) == "RateIt") {
        EXPECT_EQ(answered.coins, max ? INT_MAX : INT_MIN + 2000);
    } else {
        EXPECT_EQ(answered.requiredLaunchedTime, max ? INT_MAX : INT_MIN + 10);
    }

    h.Press("Shop");
    if (h.Pressable("Furniture", "3")) {
        h.Press("Furniture", "3");  // bought with INT_MAX coins; refused with INT_MIN
    }
    h.Press("Play");
    h.Frames(2);
    ASSERT_EQ(h.sceneName(), kMainScene);
    h.Seconds(8);  // a disturbance shows and its timer runs out: the level ends by itself
    if (h.Pressable("ViewX3Ad")) {
        h.Press("ViewX3Ad");
        h.Frames(10);
    }
    h.Frames(1);
    ASSERT_TRUE(h.Logged("Data saved")) << "the level did not end";
    const SaveSystem played = h.StoredRecord();
    if (max) {
        EXPECT_EQ(played.coins, INT_MAX) << "the purse ran past the edge";
        EXPECT_EQ(played.totallyEarnedCoins, INT_MAX);
        EXPECT_EQ(played.bestScore, INT_MAX);
    } else {
        EXPECT_GT(played.coins, INT_MIN);
        EXPECT_GT(played.totallyEarnedCoins, INT_MIN);
        EXPECT_GE(played.bestScore, 1) << "any level beats a best score below zero";
    }

    h.engine.LoadScene(kMenuScene);
    h.Frames(2);
    EXPECT_EQ(h.sceneName(), kMenuScene);
    EXPECT_EQ(h.record.coins, played.coins);
}

INSTANTIATE_TEST_SUITE_P(Edges, EdgeValues, ::testing::ValuesIn(kEdges),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
}  // namespace qr
