// Hundreds of levels in one run, the way a long session of a player goes: the bot plays them, and
// the process must leak nothing and must not grow. The leak check is valgrind's memcheck on a
// normal build and LeakSanitizer on the sanitizer build (valgrind cannot run an ASan binary); the
// growth check reads the heap and RSS the bot reports from inside the game every 50 levels.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support/bot_output.h"
#include "support/child_process.h"
#include "support/game_harness.h"

namespace qr::test {
namespace {

constexpr const char* kLevels = "300";

[[nodiscard]] int LevelLines(const std::string& out) {
    int n = 0;
    for (const std::string& line : SplitLines(out)) {
        n += ParseLevelLine(line) ? 1 : 0;
    }
    return n;
}

#if !defined(__SANITIZE_ADDRESS__)
[[nodiscard]] std::string FindValgrind() {
    for (const char* candidate : {"/usr/bin/valgrind", "/usr/local/bin/valgrind"}) {
        if (std::filesystem::exists(candidate)) {
            return candidate;
        }
    }
    return {};
}
#endif

TEST(Soak, HundredsOfLevelsLeakNothing) {
    TempDir dir;
    const std::vector<std::string> game = {QR_BINARY, "--headless", "--autoplay", kLevels,      "--seed",
                                           "31",      "--mistakes", "0.08",       "--data-dir", dir.str() + "data/"};
#if defined(__SANITIZE_ADDRESS__)
    // LeakSanitizer looks at exit; a leak makes the process fail and names the allocation.
    const CommandResult run = RunCommand(
        game, dir.path().string(),
        {{"ASAN_OPTIONS", "detect_leaks=1:abort_on_error=1"}, {"UBSAN_OPTIONS", "print_stacktrace=1:halt_on_error=1"}});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err.find("LeakSanitizer"), std::string::npos) << run.err;
#else
    const std::string valgrind = FindValgrind();
    ASSERT_FALSE(valgrind.empty()) << "valgrind is not installed (scripts/common.sh installs it)";
    std::vector<std::string> argv = {valgrind,
                                     "--tool=memcheck",
                                     "--leak-check=full",
                                     "--show-leak-kinds=definite,indirect,possible",
                                     "--errors-for-leak-kinds=definite,indirect,possible",
                                     "--error-exitcode=99"};
    argv.insert(argv.end(), game.begin(), game.end());
    const CommandResult run = RunCommand(argv, dir.path().string());
    // 99: memcheck found an error or a leak; its report is on standard error.
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("ERROR SUMMARY: 0 errors"), std::string::npos) << run.err;
#endif
    EXPECT_EQ(LevelLines(run.out), std::stoi(kLevels)) << run.out;
}

TEST(Soak, MemoryStaysFlatOverHundredsOfLevels) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's allocator keeps freed blocks in quarantine: heap and RSS say nothing here";
#else
    TempDir dir;
    const CommandResult run = RunCommand({QR_BINARY, "--headless", "--autoplay", kLevels, "--seed", "31", "--mistakes", "0.08",
                                          "--report-memory", "--data-dir", dir.str() + "data/"},
                                         dir.path().string());
    ASSERT_EQ(run.status, 0) << run.err;
    struct Use {
        long long heap = -1;
        long long rss = -1;
    };
    std::map<int, Use> at;
    for (const std::string& line : SplitLines(run.out)) {
        if (const std::optional<MemoryLine> m = ParseMemoryLine(line)) {
            at[m->level] = Use{m->heapBytes, m->rssKiB};
        }
    }
    ASSERT_EQ(at.size(), 6u) << run.out;  // levels 50, 100, ... 300
    ASSERT_GT(at[50].heap, 0) << "no heap figure from the allocator";
    // After the first fifty levels every buffer has seen its largest level: whatever still grows
    // is kept per level. A leak of one small block a level would pass 250 levels' worth of it.
    EXPECT_LE(at[300].heap - at[50].heap, 16 * 1024) << run.out;
    EXPECT_LE(at[300].heap - at[150].heap, 8 * 1024) << run.out;
    EXPECT_LE(at[300].rss - at[50].rss, 1024) << run.out;
#endif
}

}  // namespace
}  // namespace qr::test
