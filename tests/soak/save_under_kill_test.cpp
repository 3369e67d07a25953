// The game killed (SIGKILL) at random moments while the bot plays and the game saves, dozens of
// times over one data directory: after every kill the save file must be exactly one complete record
// that the game wrote, never a mix of two, never an older one than the last it put in place, and
// the next launch must go on from it.
//
// What the game wrote comes from the journal shim (save_journal_preload.c, LD_PRELOAD): it copies
// each finished temporary file to a journal just before the game renames it over the save file. So
// at any kill the file on disk is the journal's last entry (the kill came after the rename, or
// before the temporary file was finished) or the one before it (the kill came between the journal
// and the rename). Nothing here needs a hook in the game.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <random>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "soak/save_journal.h"
#include "state/save_file.h"
#include "support/child_process.h"
#include "support/game_harness.h"

namespace qr::test {
namespace {

// The whole entries of the journal, oldest first; a torn entry (cut by a kill) is left out.
[[nodiscard]] std::vector<std::string> JournalEntries(const std::string& journal) {
    return ParseJournal(ReadTextFile(journal));
}

[[nodiscard]] bool AnyCorruptFile(const std::filesystem::path& dir) {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
        if (entry.path().filename().string().find(".corrupt") != std::string::npos) {
            return true;
        }
    }
    return false;
}

class SaveUnderKill : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(data());
        env_ = {{"LD_PRELOAD", QR_JOURNAL_SHIM}, {"QR_SAVE_JOURNAL", journal()}};
#if defined(__SANITIZE_ADDRESS__)
        // The shim is preloaded ahead of the sanitizer's runtime, which is fine for a shim that
        // only wraps rename().
        const char* asan = std::getenv("ASAN_OPTIONS");
        env_["ASAN_OPTIONS"] = std::string(asan != nullptr ? asan : "") + (asan != nullptr && *asan ? ":" : "") +
                               "verify_asan_link_order=0";
#endif
    }

    [[nodiscard]] std::vector<std::string> Bot(int levels, int seed) const {
        return {QR_BINARY, "--headless", "--autoplay", std::to_string(levels), "--seed", std::to_string(seed),
                "--mistakes", "0.1", "--data-dir", data()};
    }
    [[nodiscard]] std::string data() const { return dir.str() + "data/"; }
    [[nodiscard]] std::string save() const { return data() + "progress.sav"; }
    [[nodiscard]] std::string journal() const { return dir.str() + "journal"; }

    TempDir dir;
    std::map<std::string, std::string> env_;
};

TEST_F(SaveUnderKill, FileIsAlwaysOneWholeRecordTheGameWrote) {
    // A first session that ends by itself: the save exists from here on (a kill inside the very
    // first launch may leave the empty file the launch creates, which the next launch handles).
    const CommandResult first = RunCommand(Bot(2, 1), dir.path().string(), env_);
    ASSERT_EQ(first.status, 0) << first.err;
    ASSERT_FALSE(JournalEntries(journal()).empty()) << "the journal shim recorded nothing: is it loaded?";

    std::mt19937 rng(20240611);
    std::uniform_int_distribution<int> delayMillis(10, 500);
    constexpr int kKills = 40;
    std::size_t entriesBefore = JournalEntries(journal()).size();
    int betweenJournalAndRename = 0;
    for (int kill = 0; kill < kKills; ++kill) {
        SCOPED_TRACE("kill " + std::to_string(kill));
        ChildProcess game;
        ASSERT_TRUE(game.Start(Bot(1000000, 100 + kill), env_, dir.str() + "game.out", dir.str() + "game.err"));
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMillis(rng)));
        game.Kill();
        const ChildProcess::Exit exit = game.Wait();
        ASSERT_TRUE(exit.signaled) << "the game ended by itself (status " << exit.code
                                   << "): " << ReadTextFile(dir.str() + "game.err");

        const CommandResult printed = RunCommand({QR_BINARY, "--print-save", save()}, dir.path().string());
        ASSERT_EQ(printed.status, 0) << printed.err;

        const std::string onDisk = ReadTextFile(save());
        const std::vector<std::string> entries = JournalEntries(journal());
        ASSERT_FALSE(entries.empty());
        const bool isLast = onDisk == entries.back();
        const bool isOneBefore = entries.size() >= 2 && onDisk == entries[entries.size() - 2];
        ASSERT_TRUE(isLast || isOneBefore) << "the save file is no record the game put in place last";
        betweenJournalAndRename += isLast ? 0 : 1;

        const DecodedStream decoded =
            DecodeStream(std::span(reinterpret_cast<const std::uint8_t*>(onDisk.data()), onDisk.size()));
        ASSERT_TRUE(decoded.ok) << decoded.error;
        EXPECT_EQ(printed.out, decoded.text + "\n");
        // A launch that had found the file torn would have put it aside; none may have.
        ASSERT_FALSE(AnyCorruptFile(data()));
    }
    // The kills landed while the game was playing and saving, not before it got going.
    const std::size_t entriesAfter = JournalEntries(journal()).size();
    EXPECT_GT(entriesAfter, entriesBefore + kKills);
    std::cout << "[          ] " << kKills << " kills, " << entriesAfter - entriesBefore << " saves, "
              << betweenJournalAndRename << " kills between a journal entry and its rename\n";

    // And the game goes on from what the last kill left.
    const CommandResult last = RunCommand(Bot(3, 7), dir.path().string(), env_);
    ASSERT_EQ(last.status, 0) << last.err;
    EXPECT_EQ(ReadTextFile(save()), JournalEntries(journal()).back());
    EXPECT_FALSE(AnyCorruptFile(data()));
}

}  // namespace
}  // namespace qr::test
