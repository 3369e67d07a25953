// SaveSystem: the one save record, everything the game keeps between levels and between runs.
// A plain data object: components read and write its fields directly through their `saveData`
// reference. The host creates exactly one before the launch scene and keeps it for the life of the
// application; no component owns it. Only a save point makes a change durable (save_file.h).
//
// The sixteen colour categories are a table (kCategories, in the record's order); each has its
// three fields `<category>ColorBought`, `<category>Use`, `<category>Color` in `categories`.
// The field table in save_fields.h lists every field in declaration order; it drives both the JSON
// writer and the reader.
#pragma once

#include <array>
#include <cstddef>
#include <limits>
#include <string_view>
#include <vector>

#include "engine/types.h"

namespace qr {

// Colour categories in the record's order (the order of the members in the save file).
enum class Category : std::size_t {
    Walls,
    Ceiling,
    Floor,
    Plinth,
    Table,
    Curtains,
    Fan,
    LampUp,
    LampDown,
    Armchair,
    ArmRest,
    Clock,
    Shelf,
    Door,
    Carpet,
    Locker,
};
inline constexpr std::size_t kCategoryCount = 16;

// The prefix of each category's three field names, in the record's order.
inline constexpr std::array<std::string_view, kCategoryCount> kCategoryFieldPrefix = {
    "walls",    "ceiling",  "floor",   "plinth", "table", "curtains", "fan",    "lampUp",
    "lampDown", "armchair", "armRest", "clock",  "shelf", "door",     "carpet", "locker",
};

inline constexpr std::size_t kFurnitureCount = 6;     // furniture items, slots 0..5
inline constexpr std::size_t kColorSlotCount = 9;     // colour slots per category
inline constexpr std::size_t kCustomColorSlot = 8;    // the slot the colour picker drives
inline constexpr std::size_t kAchievementCount = 17;  // flags of the achievement identifiers
inline constexpr int kThemeCount = 8;                 // button colour themes 0..7
inline constexpr int kDefaultTheme = 2;               // Blue

// The eight button colour themes, by theme index: Red, Yellow, Blue, Green, Pink, Purple, White,
// Black. The launch and the settings panel both take their ColorsAvailable from here.
inline constexpr std::array<Color, kThemeCount> kThemeColors = {
    Color{0.90f, 0.22f, 0.20f, 1.0f},  // red
    Color{0.98f, 0.82f, 0.18f, 1.0f},  // yellow
    Color{0.20f, 0.45f, 0.90f, 1.0f},  // blue
    Color{0.22f, 0.72f, 0.35f, 1.0f},  // green
    Color{0.95f, 0.48f, 0.72f, 1.0f},  // pink
    Color{0.58f, 0.32f, 0.80f, 1.0f},  // purple
    Color{1.00f, 1.00f, 1.00f, 1.0f},  // white
    Color{0.08f, 0.08f, 0.10f, 1.0f},  // black
};

struct CategoryRecord {
    std::vector<bool> colorBought = std::vector<bool>(kColorSlotCount, false);  // <category>ColorBought
    int use = 0;                                                                // <category>Use
    Color color{1.0f, 1.0f, 1.0f, 1.0f};                                        // <category>Color

    friend bool operator==(const CategoryRecord&, const CategoryRecord&) = default;
};

struct SaveSystem {
    int coins = 0;
    int totallyEarnedCoins = 0;
    std::vector<bool> IdsOfUnlockedAchievements = std::vector<bool>(kAchievementCount, false);
    Color buttonsColor = kThemeColors[kDefaultTheme];
    int colorResult = kDefaultTheme;
    float music = 1.0f;
    float sound = 1.0f;
    bool FirstTimeInGame = true;
    int bestScore = 1;
    int launchedTime = 0;
    int requiredLaunchedTime = 10;
    bool needToRateTheApp = false;
    bool internetConnection = false;
    std::vector<bool> furnitureInUse = std::vector<bool>(kFurnitureCount, false);
    std::vector<bool> furnitureBought = std::vector<bool>(kFurnitureCount, false);
    std::array<CategoryRecord, kCategoryCount> categories{};

    [[nodiscard]] CategoryRecord& category(Category c) { return categories[static_cast<std::size_t>(c)]; }
    [[nodiscard]] const CategoryRecord& category(Category c) const { return categories[static_cast<std::size_t>(c)]; }

    friend bool operator==(const SaveSystem&, const SaveSystem&) = default;
};

// a + b, held at the int range's ends instead of running past them: the counters a record carries
// (coins, totallyEarnedCoins, launchedTime, requiredLaunchedTime) may come from a hand-edited file
// at the very edge of the range, and a purse must not turn negative by being paid.
[[nodiscard]] constexpr int SaturatingAdd(int a, int b) {
    int sum = 0;
    if (__builtin_add_overflow(a, b, &sum)) {
        return b > 0 ? std::numeric_limits<int>::max() : std::numeric_limits<int>::min();
    }
    return sum;
}

// First-launch initialisation (the launch load runs it for a missing or empty file).
void RestartSaveData(SaveSystem& record);
// Progress reset (the menu's reset and the first-run set-up).
void RestartSavings(SaveSystem& record);

}  // namespace qr
