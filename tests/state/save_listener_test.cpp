// A save tells who listens to it of every change the game makes to that file on
// disk, and of nothing else: the page copies its data folder to the browser's storage on it.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "state/save_file.h"
#include "state/save_load.h"
#include "state_test_util.h"
#include "support/temp_dir.h"

namespace qr {
namespace {

using test::LogLines;
using test::TempDir;

// Counts how often a SaveListener is called while the save and load functions write, create, move
// aside or merely read the file it listens to. The first test walks a table in which each row gets
// its own directory, puts the file in its starting state, registers the listener and only then
// acts. The second keeps one listener over writes to two paths, then destroys it and writes once
// more.
const Color kTheme2 = kThemeColors[2];

TEST(SaveListener, HearsEveryChangeTheGameMakesToTheFileAndNothingElse) {
    const struct {
        const char* what;
        std::function<void(const std::string& path)> before;  // the file as it is first
        std::function<void(SaveFile& save, LogLines& log)> act;
        bool told;
    } cases[] = {
        {"a save point writes it", [](const std::string& p) { test::WriteText(p, ""); },
         [](SaveFile& s, LogLines& log) { SaveAll(SaveSystem{}, s, log.fn()); }, true},
        {"a save point finds none and creates it empty", nullptr,
         [](SaveFile& s, LogLines& log) { SaveAll(SaveSystem{}, s, log.fn()); }, true},
        {"the launch finds none and creates it", nullptr,
         [](SaveFile& s, LogLines& log) {
             SaveSystem r;
             LaunchLoad(r, s, kTheme2, log.fn());
         },
         true},
        {"a load moves a damaged one aside", [](const std::string& p) { test::WriteText(p, "not a save"); },
         [](SaveFile& s, LogLines& log) {
             SaveSystem r;
             MenuLoad(r, s, kTheme2, log.fn());
         },
         true},
        {"a load that reads it", [](const std::string& p) { ASSERT_TRUE(WriteRecord(SaveSystem{}, p, [](std::string_view) {})); },
         [](SaveFile& s, LogLines& log) {
             SaveSystem r;
             MenuLoad(r, s, kTheme2, log.fn());
         },
         false},
        {"a save point that finds none to write over", nullptr,
         [](SaveFile& s, LogLines& log) { SaveToFileIfExists(SaveSystem{}, s, log.fn()); }, false},
        {"a write that fails", nullptr,
         [](SaveFile& s, LogLines& log) {
             s.SetPath(s.path() + ".d/in-no-folder");
             WriteRecord(SaveSystem{}, s, log.fn());
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string path = dir.file("progress.sav");
        if (c.before) {
            c.before(path);
        }
        int told = 0;
        SaveFile save(path);
        save.OnChanged([&told] { ++told; });
        LogLines log;
        c.act(save, log);
        EXPECT_EQ(told > 0, c.told);
    }
}

TEST(SaveListener, HearsOnlyItsOwnSaveAndOnlyWhileItListens) {
    TempDir dir;
    SaveFile save(dir.file("progress.sav"));
    SaveFile other(dir.file("other.sav"));
    LogLines log;
    int told = 0;
    save.OnChanged([&told] { ++told; });
    ASSERT_TRUE(WriteRecord(SaveSystem{}, other, log.fn()));
    EXPECT_EQ(told, 0);
    // Another save of the same file (a tool's) is not this one.
    ASSERT_TRUE(WriteRecord(SaveSystem{}, save.path(), log.fn()));
    EXPECT_EQ(told, 0);
    ASSERT_TRUE(WriteRecord(SaveSystem{}, save, log.fn()));
    EXPECT_EQ(told, 1);
    save.OnChanged({});
    ASSERT_TRUE(WriteRecord(SaveSystem{}, save, log.fn()));
    EXPECT_EQ(told, 1);
}

}  // namespace
}  // namespace qr
