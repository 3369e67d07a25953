#include "state/save_system.h"

namespace qr {

namespace {

// What both operations do to the shop's goods: no furniture bought or shown, and in every colour
// category only the starting slot 0 bought and selected. The loops run to the length of
// furnitureInUse and wallsColorBought, as the shop counts its goods, but never past the end of
// the array they write: a hand-made file may hold rows of other lengths.
void ResetGoods(SaveSystem& record) {
    const std::size_t furniture = record.furnitureInUse.size();
    for (std::size_t i = 0; i < furniture; ++i) {
        if (i < record.furnitureBought.size()) {
            record.furnitureBought[i] = false;
        }
        record.furnitureInUse[i] = false;
    }

    const std::size_t slots = record.category(Category::Walls).colorBought.size();
    for (std::size_t i = 1; i < slots; ++i) {
        for (CategoryRecord& category : record.categories) {
            if (i < category.colorBought.size()) {
                category.colorBought[i] = false;
            }
        }
    }
    for (CategoryRecord& category : record.categories) {
        if (!category.colorBought.empty()) {
            category.colorBought[0] = true;
        }
    }
    for (CategoryRecord& category : record.categories) {
        category.use = 0;
    }
}

}  // namespace

void RestartSaveData(SaveSystem& record) {
    record.coins = 10000;
    record.bestScore = 1;
    record.colorResult = kDefaultTheme;
    record.FirstTimeInGame = true;
    ResetGoods(record);
}

void RestartSavings(SaveSystem& record) {
    record.coins = 0;
    record.totallyEarnedCoins = 0;
    record.bestScore = 1;
    record.colorResult = kDefaultTheme;
    record.FirstTimeInGame = false;
    record.launchedTime = 1;
    record.requiredLaunchedTime = 10;
    ResetGoods(record);
}

}  // namespace qr
