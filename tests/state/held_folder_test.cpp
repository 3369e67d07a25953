// The data folder changed under a running game, or one the game meets in an odd state: one table,
// one row per thing done to the folder. Every row runs the real binary (a second copy, a kill, a
// folder re-pointed only mean something on processes of their own), holds it still with SIGSTOP
// where the change must come at a moment of the test's choosing, and then looks at the files and at
// what the game said.
//
//   - the lock file deleted (or the whole folder made again) while a copy runs: a second copy is
//     refused, or the first one stops saving and says so; never both writing;
//   - the data folder a link, re-pointed while the game runs: the game goes on in the folder it
//     opened, and writes nothing in the new one;
//   - a save linked to a file whose name is as long as the file system allows;
//   - a folder that refuses modes;
//   - a read-only folder without a lock file: the game plays on;
//   - a backup put back with `mv` while the game runs: it is the save from then on; a link put
//     there instead stops the saving, and the run ends with status 1;
//   - kills of a game whose save is a link: the temporary files beside the target go at the next
//     launch;
//   - root making the data folder in a folder of another user.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <ostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "state/save_json.h"
#include "state/save_read.h"
#include "state/save_stream.h"
#include "state_test_util.h"
#include "support/child_process.h"
#include "support/temp_dir.h"
#include "support/unprivileged.h"

namespace qr {
namespace {

namespace fs = std::filesystem;
using test::PlayedRecord;

const std::string kOpenElsewhere = "Quiet Room is open elsewhere: progress from now on is not saved";
const std::string kFolderRemoved = "The data folder was removed while Quiet Room ran: progress from now on is not saved";

[[nodiscard]] int Occurrences(const std::string& text, const std::string& part) {
    int n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) {
        ++n;
    }
    return n;
}

// Polls `done` until it holds or a generous deadline passes (a slow machine only waits longer).
[[nodiscard]] bool WaitFor(const std::function<bool()>& done) {
    for (int i = 0; i < 6000; ++i) {
        if (done()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return done();
}

[[nodiscard]] std::vector<std::string> NamesIn(const std::string& dir) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

struct FileId {
    bool present = false;
    dev_t dev = 0;
    ino_t ino = 0;
    std::vector<std::uint8_t> bytes;
    friend bool operator==(const FileId&, const FileId&) = default;
};
[[nodiscard]] FileId IdOf(const std::string& path) {
    FileId id;
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0) {
        id = FileId{true, st.st_dev, st.st_ino, test::ReadAll(path)};
    }
    return id;
}

[[nodiscard]] uid_t OwnerOf(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? st.st_uid : static_cast<uid_t>(-1);
}

// The scratch folder of a row: the data folder, a folder beside it for links to lead into, and
// the game's outputs.
struct Scratch {
    test::TempDir dir;
    Scratch() {
        fs::create_directories(data());
        fs::create_directories(outside());
    }
    [[nodiscard]] std::string data() const { return dir.str() + "data/"; }
    [[nodiscard]] std::string outside() const { return dir.str() + "outside/"; }
    [[nodiscard]] std::string save() const { return data() + "progress.sav"; }
    static void Store(const SaveSystem& r, const std::string& at) { test::WriteAll(at, EncodeStream(RecordToJson(r))); }
};

// One running copy of the game: the bot playing for as long as the test lets it, its log on
// standard output.
class Game {
public:
    Game(const Scratch& s, std::string name) : out_(s.dir.str() + name + ".out"), err_(s.dir.str() + name + ".err") {}

    bool Start(const std::string& dataDir, const std::string& levels = "1000000") {
        return process.Start({QR_BINARY, "--headless", "--autoplay", levels, "--seed", "5", "--verbose", "--data-dir", dataDir},
                             {}, out_, err_);
    }
    [[nodiscard]] std::string out() const { return test::ReadTextFile(out_); }
    [[nodiscard]] std::string err() const { return test::ReadTextFile(err_); }
    [[nodiscard]] int Saves() const { return Occurrences(out(), "Data saved"); }
    // Waits until the game has come to `more` more level-end saves than it had when asked.
    [[nodiscard]] bool PlaysOn(int more) const {
        const int from = Saves();
        return WaitFor([&] { return Saves() >= from + more; });
    }
    [[nodiscard]] bool Says(const std::string& line) const {
        return WaitFor([&] { return out().find(line) != std::string::npos; });
    }

    test::ChildProcess process;

private:
    std::string out_;
    std::string err_;
};

// The binary where a user other than root can run it (the build tree may sit in root's home).
std::string BinaryFor(const Scratch& s, const test::UnprivilegedUser& user) {
    if (!user.switches) {
        return QR_BINARY;
    }
    const fs::path tools = s.dir.path() / "tools";
    fs::create_directories(tools);
    fs::copy_file(QR_BINARY, tools / "quietroom", fs::copy_options::overwrite_existing);
    return (tools / "quietroom").string();
}

// The shim is loaded ahead of the sanitizer's runtime, which it leaves alone.
void AddSanitizerOptions(std::map<std::string, std::string>& env) {
#if defined(__SANITIZE_ADDRESS__)
    const char* asan = std::getenv("ASAN_OPTIONS");
    env["ASAN_OPTIONS"] =
        std::string(asan != nullptr ? asan : "") + (asan != nullptr && *asan ? ":" : "") + "verify_asan_link_order=0";
#else
    (void)env;
#endif
}

// A second copy started while the first is held still, and the first let go on afterwards: the
// first must find that it lost the folder, say `said` once and write nothing more.
void ExpectFirstStopsAndSecondKeepsTheSave(const Scratch& s, Game& first, Game& second, const std::string& said) {
    ASSERT_TRUE(second.PlaysOn(3)) << "the second copy did not play: " << second.err();
    first.process.Signal(SIGCONT);
    ASSERT_TRUE(first.Says(said)) << "the first copy did not say it stopped saving:\n" << first.out().substr(0, 4000);
    // From here on only the second copy may change the save: hold it still and let the first play.
    second.process.Signal(SIGSTOP);
    const FileId before = IdOf(s.save());
    ASSERT_TRUE(first.PlaysOn(5)) << first.err();
    first.process.Signal(SIGSTOP);
    EXPECT_TRUE(IdOf(s.save()) == before) << "the first copy wrote the save after the second copy started";
    EXPECT_EQ(Occurrences(first.out(), said), 1) << "said more than once";
    // A save held still half-way may still end as it can (its temporary file was the second
    // copy's to clear); none after the first copy has found out.
    const std::string out = first.out();
    EXPECT_EQ(Occurrences(out.substr(out.find(said)), "save file not written"), 0) << "every later save said so again";
    EXPECT_TRUE(ReadSaveText(s.save()).ok);
}

struct FolderCase {
    const char* name;
    std::function<void(Scratch&)> run;
    bool needsRoot = false;  // the row is about files of another user
};

void PrintTo(const FolderCase& c, std::ostream* os) { *os << c.name; }

const FolderCase kCases[] = {
    {"LockFileDeletedThenASecondCopyStarts",
     [](Scratch& s) {
         Scratch::Store(PlayedRecord(), s.save());
         Game a(s, "a");
         ASSERT_TRUE(a.Start(s.data()));
         ASSERT_TRUE(a.PlaysOn(3)) << a.err();
         a.process.Signal(SIGSTOP);
         fs::remove(s.data() + "quietroom.lock");
         Game b(s, "b");
         ASSERT_TRUE(b.Start(s.data()));
         ExpectFirstStopsAndSecondKeepsTheSave(s, a, b, kOpenElsewhere);
     }},
    {"LockFileDeletedIsMadeAgainAndTheSecondCopyRefused",
     [](Scratch& s) {
         Scratch::Store(PlayedRecord(), s.save());
         Game a(s, "a");
         ASSERT_TRUE(a.Start(s.data()));
         ASSERT_TRUE(a.PlaysOn(3)) << a.err();
         fs::remove(s.data() + "quietroom.lock");
         ASSERT_TRUE(a.Says("the lock file " + s.data() + "quietroom.lock was gone or replaced: made again and locked"))
             << a.out().substr(0, 4000);
         const test::CommandResult b =
             test::RunCommand({QR_BINARY, "--headless", "--autoplay", "2", "--data-dir", s.data()}, s.dir.str());
         EXPECT_EQ(b.status, 1) << b.err;
         EXPECT_EQ(b.err, "quietroom: another copy is using " + s.data() + "\n");
         EXPECT_TRUE(a.PlaysOn(3)) << "the first copy stopped: " << a.err();
         EXPECT_EQ(Occurrences(a.out(), "not written"), 0);
     }},
    {"DataFolderRemovedAndMadeAgainThenASecondCopyStarts",
     [](Scratch& s) {
         Scratch::Store(PlayedRecord(), s.save());
         Game a(s, "a");
         ASSERT_TRUE(a.Start(s.data()));
         ASSERT_TRUE(a.PlaysOn(3)) << a.err();
         a.process.Signal(SIGSTOP);
         fs::remove_all(s.data());
         fs::create_directories(s.data());
         Scratch::Store(PlayedRecord(), s.save());
         Game b(s, "b");
         ASSERT_TRUE(b.Start(s.data()));
         ExpectFirstStopsAndSecondKeepsTheSave(s, a, b, kFolderRemoved);
     }},
    {"DataFolderLinkRepointedWhileTheGameRuns",
     [](Scratch& s) {
         const std::string first = s.dir.str() + "first/";
         const std::string empty = s.dir.str() + "empty/";
         fs::create_directories(first);
         fs::create_directories(empty);
         const std::string link = s.dir.str() + "linked";
         fs::create_symlink(first, link);
         Scratch::Store(PlayedRecord(), first + "progress.sav");
         Game a(s, "a");
         ASSERT_TRUE(a.Start(link + "/"));
         ASSERT_TRUE(a.PlaysOn(3)) << a.err();
         // ln -sfn empty linked, as one step.
         fs::create_symlink(empty, link + ".new");
         fs::rename(link + ".new", link);
         const FileId atTheSwitch = IdOf(first + "progress.sav");
         ASSERT_TRUE(a.PlaysOn(6)) << a.err();
         a.process.Signal(SIGSTOP);
         EXPECT_EQ(NamesIn(empty), std::vector<std::string>{}) << "the game wrote in the folder the link leads to now";
         EXPECT_FALSE(IdOf(first + "progress.sav") == atTheSwitch) << "the later saves did not land in the first folder";
         EXPECT_TRUE(ReadSaveText(first + "progress.sav").ok);
         EXPECT_EQ(Occurrences(a.out(), "file does not exist"), 0);
         EXPECT_EQ(Occurrences(a.out(), "not written"), 0);
     }},
    {"SaveIsALinkToAFileWithTheLongestName",
     [](Scratch& s) {
         const std::string target = s.outside() + std::string(240, 'n') + ".sav";
         Scratch::Store(PlayedRecord(), target);
         fs::create_symlink(target, s.save());
         const test::CommandResult run = test::RunCommand({QR_BINARY, "--headless", "--data-dir", s.data()}, s.dir.str());
         EXPECT_EQ(run.status, 0) << run.err;
         EXPECT_EQ(Occurrences(run.out, "not written"), 0) << run.out;
         EXPECT_TRUE(fs::is_symlink(s.save()));
         EXPECT_EQ(test::LoadedFrom(target).launchedTime, PlayedRecord().launchedTime + 1) << "the launch's save did not land";
     }},
    {"FolderRefusesModes",
     [](Scratch& s) {
         Scratch::Store(PlayedRecord(), s.save());
         ::chmod(s.save().c_str(), 0640);
         std::map<std::string, std::string> env = {{"LD_PRELOAD", QR_SAVE_FAULT_SHIM},        {"QR_FAULT_SAVE", s.save()},
                                                   {"QR_FAULT_TRACE", s.outside()},           {"QR_FAULT_FAIL", "fchmod"},
                                                   {"QR_FAULT_ERRNO", std::to_string(EPERM)}, {"QR_FAULT_TIMES", "0"}};
         AddSanitizerOptions(env);
         const test::CommandResult run = test::RunCommand({QR_BINARY, "--headless", "--data-dir", s.data()}, s.dir.str(), env);
         EXPECT_EQ(run.status, 0) << run.err;
         EXPECT_EQ(Occurrences(run.out, "not written"), 0) << run.out;
         EXPECT_NE(run.out.find("save file written, but its mode 0640 could not be kept (Operation not permitted)"),
                   std::string::npos)
             << run.out;
         EXPECT_EQ(test::LoadedFrom(s.save()).launchedTime, PlayedRecord().launchedTime + 1) << "the launch's save did not land";
     }},
    {"ReadOnlyFolderWithoutALockFilePlaysOn",
     [](Scratch& s) {
         const test::UnprivilegedUser user = test::FindUnprivilegedUser();
         ASSERT_TRUE(user.error.empty()) << user.error;
         Scratch::Store(PlayedRecord(), s.save());
         const std::string binary = BinaryFor(s, user);
         test::HandOver(s.dir.path(), user);
         ::chmod(s.dir.str().c_str(), 0755);
         ::chmod(s.data().c_str(), 0555);
         const FileId before = IdOf(s.save());
         const test::CommandResult run = test::RunCommand({binary, "--headless", "--data-dir", s.data()}, s.outside(), {},
                                                          user.switches ? user.uid : -1, user.switches ? user.gid : -1);
         ::chmod(s.data().c_str(), 0755);
         EXPECT_EQ(run.status, 0) << run.err;
         EXPECT_NE(run.out.find("menu scene loaded"), std::string::npos) << run.out;
         EXPECT_NE(run.out.find("is read-only and holds no lock file"), std::string::npos) << run.out;
         EXPECT_TRUE(IdOf(s.save()) == before);
         EXPECT_EQ(NamesIn(s.data()), std::vector<std::string>{"progress.sav"});
     }},
    {"BackupPutBackWithMvWhileTheGameRunsIsTheSave",
     [](Scratch& s) {
         Scratch::Store(PlayedRecord(), s.save());
         Game a(s, "a");
         ASSERT_TRUE(a.Start(s.data()));
         ASSERT_TRUE(a.PlaysOn(3)) << a.err();
         a.process.Signal(SIGSTOP);
         SaveSystem backup = PlayedRecord();
         backup.coins = 500;
         Scratch::Store(backup, s.data() + "backup");
         fs::rename(s.data() + "backup", s.save());  // mv backup progress.sav
         const FileId restored = IdOf(s.save());
         a.process.Signal(SIGCONT);
         ASSERT_TRUE(a.PlaysOn(3)) << a.err();
         a.process.Signal(SIGSTOP);
         EXPECT_EQ(Occurrences(a.out(), "not written"), 0) << "the restored file was refused";
         EXPECT_FALSE(IdOf(s.save()) == restored) << "no save wrote over the restored file";
         EXPECT_EQ(fs::symlink_status(s.save()).type(), fs::file_type::regular);
         EXPECT_TRUE(ReadSaveText(s.save()).ok);
     }},
    {"LinkPutAtTheSaveWhileTheGameRunsStopsSavingAndTheRunFails",
     [](Scratch& s) {
         Scratch::Store(PlayedRecord(), s.save());
         test::WriteText(s.outside() + "victim", "precious");
         Game a(s, "a");
         ASSERT_TRUE(a.Start(s.data(), "300"));
         ASSERT_TRUE(a.PlaysOn(2)) << a.err();
         // Held still in the middle of a save, the game puts its file in place over the link when
         // it goes on (it looked before the link came): plant it again until a save meets it.
         const std::string stopped = "progress.sav was replaced by a link: progress from now on is not saved";
         for (int attempt = 0; attempt < 20 && a.out().find(stopped) == std::string::npos; ++attempt) {
             a.process.Signal(SIGSTOP);
             fs::create_symlink(s.outside() + "victim", s.data() + "new");
             fs::rename(s.data() + "new", s.save());
             a.process.Signal(SIGCONT);
             const int from = a.Saves();
             (void)WaitFor([&] {
                 return a.out().find(stopped) != std::string::npos || !fs::is_symlink(s.save()) || a.Saves() >= from + 2;
             });
         }
         const test::ChildProcess::Exit exit = a.process.Wait();
         EXPECT_TRUE(exit.exited);
         EXPECT_EQ(exit.code, 1) << a.err();
         EXPECT_EQ(a.err(), "quietroom: progress.sav was replaced by a link: progress from now on is not saved\n");
         EXPECT_EQ(Occurrences(a.out(), "save file not written ("), 1) << "not said once";
         EXPECT_EQ(test::ReadTextFile(s.outside() + "victim"), "precious");
         EXPECT_TRUE(fs::is_symlink(s.save()));
     }},
    {"KilledGameWhoseSaveIsALinkLeavesNoTemporaryBesideTheTarget",
     [](Scratch& s) {
         Scratch::Store(PlayedRecord(), s.outside() + "real.sav");
         fs::create_symlink(s.outside() + "real.sav", s.save());
         // What a kill in the middle of a save leaves, and names that only look like it.
         test::WriteText(s.outside() + ".quietroom-0123456789abcdef.tmp", "half a save");
         const std::vector<std::string> lookAlikes = {".quietroom-.tmp", ".quietroom-0123456789ABCDEF.tmp",
                                                      ".quietroom-0123456789abcde.tmp", ".quietroom-0123456789abcdef0.tmp",
                                                      "real.sav.tmp"};
         for (const std::string& name : lookAlikes) {
             test::WriteText(s.outside() + name, "not the game's");
         }
         std::mt19937 random(7);
         for (int kill = 0; kill < 8; ++kill) {
             Game a(s, "a");
             ASSERT_TRUE(a.Start(s.data()));
             ASSERT_TRUE(a.PlaysOn(1 + static_cast<int>(random() % 4))) << a.err();
             std::this_thread::sleep_for(std::chrono::microseconds(random() % 3000));
             a.process.Kill();
             (void)a.process.Wait();
         }
         const test::CommandResult run = test::RunCommand({QR_BINARY, "--headless", "--data-dir", s.data()}, s.dir.str());
         EXPECT_EQ(run.status, 0) << run.err;
         std::vector<std::string> expected = lookAlikes;
         expected.insert(expected.end(), {"quietroom.lock", "real.sav"});
         std::sort(expected.begin(), expected.end());
         EXPECT_EQ(NamesIn(s.outside()), expected);
         EXPECT_EQ(NamesIn(s.data()), (std::vector<std::string>{"progress.sav", "quietroom.lock"}));
     }},
    {"RootMakesTheDataFolderInAnotherUsersFolder",
     [](Scratch& s) {
         const test::UnprivilegedUser user = test::FindUnprivilegedUser();
         const std::string xdg = s.dir.str() + "xdg";
         fs::create_directories(xdg);
         const std::string binary = BinaryFor(s, user);
         test::HandOver(s.dir.path(), user);
         ::chmod(s.dir.str().c_str(), 0755);
         const std::map<std::string, std::string> env = {{"XDG_DATA_HOME", xdg}};
         const test::CommandResult asRoot = test::RunCommand({binary, "--headless"}, s.outside(), env);
         ASSERT_EQ(asRoot.status, 0) << asRoot.err;
         const std::string made = xdg + "/quietroom/";
         EXPECT_EQ(OwnerOf(made), static_cast<uid_t>(user.uid)) << "the new folder is root's";
         EXPECT_EQ(OwnerOf(made + "quietroom.lock"), static_cast<uid_t>(user.uid)) << "the lock file is root's";
         const test::CommandResult asPlayer = test::RunCommand({binary, "--headless"}, s.outside(), env, user.uid, user.gid);
         EXPECT_EQ(asPlayer.status, 0) << "the player's own run: " << asPlayer.err;
         EXPECT_EQ(Occurrences(asPlayer.out, "not written"), 0) << asPlayer.out;
     },
     true},
};

class HostileFolderWhileTheGameRuns : public ::testing::TestWithParam<FolderCase> {};

TEST_P(HostileFolderWhileTheGameRuns, GameKeepsOneSaveInOneFolderAndSaysWhenItCannot) {
    const FolderCase& c = GetParam();
    if (c.needsRoot && (::geteuid() != 0 || !test::FindUnprivilegedUser().error.empty())) {
        GTEST_SKIP() << "a folder of another user needs the tests to run as root, with a user nobody";
    }
    Scratch s;
    c.run(s);
}

INSTANTIATE_TEST_SUITE_P(Cases, HostileFolderWhileTheGameRuns, ::testing::ValuesIn(kCases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
}  // namespace qr
