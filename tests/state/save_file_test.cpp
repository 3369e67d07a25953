// The save file's loads and save points: their log lines, what each does with a missing, empty,
// unreadable or unwritable file, and that no failure costs the previous save.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <functional>

#include "state/save_file.h"
#include "state/save_json.h"
#include "state/save_load.h"
#include "state/save_stream.h"
#include "state_test_util.h"
#include "support/child_process.h"
#include "support/game_harness.h"
#include "support/unprivileged.h"

namespace qr {
namespace {

using test::LogLines;
using test::PlayedRecord;
using test::TempDir;

namespace fs = std::filesystem;

// The loads take the button colour to fall back on as an argument. Index 2 matches the colorResult
// of 2 that the empty-file defaults set, so the colour and its index stay in step in the expected
// records.
const Color kTheme2 = kThemeColors[2];

class SaveFileTest : public ::testing::Test {
protected:
    [[nodiscard]] std::string path() const { return dir.str() + "progress.sav"; }
    void Store(const SaveSystem& r) { ASSERT_TRUE(WriteRecord(r, save, log.fn())); }

    TempDir dir;
    LogLines log;
    SaveFile save{path()};
};

// ---- Save points.

TEST_F(SaveFileTest, SaveAllLogsThePurseAndWrites) {
    test::WriteText(path(), "");
    SaveSystem r = PlayedRecord();
    r.coins = 35;
    SaveAll(r, save, log.fn());
    EXPECT_EQ(log.lines, (std::vector<std::string>{"Data saved", "coins: 35", "exists"}));
    EXPECT_EQ(test::LoadedFrom(path()), r);
}

TEST_F(SaveFileTest, SaveAllWithoutAFileCreatesItEmpty) {
    SaveSystem r = PlayedRecord();
    SaveAll(r, save, log.fn());
    EXPECT_EQ(log.lines, (std::vector<std::string>{"Data saved", "coins: " + std::to_string(r.coins), "file does not exist"}));
    ASSERT_TRUE(fs::exists(path()));
    EXPECT_EQ(fs::file_size(path()), 0u);
}

TEST_F(SaveFileTest, SaveToFileWritesOnlyWhenTheFileExists) {
    SaveToFileIfExists(PlayedRecord(), save, log.fn());
    EXPECT_TRUE(log.lines.empty());
    EXPECT_FALSE(fs::exists(path()));

    test::WriteText(path(), "");
    SaveToFileIfExists(PlayedRecord(), save, log.fn());
    EXPECT_EQ(log.lines, std::vector<std::string>{"exists"});
    EXPECT_EQ(test::LoadedFrom(path()), PlayedRecord());
}

TEST_F(SaveFileTest, SettingsSaveTellsWhetherItWrote) {
    EXPECT_FALSE(SaveOrCreateEmpty(PlayedRecord(), save, log.fn()));
    EXPECT_EQ(log.lines, std::vector<std::string>{"file does not exist"});
    EXPECT_EQ(fs::file_size(path()), 0u);

    log.lines.clear();
    EXPECT_TRUE(SaveOrCreateEmpty(PlayedRecord(), save, log.fn()));
    EXPECT_EQ(log.lines, std::vector<std::string>{"exists"});
    EXPECT_EQ(test::LoadedFrom(path()), PlayedRecord());
}

TEST_F(SaveFileTest, SaveReplacesTheWholeFileAndLeavesNoTemporaryBehind) {
    SaveSystem big = PlayedRecord();
    // 500 flags take more than 2000 characters of JSON, which makes the first file clearly longer
    // than the second.
    big.IdsOfUnlockedAchievements = std::vector<bool>(500, true);
    Store(big);
    Store(PlayedRecord());  // shorter: nothing of the old tail may survive
    // Comparing raw bytes catches leftovers after the end of the new stream, which a reader that
    // stops at the stored length could pass over.
    EXPECT_EQ(test::ReadAll(path()), EncodeStream(RecordToJson(PlayedRecord())));
    EXPECT_FALSE(fs::exists(path() + ".tmp"));
    // directory_iterator skips the dot entries, so a count of 1 means the save is alone in the
    // directory. This catches a temporary under any name, not just the .tmp one.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST_F(SaveFileTest, StaleTemporaryFromACrashIsLeftAloneAndGoesAtTheNextLaunch) {
    test::WriteText(path() + ".tmp", std::string(5000, '#'));
    Store(PlayedRecord());
    EXPECT_EQ(test::LoadedFrom(path()), PlayedRecord());
    EXPECT_EQ(test::ReadAll(path() + ".tmp"), test::Bytes(std::string(5000, '#'))) << "a save wrote through it";

    SaveSystem r;
    LaunchLoad(r, save, kTheme2, log.fn());
    EXPECT_EQ(r, PlayedRecord());
    EXPECT_FALSE(fs::exists(path() + ".tmp"));
}

// ---- Loads.

TEST_F(SaveFileTest, MenuLoadReplacesTheRecordWithTheStoredOne) {
    Store(PlayedRecord());
    log.lines.clear();
    SaveSystem r;
    MenuLoad(r, save, kTheme2, log.fn());
    EXPECT_EQ(r, PlayedRecord());
    EXPECT_EQ(log.lines, std::vector<std::string>{std::to_string(fs::file_size(path()))});
}

TEST_F(SaveFileTest, MenuLoadOfAMissingFileSetsOnlyTheFourDefaults) {
    SaveSystem r = PlayedRecord();
    r.buttonsColor = kThemeColors[0];
    r.music = 0.1f;
    r.sound = 0.2f;
    MenuLoad(r, save, kTheme2, log.fn());

    SaveSystem expected = PlayedRecord();
    expected.buttonsColor = kTheme2;
    expected.coins = 0;
    expected.music = 1.0f;
    expected.sound = 1.0f;
    EXPECT_EQ(r, expected);
    EXPECT_TRUE(log.lines.empty());
    ASSERT_TRUE(fs::exists(path()));
    EXPECT_EQ(fs::file_size(path()), 0u);
}

// The empty-file defaults on top of the played record (the menu load's empty branch).
SaveSystem EmptyFileDefaultsOver(SaveSystem r) {
    // The record comes in by value, so the caller's copy is unchanged. Seven fields are set, and
    // everything else, such as the furniture and the achievements, keeps what was in memory.
    r.buttonsColor = kTheme2;
    r.colorResult = 2;
    r.coins = 0;
    r.music = 1.0f;
    r.sound = 1.0f;
    r.FirstTimeInGame = true;
    r.launchedTime = 1;
    return r;
}

TEST_F(SaveFileTest, MenuLoadOfAnEmptyFileWritesTheDefaultsBack) {
    test::WriteText(path(), "");
    SaveSystem r = PlayedRecord();
    MenuLoad(r, save, kTheme2, log.fn());
    EXPECT_EQ(r, EmptyFileDefaultsOver(PlayedRecord()));  // no first-launch initialisation here
    EXPECT_EQ(log.lines, std::vector<std::string>{"0"});
    EXPECT_EQ(test::LoadedFrom(path()), r);
}

TEST_F(SaveFileTest, LaunchLoadOfAnEmptyFileInitialisesBeforeWriting) {
    test::WriteText(path(), "");
    SaveSystem r = PlayedRecord();
    LaunchLoad(r, save, kTheme2, log.fn());
    SaveSystem expected = EmptyFileDefaultsOver(PlayedRecord());
    RestartSaveData(expected);
    EXPECT_EQ(r, expected);
    EXPECT_EQ(r.coins, 10000);
    EXPECT_EQ(test::LoadedFrom(path()).coins, 10000);
}

TEST_F(SaveFileTest, FileDeletedDuringALevelComesBackAsDefaultsAtTheMenu) {
    Store(PlayedRecord());
    fs::remove(path());
    SaveSystem r = PlayedRecord();
    SaveAll(r, save, log.fn());  // level end: creates it empty
    MenuLoad(r, save, kTheme2, log.fn());
    EXPECT_EQ(log.lines.back(), "0");
    EXPECT_EQ(r, EmptyFileDefaultsOver(PlayedRecord()));
    EXPECT_EQ(test::LoadedFrom(path()), r);
}

TEST_F(SaveFileTest, LoadLogsEachMendAfterTheLength) {
    const std::string text = R"({"coins":12,"colorResult":40,"furnitureInUse":[true],"wallsUse":-1})";
    test::WriteAll(path(), EncodeStream(text));
    SaveSystem r;
    MenuLoad(r, save, kTheme2, log.fn());
    EXPECT_EQ(log.lines, (std::vector<std::string>{
                             std::to_string(23 + 1 + text.size()), "save file: furnitureInUse had 1 entries, padded to 6",
                             "save file: colorResult was 40, set to 2", "save file: wallsUse was -1, set to 0"}));
    EXPECT_EQ(r.coins, 12);
    EXPECT_EQ(r.furnitureInUse, (std::vector<bool>{true, false, false, false, false, false}));
}

// ---- Files that cannot be decoded: kept aside, never overwritten, and the load goes on.

struct Unreadable {
    const char* name;
    std::vector<std::uint8_t> bytes;
    // Matched as a part of the log line, so two kinds of damage may share one reason.
    const char* reason;
};

// Works on a copy, and at() throws on an offset past the end instead of writing there.
std::vector<std::uint8_t> Flip(std::vector<std::uint8_t> b, std::size_t at, std::uint8_t v) {
    b.at(at) = v;
    return b;
}

std::vector<std::uint8_t> Stored() { return EncodeStream(RecordToJson(PlayedRecord())); }

// The cases run from the outside in: the framing bytes, the length prefix, the text encoding, then
// the JSON. The reason shows which layer has to turn the file down.
const Unreadable kUnreadable[] = {
    {"PlainText", test::Bytes("coins=5"), "not a save stream"},
    {"WrongHeader", Flip(Stored(), 9, 0x07), "unexpected serialization header"},
    {"RootIsNotAString", Flip(Stored(), 17, 0x05), "root is not a string"},
    {"Truncated",
     [] {
         auto b = Stored();
         // This cuts inside the JSON text, so the stored length promises more than is left. The
         // full stream has to be longer than 400 bytes, or resize would pad it with zeros instead.
         b.resize(400);
         return b;
     }(),
     "truncated stream"},
    {"LengthPrefixPastTheEnd", Flip(Stored(), 23, 0x7F), "runs past the end"},
    {"LengthPrefixTooLong",
     [] {
         auto b = Stored();
         // Six bytes in a row with the top bit set each announce another byte. At seven bits per
         // byte, five bytes already cover a 32-bit length (5 * 7 = 35), so the reader must give up
         // instead of reading on.
         for (std::size_t i = 22; i < 28; ++i)
             b[i] = 0x81;
         return b;
     }(),
     "longer than 5 bytes"},
    {"InvalidUtf8", EncodeStream("{\"coins\":5,\"x\":\"\xFF\"}"), "not valid UTF-8"},
    {"TextIsNotJson", EncodeStream("coins: 5"), "not valid JSON"},
    {"TextIsAnArray", EncodeStream("[1,2,3]"), "not a JSON object"},
    {"TextIsAString", EncodeStream("\"{}\""), "not a JSON object"},
    {"TextCutShort", EncodeStream(RecordToJson(PlayedRecord()).substr(0, 300)), "not valid JSON"},
};

struct LoadFn {
    const char* name;
    void (*load)(SaveSystem&, SaveFile&, const Color&, const LogFn&);
    bool initialises;
};

class UnreadableSave : public ::testing::TestWithParam<std::tuple<Unreadable, LoadFn>> {};

TEST_P(UnreadableSave, IsMovedAsideAndTheLoadGoesOnAsForAnEmptyFile) {
    const auto& [damage, load] = GetParam();
    TempDir dir;
    const std::string path = dir.str() + "progress.sav";
    test::WriteAll(path, damage.bytes);
    LogLines log;
    SaveSystem r = PlayedRecord();
    SaveFile save(path);
    load.load(r, save, kTheme2, log.fn());

    ASSERT_EQ(log.lines.size(), 2u) << ::testing::PrintToString(log.lines);
    EXPECT_EQ(log.lines[0], std::to_string(damage.bytes.size()));
    EXPECT_EQ(log.lines[1].rfind("save file unreadable (", 0), 0u) << log.lines[1];
    EXPECT_NE(log.lines[1].find(damage.reason), std::string::npos) << log.lines[1];
    EXPECT_NE(log.lines[1].find("): kept as progress.sav.corrupt"), std::string::npos) << log.lines[1];
    EXPECT_EQ(test::ReadAll(path + ".corrupt"), damage.bytes);

    SaveSystem expected = EmptyFileDefaultsOver(PlayedRecord());
    if (load.initialises) {
        RestartSaveData(expected);
    }
    EXPECT_EQ(r, expected);
    EXPECT_EQ(test::LoadedFrom(path), expected) << "written back";
}

// 11 kinds of damage times 2 loads give 22 tests, named like PlainTextLaunch. GoogleTest needs
// these names to be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Kinds, UnreadableSave,
    ::testing::Combine(::testing::ValuesIn(kUnreadable),
                       ::testing::Values(LoadFn{"Launch", &LaunchLoad, true}, LoadFn{"Menu", &MenuLoad, false})),
    [](const auto& param_info) { return std::string(std::get<0>(param_info.param).name) + std::get<1>(param_info.param).name; });

TEST_F(SaveFileTest, SecondUnreadableFileDoesNotReplaceTheFirst) {
    test::WriteText(path(), "first damaged save");
    SaveSystem r;
    MenuLoad(r, save, kTheme2, log.fn());
    test::WriteText(path(), "second damaged save");
    MenuLoad(r, save, kTheme2, log.fn());

    EXPECT_EQ(test::ReadAll(path() + ".corrupt"), test::Bytes("first damaged save"));
    EXPECT_EQ(test::ReadAll(path() + ".corrupt.2"), test::Bytes("second damaged save"));
    EXPECT_NE(log.lines.back().find("kept as progress.sav.corrupt.2"), std::string::npos) << log.lines.back();
}

TEST_F(SaveFileTest, SaveThatIsADirectoryIsMovedAsideToo) {
    fs::create_directory(path());
    test::WriteText(path() + "/inside", "keep me");
    SaveSystem r = PlayedRecord();
    MenuLoad(r, save, kTheme2, log.fn());

    ASSERT_EQ(log.lines.size(), 1u) << ::testing::PrintToString(log.lines);
    EXPECT_EQ(log.lines[0].rfind("save file unreadable (cannot read", 0), 0u) << log.lines[0];
    EXPECT_EQ(test::ReadAll(path() + ".corrupt/inside"), test::Bytes("keep me"));
    EXPECT_EQ(r, EmptyFileDefaultsOver(PlayedRecord()));
    EXPECT_EQ(test::LoadedFrom(path()), r);
}

// ---- Files that cannot be written: one line, the record kept, the previous save intact.

TEST_F(SaveFileTest, FolderThatIsAPlainFileFailsCleanly) {
    test::WriteText(dir.str() + "blocked", "x");
    const std::string inside = dir.str() + "blocked/progress.sav";
    SaveFile insideSave(inside);

    EXPECT_FALSE(WriteRecord(PlayedRecord(), insideSave, log.fn()));
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].rfind("save file not written (cannot create ", 0), 0u) << log.lines[0];

    log.lines.clear();
    SaveAll(PlayedRecord(), insideSave, log.fn());
    ASSERT_EQ(log.lines.size(), 4u);
    EXPECT_EQ(log.lines[2], "file does not exist");
    EXPECT_EQ(log.lines[3].rfind("save file not created (", 0), 0u) << log.lines[3];

    // No save could be made, so the menu's reload keeps what is in memory instead of the
    // missing-file values, and says so.
    log.lines.clear();
    SaveSystem r = PlayedRecord();
    MenuLoad(r, insideSave, kTheme2, log.fn());
    EXPECT_EQ(log.lines, std::vector<std::string>{
                             "save file not reloaded: the last save was not written, so the progress in memory is kept"});
    EXPECT_EQ(r, PlayedRecord());
}

// What a run holds about its save belongs to that save alone: a second save of the same file (a
// second session, a tool) does not take the first one's unsaved mark.
TEST_F(SaveFileTest, WhatOneSaveHoldsIsNotAnothersOfTheSameFile) {
    test::WriteText(dir.str() + "blocked", "x");
    const std::string inside = dir.str() + "blocked/progress.sav";
    SaveFile first(inside);
    SaveFile second(inside);
    SaveAll(PlayedRecord(), first, log.fn());  // cannot create it: the first save is unsaved now

    const std::string kept = "save file not reloaded: the last save was not written, so the progress in memory is kept";
    log.lines.clear();
    SaveSystem r = PlayedRecord();
    MenuLoad(r, second, kTheme2, log.fn());
    EXPECT_EQ(std::count(log.lines.begin(), log.lines.end(), kept), 0) << "the second save took the first's unsaved mark";
    EXPECT_NE(r, PlayedRecord()) << "the second save's reload kept the record in memory";

    log.lines.clear();
    r = PlayedRecord();
    MenuLoad(r, first, kTheme2, log.fn());
    EXPECT_EQ(log.lines, std::vector<std::string>{kept});
    EXPECT_EQ(r, PlayedRecord());
}

TEST_F(SaveFileTest, ReadOnlyDirectoryKeepsThePreviousSave) {
    // A 0500 folder stops no one who runs as root, as the tests do in CI: the save runs as an
    // ordinary user, who owns the folder and its save but may not write in it.
    const test::UnprivilegedUser user = test::FindUnprivilegedUser();
    ASSERT_EQ(user.error, "");
    Store(PlayedRecord());
    const auto before = test::ReadAll(path());
    test::HandOver(dir.path(), user);
    fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec);
    const test::UnprivilegedRun run = test::RunUnprivileged(user, [&](std::string& report) {
        SaveSystem changed = PlayedRecord();
        changed.coins = 1;
        const bool written = WriteRecord(changed, save, [&](std::string_view line) {
            report.append(line);
            report += '\n';
        });
        return written ? 1 : 0;
    });
    fs::permissions(dir.path(), fs::perms::owner_all);

    ASSERT_NE(run.status, 125) << "could not give up root";
    EXPECT_EQ(run.status, 0) << "the save claims it was written";
    const std::vector<std::string> lines = test::SplitLines(run.report);
    ASSERT_EQ(lines.size(), 1u) << run.report;
    EXPECT_EQ(lines[0].rfind("save file not written (", 0), 0u) << lines[0];
    EXPECT_EQ(test::ReadAll(path()), before);
    EXPECT_EQ(test::TemporariesIn(dir.str()), std::vector<std::string>{});
}

TEST_F(SaveFileTest, RenameThatFailsRemovesTheTemporary) {
    // A directory in the save's place cannot be replaced by a file.
    fs::create_directory(path());
    test::WriteText(path() + "/inside", "keep me");
    EXPECT_FALSE(WriteRecord(PlayedRecord(), save, log.fn()));
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].rfind("save file not written (cannot rename over ", 0), 0u) << log.lines[0];
    EXPECT_EQ(test::TemporariesIn(dir.str()), std::vector<std::string>{});
    EXPECT_EQ(test::ReadAll(path() + "/inside"), test::Bytes("keep me"));
}

TEST_F(SaveFileTest, FullDiskKeepsThePreviousSave) {
    Store(PlayedRecord());
    const auto before = test::ReadAll(path());

    // A child whose file size limit stops the write half-way, as a full disk would.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{100, 100};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        std::vector<std::string> lines;
        SaveSystem changed = PlayedRecord();
        changed.coins = 1;
        const bool written = WriteRecord(changed, save, [&](std::string_view l) { lines.emplace_back(l); });
        const bool oneLine = lines.size() == 1 && lines[0].rfind("save file not written (cannot write ", 0) == 0;
        ::_exit(!written && oneLine ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the write did not fail with one log line";
    EXPECT_EQ(test::ReadAll(path()), before);
    EXPECT_EQ(test::TemporariesIn(dir.str()), std::vector<std::string>{});
}

}  // namespace
}  // namespace qr
