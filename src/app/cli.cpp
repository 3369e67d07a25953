#include "app/cli.h"

#include <charconv>
#include <filesystem>
#include <ostream>
#include <system_error>

#include "app/players/autoplay.h"
#include "engine/compat/charconv.h"
#include "engine/headless/headless_platform.h"
#include "state/save_file.h"

namespace qr {

namespace {

// The game's own script commands, for the help text and for AddGameScriptCommands.
constexpr const char* kRecordUsage = "record                   print \"record: \" and the record's JSON text";
constexpr const char* kDeleteSaveUsage = "delete-save              delete the save file";

constexpr const char* kSynopsis =
    "usage: quietroom [--data-dir DIR] [--headless] [--script FILE|-] [--seed N] [--network none|mobile|local]\n"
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
    "                           run ends with the script\n"
    "  --seed N                 seed the random generator, for a run that repeats exactly\n"
    "  --network none|mobile|local\n"
    "                           what the network reachability reports at the start (local)\n"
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

bool ParseFloat(const std::string& text, float lo, float hi, float& out) {
    float v = 0.0f;
    const auto [end, ec] = compat::FromChars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc{} || end != text.data() + text.size() || text.empty() || !(v >= lo && v <= hi)) {
        return false;
    }
    out = v;
    return true;
}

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
    return text;
}

CliParseResult ParseCommandLine(const std::vector<std::string>& args) {
    CliParseResult result;
    CliOptions& o = result.options;
    bool playOption = false;
    std::string botOption;  // the last option seen that only the bot takes
    std::string toolOption;  // the first of --print-save / --write-save seen
    const auto fail = [&result](std::string message) {
        result.ok = false;
        result.error = std::move(message);
        return result;
    };

    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // The values an option takes, or an error naming the option.
        const auto values = [&](std::size_t count, std::vector<std::string>& out) {
            if (i + count >= args.size()) {
                return false;
            }
            for (std::size_t k = 1; k <= count; ++k) {
                // "--script --seed 3" forgot the script's name; it is not a file called --seed.
                if (args[i + k].starts_with("--")) {
                    return false;
                }
                out.push_back(args[i + k]);
            }
            i += count;
            return true;
        };
        std::vector<std::string> v;

        if (arg == "--help" || arg == "-h") {
            o = CliOptions{};
            o.mode = CliOptions::Mode::Help;
            result.ok = true;
            return result;
        }
        if (arg == "--headless") {
            o.headless = true;
            playOption = true;
        } else if (arg == "--verbose" || arg == "--report-memory") {
            (arg == "--verbose" ? o.verbose : o.reportMemory) = true;
            playOption = true;
            botOption = arg;
        } else if (arg == "--autoplay" || arg == "--reaction" || arg == "--mistakes") {
            if (!values(1, v)) {
                return fail(arg + " needs a value");
            }
            playOption = true;
            if (arg == "--autoplay") {
                std::uint64_t levels = 0;
                if (!ParseSeed(v[0], levels) || levels == 0 || levels > static_cast<std::uint64_t>(kMaxAutoplayLevels)) {
                    return fail("--autoplay needs a number of levels from 1 to " + std::to_string(kMaxAutoplayLevels) +
                                ", not \"" + v[0] + "\"");
                }
                o.autoplay = static_cast<int>(levels);
                o.headless = true;  // the bot plays without a window
            } else if (arg == "--reaction") {
                if (!ParseFloat(v[0], kMinReactionSeconds, kMaxReactionSeconds, o.reaction)) {
                    return fail("--reaction needs seconds from 0.05 to 10, not \"" + v[0] + "\"");
                }
                botOption = arg;
            } else if (!ParseFloat(v[0], 0.0f, 1.0f, o.mistakes)) {
                return fail("--mistakes needs a rate from 0 to 1, not \"" + v[0] + "\"");
            } else {
                botOption = arg;
            }
        } else if (arg == "--data-dir" || arg == "--script" || arg == "--seed" || arg == "--network" ||
                   arg == "--bench-frames") {
            if (!values(1, v)) {
                return fail(arg + " needs a value");
            }
            playOption = true;
            if (arg == "--data-dir") {
                if (v[0].empty()) {
                    return fail("--data-dir needs a directory, not an empty text");
                }
                o.dataDir = v[0];
            } else if (arg == "--script") {
                if (v[0].empty()) {
                    return fail("--script needs a file name or -");
                }
                o.script = v[0];
            } else if (arg == "--seed") {
                std::uint64_t seed = 0;
                if (!ParseSeed(v[0], seed)) {
                    return fail("--seed needs a whole number from 0 to 18446744073709551615, not \"" + v[0] + "\"");
                }
                o.seed = seed;
            } else if (arg == "--bench-frames") {
                std::uint64_t frames = 0;
                if (!ParseSeed(v[0], frames) || frames == 0 || frames > 10000000) {
                    return fail("--bench-frames needs a number of frames from 1 to 10000000, not \"" + v[0] + "\"");
                }
                o.benchFrames = static_cast<long long>(frames);
            } else if (!ParseReachability(v[0], o.network)) {
                return fail("--network takes none, mobile or local, not \"" + v[0] + "\"");
            } else {
                o.networkGiven = true;
            }
        } else if (arg == "--print-save") {
            if (!values(1, v)) {
                return fail("--print-save needs a save file");
            }
            if (!toolOption.empty()) {
                return fail(arg + " cannot be combined with " + toolOption);
            }
            toolOption = arg;
            o.mode = CliOptions::Mode::PrintSave;
            o.saveFile = v[0];
        } else if (arg == "--write-save") {
            if (!values(2, v)) {
                return fail("--write-save needs a JSON file and the save file to write");
            }
            if (!toolOption.empty()) {
                return fail(arg + " cannot be combined with " + toolOption);
            }
            toolOption = arg;
            o.mode = CliOptions::Mode::WriteSave;
            o.jsonFile = v[0];
            o.saveFile = v[1];
        } else if (arg.starts_with("-") && arg != "-") {
            return fail("unknown option " + arg);
        } else {
            return fail("unexpected argument \"" + arg + "\"");
        }
    }
    if (!toolOption.empty() && playOption) {
        return fail(toolOption + " works alone, without the options of a game run");
    }
    if (o.autoplay == 0 && !botOption.empty()) {
        return fail(botOption + " is an option of --autoplay");
    }
    if (o.autoplay != 0 && !o.script.empty()) {
        return fail("--autoplay cannot be combined with --script: the bot plays on its own");
    }
    if (o.autoplay != 0 && o.benchFrames != 0) {
        return fail("--autoplay cannot be combined with --bench-frames");
    }
    result.ok = true;
    return result;
}

std::optional<std::string> DefaultDataDir(const EnvLookup& getEnv, std::string& error) {
    const auto join = [](std::string base, const char* rest) {
        while (base.size() > 1 && base.back() == '/') {
            base.pop_back();
        }
        return base + rest;
    };
    const char* xdg = getEnv("XDG_DATA_HOME");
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
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        error = "cannot make the data directory " + dir + ": " + ec.message();
        return false;
    }
    if (!std::filesystem::is_directory(dir, ec)) {
        error = "the data directory " + dir + " is not a directory";
        return false;
    }
    return true;
}

void AddGameScriptCommands(ScriptRunner& runner, const GameContext& context, const std::string& dataDir,
                           std::ostream& out) {
    runner.AddCommand("record", kRecordUsage, [&context, &out](const std::vector<std::string>& args) {
        if (!args.empty()) {
            return CommandResult::Error("record takes no argument");
        }
        out << "record: " << RecordToJson(context.record) << std::endl;
        return CommandResult::Ok();
    });
    runner.AddCommand("delete-save", kDeleteSaveUsage,
                      [path = dataDir + context.settings.folder](const std::vector<std::string>& args) {
                          if (!args.empty()) {
                              return CommandResult::Error("delete-save takes no argument");
                          }
                          // A save that is not there is already deleted.
                          std::error_code ec;
                          std::filesystem::remove(path, ec);
                          if (ec) {
                              return CommandResult::Error("cannot delete the save file " + path + ": " + ec.message());
                          }
                          return CommandResult::Ok();
                      });
}

}  // namespace qr
