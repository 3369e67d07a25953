// A save killed at any moment leaves a whole record behind: either the one before or the one being
// written, never a torn mix of the two. A child process saves in a loop; the parent kills it at
// random moments and reads what is on disk after each kill.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <random>
#include <thread>

#include "state/save_file.h"
#include "state/save_json.h"
#include "state/save_read.h"
#include "state_test_util.h"
#include "support/game_harness.h"

namespace qr {
namespace {

// Save number n: the purse and a few other fields follow n, and the rows grow with it, so that
// the texts differ in length and any mix of two of them shows (staying under the 64 entries a row
// is cut to when it is read).
SaveSystem Generation(int n) {
    SaveSystem r = test::PlayedRecord();
    r.coins = n;
    r.bestScore = n * 7 + 1;
    r.totallyEarnedCoins = -n;
    r.IdsOfUnlockedAchievements = std::vector<bool>(17 + static_cast<std::size_t>(n % 40), n % 2 == 0);
    return r;
}

TEST(SaveCrash, KilledSaveLeavesAWholeRecord) {
    test::TempDir dir;
    const std::string path = dir.str() + "progress.sav";
    const LogFn quiet = [](std::string_view) {};
    ASSERT_TRUE(WriteRecord(Generation(0), path, quiet));

    std::mt19937 rng(7);
    std::uniform_int_distribution<int> delayMicros(0, 3000);
    int next = 1;  // the first generation the next child writes
    int kills = 0;
    int progressed = 0;
    for (int round = 0; round < 200; ++round) {
        int ready[2] = {-1, -1};
        ASSERT_EQ(::pipe(ready), 0);
        const int first = next;
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(ready[0]);
            const char go = 'g';
            (void)!::write(ready[1], &go, 1);
            for (int n = first;; ++n) {
                WriteRecord(Generation(n), path, quiet);
            }
        }
        ::close(ready[1]);
        char go = 0;
        ASSERT_EQ(::read(ready[0], &go, 1), 1);
        ::close(ready[0]);
        std::this_thread::sleep_for(std::chrono::microseconds(delayMicros(rng)));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));
        ++kills;

        const ReadResult read = ReadSaveText(path);
        ASSERT_TRUE(read.ok) << "round " << round << ": " << read.error;
        SaveSystem loaded;
        const ApplyResult applied = ApplyJson(loaded, read.text);
        ASSERT_TRUE(applied.ok) << "round " << round << ": " << applied.error;
        ASSERT_TRUE(applied.mends.empty()) << "round " << round;
        // The newest whole save: one the child wrote this round, or the last one before it.
        const int n = loaded.coins;
        ASSERT_GE(n, 0) << "round " << round;
        ASSERT_EQ(loaded, Generation(n)) << "round " << round << ": a mix of saves";
        if (n >= first) {
            ++progressed;
            next = n + 1;
        } else {
            ASSERT_EQ(n, first - 1) << "round " << round << ": an older save came back";
        }
    }
    EXPECT_EQ(kills, 200);
    // Most rounds get at least one save through before the kill; if none ever did, the test
    // would prove nothing.
    EXPECT_GT(progressed, 20);
}

}  // namespace
}  // namespace qr
