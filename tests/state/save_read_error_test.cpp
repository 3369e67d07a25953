// A save that cannot be read for a reason that says nothing about what it holds (no permission,
// no file handle left) is no damaged save: it stays exactly where and as it is, the game plays on
// the first-launch values in memory, one line says so, and no save point of that run writes over
// it. Each row runs in a child process, which can drop root (the tests run as root in CI, and root
// reads any file) or use up its own file handles.
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "state/save_file.h"
#include "state/save_json.h"
#include "state/save_load.h"
#include "state/save_stream.h"
#include "state_test_util.h"
#include "support/child_process.h"
#include "support/game_harness.h"
#include "support/in_child.h"

namespace qr {
namespace {

namespace fs = std::filesystem;

struct ChildReport {
    bool ran = false;
    std::vector<std::string> loadLines;  // the launch load's log
    std::vector<std::string> saveLines;  // the log of the three kinds of save point after it
};

// `prepare` runs first in the child (drop root, use up handles) and `release` after the load; a
// false from prepare means the row cannot be set up here.
ChildReport LoadAndSaveInChild(const std::string& save, bool (*prepare)(const std::string& dir), void (*release)()) {
    const test::ChildRun child = test::RunInChild([&](std::string& out) {
        const std::string dir = save.substr(0, save.find_last_of('/') + 1);
        if (!prepare(dir)) {
            return 3;
        }
        std::vector<std::string> load;
        std::vector<std::string> saves;
        SaveFile saveFile(save);
        SaveSystem record;
        LaunchLoad(record, saveFile, kThemeColors[kDefaultTheme], [&](std::string_view l) { load.emplace_back(l); });
        release();
        const LogFn log = [&](std::string_view l) { saves.emplace_back(l); };
        record.coins = 4242;
        SaveToFileIfExists(record, saveFile, log);
        SaveAll(record, saveFile, log);
        SaveOrCreateEmpty(record, saveFile, log);
        for (const auto& l : load) {
            out += "load " + l + "\n";
        }
        for (const auto& l : saves) {
            out += "save " + l + "\n";
        }
        return 0;
    });
    ChildReport report;
    if (child.killed || child.status != 0) {
        return report;
    }
    report.ran = true;
    for (const std::string& line : test::SplitLines(child.report)) {
        if (line.rfind("load ", 0) == 0) {
            report.loadLines.push_back(line.substr(5));
        } else if (line.rfind("save ", 0) == 0) {
            report.saveLines.push_back(line.substr(5));
        }
    }
    return report;
}

// Root reads a chmod 000 file, so a child running as root becomes `nobody` first (the data
// directory is handed to nobody, as a player's own directory would be theirs).
bool BecomeUnprivileged(const std::string& /*dir*/) {
    if (::geteuid() != 0) {
        return true;
    }
    const passwd* nobody = ::getpwnam("nobody");
    return nobody != nullptr && ::setgroups(0, nullptr) == 0 && ::setgid(nobody->pw_gid) == 0 && ::setuid(nobody->pw_uid) == 0;
}

std::vector<int> g_spent;
// Every file handle taken, the way a process that leaks them would find itself.
bool UseUpFileHandles(const std::string& /*dir*/) {
    const rlimit few{32, 32};
    if (::setrlimit(RLIMIT_NOFILE, &few) != 0) {
        return false;
    }
    for (int fd; (fd = ::dup(0)) >= 0;) {
        g_spent.push_back(fd);
    }
    return errno == EMFILE;
}
void GiveBackFileHandles() {
    for (const int fd : g_spent) {
        ::close(fd);
    }
    g_spent.clear();
}
void Nothing() {}

struct ReadErrorCase {
    const char* name;
    unsigned mode;  // of the save file
    bool (*prepare)(const std::string& dir);
    void (*release)();
    const char* reason;
};

void PrintTo(const ReadErrorCase& c, std::ostream* os) { *os << c.name; }

const ReadErrorCase kReadErrors[] = {
    {"NoPermission", 0000, &BecomeUnprivileged, &Nothing, "Permission denied"},
    {"NoFileHandleLeft", 0644, &UseUpFileHandles, &GiveBackFileHandles, "Too many open files"},
};

class SaveReadError : public ::testing::TestWithParam<ReadErrorCase> {};

TEST_P(SaveReadError, StaysAsItIsAndIsNotWrittenOverThisRun) {
    const ReadErrorCase& c = GetParam();
    test::TempDir dir;
    const std::string save = dir.str() + "progress.sav";
    const std::vector<std::uint8_t> bytes = EncodeStream(RecordToJson(test::PlayedRecord()));
    test::WriteAll(save, bytes);
    ASSERT_EQ(::chmod(save.c_str(), c.mode), 0);
    if (::geteuid() == 0 && c.prepare == &BecomeUnprivileged) {
        const passwd* nobody = ::getpwnam("nobody");
        if (nobody == nullptr) {
            GTEST_SKIP() << "running as root and there is no user nobody to drop to";
        }
        ASSERT_EQ(::chown(dir.str().c_str(), nobody->pw_uid, nobody->pw_gid), 0);
        ASSERT_EQ(::chown(save.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    }
    struct stat before {};
    ASSERT_EQ(::lstat(save.c_str(), &before), 0);

    const ChildReport report = LoadAndSaveInChild(save, c.prepare, c.release);
    ASSERT_TRUE(report.ran) << "the child could not set the row up, or died";

    ASSERT_EQ(report.loadLines.size(), 1u) << ::testing::PrintToString(report.loadLines);
    EXPECT_EQ(report.loadLines[0].rfind("save file not read (cannot open " + save + ": " + c.reason + ")", 0), 0u)
        << report.loadLines[0];
    EXPECT_EQ(report.saveLines, (std::vector<std::string>{"exists", "Data saved", "coins: 4242", "exists", "exists"}));

    // Exactly as it was: same file, same bytes, same mode, nothing beside it.
    ASSERT_EQ(::chmod(save.c_str(), 0600), 0);
    struct stat after {};
    ASSERT_EQ(::lstat(save.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "replaced";
    EXPECT_EQ(test::ReadAll(save), bytes);
    EXPECT_EQ(before.st_mode & 0777, c.mode);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir.path())) {
        names.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(names, std::vector<std::string>{"progress.sav"}) << "something was kept aside or left beside it";
}

INSTANTIATE_TEST_SUITE_P(Reasons, SaveReadError, ::testing::ValuesIn(kReadErrors),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// A load that can read the file again in the same run takes it back: what it read is what the
// record holds now, so the next save may write it.
TEST(SaveReadError, IsWrittenAgainOnceALoadHasReadIt) {
    test::TempDir dir;
    const std::string save = dir.str() + "progress.sav";
    test::WriteAll(save, EncodeStream(RecordToJson(test::PlayedRecord())));
    const test::ChildRun child = test::RunInChild([&](std::string& /*report*/) {
        SaveSystem record;
        std::vector<std::string> lines;
        const LogFn log = [&](std::string_view l) { lines.emplace_back(l); };
        SaveFile saveFile(save);
        UseUpFileHandles(dir.str());
        LaunchLoad(record, saveFile, kThemeColors[kDefaultTheme], log);
        GiveBackFileHandles();
        MenuLoad(record, saveFile, kThemeColors[kDefaultTheme], log);
        record.coins = 4242;
        SaveToFileIfExists(record, saveFile, log);
        return lines.size() == 3 && lines[2] == "exists" ? 0 : 1;
    });
    ASSERT_TRUE(child.started);
    ASSERT_FALSE(child.killed);
    EXPECT_EQ(child.status, 0);
    SaveSystem expected = test::PlayedRecord();
    expected.coins = 4242;
    EXPECT_EQ(test::LoadedFrom(save), expected);
}

}  // namespace
}  // namespace qr
