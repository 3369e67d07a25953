// A copy through the command line and the scripts, with the built binary: --load-copy headless
// makes the copy the save byte for byte (the old one kept beside it) or refuses it with the
// reason and status 1; a script's copy-file hands a copy to the menu, whose question the script
// answers; --help names both.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "state/save_read.h"
#include "support/temp_dir.h"

namespace qr::test {
namespace {

namespace fs = std::filesystem;

std::string Slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct Ran {
    int status = -1;
    std::string out;
    std::string err;
};

class LoadCopy : public ::testing::Test {
protected:
    // `args` go to the shell as written; the paths here hold no quote.
    Ran Quietroom(const std::string& args) {
        const std::string out = tmp.file("out.txt");
        const std::string err = tmp.file("err.txt");
        const std::string command = std::string("'") + QR_BINARY + "' " + args + " </dev/null >'" + out + "' 2>'" + err + "'";
        const int raw = std::system(command.c_str());
        return Ran{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, Slurp(out), Slurp(err)};
    }

    // A save of `coins` the game wrote: a launch's record with its purse changed, packed by
    // --write-save.
    std::string GameWrittenCopy(int coins) {
        const Ran fresh = Quietroom("--headless --data-dir '" + tmp.file("fresh") + "'");
        EXPECT_EQ(fresh.status, 0) << fresh.err;
        const ReadResult read = ReadSaveText(tmp.file("fresh") + "/progress.sav");
        EXPECT_TRUE(read.ok) << read.error;
        std::string text = read.text;
        const std::size_t at = text.find("\"coins\":0");
        EXPECT_NE(at, std::string::npos);
        text.replace(at, 9, "\"coins\":" + std::to_string(coins));
        std::ofstream(tmp.file("copy.json")) << text;
        const Ran packed = Quietroom("--write-save '" + tmp.file("copy.json") + "' '" + tmp.file("copy.sav") + "'");
        EXPECT_EQ(packed.status, 0) << packed.err;
        return tmp.file("copy.sav");
    }

    [[nodiscard]] std::string data() const { return tmp.file("data"); }

    TempDir tmp;
};

TEST_F(LoadCopy, HeadlessTheCopyBecomesTheSaveByteForByte) {
    const std::string copy = GameWrittenCopy(5000);
    ASSERT_EQ(Quietroom("--headless --data-dir '" + data() + "'").status, 0);
    const std::string before = Slurp(data() + "/progress.sav");

    const Ran r = Quietroom("--headless --data-dir '" + data() + "' --load-copy '" + copy + "'");

    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Slurp(data() + "/progress.sav"), Slurp(copy));
    // The old save as that run found it: the first run's, counted once more by its own launch.
    const ReadResult kept = ReadSaveText(data() + "/progress.sav.before-load");
    ASSERT_TRUE(kept.ok) << kept.error;
    EXPECT_NE(kept.text.find("\"coins\":0"), std::string::npos);
    EXPECT_NE(before, Slurp(copy));
    EXPECT_NE(r.out.find("copy loaded"), std::string::npos) << r.out;
}

TEST_F(LoadCopy, HeadlessARefusedCopyEndsWithItsReasonAndLeavesNoTrace) {
    const struct {
        const char* what;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"text", "not a save at all", "not a Quiet Room save"},
        {"2 MiB", std::string(2 * 1024 * 1024, '\0'), "larger than 1 MiB"},
        {"empty", "", "the file is empty"},
    };
    ASSERT_EQ(Quietroom("--headless --data-dir '" + data() + "'").status, 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(tmp.file("bad.sav"), std::ios::binary) << c.bytes;
        const Ran r = Quietroom("--headless --data-dir '" + data() + "' --load-copy '" + tmp.file("bad.sav") + "'");
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("Nothing was changed"), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(data() + "/progress.sav.before-load"));
    }
    // Files no save can be: nothing there, and a device that never ends (never read whole).
    const struct {
        std::string path;
        const char* reason;
    } unreadable[] = {
        {tmp.file("nothing.sav"), "there is no file"},
        {"/dev/zero", "not a regular file"},
    };
    for (const auto& u : unreadable) {
        const Ran r = Quietroom("--headless --data-dir '" + data() + "' --load-copy '" + u.path + "'");
        EXPECT_EQ(r.status, 1) << u.path;
        EXPECT_NE(r.err.find(u.reason), std::string::npos) << r.err;
    }
}

TEST_F(LoadCopy, AScriptHandsACopyOverAndAnswersTheQuestion) {
    const std::string copy = GameWrittenCopy(4321);
    std::ofstream(tmp.file("yes.script")) << "frames 2\ncopy-file " << copy
                                          << "\nframes 2\nscene\npress ConfirmLoadCopy\nframes 2\nrecord\n";
    const Ran r = Quietroom("--headless --data-dir '" + data() + "' --script '" + tmp.file("yes.script") + "'");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("record: {\"coins\":4321,"), std::string::npos) << r.out;
    EXPECT_EQ(Slurp(data() + "/progress.sav"), Slurp(copy));
}

TEST_F(LoadCopy, TheCommandLineNamesItAndKeepsItApartFromTheBot) {
    const Ran help = Quietroom("--help");
    EXPECT_NE(help.out.find("--load-copy FILE"), std::string::npos);
    EXPECT_NE(help.out.find("copy-file PATH"), std::string::npos);
    EXPECT_EQ(Quietroom("--headless --autoplay 1 --load-copy x.sav").status, 2);
    const Ran bare = Quietroom("--headless --load-copy");
    EXPECT_EQ(bare.status, 2);
    EXPECT_NE(bare.err.find("--load-copy needs the copy's file"), std::string::npos) << bare.err;
}

}  // namespace
}  // namespace qr::test
