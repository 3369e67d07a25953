// The record's two value-setting operations: the first-launch initialisation and the progress
// reset, what each sets and what each must leave alone.
#include <gtest/gtest.h>

#include <functional>

#include "state/save_system.h"
#include "state_test_util.h"

namespace qr {
namespace {

using test::PlayedRecord;

// The goods part both operations share.
void ExpectGoodsReset(const SaveSystem& r) {
    for (std::size_t i = 0; i < r.furnitureInUse.size(); ++i) {
        EXPECT_FALSE(r.furnitureInUse[i]) << "furniture " << i;
        EXPECT_FALSE(r.furnitureBought[i]) << "furniture " << i;
    }
    for (std::size_t c = 0; c < kCategoryCount; ++c) {
        const CategoryRecord& cat = r.categories[c];
        EXPECT_TRUE(cat.colorBought[0]) << kCategoryFieldPrefix[c];
        for (std::size_t slot = 1; slot < cat.colorBought.size(); ++slot) {
            EXPECT_FALSE(cat.colorBought[slot]) << kCategoryFieldPrefix[c] << " slot " << slot;
        }
        EXPECT_EQ(cat.use, 0) << kCategoryFieldPrefix[c];
    }
}

TEST(RestartSaveData, SetsTheFirstLaunchValuesAndLeavesTheRest) {
    const SaveSystem before = PlayedRecord();
    SaveSystem r = before;
    r.coins = 0;  // as the load has just set it
    RestartSaveData(r);

    EXPECT_EQ(r.coins, 10000);
    EXPECT_EQ(r.bestScore, 1);
    EXPECT_EQ(r.colorResult, 2);
    EXPECT_TRUE(r.FirstTimeInGame);
    ExpectGoodsReset(r);

    // Everything else as it was: put the set fields back and compare whole.
    SaveSystem rest = r;
    rest.coins = before.coins;
    rest.bestScore = before.bestScore;
    rest.colorResult = before.colorResult;
    rest.FirstTimeInGame = before.FirstTimeInGame;
    rest.furnitureInUse = before.furnitureInUse;
    rest.furnitureBought = before.furnitureBought;
    for (std::size_t c = 0; c < kCategoryCount; ++c) {
        rest.categories[c].colorBought = before.categories[c].colorBought;
        rest.categories[c].use = before.categories[c].use;
    }
    EXPECT_EQ(rest, before);
}

TEST(RestartSavings, ResetsProgressAndTheLaunchCounterAndLeavesTheRest) {
    const SaveSystem before = PlayedRecord();  // a rate prompt is due in it
    SaveSystem r = before;
    RestartSavings(r);

    EXPECT_EQ(r.coins, 0);
    EXPECT_EQ(r.totallyEarnedCoins, 0);
    EXPECT_EQ(r.bestScore, 1);
    EXPECT_EQ(r.colorResult, 2);
    EXPECT_FALSE(r.FirstTimeInGame);
    EXPECT_EQ(r.launchedTime, 1);
    EXPECT_EQ(r.requiredLaunchedTime, 10);
    ExpectGoodsReset(r);
    // The chosen theme's colour stays although its index went back to 2; the prompt stays due.
    EXPECT_EQ(r.buttonsColor, before.buttonsColor);
    EXPECT_TRUE(r.needToRateTheApp);

    SaveSystem rest = r;
    rest.coins = before.coins;
    rest.totallyEarnedCoins = before.totallyEarnedCoins;
    rest.bestScore = before.bestScore;
    rest.colorResult = before.colorResult;
    rest.FirstTimeInGame = before.FirstTimeInGame;
    rest.launchedTime = before.launchedTime;
    rest.requiredLaunchedTime = before.requiredLaunchedTime;
    rest.furnitureInUse = before.furnitureInUse;
    rest.furnitureBought = before.furnitureBought;
    for (std::size_t c = 0; c < kCategoryCount; ++c) {
        rest.categories[c].colorBought = before.categories[c].colorBought;
        rest.categories[c].use = before.categories[c].use;
    }
    EXPECT_EQ(rest, before);
}

struct Operation {
    const char* name;
    void (*run)(SaveSystem&);
};

class BothResets : public ::testing::TestWithParam<Operation> {};

TEST_P(BothResets, SelectedBoughtSlotGoesBackToTheStartingColour) {
    SaveSystem r;
    CategoryRecord& curtains = r.category(Category::Curtains);
    curtains.colorBought[5] = true;
    curtains.use = 5;
    r.furnitureBought[1] = true;
    r.furnitureInUse[1] = true;
    GetParam().run(r);
    EXPECT_FALSE(curtains.colorBought[5]);
    EXPECT_TRUE(curtains.colorBought[0]);
    EXPECT_EQ(curtains.use, 0);
    EXPECT_FALSE(r.furnitureBought[1]);
    EXPECT_FALSE(r.furnitureInUse[1]);
}

TEST_P(BothResets, RowsOfOtherLengthsAreWalkedWithinTheirOwnEnds) {
    // A hand-made file can leave rows of unequal lengths; nothing is written past a row's end and
    // no row changes length.
    SaveSystem r;
    r.furnitureInUse = std::vector<bool>(8, true);
    r.furnitureBought = std::vector<bool>(6, true);
    r.category(Category::Walls).colorBought = std::vector<bool>(12, true);
    r.category(Category::Floor).colorBought = std::vector<bool>(9, true);
    r.category(Category::Door).colorBought = std::vector<bool>(14, true);
    r.category(Category::Shelf).colorBought.clear();
    GetParam().run(r);

    EXPECT_EQ(r.furnitureInUse, std::vector<bool>(8, false));
    EXPECT_EQ(r.furnitureBought, std::vector<bool>(6, false));
    std::vector<bool> walls(12, false);
    walls[0] = true;
    EXPECT_EQ(r.category(Category::Walls).colorBought, walls);
    EXPECT_EQ(r.category(Category::Floor).colorBought.size(), 9u);
    // Door slots past the walls' count are left as they were: the shop never shows them.
    std::vector<bool> door(14, false);
    door[0] = true;
    door[12] = true;
    door[13] = true;
    EXPECT_EQ(r.category(Category::Door).colorBought, door);
    EXPECT_TRUE(r.category(Category::Shelf).colorBought.empty());
}

INSTANTIATE_TEST_SUITE_P(Operations, BothResets,
                         ::testing::Values(Operation{"RestartSaveData", &RestartSaveData},
                                           Operation{"RestartSavings", &RestartSavings}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
}  // namespace qr
