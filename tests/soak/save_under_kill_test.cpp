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
//
// CI kills 40 times; QR_KILL_COUNT sets another count for a long run (the README's figure was made
// with QR_KILL_COUNT=1000).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <random>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "soak/save_journal.h"
#include "state/save_stream.h"
#include "support/child_process.h"
#include "support/game_harness.h"

namespace qr::test {
namespace {

// The journal as far as it is complete: how many entries, and the last two. It is read on from
// where the last look stopped, since a long run writes hundreds of megabytes of it and reading it
// whole after every kill would make the run quadratic. An unfinished last entry is read again at
// the next look, where it is either whole or torn (a kill cut it, and the next run's entries
// follow it): ParseJournal skips a torn one.
class Journal {
public:
    explicit Journal(std::string path) : path_(std::move(path)) {}

    void Update() {
        std::ifstream in(path_, std::ios::binary);
        in.seekg(static_cast<std::streamoff>(offset_));
        const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        for (std::string& entry : ParseJournal(text)) {
            beforeLast_ = std::move(last_);
            last_ = std::move(entry);
            ++count_;
        }
        const std::size_t lastTag = text.rfind(kJournalTag);
        std::size_t settled = text.size();
        if (lastTag == std::string::npos) {
            settled = 0;  // nothing, or only the start of a header so far
        } else if (ParseJournal(text.substr(lastTag)).empty()) {
            settled = lastTag;  // unfinished: counted when it is whole, skipped when it is torn
        }
        offset_ += settled;
    }

    [[nodiscard]] std::size_t count() const { return count_; }
    [[nodiscard]] const std::string& last() const { return last_; }
    [[nodiscard]] const std::string& beforeLast() const { return beforeLast_; }

private:
    std::string path_;
    std::uint64_t offset_ = 0;
    std::size_t count_ = 0;
    std::string last_;
    std::string beforeLast_;
};

// The number of kills: 40, or QR_KILL_COUNT when it is set (0 when that is no positive number).
[[nodiscard]] int KillCount() {
    const char* text = std::getenv("QR_KILL_COUNT");
    if (text == nullptr || *text == '\0') {
        return 40;
    }
    char* end = nullptr;
    const long n = std::strtol(text, &end, 10);
    return *end == '\0' && n > 0 && n <= 1000000 ? static_cast<int>(n) : 0;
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
        env_ = {{"LD_PRELOAD", QR_JOURNAL_SHIM}, {"QR_SAVE_JOURNAL", journalPath()}};
#if defined(__SANITIZE_ADDRESS__)
        // The shim is preloaded ahead of the sanitizer's runtime, which is fine for a shim that
        // only wraps rename().
        const char* asan = std::getenv("ASAN_OPTIONS");
        env_["ASAN_OPTIONS"] =
            std::string(asan != nullptr ? asan : "") + (asan != nullptr && *asan ? ":" : "") + "verify_asan_link_order=0";
#endif
    }

    [[nodiscard]] std::vector<std::string> Bot(int levels, int seed) const {
        return {QR_BINARY, "--headless", "--autoplay", std::to_string(levels), "--seed", std::to_string(seed), "--mistakes",
                "0.1",     "--data-dir", data()};
    }
    [[nodiscard]] std::string data() const { return dir.str() + "data/"; }
    [[nodiscard]] std::string save() const { return data() + "progress.sav"; }
    [[nodiscard]] std::string journalPath() const { return dir.str() + "journal"; }

    TempDir dir;
    std::map<std::string, std::string> env_;
};

TEST_F(SaveUnderKill, FileIsAlwaysOneWholeRecordTheGameWrote) {
    // A first session that ends by itself: the save exists from here on (a kill inside the very
    // first launch may leave the empty file the launch creates, which the next launch handles).
    const CommandResult first = RunCommand(Bot(2, 1), dir.path().string(), env_);
    ASSERT_EQ(first.status, 0) << first.err;
    Journal journal(journalPath());
    journal.Update();
    ASSERT_GT(journal.count(), 0u) << "the journal shim recorded nothing: is it loaded?";

    std::mt19937 rng(20240611);
    std::uniform_int_distribution<int> delayMillis(10, 500);
    const int kKills = KillCount();
    ASSERT_GT(kKills, 0) << "QR_KILL_COUNT must be a number of kills, not \"" << std::getenv("QR_KILL_COUNT") << "\"";
    const std::size_t entriesBefore = journal.count();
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
        journal.Update();
        const bool isLast = onDisk == journal.last();
        const bool isOneBefore = journal.count() >= 2 && onDisk == journal.beforeLast();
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
    const std::size_t entriesAfter = journal.count();
    EXPECT_GT(entriesAfter, entriesBefore + kKills);
    std::cout << "[          ] " << kKills << " kills, " << entriesAfter - entriesBefore << " saves, " << betweenJournalAndRename
              << " kills between a journal entry and its rename\n";

    // And the game goes on from what the last kill left.
    const CommandResult last = RunCommand(Bot(3, 7), dir.path().string(), env_);
    ASSERT_EQ(last.status, 0) << last.err;
    journal.Update();
    EXPECT_EQ(ReadTextFile(save()), journal.last());
    EXPECT_FALSE(AnyCorruptFile(data()));
}

}  // namespace
}  // namespace qr::test
