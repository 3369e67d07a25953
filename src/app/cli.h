// The command line of `quietroom`: the options, their parsing and usage text, where the data
// directory is, and the game's own script commands (record, delete-save) that both hosts add to
// their ScriptRunner. main() parses, prepares the data directory and hands the options to the
// headless host or to the window (RunDesktop, built with the desktop host).
//
//   quietroom [--data-dir DIR] [--headless] [--script FILE|-] [--seed N] [--network none|mobile|local]
//             [--load-copy FILE]
//   quietroom --bench-frames N [--data-dir DIR] [--seed N]
//   quietroom --headless --autoplay N [--reaction SECONDS] [--mistakes RATE] [--report-memory] [--verbose]
//   quietroom --print-save FILE
//   quietroom --write-save JSONFILE OUT
//   quietroom --help
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform.h"
#include "engine/script/script_runner.h"
#include "scenes/game.h"

namespace qr {

class GameSession;

// Exit statuses: 0 fine; 1 something failed (a save that cannot be read, a directory that cannot
// be made, a launch that got stuck, standard output that cannot be written); 2 the command line
// or the script is wrong.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

// The most frames --bench-frames takes.
inline constexpr std::uint64_t kMaxBenchFrames = 10000000;

struct CliOptions {
    enum class Mode {
        Play,       // the game: the window, or headless
        PrintSave,  // --print-save FILE
        WriteSave,  // --write-save JSONFILE OUT
        Help,       // --help
    };
    Mode mode = Mode::Play;

    // Play.
    std::string dataDir;  // as given, empty for the default; ends with '/' once prepared
    bool headless = false;
    std::string script;      // empty: no script; "-": standard input
    std::string scriptText;  // its text, read by main() before the data directory is locked
    std::optional<std::uint64_t> seed;
    NetworkReachability network = NetworkReachability::ReachableViaLocalAreaNetwork;
    bool networkGiven = false;  // --network was given; without it the window asks the system
    // --load-copy FILE: a copy of a save offered at the menu (the window asks; headless loads it).
    std::string loadCopy;
    long long benchFrames = 0;  // --bench-frames N: the window's frame-time benchmark (0: none)
    // --autoplay N: the bot plays N levels headless (0: no bot), with its --reaction SECONDS,
    // --mistakes RATE and --report-memory; --verbose also prints the game's log lines.
    int autoplay = 0;
    float reaction = 0.6f;
    float mistakes = 0.05f;
    bool reportMemory = false;
    bool verbose = false;

    // PrintSave / WriteSave.
    std::string saveFile;  // --print-save FILE, --write-save ... OUT
    std::string jsonFile;  // --write-save JSONFILE ...
};

struct CliParseResult {
    bool ok = false;
    CliOptions options;
    std::string error;  // one line, when not ok
};

// `args` are the arguments after the program's name.
[[nodiscard]] CliParseResult ParseCommandLine(const std::vector<std::string>& args);

// What --help prints: the synopsis, the options and the script commands.
[[nodiscard]] std::string UsageText();
// The one line that follows a command-line error.
inline constexpr const char* kUsageHint = "try 'quietroom --help'";

// The per-user data directory, ending with '/': $XDG_DATA_HOME/quietroom/ when XDG_DATA_HOME is
// set and absolute, else $HOME/.local/share/quietroom/ (where SDL_GetPrefPath puts "quietroom" on
// Linux, so the window and the headless host share one save). Nullopt, with `error` set, when
// neither variable helps. `getEnv` is getenv in the program, a table in tests.
using EnvLookup = std::function<const char*(const char*)>;
[[nodiscard]] std::optional<std::string> DefaultDataDir(const EnvLookup& getEnv, std::string& error);

// Makes `dir` end with '/' and exist (made with its parents). A data directory made here is the
// user's alone (0700): the save and the lock are nobody else's business. False with `error` set
// when it cannot be made or is not a directory.
[[nodiscard]] bool PrepareDataDir(std::string& dir, std::string& error);

// The game's script commands: `record` prints "record: " and the record's JSON text as it is in
// memory; `delete-save` deletes the save file (the data directory + settings.folder). `out` is
// where `record` prints.
void AddGameScriptCommands(ScriptRunner& runner, const GameContext& context, const std::string& dataDir, std::ostream& out);

// `copy-file PATH`: hands the game the copy at PATH through `shelf`, as the page's file chooser or
// a drop onto the window does. Both hosts add it.
void AddCopyScriptCommands(ScriptRunner& runner, CopyShelf& shelf);

// The window, defined by the desktop host (src/app/desktop) when it is built; main() calls it only
// when the build defines QR_HAVE_DESKTOP. Gets prepared options (dataDir resolved) and returns the
// exit status.
int RunDesktop(const CliOptions& options, GameSession& session);

}  // namespace qr
