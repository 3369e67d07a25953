// One input through every way the game reads a save file, and the promises the rest of the game
// relies on afterwards. Two halves:
//   - CheckInMemory(): the stream, its UTF-8 check, the JSON text under the overwrite rule and its
//     mends, and the write -> read round trip, all without touching a file (the fast fuzzer,
//     tests/fuzz/fuzz_save_text.cpp);
//   - SaveLoadChecker: the same, and then the launch load and the menu load of the bytes as a real
//     save file (the file fuzzer, tests/fuzz/fuzz_save_load.cpp, and the regression test
//     tests/state/fuzz_regressions_test.cpp, which replays the seed corpus and every input the
//     fuzzer once broke the game with).
//
// Each returns an empty string when all is well, else one line saying which promise broke; the
// fuzzers turn that into a crash, the test into a failure.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "state/save_file.h"
#include "state/save_json.h"
#include "state/save_load.h"
#include "state/save_read.h"
#include "state/save_stream.h"
#include "state/save_system.h"
#include "support/played_record.h"

namespace qr::fuzz {

// What the scenes index with, unchecked: the furniture refreshes walk six slots, the shop walks
// nine colour slots per category and selects `<category>Use`, the settings panel selects the
// theme `colorResult`.
[[nodiscard]] inline std::string CheckRecordInvariants(const SaveSystem& r) {
    if (r.furnitureInUse.size() < kFurnitureCount) {
        return "furnitureInUse has " + std::to_string(r.furnitureInUse.size()) + " entries";
    }
    if (r.furnitureBought.size() < kFurnitureCount) {
        return "furnitureBought has " + std::to_string(r.furnitureBought.size()) + " entries";
    }
    if (r.colorResult < 0 || r.colorResult >= kThemeCount) {
        return "colorResult is " + std::to_string(r.colorResult);
    }
    for (std::size_t c = 0; c < kCategoryCount; ++c) {
        const CategoryRecord& cat = r.categories[c];
        const std::string name(kCategoryFieldPrefix[c]);
        if (cat.colorBought.size() < kColorSlotCount) {
            return name + "ColorBought has " + std::to_string(cat.colorBought.size()) + " entries";
        }
        if (cat.use < 0 || static_cast<std::size_t>(cat.use) >= cat.colorBought.size()) {
            return name + "Use is " + std::to_string(cat.use) + " for " + std::to_string(cat.colorBought.size()) + " slots";
        }
    }
    return {};
}

// A text applied to a record: refused without a change to it, or read into one that keeps its
// promises. What is looked at afterwards is chosen by the caller, since every look costs another
// read of a whole record: `roundTrip`, the record writes a save which reads back to the very same
// record; `again`, applying the same text again changes nothing (members replace, they never add
// up, and a mend leaves nothing for the next load to mend differently).
[[nodiscard]] inline std::string CheckTextOn(SaveSystem record, std::string_view text, bool roundTrip, bool again) {
    const SaveSystem before = record;
    const ApplyResult applied = ApplyJson(record, text);
    if (!applied.ok) {
        if (!(record == before)) {
            return "ApplyJson refused the text (" + applied.error + ") but changed the record";
        }
        return {};
    }
    if (std::string broken = CheckRecordInvariants(record); !broken.empty()) {
        return "after ApplyJson: " + broken;
    }
    if (again) {
        SaveSystem twice = record;
        (void)ApplyJson(twice, text);
        if (!(twice == record)) {
            return "applying the same text again changed the record";
        }
    }
    if (roundTrip) {
        const std::string written = RecordToJson(record);
        const DecodedStream stored = DecodeStream(EncodeStream(written));
        if (!stored.ok || stored.text != written) {
            return "the stream of a loaded record does not decode to its text";
        }
        SaveSystem reread;
        const ApplyResult back = ApplyJson(reread, stored.text);
        if (!back.ok || !back.mends.empty() || !(reread == record)) {
            return "RecordToJson of a loaded record does not read back to the same record";
        }
    }
    return {};
}

// The codec and the JSON layer without files, for the bytes as a save file: a decoded text is
// valid UTF-8 and survives another encoding; on a fresh record the text reads into one that makes
// the round trip, and on a played record into one that the same text leaves alone.
[[nodiscard]] inline std::string CheckCodecAndText(std::span<const std::uint8_t> bytes) {
    const DecodedStream decoded = DecodeStream(bytes);
    if (!decoded.ok) {
        return {};
    }
    if (!IsValidUtf8(std::span(reinterpret_cast<const std::uint8_t*>(decoded.text.data()), decoded.text.size()))) {
        return "DecodeStream let a text through that is not valid UTF-8";
    }
    const DecodedStream again = DecodeStream(EncodeStream(decoded.text));
    if (!again.ok || again.text != decoded.text) {
        return "a decoded text does not survive EncodeStream/DecodeStream";
    }
    if (std::string broken = CheckTextOn(SaveSystem{}, decoded.text, true, false); !broken.empty()) {
        return broken;
    }
    if (std::string broken = CheckTextOn(test::PlayedRecord(), decoded.text, false, true); !broken.empty()) {
        return "on a played record: " + broken;
    }
    return {};
}

// The in-memory half for one fuzzer input: the bytes as a save file, and the same bytes as the
// text of a well-formed stream (a mutation inside a stream's text breaks its length prefix and
// seldom gets past the decoder, so this is how the fuzzer reaches deep into the JSON reader).
[[nodiscard]] inline std::string CheckInMemory(std::span<const std::uint8_t> bytes) {
    if (std::string broken = CheckCodecAndText(bytes); !broken.empty()) {
        return broken;
    }
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (std::string broken = CheckCodecAndText(EncodeStream(text)); !broken.empty()) {
        return "as a text: " + broken;
    }
    return {};
}

// A private directory for the file half of the checks, made once and removed with the object. It
// prefers /dev/shm: every load that finds a bad file writes a fresh record durably, and an fsync
// on a real disk would cost the fuzzer most of its inputs.
class SaveLoadChecker {
public:
    SaveLoadChecker() {
        std::string base = "/tmp";
        std::error_code ec;
        if (std::filesystem::is_directory("/dev/shm", ec) && ::access("/dev/shm", W_OK) == 0) {
            base = "/dev/shm";
        } else if (const char* tmp = std::getenv("TMPDIR"); tmp != nullptr && tmp[0] == '/') {
            base = tmp;
        }
        std::string pattern = base + "/quietroom-fuzz-XXXXXX";
        if (::mkdtemp(pattern.data()) != nullptr) {
            dir_ = pattern;
        }
    }
    ~SaveLoadChecker() {
        if (!dir_.empty()) {
            std::error_code ec;
            std::filesystem::remove_all(dir_, ec);
        }
    }
    SaveLoadChecker(const SaveLoadChecker&) = delete;
    SaveLoadChecker& operator=(const SaveLoadChecker&) = delete;

    [[nodiscard]] bool ready() const { return !dir_.empty(); }

    [[nodiscard]] std::string Run(std::span<const std::uint8_t> bytes) {
        if (std::string broken = CheckCodecAndText(bytes); !broken.empty()) {
            return broken;
        }
        if (std::string broken = CheckLoad(bytes, Kind::Launch); !broken.empty()) {
            return "launch load: " + broken;
        }
        if (std::string broken = CheckLoad(bytes, Kind::Menu); !broken.empty()) {
            return "menu load: " + broken;
        }
        return {};
    }

private:
    enum class Kind { Launch, Menu };

    [[nodiscard]] std::string savePath() const { return dir_ + "/" + std::string(kSaveFileName); }

    static void Load(Kind kind, SaveSystem& record, SaveFile& save, std::vector<std::string>& lines) {
        const LogFn log = [&lines](std::string_view line) { lines.emplace_back(line); };
        if (kind == Kind::Launch) {
            LaunchLoad(record, save, kThemeColors[kDefaultTheme], log);
        } else {
            MenuLoad(record, save, kThemeColors[kDefaultTheme], log);
        }
    }

    // The loads on a real file. Afterwards the record keeps its promises, the save file holds a
    // record, a file that was not one is kept aside byte for byte, and loading again gives the same
    // record without finding anything wrong (so a second launch loses nothing the first one kept).
    std::string CheckLoad(std::span<const std::uint8_t> bytes, Kind kind) {
        Clear();
        const std::string path = savePath();
        // Each input is a run of its own, with a save of its own: nothing the last one's loads
        // pinned or held carries over.
        SaveFile save(path);
        WriteFile(path, bytes);

        SaveSystem first;
        std::vector<std::string> lines;
        Load(kind, first, save, lines);
        if (std::string broken = CheckRecordInvariants(first); !broken.empty()) {
            return broken;
        }
        if (const ReadResult onDisk = ReadSaveText(path); !onDisk.ok) {
            return "the save file does not decode after the load: " + onDisk.error;
        }
        const std::string aside = path + ".corrupt";
        if (std::filesystem::exists(aside)) {
            if (ReadFile(aside) != std::vector<std::uint8_t>(bytes.begin(), bytes.end())) {
                return "the unreadable file kept aside differs from the file that was there";
            }
        } else if (!bytes.empty() && ReadFile(path) != std::vector<std::uint8_t>(bytes.begin(), bytes.end())) {
            return "a readable save file was changed by the load";
        }

        const std::size_t filesBefore = FileCount();
        SaveSystem second;
        std::vector<std::string> secondLines;
        Load(kind, second, save, secondLines);
        if (FileCount() != filesBefore) {
            return "the file the load left behind was put aside by the next load as unreadable";
        }
        if (!(second == first)) {
            return "a second load of the file it left behind gives a different record";
        }
        return {};
    }

    void Clear() const {
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(dir_, ec)) {
            std::filesystem::remove_all(entry.path(), ec);
        }
    }

    [[nodiscard]] std::size_t FileCount() const {
        std::error_code ec;
        std::size_t n = 0;
        for (auto it = std::filesystem::directory_iterator(dir_, ec); !ec && it != std::filesystem::directory_iterator();
             it.increment(ec)) {
            ++n;
        }
        return n;
    }

    static void WriteFile(const std::string& path, std::span<const std::uint8_t> bytes) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    static std::vector<std::uint8_t> ReadFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    std::string dir_;
};

}  // namespace qr::fuzz
