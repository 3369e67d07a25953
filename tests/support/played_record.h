// A record that looks like one a player has had for a while: far from the defaults in every
// field, with rows of the usual lengths. Tests and benchmarks of the save file share it.
#pragma once

#include <cstddef>

#include "state/save_system.h"

namespace qr::test {

// A record far from the defaults in every field, with rows of the usual lengths.
[[nodiscard]] inline SaveSystem PlayedRecord() {
    SaveSystem r;
    r.coins = 4321;
    r.totallyEarnedCoins = 98765;
    r.IdsOfUnlockedAchievements[3] = true;
    r.IdsOfUnlockedAchievements[16] = true;
    r.buttonsColor = kThemeColors[5];
    r.colorResult = 5;
    r.music = 0.35f;
    r.sound = 0.8f;
    r.FirstTimeInGame = false;
    r.bestScore = 57;
    r.launchedTime = 14;
    r.requiredLaunchedTime = 20;
    r.needToRateTheApp = true;
    r.internetConnection = true;
    r.furnitureBought = {true, true, false, true, false, false};
    r.furnitureInUse = {true, false, false, true, false, false};
    for (std::size_t c = 0; c < kCategoryCount; ++c) {
        CategoryRecord& cat = r.categories[c];
        cat.colorBought[0] = true;
        cat.colorBought[c % kColorSlotCount] = true;
        cat.use = static_cast<int>(c % kColorSlotCount);
        cat.color = Color{0.1f * static_cast<float>(c % 10), 0.5f, 1.0f / static_cast<float>(c + 1), 1.0f};
    }
    return r;
}

}  // namespace qr::test
