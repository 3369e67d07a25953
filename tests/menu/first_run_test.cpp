// The first start of the menu after a fresh install puts progress, shop and room into their
// starting state and stores it; later starts leave everything as it is, unless the save file has
// been found empty.
#include "menu/menu_fixture.h"

namespace qr::test {
namespace {

using FirstRun = MenuSceneTest;

void ExpectStartingGoods(const SaveSystem& record) {
    for (std::size_t row = 0; row < kCategoryCount; ++row) {
        const CategoryRecord& category = RowOf(record, row);
        SCOPED_TRACE(std::string(kShopCategories[row].operation));
        ASSERT_FALSE(category.colorBought.empty());
        EXPECT_TRUE(category.colorBought[0]);
        for (std::size_t slot = 1; slot < category.colorBought.size(); ++slot) {
            EXPECT_FALSE(category.colorBought[slot]) << "slot " << slot;
        }
        EXPECT_EQ(category.use, 0);
    }
    for (std::size_t i = 0; i < record.furnitureBought.size(); ++i) {
        EXPECT_FALSE(record.furnitureBought[i]) << "furniture " << i;
        EXPECT_FALSE(record.furnitureInUse[i]) << "furniture " << i;
    }
}

TEST_F(FirstRun, LeavesTheShopClosedWithEveryStartingColourSelectedAndStored) {
    FirstLaunch();

    EXPECT_FALSE(Shown("ShopPan"));
    EXPECT_TRUE(Shown("RulesPan"));
    ExpectStartingGoods(h.record);
    EXPECT_EQ(h.record.coins, 0);
    EXPECT_FALSE(h.record.FirstTimeInGame);

    for (std::size_t row = 0; row < kCategoryCount; ++row) {
        SCOPED_TRACE(std::string(kShopCategories[row].operation));
        const Color start = ButtonColor(row, 0);
        EXPECT_EQ(RowMaterial(row).color, start);
        EXPECT_EQ(RowRecord(row).color, start);
        // The tick of slot 0 is the one on show in every row.
        const Shop::ColorRow& sceneRow = shop().colorRows[row];
        for (std::size_t slot = 0; slot < sceneRow.ticks.size(); ++slot) {
            EXPECT_EQ(sceneRow.ticks[slot]->activeSelf(), slot == 0) << "slot " << slot;
        }
    }

    // The file holds exactly the record in memory.
    EXPECT_EQ(Stored(), h.record);
    // One save by the launch, then the reset and the sixteen colour selections.
    EXPECT_EQ(CountLogged("exists"), 1 + 17);
    // Both coin labels show the purse the reset left, not the launch's 10000.
    EXPECT_EQ(menu().Coins->text, "0");
    EXPECT_EQ(shop().CoinsText->text, "0");
}

TEST_F(FirstRun, DoesNotRunAgainAtTheNextMenuStart) {
    FirstLaunch();
    h.record.coins = 640;
    h.record.furnitureBought[2] = true;
    RowRecord(kFloorRow).colorBought[4] = true;
    RowRecord(kFloorRow).use = 4;
    RowRecord(kFloorRow).color = Color{0.1f, 0.2f, 0.3f, 1.0f};
    StoreRecord();
    h.log.Clear();

    RestartMenu();

    EXPECT_EQ(CountLogged("exists"), 0);
    EXPECT_EQ(h.record.coins, 640);
    EXPECT_TRUE(h.record.furnitureBought[2]);
    EXPECT_EQ(RowRecord(kFloorRow).use, 4);
    EXPECT_EQ(RowMaterial(kFloorRow).color, (Color{0.1f, 0.2f, 0.3f, 1.0f}));
    EXPECT_FALSE(Shown("RulesPan"));
}

TEST_F(FirstRun, RunsAgainWhenTheMenuFindsTheSaveFileEmpty) {
    FirstLaunch();
    h.record.coins = 640;
    h.record.furnitureBought[2] = true;
    h.record.furnitureInUse[2] = true;
    RowRecord(kFloorRow).colorBought[4] = true;
    RowRecord(kFloorRow).use = 4;
    StoreRecord();
    EmptySaveFile();
    h.log.Clear();

    RestartMenu();

    EXPECT_TRUE(h.Logged("0"));
    EXPECT_EQ(CountLogged("exists"), 17);
    ExpectStartingGoods(h.record);
    EXPECT_EQ(h.record.coins, 0);
    EXPECT_FALSE(h.record.FirstTimeInGame);
    EXPECT_TRUE(Shown("RulesPan"));
    EXPECT_EQ(RowMaterial(kFloorRow).color, ButtonColor(kFloorRow, 0));
    EXPECT_EQ(Stored(), h.record);
}

}  // namespace
}  // namespace qr::test
