// Reading what `quietroom --autoplay` prints: its level lines, its total line and its memory
// lines, each parsed whole or not at all.
#pragma once

#include <cstdio>
#include <optional>
#include <string>

namespace qr::test {

struct LevelLine {
    int level = 0;
    int coins = 0;
    int best = 0;
    std::string reason;  // timeout, decoys or finish
};

struct TotalLine {
    int levels = 0;
    long long coins = 0;
    int best = 0;
    int purse = 0;
};

struct MemoryLine {
    int level = 0;
    long long heapBytes = 0;
    long long rssKiB = 0;
    long long peakKiB = 0;
};

// sscanf that must consume the whole line: `%n` at the end of every format says how far it got.
template <typename... Args>
[[nodiscard]] bool ScanWhole(const std::string& line, const char* format, Args*... args) {
    int used = -1;
    const int matched = std::sscanf(line.c_str(), format, args..., &used);
    return matched == static_cast<int>(sizeof...(Args)) && used == static_cast<int>(line.size());
}

[[nodiscard]] inline std::optional<LevelLine> ParseLevelLine(const std::string& line) {
    LevelLine l;
    char reason[16] = {};
    if (!ScanWhole(line, "level %d: coins %d, best %d, ended by %15[a-z]%n", &l.level, &l.coins, &l.best, reason)) {
        return std::nullopt;
    }
    l.reason = reason;
    if (l.reason != "timeout" && l.reason != "decoys" && l.reason != "finish") {
        return std::nullopt;
    }
    return l;
}

[[nodiscard]] inline std::optional<TotalLine> ParseTotalLine(const std::string& line) {
    TotalLine t;
    if (!ScanWhole(line, "total: %d levels, coins %lld, best %d, purse %d%n", &t.levels, &t.coins, &t.best, &t.purse)) {
        return std::nullopt;
    }
    return t;
}

[[nodiscard]] inline std::optional<MemoryLine> ParseMemoryLine(const std::string& line) {
    MemoryLine m;
    if (!ScanWhole(line, "memory: level %d, heap %lld bytes, rss %lld KiB, peak %lld KiB%n", &m.level, &m.heapBytes, &m.rssKiB,
                   &m.peakKiB)) {
        return std::nullopt;
    }
    return m;
}

}  // namespace qr::test
