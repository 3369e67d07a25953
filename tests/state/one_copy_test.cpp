// One running copy of the game per data directory: a second copy on the same directory (window,
// headless, bot) says so on standard error and exits 1 before it touches the save; copies on
// different directories run side by side. Run through the binary, since only a second process
// means anything here. The lock is the data directory's `quietroom.lock` under flock(), which the
// test takes itself where it plays the first copy.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "state/save_file.h"
#include "state/save_read.h"
#include "state_test_util.h"
#include "support/child_process.h"
#include "support/game_harness.h"
#include "support/unprivileged.h"

namespace qr {
namespace {

namespace fs = std::filesystem;
using test::CommandResult;
using test::RunCommand;

// What a refused copy must leave alone in a data directory: the file names, the save's bytes and
// its modification time. The time catches a save rewritten with identical bytes.
struct Snapshot {
    std::vector<std::string> names;
    std::vector<std::uint8_t> save;
    std::int64_t saveModified = 0;
    friend bool operator==(const Snapshot&, const Snapshot&) = default;
};

// The directory must end in a slash, because the file name is appended to it directly.
Snapshot SnapshotOf(const std::string& dir) {
    Snapshot s;
    for (const auto& entry : fs::directory_iterator(dir)) {
        s.names.push_back(entry.path().filename().string());
    }
    // A directory iterator promises no order, so the names are sorted to make two snapshots
    // comparable.
    std::sort(s.names.begin(), s.names.end());
    s.save = test::ReadAll(dir + "progress.sav");
    // Zeroed first, so a save that cannot be examined gives a time of 0 instead of stray memory.
    struct stat st {};
    ::stat((dir + "progress.sav").c_str(), &st);
    // Seconds and nanoseconds become one number, so 2 s and 5 ns give 2000000005. The cast comes
    // first so that the product is worked out in 64 bits.
    s.saveModified = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return s;
}

class OneCopy : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(data());
        // A real save has to be there, so that a copy which wrongly went on would have something
        // to load and rewrite.
        ASSERT_TRUE(WriteRecord(test::PlayedRecord(), data() + "progress.sav", [](std::string_view) {}));
    }
    [[nodiscard]] std::string data() const { return dir.str() + "data/"; }

    // The parent of data/. Output files and further folders are put beside data/, where they
    // cannot show up in a snapshot of it.
    test::TempDir dir;
};

struct SecondCopy {
    const char* name;
    std::vector<std::string> options;  // before --data-dir
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// type. It makes a failure show the case name.
void PrintTo(const SecondCopy& c, std::ostream* os) { *os << c.name; }

const SecondCopy kSecondCopies[] = {
    {"Window", {}},
    {"Headless", {"--headless"}},
    {"Bot", {"--headless", "--autoplay", "3", "--seed", "1"}},
    {"FrameBenchmark", {"--bench-frames", "10"}},
};

// Joins the prepared data directory with the parameter, so each way of starting gets a fresh
// directory and save.
class OneCopyEach : public OneCopy, public ::testing::WithParamInterface<SecondCopy> {};

TEST_P(OneCopyEach, SecondCopyStopsBeforeTouchingTheSave) {
    // The first copy: whoever holds the lock of the data directory.
    const int held = ::open((data() + "quietroom.lock").c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(held, 0);
    // LOCK_NB makes the test fail at once instead of hanging if the lock is already held. The
    // descriptor was opened with O_CLOEXEC, so the game started below does not inherit it and the
    // lock with it.
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
    // Taken after the lock file has been made, so its name is in both snapshots and only changes
    // by the second copy can differ.
    const Snapshot before = SnapshotOf(data());

    std::vector<std::string> argv = {QR_BINARY};
    argv.insert(argv.end(), GetParam().options.begin(), GetParam().options.end());
    argv.insert(argv.end(), {"--data-dir", data()});
    // With DISPLAY empty the window copy is given no X display, and the exact error text expected
    // below leaves no room for a message about video.
    const CommandResult second = RunCommand(argv, dir.path().string(), {{"DISPLAY", ""}, {"SDL_VIDEODRIVER", ""}});
    ::close(held);

    EXPECT_EQ(second.status, 1);
    EXPECT_EQ(second.err, "quietroom: another copy is using " + data() + "\n");
    EXPECT_EQ(second.out, "");
    EXPECT_EQ(SnapshotOf(data()), before) << "the second copy changed the data directory";
}

INSTANTIATE_TEST_SUITE_P(Modes, OneCopyEach, ::testing::ValuesIn(kSecondCopies),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST_F(OneCopy, RunningGameKeepsASecondOneOutAndAnotherFolderIsFree) {
    test::ChildProcess first;
    // The huge autoplay count keeps the first copy busy until it is killed, so it still holds the
    // lock when the second one starts.
    ASSERT_TRUE(first.Start({QR_BINARY, "--headless", "--autoplay", "1000000", "--seed", "5", "--data-dir", data()}, {},
                            dir.str() + "first.out", dir.str() + "first.err"));
    // Wait until the first copy holds the directory (it takes the lock before its launch).
    bool taken = false;
    // At most 500 tries 10 ms apart, so a first copy that never starts properly fails the test
    // after about five seconds.
    for (int i = 0; i < 500 && !taken; ++i) {
        // Opened without O_CREAT, so the probe never makes the lock file itself. Until the first
        // copy has made it, the open fails and counts as not taken.
        const int probe = ::open((data() + "quietroom.lock").c_str(), O_RDONLY | O_CLOEXEC);
        if (probe >= 0) {
            // A refused lock means another process holds it. If the probe does get the lock,
            // closing the descriptor gives it back.
            taken = ::flock(probe, LOCK_EX | LOCK_NB) != 0;
            ::close(probe);
        }
        if (!taken) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    ASSERT_TRUE(taken) << "the first copy never took the lock: " << test::ReadTextFile(dir.str() + "first.err");

    const CommandResult second =
        RunCommand({QR_BINARY, "--headless", "--autoplay", "2", "--data-dir", data()}, dir.path().string());
    EXPECT_EQ(second.status, 1);
    EXPECT_EQ(second.err, "quietroom: another copy is using " + data() + "\n");

    // This folder does not exist yet, so the run also has to create it. The first copy is still
    // playing meanwhile, which is what shows that the two can run side by side.
    const std::string other = dir.str() + "other/";
    const CommandResult elsewhere =
        RunCommand({QR_BINARY, "--headless", "--autoplay", "2", "--seed", "2", "--data-dir", other}, dir.path().string());
    EXPECT_EQ(elsewhere.status, 0) << elsewhere.err;
    EXPECT_TRUE(fs::exists(other + "progress.sav"));

    // The kernel drops a flock lock when the last descriptor for it closes, which the death of the
    // process brings about. Waiting for the child before the next run makes sure that has
    // happened.
    first.Kill();
    (void)first.Wait();
    // A killed copy leaves no lock behind.
    const CommandResult after =
        RunCommand({QR_BINARY, "--headless", "--autoplay", "1", "--data-dir", data()}, dir.path().string());
    EXPECT_EQ(after.status, 0) << after.err;
}

TEST_F(OneCopy, LockFileThatIsALinkStopsTheGameAndMakesNothing) {
    const std::string outside = dir.str() + "outside/";
    fs::create_directories(outside);
    // The link points to a file that does not exist, so an open with O_CREAT that followed it
    // would create that file in outside/.
    fs::create_symlink(outside + "planted", data() + "quietroom.lock");
    const Snapshot before = SnapshotOf(data());

    const CommandResult run = RunCommand({QR_BINARY, "--headless", "--data-dir", data()}, dir.path().string());
    EXPECT_EQ(run.status, 1);
    // The system's own reason follows the last colon, so only the part before it is compared.
    EXPECT_EQ(run.err.rfind("quietroom: cannot open the lock file " + data() + "quietroom.lock: ", 0), 0u) << run.err;
    EXPECT_TRUE(fs::is_empty(outside)) << "a file was made through the link";
    EXPECT_EQ(SnapshotOf(data()), before);
}

// ---- One save reached from two folders: D2/progress.sav is a link to D1/progress.sav.

struct TwoFolders {
    const char* name;
    bool firstOnTheLinkedFolder;  // the first copy plays on D2 (through the link), the second on D1
};

void PrintTo(const TwoFolders& c, std::ostream* os) { *os << c.name; }

class OneSaveTwoFolders : public OneCopy, public ::testing::WithParamInterface<TwoFolders> {};

// Whether someone holds the lock of `dir` now.
bool LockTaken(const std::string& dir) {
    // No O_CREAT here either: a folder without a lock file reads as not taken and stays without
    // one.
    const int probe = ::open((dir + "quietroom.lock").c_str(), O_RDONLY | O_CLOEXEC);
    if (probe < 0) {
        return false;
    }
    const bool taken = ::flock(probe, LOCK_EX | LOCK_NB) != 0;
    ::close(probe);
    return taken;
}

TEST_P(OneSaveTwoFolders, SecondCopyStopsWhicheverFolderItComesThrough) {
    const std::string linked = dir.str() + "second/";
    fs::create_directories(linked);
    fs::create_symlink(data() + "progress.sav", linked + "progress.sav");
    const std::string firstDir = GetParam().firstOnTheLinkedFolder ? linked : data();
    const std::string secondDir = GetParam().firstOnTheLinkedFolder ? data() : linked;

    test::ChildProcess first;
    ASSERT_TRUE(first.Start({QR_BINARY, "--headless", "--autoplay", "1000000", "--seed", "5", "--data-dir", firstDir}, {},
                            dir.str() + "first.out", dir.str() + "first.err"));
    // The save's own folder is locked once the first copy holds everything it needs.
    bool taken = false;
    for (int i = 0; i < 500 && !taken; ++i) {
        // Both folders must be locked before the second copy starts. When the first copy plays on
        // the save's own folder the two are the same; when it comes through the link they are
        // different files, and testing one would not be enough.
        taken = LockTaken(data()) && LockTaken(firstDir);
        if (!taken) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    ASSERT_TRUE(taken) << "the first copy never took the locks: " << test::ReadTextFile(dir.str() + "first.err");

    // The first copy is killed only after this run has ended, so it holds its locks throughout.
    const CommandResult second = RunCommand({QR_BINARY, "--headless", "--data-dir", secondDir}, dir.path().string());
    first.Kill();
    (void)first.Wait();

    EXPECT_EQ(second.status, 1) << second.err;
    // The message names the save's own folder in both orders, since that lock is the one they
    // share. Only a second copy started on the linked folder adds how it got there, as its own
    // folder is not the one in use.
    const std::string through = secondDir == linked ? " (where " + linked + "progress.sav leads)" : "";
    EXPECT_EQ(second.err, "quietroom: another copy is using " + data() + through + "\n");
    EXPECT_EQ(second.out, "") << "the second copy loaded or saved";
    // The first copy may have been killed in the middle of a save, and the file must still read as
    // a whole one.
    EXPECT_TRUE(ReadSaveText(data() + "progress.sav").ok) << "the save is no longer a save";
    // Saving by renaming a new file over the link would replace it with a plain file and split the
    // one save into two.
    EXPECT_TRUE(fs::is_symlink(linked + "progress.sav"));
}

INSTANTIATE_TEST_SUITE_P(Orders, OneSaveTwoFolders,
                         ::testing::Values(TwoFolders{"FirstOnTheSavesFolder", false}, TwoFolders{"FirstThroughTheLink", true}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// ---- The lock is the user's own.

[[nodiscard]] unsigned ModeOf(const std::string& path) {
    struct stat st {};
    // lstat describes a link itself and not its target. The mask keeps just the permission bits,
    // and a missing path gives 0, which matches none of the expected modes.
    return ::lstat(path.c_str(), &st) == 0 ? (st.st_mode & 0777) : 0u;
}

TEST_F(OneCopy, NewDataFolderAndItsLockFileArePrivate) {
    // Neither fresh/ nor data/ inside it exists, so the game has to make both levels.
    const std::string fresh = dir.str() + "fresh/data/";
    const CommandResult run = RunCommand({QR_BINARY, "--headless", "--data-dir", fresh}, dir.path().string());
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ModeOf(fresh), 0700u);
    EXPECT_EQ(ModeOf(fresh + "quietroom.lock"), 0600u);
}

TEST_F(OneCopy, LockFileOpenToAllIsMadePrivate) {
    // The umask can cut the mode given to open, so fchmod then sets it to exactly 0644, whatever
    // the test runs under.
    const int old = ::open((data() + "quietroom.lock").c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(old, 0);
    ::fchmod(old, 0644);
    ::close(old);
    const CommandResult run = RunCommand({QR_BINARY, "--headless", "--data-dir", data()}, dir.path().string());
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ModeOf(data() + "quietroom.lock"), 0600u);
}

TEST_F(OneCopy, LockHeldByAnotherUserIsReportedAsSuch) {
    const test::UnprivilegedUser user = test::FindUnprivilegedUser();
    // Changing to another user's id needs root, so the test is skipped where that cannot be done.
    if (!user.switches) {
        GTEST_SKIP() << "another user's process takes root to start";
    }
    // A lock file from before, open to all, in folders others may pass through.
    fs::permissions(dir.path(), fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    // Execute permission alone lets the other user reach the lock file by its name without being
    // able to list the folder.
    fs::permissions(data(), fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    const std::string lockFile = data() + "quietroom.lock";
    const int made = ::open(lockFile.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(made, 0);
    ::fchmod(made, 0644);
    ::close(made);

    // flock -s quietroom.lock sleep 30, as nobody.
    int ready[2] = {-1, -1};
    // The child sends one byte once it holds the lock, so the parent's read waits for exactly that
    // moment. If the child exits early, the read ends with 0 bytes, because the parent has closed
    // its own writing end.
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t other = ::fork();
    ASSERT_GE(other, 0);
    if (other == 0) {
        ::close(ready[0]);
        // The order matters: the groups and the group id must change while the process is still
        // root, because after setuid it may no longer do so.
        if (::setgroups(0, nullptr) != 0 || ::setgid(static_cast<gid_t>(user.gid)) != 0 ||
            ::setuid(static_cast<uid_t>(user.uid)) != 0) {
            ::_exit(125);
        }
        // Opened after the change of user, so the file's permissions are checked against that
        // user. Reading is enough, as flock needs no write access.
        const int fd = ::open(lockFile.c_str(), O_RDONLY);
        // A shared lock is enough to refuse anyone who asks for an exclusive one.
        if (fd < 0 || ::flock(fd, LOCK_SH) != 0) {
            ::_exit(1);
        }
        (void)!::write(ready[1], "x", 1);
        ::pause();
        ::_exit(0);
    }
    ::close(ready[1]);
    char byte = 0;
    const bool locked = ::read(ready[0], &byte, 1) == 1;
    ::close(ready[0]);
    const Snapshot before = SnapshotOf(data());
    // If the child never got the lock, the game is not run, but the child is still killed and
    // reaped. The assertion on locked comes after that, because it leaves the test at once and
    // would otherwise leave the child behind.
    const CommandResult run =
        locked ? RunCommand({QR_BINARY, "--headless", "--data-dir", data()}, dir.path().string()) : CommandResult{};
    ::kill(other, SIGKILL);
    (void)::waitpid(other, nullptr, 0);
    ASSERT_TRUE(locked) << "the other user could not lock the file";

    EXPECT_EQ(run.status, 1);
    // The message must give the child's own process id and its user id, so the holder is really
    // looked up and not just assumed to be another copy.
    EXPECT_EQ(run.err, "quietroom: " + data() + " is locked by a program of another user (uid " + std::to_string(user.uid) +
                           ", process " + std::to_string(other) + "), not by a copy of the game of this user\n");
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(SnapshotOf(data()).save, before.save);
}

}  // namespace
}  // namespace qr
