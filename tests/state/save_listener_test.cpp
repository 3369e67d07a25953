// The save code tells who listens to a save path of every change the game makes to that file on
// disk, and of nothing else: the page copies its data folder to the browser's storage on it.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "state/save_file.h"
#include "state/save_listener.h"
#include "state/save_load.h"
#include "state_test_util.h"
#include "support/temp_dir.h"

namespace qr {
namespace {

using test::LogLines;
using test::TempDir;

const Color kTheme2 = kThemeColors[2];

TEST(SaveListener, HearsEveryChangeTheGameMakesToTheFileAndNothingElse) {
    const struct {
        const char* what;
        std::function<void(const std::string& path)> before;  // the file as it is first
        std::function<void(const std::string& path, LogLines& log)> act;
        bool told;
    } cases[] = {
        {"a save point writes it", [](const std::string& p) { test::WriteText(p, ""); },
         [](const std::string& p, LogLines& log) { SaveAll(SaveSystem{}, p, log.fn()); }, true},
        {"a save point finds none and creates it empty", nullptr,
         [](const std::string& p, LogLines& log) { SaveAll(SaveSystem{}, p, log.fn()); }, true},
        {"the launch finds none and creates it", nullptr,
         [](const std::string& p, LogLines& log) {
             SaveSystem r;
             LaunchLoad(r, p, kTheme2, log.fn());
         },
         true},
        {"a load moves a damaged one aside", [](const std::string& p) { test::WriteText(p, "not a save"); },
         [](const std::string& p, LogLines& log) {
             SaveSystem r;
             MenuLoad(r, p, kTheme2, log.fn());
         },
         true},
        {"a load that reads it", [](const std::string& p) { ASSERT_TRUE(WriteRecord(SaveSystem{}, p, [](std::string_view) {})); },
         [](const std::string& p, LogLines& log) {
             SaveSystem r;
             MenuLoad(r, p, kTheme2, log.fn());
         },
         false},
        {"a save point that finds none to write over", nullptr,
         [](const std::string& p, LogLines& log) { SaveToFileIfExists(SaveSystem{}, p, log.fn()); }, false},
        {"a write that fails", nullptr,
         [](const std::string& p, LogLines& log) { WriteRecord(SaveSystem{}, p + ".d/in-no-folder", log.fn()); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string path = dir.file("progress.sav");
        if (c.before) {
            c.before(path);
        }
        int told = 0;
        const SaveListener listener(path, [&told] { ++told; });
        LogLines log;
        c.act(path, log);
        EXPECT_EQ(told > 0, c.told);
    }
}

TEST(SaveListener, HearsOnlyItsOwnPathAndOnlyWhileItLasts) {
    TempDir dir;
    const std::string path = dir.file("progress.sav");
    const std::string other = dir.file("other.sav");
    LogLines log;
    int told = 0;
    auto listener = std::make_unique<SaveListener>(path, [&told] { ++told; });
    ASSERT_TRUE(WriteRecord(SaveSystem{}, other, log.fn()));
    EXPECT_EQ(told, 0);
    ASSERT_TRUE(WriteRecord(SaveSystem{}, path, log.fn()));
    EXPECT_EQ(told, 1);
    listener.reset();
    ASSERT_TRUE(WriteRecord(SaveSystem{}, path, log.fn()));
    EXPECT_EQ(told, 1);
}

}  // namespace
}  // namespace qr
