// The command line and the script runner, through the built binary: each test runs quietroom
// with its own temp data directory and reads its exit status, standard output and standard error.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/game_harness.h"
#include "support/test_names.h"

namespace qr::test {
namespace {

namespace fs = std::filesystem;

// What a finished run left behind: its exit status and both output streams in full, so a test can
// run the binary again without losing the earlier result. A status of -1 stands for a run that did
// not exit normally.
struct RunResult {
    int status = -1;
    std::string out;
    std::string err;

    // Splits with getline, so the newline that ends the last line adds no empty entry: "a\n\nb\n"
    // gives "a", "" and "b", and empty output gives no lines at all.
    [[nodiscard]] std::vector<std::string> outLines() const {
        std::vector<std::string> lines;
        std::istringstream in(out);
        for (std::string line; std::getline(in, line);) {
            lines.push_back(line);
        }
        return lines;
    }
    // Compares whole lines, so "exists" is not found inside "file exists". Use `find` on `out` or
    // `err` where a part of a line is enough.
    [[nodiscard]] bool HasLine(const std::string& line) const {
        for (const std::string& l : outLines()) {
            if (l == line) {
                return true;
            }
        }
        return false;
    }
};

// A file that cannot be opened reads as empty text, so an absent file and an empty one look the
// same here; tests that care ask `fs::exists`.
std::string Slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Replaces what the file held. The stream closes on return, so a child process started next reads
// the whole text. The parent folder has to exist already.
void Spit(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// Makes one shell word of any text. Inside single quotes only the quote itself is special, so each
// one closes the string, adds an escaped quote and opens it again: it's becomes 'it'\''s'. Empty
// text becomes '', which still counts as an argument.
std::string Quote(const std::string& s) {
    std::string quoted = "'";
    for (char c : s) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

// Runs the binary through the shell with its streams redirected to files in the test's own temp
// directory. GoogleTest builds a new fixture for every test, so runs within one test share a data
// directory and separate tests do not.
class Cli : public ::testing::Test {
protected:
    // Runs `quietroom ARGS` with `input` on standard input; `env` goes before it (an `env ...`
    // prefix). Arguments are passed to the shell as written, so tests quote their own.
    RunResult Quietroom(const std::string& args, const std::string& input = "", const std::string& env = "") {
        // Zero seconds leaves the `timeout` prefix out, so a run that hangs here hangs the test;
        // use QuietroomWithin where waiting for ever is a possible failure.
        return QuietroomWithin(0, args, input, env);
    }

    // The same, killed after `seconds` (0: never), when it ends with status kTimedOut; standard
    // output goes to `stdoutTo` when that is given (/dev/full, say), else to a file the result reads.
    static constexpr int kTimedOut = 124;
    // Builds one shell command in the order bound, `env`, binary, arguments, redirections.
    // `timeout` takes a program to start as its next word, so `env` must be an `env NAME=value`
    // command; a bare NAME=value would be taken for the program's name. The stream files are
    // reused by each call, which is why their text is copied into the result before returning.
    RunResult QuietroomWithin(int seconds, const std::string& args, const std::string& input = "", const std::string& env = "",
                              const std::string& stdoutTo = "") {
        const fs::path in = tmp.path() / "stdin.txt";
        const fs::path out = tmp.path() / "stdout.txt";
        const fs::path err = tmp.path() / "stderr.txt";
        Spit(in, input);
        // Emptied first because the shell only truncates this file when standard output goes to
        // it. With `stdoutTo` set, the text of an earlier run would otherwise be read back as this
        // run's output.
        Spit(out, "");
        // For 10 seconds this gives "timeout -k 2 10 ": a polite end after 10 s, and a kill 2 s
        // later for a process that ignores it. `timeout` itself reports 124 when the limit was
        // reached, the value of kTimedOut.
        const std::string bound = seconds > 0 ? "timeout -k 2 " + std::to_string(seconds) + " " : "";
        const std::string command = bound + env + " " + Quote(QR_BINARY) + " " + args + " <" + Quote(in.string()) + " >" +
                                    Quote(stdoutTo.empty() ? out.string() : stdoutTo) + " 2>" + Quote(err.string());
        const int raw = std::system(command.c_str());
        RunResult result;
        // std::system returns a wait status, not an exit code, so it has to be unpacked. The -1
        // matches no status that a test expects.
        result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        result.out = Slurp(out);
        result.err = Slurp(err);
        return result;
    }

    // Runs a script headless in the data directory.
    RunResult Script(const std::string& text) {
        // Each call overwrites the same script file but keeps the data directory, so a second
        // script in a test starts from the save that the first one left.
        const fs::path script = tmp.path() / "script.txt";
        Spit(script, text);
        return Quietroom("--headless --data-dir " + Quote(dataDir()) + " --script " + Quote(script.string()));
    }

    // Only named here, not created: the game makes the folder itself. Tests that expect no save or
    // no folder after a refused run depend on that.
    [[nodiscard]] std::string dataDir() const { return (tmp.path() / "data").string(); }
    [[nodiscard]] fs::path savePath() const { return tmp.path() / "data" / "progress.sav"; }

    TempDir tmp;
};

TEST_F(Cli, HelpPrintsTheUsageAndTheScriptCommands) {
    const RunResult r = Quietroom("--help");
    EXPECT_EQ(r.status, 0);
    // Looks for parts rather than the whole text, so the usage may be reworded or laid out anew as
    // long as these options and commands stay in it.
    for (const char* part :
         {"usage: quietroom", "--data-dir DIR", "--print-save FILE", "--write-save JSONFILE OUT", "--network none|mobile|local",
          "press OPERATION [ARG]", "wait SECONDS", "record", "delete-save", "ad next-load ok|fail MESSAGE"}) {
        EXPECT_NE(r.out.find(part), std::string::npos) << part;
    }
    EXPECT_TRUE(r.err.empty()) << r.err;
}

// `args` reaches the shell unquoted, so a row may hold several arguments, and '' in it arrives as
// an empty one. `says` need only be a part of standard error.
struct BadCommandLine {
    const char* args;
    const char* says;
};

class CliRefuses : public Cli, public ::testing::WithParamInterface<BadCommandLine> {};

TEST_P(CliRefuses, WithExitStatusTwoAndAHint) {
    // A refusal comes before anything runs; an option that is let through by mistake may start a
    // long run (a benchmark of ten million frames), which the bound ends.
    const RunResult r = QuietroomWithin(10, GetParam().args);
    // Checked first and fatally: a run that hit the bound has status 124, and the checks below
    // would then report a wrong status instead of the real trouble.
    ASSERT_NE(r.status, kTimedOut) << GetParam().args << " was not refused within 10 s";
    EXPECT_EQ(r.status, 2) << GetParam().args;
    EXPECT_NE(r.err.find(GetParam().says), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("quietroom --help"), std::string::npos) << r.err;
    EXPECT_TRUE(r.out.empty()) << r.out;
}

// The rows cover missing, malformed and out-of-range values, options that exclude each other (in
// both orders for --bench-frames with --headless), and options that need another one. `--script
// --headless` shows that an option is not swallowed as the value of the one before it. Test names
// are made from `args`, and GoogleTest wants them unique within a suite, so no two rows may yield
// the same name.
INSTANTIATE_TEST_SUITE_P(
    CommandLines, CliRefuses,
    ::testing::Values(BadCommandLine{"--bogus", "unknown option --bogus"}, BadCommandLine{"stray", "unexpected argument"},
                      BadCommandLine{"--seed", "--seed needs a value"},
                      BadCommandLine{"--seed abc", "--seed needs a whole number"}, BadCommandLine{"--seed -3", "--seed needs"},
                      BadCommandLine{"--network wifi", "none, mobile or local"},
                      BadCommandLine{"--data-dir", "--data-dir needs a value"},
                      BadCommandLine{"--script --headless", "--script needs a value"},
                      BadCommandLine{"--print-save", "--print-save needs a save file"},
                      BadCommandLine{"--write-save only.json", "--write-save needs"},
                      BadCommandLine{"--print-save a --write-save b c", "cannot be combined"},
                      BadCommandLine{"--headless --print-save a", "works alone"},
                      BadCommandLine{"--headless --data-dir ''", "--data-dir needs a directory"},
                      BadCommandLine{"--headless --script ''", "--script needs a file name"},
                      BadCommandLine{"--bench-frames 0", "--bench-frames needs a number of frames from 1"},
                      BadCommandLine{"--bench-frames 10000001", "--bench-frames needs a number of frames from 1"},
                      BadCommandLine{"--bench-frames -5", "--bench-frames needs"},
                      BadCommandLine{"--headless --bench-frames 5", "cannot be combined with --headless"},
                      BadCommandLine{"--bench-frames 5 --headless", "cannot be combined with --headless"},
                      // The bot's options.
                      BadCommandLine{"--headless --autoplay 0", "--autoplay needs a number of levels"},
                      BadCommandLine{"--headless --autoplay ten", "--autoplay needs a number of levels"},
                      BadCommandLine{"--headless --autoplay", "--autoplay needs a value"},
                      BadCommandLine{"--headless --autoplay 3 --reaction 0", "--reaction needs seconds"},
                      BadCommandLine{"--headless --autoplay 3 --reaction nan", "--reaction needs seconds"},
                      BadCommandLine{"--headless --autoplay 3 --mistakes 1.5", "--mistakes needs a rate"},
                      BadCommandLine{"--reaction 0.5", "--reaction is an option of --autoplay"},
                      BadCommandLine{"--headless --verbose", "--verbose is an option of --autoplay"},
                      BadCommandLine{"--headless --autoplay 3 --script -", "cannot be combined with --script"},
                      BadCommandLine{"--headless --autoplay 2 --bench-frames 5", "cannot be combined with --bench-frames"}),
    [](const auto& param) { return CaseName(param.param.args); });

TEST_F(Cli, ScriptWithAnUnknownCommandExitsTwoNamingTheLineBeforeTheLaunch) {
    const RunResult r = Script("scene\n# then\njump 3\n");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("script:3: "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("jump 3"), std::string::npos) << r.err;
    EXPECT_FALSE(r.HasLine("scene: Menu")) << "nothing ran";
    EXPECT_FALSE(fs::exists(savePath())) << "no launch, so no save";
}

TEST_F(Cli, SceneAfterTheLaunchIsTheMenu) {
    const RunResult r = Script("scene\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.HasLine("scene: Menu")) << r.out;
    EXPECT_TRUE(r.HasLine("exists")) << "the launch's log line, as written: " << r.out;
}

TEST_F(Cli, ScriptFromStandardInput) {
    // The script text is redirected in as standard input, and `-` in place of a file name selects
    // it.
    const RunResult r = Quietroom("--headless --data-dir " + Quote(dataDir()) + " --script -", "frames 2\nscene\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.HasLine("scene: Menu")) << r.out;
}

TEST_F(Cli, RecordPrintsTheRecordsJsonText) {
    const RunResult r = Script("record\n");
    EXPECT_EQ(r.status, 0) << r.err;
    bool found = false;
    for (const std::string& line : r.outLines()) {
        // The prefix test comes first, so `back()` is reached only for a line that is not empty.
        // The final brace shows that the JSON text ends on the same line.
        if (line.rfind("record: {\"coins\":", 0) == 0 && line.back() == '}') {
            found = true;
        }
    }
    EXPECT_TRUE(found) << r.out;
}

TEST_F(Cli, DeleteSaveRemovesTheSaveFile) {
    RunResult r = Script("frames 1\n");
    ASSERT_EQ(r.status, 0) << r.err;
    // Makes sure there is a save to delete; without this the absence checked below could pass
    // although `delete-save` did nothing.
    ASSERT_TRUE(fs::exists(savePath()));

    r = Script("delete-save\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(fs::exists(savePath()));

    r = Script("delete-save\n");  // already gone: nothing to do
    EXPECT_EQ(r.status, 0) << r.err;
}

TEST_F(Cli, PressOfABindingTheMenuDoesNotHaveIsAScriptError) {
    const RunResult r = Script("frames 1\npress Nothing\nscene\n");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("script:2: "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Nothing"), std::string::npos) << r.err;
    EXPECT_FALSE(r.HasLine("scene: Menu"));
}

TEST_F(Cli, MissingScriptFileExitsTwo) {
    const RunResult r =
        Quietroom("--headless --data-dir " + Quote(dataDir()) + " --script " + Quote((tmp.path() / "nope.txt").string()));
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("cannot read"), std::string::npos) << r.err;
}

TEST_F(Cli, ScriptFromAFifoThatNobodyWritesToIsRefusedBeforeTheFolderIsTouched) {
    const fs::path fifo = tmp.path() / "script.fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    // The bound of 20 s lies well above the 5 s the game gives a writer, so the game's own refusal
    // comes first and kTimedOut can only mean that it did not stop waiting.
    const RunResult r = QuietroomWithin(20, "--headless --data-dir " + Quote(dataDir()) + " --script " + Quote(fifo.string()));
    ASSERT_NE(r.status, kTimedOut) << "the game waited for a writer for ever";
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "script: cannot read " + fifo.string() + ": a FIFO that no program wrote to within 5 seconds\n");
    EXPECT_FALSE(fs::exists(dataDir())) << "the data directory (and its lock) was taken while the script was awaited";
}

TEST_F(Cli, ScriptFromAFifoThatIsWrittenToRuns) {
    const fs::path fifo = tmp.path() / "script.fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    // The writer comes a second later, as a program producing a script would.
    std::thread writer([&fifo] {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        std::ofstream out(fifo);
        out << "scene\n";
    });
    const RunResult r = QuietroomWithin(20, "--headless --data-dir " + Quote(dataDir()) + " --script " + Quote(fifo.string()));
    // Joined before the checks: a std::thread destroyed while still joinable ends the whole test
    // program, so nothing that can return early may stand between its start and this line.
    writer.join();
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.HasLine("scene: Menu")) << r.out;
}

// Standard output that cannot be written (a full disk, /dev/full): whatever the run was for, it
// did not reach anyone, so it ends with 1 and one line on standard error.
struct LostOutput {
    // Becomes the test's name suffix, so it may hold only characters GoogleTest accepts in a name.
    const char* name;
    const char* args;  // $DATA is the data directory, $SAVE a save file, $SCRIPT a script with `record`
    bool plays;        // a game run: it goes on and saves all the same
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// LostOutput. Without it the parameter would be printed as raw bytes, pointer values included.
void PrintTo(const LostOutput& c, std::ostream* os) { *os << c.name; }

class CliStandardOutputFull : public Cli, public ::testing::WithParamInterface<LostOutput> {};

TEST_P(CliStandardOutputFull, EndsWithStatusOneAndSaysSo) {
    ASSERT_EQ(Script("frames 1\n").status, 0);  // a save to print
    const fs::path script = tmp.path() / "record.txt";
    Spit(script, "record\nscene\n");
    // A data directory apart from the one the first script used, so a save found there can only
    // come from the run whose output was lost.
    const fs::path other = tmp.path() / "other";
    std::string args = GetParam().args;
    const auto put = [&args](const std::string& key, const std::string& value) {
        // Replaces every occurrence and searches from the start each time, so a value must not
        // contain its own key or the loop would not end. A placeholder left unreplaced would be
        // expanded by the shell as a variable.
        for (auto at = args.find(key); at != std::string::npos; at = args.find(key)) {
            args.replace(at, key.size(), value);
        }
    };
    put("$DATA", Quote(other.string()));
    put("$SAVE", Quote(savePath().string()));
    put("$SCRIPT", Quote(script.string()));

    // Every write to /dev/full fails with "no space left on device", as on a full disk.
    const RunResult r = QuietroomWithin(60, args, "", "", "/dev/full");
    EXPECT_EQ(r.status, 1) << r.err;
    // Compared in full, so the message must appear once however many lines were lost, and nothing
    // else may join it.
    EXPECT_EQ(r.err, "quietroom: cannot write to standard output\n");
    if (GetParam().plays) {
        EXPECT_TRUE(fs::exists(other / "progress.sav")) << "the game stopped saving";
    }
}

INSTANTIATE_TEST_SUITE_P(Runs, CliStandardOutputFull,
                         ::testing::Values(LostOutput{"Help", "--help", false},
                                           LostOutput{"PrintSave", "--print-save $SAVE", false},
                                           LostOutput{"LogLines", "--headless --data-dir $DATA", true},
                                           LostOutput{"ScriptOutput", "--headless --data-dir $DATA --script $SCRIPT", true},
                                           LostOutput{"BotLines", "--headless --autoplay 1 --seed 3 --data-dir $DATA", true}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// With no script to follow, a headless run still goes through the launch, and the launch alone
// writes a save.
TEST_F(Cli, HeadlessWithoutAScriptRunsTheLaunchAndExitsZero) {
    const RunResult r = Quietroom("--headless --seed 42 --network none --data-dir " + Quote(dataDir()));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.HasLine("exists")) << r.out;
    EXPECT_TRUE(fs::exists(savePath()));
}

TEST_F(Cli, DataDirIsMadeWithItsParents) {
    const fs::path deep = tmp.path() / "a" / "b" / "c";
    const RunResult r = Quietroom("--headless --data-dir " + Quote(deep.string()));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::exists(deep / "progress.sav"));
}

// Status 1, not 2: the command line itself is well formed, and the run fails on what it finds on
// the disk.
TEST_F(Cli, DataDirThatIsAFileIsAClearError) {
    const fs::path file = tmp.path() / "plain-file";
    Spit(file, "x");
    const RunResult r = Quietroom("--headless --data-dir " + Quote(file.string()));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("data directory"), std::string::npos) << r.err;
}

TEST_F(Cli, DefaultDataDirIsXdgDataHomeWhenAbsoluteElseHome) {
    const fs::path xdg = tmp.path() / "xdg";
    const fs::path home = tmp.path() / "home";
    struct Case {
        std::string env;
        fs::path save;
    };
    // In order: an absolute XDG_DATA_HOME wins over HOME, a trailing slash changes nothing, a
    // relative one is ignored in favour of HOME, and an unset one falls back to HOME as well.
    const Case cases[] = {
        {"env XDG_DATA_HOME=" + Quote(xdg.string()) + " HOME=" + Quote(home.string()), xdg / "quietroom" / "progress.sav"},
        {"env XDG_DATA_HOME=" + Quote(xdg.string() + "/"), xdg / "quietroom" / "progress.sav"},
        {"env XDG_DATA_HOME=relative/dir HOME=" + Quote(home.string()), home / ".local/share/quietroom/progress.sav"},
        {"env -u XDG_DATA_HOME HOME=" + Quote(home.string()), home / ".local/share/quietroom/progress.sav"},
    };
    for (const Case& c : cases) {
        // Both folders are cleared before each case, since several cases expect the same path and
        // a save from an earlier one would let a later one pass.
        fs::remove_all(xdg);
        fs::remove_all(home);
        const RunResult r = Quietroom("--headless", "", c.env);
        EXPECT_EQ(r.status, 0) << c.env << ": " << r.err;
        EXPECT_TRUE(fs::exists(c.save)) << c.env;
    }
    // With neither variable there is no default place, so the run fails and its message has to
    // name the option that supplies one.
    const RunResult r = Quietroom("--headless", "", "env -u XDG_DATA_HOME -u HOME");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("--data-dir"), std::string::npos) << r.err;
}

TEST_F(Cli, PrintSaveOfAFileThatIsNoSaveExitsOneWithAMessage) {
    const fs::path garbage = tmp.path() / "garbage.sav";
    Spit(garbage, "this is not a save file at all");
    // Garbage and a missing file are held to the same rule: status 1, the path named on standard
    // error, and nothing on standard output that a caller could mistake for a record.
    for (const fs::path& path : {garbage, tmp.path() / "missing.sav"}) {
        const RunResult r = Quietroom("--print-save " + Quote(path.string()));
        EXPECT_EQ(r.status, 1) << path;
        EXPECT_NE(r.err.find(path.string()), std::string::npos) << r.err;
        EXPECT_TRUE(r.out.empty()) << r.out;
    }
}

TEST_F(Cli, WriteSaveThenPrintSaveRoundTrips) {
    const fs::path json = tmp.path() / "record.json";
    const fs::path save = tmp.path() / "made.sav";
    // Compared character for character after the round trip. The fractions 0.5 and 0.25 are exact
    // in binary, so they print back with the same digits; `coins` before `bestScore` shows that
    // the keys keep their order rather than being sorted, and the short record shows that no
    // fields are added.
    const std::string text = R"({"coins":42,"bestScore":7,"wallsColor":{"r":0.5,"g":0.25,"b":1.0,"a":1.0}})";
    Spit(json, text + "\n");

    RunResult r = Quietroom("--write-save " + Quote(json.string()) + " " + Quote(save.string()));
    ASSERT_EQ(r.status, 0) << r.err;
    r = Quietroom("--print-save " + Quote(save.string()));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, text + "\n");
}

TEST_F(Cli, WriteSaveRefusesATextThatIsNotAJsonObject) {
    const fs::path json = tmp.path() / "broken.json";
    const fs::path save = tmp.path() / "made.sav";
    // Cut off after the colon, so it starts like an object but does not parse. The refusal must
    // also leave no output file behind.
    Spit(json, "{\"coins\":");
    const RunResult r = Quietroom("--write-save " + Quote(json.string()) + " " + Quote(save.string()));
    EXPECT_EQ(r.status, 1);
    EXPECT_FALSE(r.err.empty());
    EXPECT_FALSE(fs::exists(save));
}

TEST_F(Cli, PrintSaveShowsWhatAGameRunSaved) {
    ASSERT_EQ(Script("frames 1\n").status, 0);
    const RunResult r = Quietroom("--print-save " + Quote(savePath().string()));
    EXPECT_EQ(r.status, 0) << r.err;
    // A position of 0 means that the output starts with this text, so no log line may come before
    // the record.
    EXPECT_EQ(r.out.rfind("{\"coins\":", 0), 0u) << r.out;
}

}  // namespace
}  // namespace qr::test
