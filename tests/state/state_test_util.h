// Small helpers shared by the save-file tests: raw file access that bypasses the code under test,
// a log that keeps its lines, and a record that looks like one a player has played for a while.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "state/save_file.h"
#include "state/save_json.h"
#include "state/save_read.h"
#include "state/save_system.h"
#include "support/played_record.h"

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

// The names in `dir` that are a save's temporary file (`.quietroom-….tmp`, or an earlier
// version's `….tmp…`): what a save that failed or finished must not leave behind.
inline std::vector<std::string> TemporariesIn(const std::string& dir) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(".quietroom-", 0) == 0 || name.find(".tmp") != std::string::npos) {
            names.push_back(name);
        }
    }
    return names;
}

struct LogLines {
    std::vector<std::string> lines;
    LogFn fn() {
        return [this](std::string_view line) { lines.emplace_back(line); };
    }
};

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
