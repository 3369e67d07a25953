// Small helpers shared by the save-file tests: raw file access that bypasses the code under test,
// a log that keeps its lines, and a record that looks like one a player has played for a while.
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "state/save_file.h"
#include "state/save_system.h"

namespace qr::test {

inline std::vector<std::uint8_t> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteAll(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline void WriteText(const std::string& path, std::string_view text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

inline std::vector<std::uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

struct LogLines {
    std::vector<std::string> lines;
    LogFn fn() {
        return [this](std::string_view line) { lines.emplace_back(line); };
    }
};

// A record far from the defaults in every field, with rows of the usual lengths.
inline SaveSystem PlayedRecord() {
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

// Reads a save file back into a record that starts far from anything the game writes, so that a
// member missing from the file shows up as a difference.
inline SaveSystem LoadedFrom(const std::string& path, const SaveSystem& start = SaveSystem{}) {
    SaveSystem r = start;
    const ReadResult read = ReadSaveText(path);
    if (read.ok) {
        (void)ApplyJson(r, read.text);
    }
    return r;
}

}  // namespace qr::test
