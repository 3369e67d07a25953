#include "app/cli.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <system_error>

#include "app/players/autoplay.h"
#include "engine/compat/charconv.h"
#include "engine/headless/headless_platform.h"
#include "engine/script/script_source.h"
#include "state/data_dir_lock.h"
#include "state/save_copy.h"
#include "state/save_json.h"

namespace qr {

namespace {

// The game's own script commands, for the help text and for AddGameScriptCommands.
constexpr const char* kRecordUsage = "record                   print \"record: \" and the record's JSON text";
constexpr const char* kDeleteSaveUsage = "delete-save              delete the save file";
constexpr const char* kCopyFileUsage =
    "copy-file PATH           hand the game the copy at PATH, as the page's file chooser or a drop does";

constexpr const char* kSynopsis =
    "usage: quietroom [--data-dir DIR] [--headless] [--script FILE|-] [--seed N] [--network none|mobile|local]\n"
    "                 [--load-copy FILE]\n"
    "       quietroom --bench-frames N [--data-dir DIR] [--seed N]\n"
    "       quietroom --headless --autoplay N [--reaction SECONDS] [--mistakes RATE] [--report-memory]\n"
    "                 [--verbose] [--data-dir DIR] [--seed N] [--network none|mobile|local]\n"
    "       quietroom --print-save FILE\n"
    "       quietroom --write-save JSONFILE OUT\n"
    "       quietroom --help\n";

constexpr const char* kOptions =
    "\n"
    "options:\n"
    "  --data-dir DIR           where the save file lives (made if missing); default\n"
    "                           $XDG_DATA_HOME/quietroom/, else ~/.local/share/quietroom/\n"
    "  --headless               run without a window: the launch, then the script or a few\n"
    "                           frames of the menu\n"
    "  --script FILE|-          run the script after the launch (- reads standard input); the\n"
    "                           run ends with the script; a FIFO must be written to within 5 s\n"
    "  --seed N                 seed the random generator, for a run that repeats exactly\n"
    "  --network none|mobile|local\n"
    "                           what the network reachability reports at the start (local)\n"
    "  --load-copy FILE         offer a copy of a save (Save a copy made it, on any host) at the\n"
    "                           menu: the window asks before it replaces the progress; headless\n"
    "                           it is loaded at once (the old save kept as progress.sav.before-load)\n"
    "  --bench-frames N         the window's benchmark: draw N frames of a running level as\n"
    "                           fast as possible and print the frame times and peak memory\n"
    "  --autoplay N             a bot plays N levels headless like a player (reacting,\n"
    "                           slipping, pausing, shopping) and prints one line per level\n"
    "  --reaction SECONDS       the bot's mean reaction time (0.6)\n"
    "  --mistakes RATE          the bot's chance per disturbance of tapping a quiet object (0.05)\n"
    "  --report-memory          the bot prints the memory in use every 50 levels and at the end\n"
    "  --verbose                with --autoplay: print the game's log lines too\n"
    "  --print-save FILE        print the JSON text held in a save file\n"
    "  --write-save JSONFILE OUT\n"
    "                           pack the JSON text of JSONFILE into the save file OUT\n"
    "  --help                   this text\n"
    "\n"
    "Game log lines go to standard output; script diagnostics to standard error.\n"
    "Exit status: 0 fine, 1 failed, 2 wrong command line or script error.\n"
    "\n"
    "script commands (one a line; # starts a comment):\n";

static_assert(script::kFifoWriterWaitSeconds == 5, "the help text says how long a FIFO script may wait");

// Reads the whole text as a number from lo to hi, both included. `out` is written only on success,
// so a refused value leaves the default in place.
bool ParseFloat(const std::string& text, float lo, float hi, float& out) {
    float v = 0.0f;
    const auto [end, ec] = compat::FromChars(text.data(), text.data() + text.size(), v);
    // Comparing `end` with the end of the text refuses trailing characters: "0.5s" stops at the
    // 's'. The range test is a negated "inside" rather than "below or above", because each
    // comparison with NaN is false and NaN would otherwise pass.
    if (ec != std::errc{} || end != text.data() + text.size() || text.empty() || !(v >= lo && v <= hi)) {
        return false;
    }
    out = v;
    return true;
}

// Also reads the frame and level counts, whose callers add their own limits. std::from_chars takes
// no leading space or '+', and no '-' for an unsigned type, so "-1" fails instead of wrapping;
// 18446744073709551616 fails as out of range.
bool ParseSeed(const std::string& text, std::uint64_t& out) {
    std::uint64_t v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc{} || end != text.data() + text.size() || text.empty()) {
        return false;
    }
    out = v;
    return true;
}

}  // namespace

std::string UsageText() {
    std::string text = kSynopsis;
    text += kOptions;
    text += ScriptRunner::BuiltinUsage();
    text += std::string("  ") + kRecordUsage + "\n";
    text += std::string("  ") + kDeleteSaveUsage + "\n";
    text += std::string("  ") + kCopyFileUsage + "\n";
    return text;
}

namespace {

// The option groups. Each option belongs to one, takes a fixed number of values, and is read by
// its group's function below.
enum class OptionGroup {
    Help,   // --help
    Game,   // a game run: where, how, with what script, seed and network
    Bench,  // the window's frame-time benchmark
    Bot,    // the bot's game and its manner
    Tool,   // the save tools, which run alone
};

// The views point at string literals, so rows can be copied or referred to freely.
struct OptionRow {
    std::string_view name;
    OptionGroup group;
    std::size_t values;        // how many values follow the option
    std::string_view missing;  // the error when they do not ("" for "<option> needs a value")
};

constexpr OptionRow kOptionTable[] = {
    {"--help", OptionGroup::Help, 0, ""},
    {"-h", OptionGroup::Help, 0, ""},
    {"--headless", OptionGroup::Game, 0, ""},
    {"--data-dir", OptionGroup::Game, 1, ""},
    {"--script", OptionGroup::Game, 1, ""},
    {"--seed", OptionGroup::Game, 1, ""},
    {"--network", OptionGroup::Game, 1, ""},
    {"--load-copy", OptionGroup::Game, 1, "--load-copy needs the copy's file"},
    {"--bench-frames", OptionGroup::Bench, 1, ""},
    {"--autoplay", OptionGroup::Bot, 1, ""},
    {"--reaction", OptionGroup::Bot, 1, ""},
    {"--mistakes", OptionGroup::Bot, 1, ""},
    {"--verbose", OptionGroup::Bot, 0, ""},
    {"--report-memory", OptionGroup::Bot, 0, ""},
    {"--print-save", OptionGroup::Tool, 1, "--print-save needs a save file"},
    {"--write-save", OptionGroup::Tool, 2, "--write-save needs a JSON file and the save file to write"},
};

// What the parse has seen so far, beyond the options themselves: the combinations are checked
// once every option is read.
struct ParseState {
    // Handed to the caller only after the whole command line has passed.
    CliOptions options;
    // Bench and bot options set this too; it is what makes a save tool refuse their company.
    bool playOption = false;     // an option of a game run was given
    bool headlessGiven = false;  // --headless itself (the bot implies it too)
    // --autoplay itself does not set this, so a non-empty name with no level count means a bot
    // option was given without its bot.
    std::string botOption;       // the last option seen that only the bot takes
    std::string toolOption;      // the first of --print-save / --write-save seen
};

using Values = std::vector<std::string>;

// Each group's function reads one of its options with its values; it returns an error, or "".

std::string ParseGameOption(std::string_view name, const Values& v, ParseState& s) {
    CliOptions& o = s.options;
    s.playOption = true;
    if (name == "--headless") {
        o.headless = true;
        s.headlessGiven = true;
        return {};
    }
    if (name == "--data-dir") {
        if (v[0].empty()) {
            return "--data-dir needs a directory, not an empty text";
        }
        o.dataDir = v[0];
        return {};
    }
    if (name == "--script") {
        if (v[0].empty()) {
            return "--script needs a file name or -";
        }
        o.script = v[0];
        return {};
    }
    if (name == "--load-copy") {
        if (v[0].empty()) {
            return "--load-copy needs the copy's file, not an empty text";
        }
        o.loadCopy = v[0];
        return {};
    }
    if (name == "--seed") {
        std::uint64_t seed = 0;
        if (!ParseSeed(v[0], seed)) {
            return "--seed needs a whole number from 0 to 18446744073709551615, not \"" + v[0] + "\"";
        }
        o.seed = seed;
        return {};
    }
    // --network
    if (!ParseReachability(v[0], o.network)) {
        return "--network takes none, mobile or local, not \"" + v[0] + "\"";
    }
    o.networkGiven = true;
    return {};
}

std::string ParseBenchOption(std::string_view /*--bench-frames*/, const Values& v, ParseState& s) {
    s.playOption = true;
    std::uint64_t frames = 0;
    // Zero is refused because benchFrames == 0 means no benchmark, which CheckCombinations relies
    // on.
    if (!ParseSeed(v[0], frames) || frames == 0 || frames > kMaxBenchFrames) {
        return "--bench-frames needs a number of frames from 1 to " + std::to_string(kMaxBenchFrames) + ", not \"" + v[0] + "\"";
    }
    s.options.benchFrames = static_cast<long long>(frames);
    return {};
}

std::string ParseBotOption(std::string_view name, const Values& v, ParseState& s) {
    CliOptions& o = s.options;
    s.playOption = true;
    if (name == "--autoplay") {
        std::uint64_t levels = 0;
        // The limit is checked on the 64-bit value before it is narrowed to int; otherwise
        // 4294967297 could turn into 1.
        if (!ParseSeed(v[0], levels) || levels == 0 || levels > static_cast<std::uint64_t>(kMaxAutoplayLevels)) {
            return "--autoplay needs a number of levels from 1 to " + std::to_string(kMaxAutoplayLevels) + ", not \"" + v[0] +
                   "\"";
        }
        o.autoplay = static_cast<int>(levels);
        o.headless = true;  // the bot plays without a window
        return {};
    }
    // ParseFloat runs only when the name matches, and stores straight into the options. On success
    // control falls through the remaining tests to the botOption line at the end.
    if (name == "--reaction" && !ParseFloat(v[0], kMinReactionSeconds, kMaxReactionSeconds, o.reaction)) {
        // The bounds in this message are typed out, so they have to follow kMinReactionSeconds and
        // kMaxReactionSeconds.
        return "--reaction needs seconds from 0.05 to 10, not \"" + v[0] + "\"";
    }
    if (name == "--mistakes" && !ParseFloat(v[0], 0.0f, 1.0f, o.mistakes)) {
        return "--mistakes needs a rate from 0 to 1, not \"" + v[0] + "\"";
    }
    if (name == "--verbose") {
        o.verbose = true;
    }
    if (name == "--report-memory") {
        o.reportMemory = true;
    }
    s.botOption = std::string(name);
    return {};
}

std::string ParseToolOption(std::string_view name, const Values& v, ParseState& s) {
    // Both tools write `mode` and `saveFile`, so a second one would overwrite the first. The same
    // tool given twice is refused as well.
    if (!s.toolOption.empty()) {
        return std::string(name) + " cannot be combined with " + s.toolOption;
    }
    s.toolOption = std::string(name);
    CliOptions& o = s.options;
    if (name == "--print-save") {
        o.mode = CliOptions::Mode::PrintSave;
        o.saveFile = v[0];
        return {};
    }
    o.mode = CliOptions::Mode::WriteSave;
    o.jsonFile = v[0];
    o.saveFile = v[1];
    return {};
}

// The options that cannot go together, once all are read.
std::string CheckCombinations(const ParseState& s) {
    const CliOptions& o = s.options;
    if (!s.toolOption.empty() && s.playOption) {
        return s.toolOption + " works alone, without the options of a game run";
    }
    if (o.autoplay == 0 && !s.botOption.empty()) {
        return s.botOption + " is an option of --autoplay";
    }
    if (o.autoplay != 0 && !o.script.empty()) {
        return "--autoplay cannot be combined with --script: the bot plays on its own";
    }
    if (o.autoplay != 0 && o.benchFrames != 0) {
        return "--autoplay cannot be combined with --bench-frames";
    }
    if (!o.loadCopy.empty() && (o.autoplay != 0 || o.benchFrames != 0)) {
        return std::string("--load-copy cannot be combined with ") + (o.autoplay != 0 ? "--autoplay" : "--bench-frames");
    }
    if (s.headlessGiven && o.benchFrames != 0) {
        return "--bench-frames measures the window, so it cannot be combined with --headless";
    }
    return {};
}

// The `count` values after args[i]. None may look like an option: "--script --seed 3" forgot
// the script's name; it is not a file called --seed.
bool TakeValues(const std::vector<std::string>& args, std::size_t& i, std::size_t count, Values& out) {
    // The last value sits at args[i + count], which must be a valid index: with 3 arguments and
    // one value wanted, i = 1 passes (2 < 3) and i = 2 fails.
    if (i + count >= args.size()) {
        return false;
    }
    for (std::size_t k = 1; k <= count; ++k) {
        // Only a double dash is refused, so "-" still works as standard input. "--seed -5" gets
        // through here and is turned down by ParseSeed, with a message that quotes the value.
        if (args[i + k].starts_with("--")) {
            return false;
        }
        out.push_back(args[i + k]);
    }
    // Leaves i on the last value, and the caller's ++i then steps to the next option: --write-save
    // at 0 with two values ends at 2, and the loop goes on at 3.
    i += count;
    return true;
}

}  // namespace

CliParseResult ParseCommandLine(const std::vector<std::string>& args) {
    CliParseResult result;
    // Returns a copy of `result`, whose options are still the defaults, because parsed values stay
    // in `state` until the end.
    const auto fail = [&result](std::string message) {
        result.ok = false;
        result.error = std::move(message);
        return result;
    };
    ParseState state;
    for (std::size_t i = 0; i < args.size(); ++i) {
        // Refers to the element, not to the index, so it still names the option after TakeValues
        // has moved i.
        const std::string& arg = args[i];
        const auto row =
            std::find_if(std::begin(kOptionTable), std::end(kOptionTable), [&arg](const OptionRow& o) { return o.name == arg; });
        if (row == std::end(kOptionTable)) {
            // A lone "-" is reported as a stray argument, not as an option.
            return fail(arg.starts_with("-") && arg != "-" ? "unknown option " + arg : "unexpected argument \"" + arg + "\"");
        }
        // Help ends the parse at once and drops what was read before it: "--seed 3 --help --bogus"
        // shows the help, while "--bogus --help" fails on the first argument.
        if (row->group == OptionGroup::Help) {
            result.options.mode = CliOptions::Mode::Help;
            result.ok = true;
            return result;
        }
        Values values;
        if (!TakeValues(args, i, row->values, values)) {
            return fail(row->missing.empty() ? arg + " needs a value" : std::string(row->missing));
        }
        std::string error;
        switch (row->group) {
        case OptionGroup::Game:
            error = ParseGameOption(row->name, values, state);
            break;
        case OptionGroup::Bench:
            error = ParseBenchOption(row->name, values, state);
            break;
        case OptionGroup::Bot:
            error = ParseBotOption(row->name, values, state);
            break;
        case OptionGroup::Tool:
            error = ParseToolOption(row->name, values, state);
            break;
        // Not reached, as help has returned above; it keeps the switch covering every group.
        case OptionGroup::Help:
            break;
        }
        if (!error.empty()) {
            return fail(std::move(error));
        }
    }
    if (std::string error = CheckCombinations(state); !error.empty()) {
        return fail(std::move(error));
    }
    result.ok = true;
    result.options = std::move(state.options);
    return result;
}

std::optional<std::string> DefaultDataDir(const EnvLookup& getEnv, std::string& error) {
    const auto join = [](std::string base, const char* rest) {
        // Strips trailing slashes so that the joined path has one separator: "/data//" becomes
        // "/data/quietroom/". The size test stops the loop from emptying a base of "/".
        while (base.size() > 1 && base.back() == '/') {
            base.pop_back();
        }
        return base + rest;
    };
    const char* xdg = getEnv("XDG_DATA_HOME");
    // A relative or empty XDG_DATA_HOME is passed over without an error, and HOME is tried next.
    if (xdg != nullptr && xdg[0] == '/') {
        return join(xdg, "/quietroom/");
    }
    const char* home = getEnv("HOME");
    if (home != nullptr && home[0] != '\0') {
        return join(home, "/.local/share/quietroom/");
    }
    error = "no data directory: neither XDG_DATA_HOME (absolute) nor HOME is set; give one with --data-dir DIR";
    return std::nullopt;
}

bool PrepareDataDir(std::string& dir, std::string& error) {
    if (dir.empty()) {
        error = "the data directory is an empty text";
        return false;
    }
    if (dir.back() != '/') {
        dir += '/';
    }
    std::error_code ec;
    if (!MakeDataDirectory(dir, error)) {
        return false;
    }
    if (!std::filesystem::is_directory(dir, ec)) {
        error = "the data directory " + dir + " is not a directory";
        return false;
    }
    return true;
}

void AddGameScriptCommands(ScriptRunner& runner, const GameContext& context, const std::string& dataDir, std::ostream& out) {
    // Holds `context` and `out` by reference, so both must outlive the runner's use of the
    // command. The record is read when the command runs, not when it is added.
    runner.AddCommand("record", kRecordUsage, [&context, &out](const std::vector<std::string>& args) {
        if (!args.empty()) {
            return CommandResult::Error("record takes no argument");
        }
        // std::endl flushes, so the line is out before the script goes on.
        out << "record: " << RecordToJson(context.record) << std::endl;
        return CommandResult::Ok();
    });
    // The path is joined once, here, and kept by value: later changes to the settings or to
    // dataDir have no effect on it. No separator is added, so dataDir must already end with '/'.
    // Only the file is removed; the record in memory stays as it is.
    runner.AddCommand("delete-save", kDeleteSaveUsage,
                      [path = dataDir + context.settings.folder](const std::vector<std::string>& args) {
                          if (!args.empty()) {
                              return CommandResult::Error("delete-save takes no argument");
                          }
                          // A save that is not there is already deleted.
                          std::error_code ec;
                          std::filesystem::remove(path, ec);
                          // Removing a missing file sets no error code, so a script may run
                          // delete-save twice in a row; only real failures, such as denied
                          // permission, get here.
                          if (ec) {
                              return CommandResult::Error("cannot delete the save file " + path + ": " + ec.message());
                          }
                          return CommandResult::Ok();
                      });
}

void AddCopyScriptCommands(ScriptRunner& runner, CopyShelf& shelf) {
    runner.AddCommand("copy-file", kCopyFileUsage, [&shelf](const std::vector<std::string>& args) {
        if (args.empty()) {
            return CommandResult::Error("copy-file needs the copy's file");
        }
        std::string path = args[0];
        for (std::size_t i = 1; i < args.size(); ++i) {
            path += " " + args[i];
        }
        shelf.Offer(ReadCopyFile(path));
        return CommandResult::Ok();
    });
}

}  // namespace qr
