// The script runner's bounds: a count of frames, a line and a whole script each have a largest
// size, so a typo or a hostile file ends in a clear error before the first frame instead of a run
// that never ends or a launch that holds the whole file in memory. Scripts are read from a file,
// the way the command line reads them.
#include <gtest/gtest.h>

#include <cstddef>
#include <fstream>
#include <functional>
#include <ostream>
#include <sstream>
#include <string>

#include "engine/script/script_runner.h"
#include "engine_fixture.h"
#include "support/temp_dir.h"

namespace qr::test {
namespace {

constexpr std::size_t kMiB = 1024 * 1024;

// `count` bytes of comment lines of `width` bytes each (newline included).
std::string CommentLines(std::size_t count, std::size_t width) {
    std::string text;
    text.reserve(count);
    while (text.size() + width <= count) {
        text += '#';
        text.append(width - 2, 'c');
        text += '\n';
    }
    text.append(count - text.size(), '\n');
    return text;
}

struct Bound {
    const char* name;
    std::function<std::string()> script;
    bool loads;              // true: the script is within the bounds
    const char* says = "";   // part of the error
    std::size_t quoted = 0;  // the error quotes this many characters of the line (0: not checked)
};

void PrintTo(const Bound& c, std::ostream* os) { *os << c.name; }

class ScriptBounds : public EngineTest, public ::testing::WithParamInterface<Bound> {};

TEST_P(ScriptBounds, HoldOrFailBeforeTheFirstFrameWithAShortMessage) {
    const Bound& c = GetParam();
    Load([](Scene&) {});
    TempDir dir;
    const std::string path = dir.file("bound.script");
    {
        std::ofstream file(path, std::ios::binary);
        file << c.script();
    }
    std::ostringstream err;
    ScriptHooks hooks;
    hooks.engine = &engine;
    hooks.err = &err;
    ScriptRunner runner(hooks);

    const bool loaded = runner.LoadFile(path);
    EXPECT_EQ(loaded, c.loads) << err.str().substr(0, 300);
    if (c.loads) {
        EXPECT_TRUE(err.str().empty()) << err.str().substr(0, 300);
        return;
    }
    EXPECT_EQ(runner.exitStatus(), ScriptRunner::kErrorExitStatus);
    // Not one frame: a runner that took the line would run for ever here.
    EXPECT_NE(runner.BeforeFrame(), ScriptState::RunFrame);
    const std::string message = err.str();
    EXPECT_NE(message.find(c.says), std::string::npos) << message.substr(0, 300);
    EXPECT_LT(message.size(), 300u) << "the line is not echoed whole";
    if (c.quoted != 0) {
        const std::size_t open = message.find("(in \"");
        ASSERT_NE(open, std::string::npos) << message.substr(0, 300);
        const std::size_t from = open + 5;
        const std::size_t close = message.find('"', from);
        ASSERT_NE(close, std::string::npos) << message.substr(0, 300);
        EXPECT_EQ(close - from, c.quoted) << message;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, ScriptBounds,
    ::testing::Values(Bound{"FramesOfTheLongestWait", [] { return std::string("frames 6000000\n"); }, true},
                      Bound{"TheLongestWait", [] { return std::string("wait 100000\n"); }, true},
                      Bound{"FramesOneOverTheLongestWait", [] { return std::string("frames 6000001\n"); }, false,
                            "frames is more than 6000000"},
                      Bound{"FramesOfTheLargestWholeNumber", [] { return std::string("frames 9223372036854775807\n"); }, false,
                            "frames is more than 6000000"},
                      Bound{"FramesBeyondAnyWholeNumber", [] { return std::string("frames 99999999999999999999\n"); }, false,
                            "frames is more than 6000000"},
                      Bound{"LineOf4KiB", [] { return "frames 1 #" + std::string(4096 - 10, 'c') + "\nframes 1\n"; }, true},
                      Bound{"LineOf5KiB", [] { return "frames 1\npress " + std::string(5 * 1024, 'x') + "\n"; }, false,
                            "script:2: line is longer than 4096 bytes", 80},
                      Bound{"CommentLineOneOver4KiB", [] { return "#" + std::string(4096, 'c') + "\n"; }, false,
                            "script:1: line is longer than 4096 bytes", 80},
                      Bound{"LastLineOver4KiBWithoutANewline", [] { return "frames 1\n" + std::string(5000, 'w'); }, false,
                            "script:2: line is longer than 4096 bytes", 80},
                      Bound{"ScriptOf16MiB", [] { return CommentLines(16 * kMiB, 4096); }, true},
                      Bound{"ScriptOf17MiB", [] { return CommentLines(17 * kMiB, 4096); }, false, "larger than 16 MiB"},
                      Bound{"ScriptOneByteOver16MiB", [] { return CommentLines(16 * kMiB + 1, 4096); }, false,
                            "larger than 16 MiB"},
                      Bound{"ScriptOf17MiBInOneLine", [] { return std::string(17 * kMiB, 'z'); }, false, "larger than 16 MiB"}),
    [](const auto& param) { return std::string(param.param.name); });

using ScriptLongLine = EngineTest;

// A long line's quote is cut on a character, not inside one: the message stays valid UTF-8.
TEST_F(ScriptLongLine, QuoteIsCutBetweenCharacters) {
    Load([](Scene&) {});
    std::ostringstream err;
    ScriptHooks hooks;
    hooks.engine = &engine;
    hooks.err = &err;
    ScriptRunner runner(hooks);
    std::string line = "press x";
    while (line.size() < 5000) {
        line += "\xC3\xA9";  // é, two bytes: byte 80 of the line falls inside one
    }
    EXPECT_FALSE(runner.LoadText(line + "\n"));
    const std::string message = err.str();
    const std::size_t from = message.find("(in \"") + 5;
    const std::size_t close = message.find('"', from);
    ASSERT_NE(close, std::string::npos) << message;
    const std::string quoted = message.substr(from, close - from);
    EXPECT_LE(quoted.size(), 80u);
    EXPECT_GE(quoted.size(), 79u);
    EXPECT_EQ(quoted.substr(0, 7), "press x");
    EXPECT_EQ((quoted.size() - 7) % 2, 0u) << "ends on a whole character: " << quoted;
}

}  // namespace
}  // namespace qr::test
