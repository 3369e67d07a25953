// One command of the script runner's table, and what it may reach. Every command -- the built-in
// ones (builtin_commands.cpp) and those a host adds with ScriptRunner::AddCommand -- is one
// ScriptCommandSpec: its name, its line in the usage text, and a parser that checks a line's
// words when the script is loaded and binds them into the action the line runs later. So a bad
// argument fails before the first frame, and running a script is calling its bound actions.
//
// Who uses it: ScriptRunner (script_runner.h) owns the table; hosts see ScriptHooks,
// CommandResult and ScriptCommand through script_runner.h.
#pragma once

#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/platform.h"

namespace qr {

class Engine;

// What a script may reach. `engine` is required; a hook left empty makes its command a script
// error ("... cannot be scripted here"). Null streams mean std::cout / std::cerr.
struct ScriptHooks {
    Engine* engine = nullptr;
    std::function<void(NetworkReachability)> setNetwork;
    // The rewarded-video service's next load / next show: ok, or fail with that message.
    std::function<void(bool ok, const std::string& message)> setNextAdLoad;
    std::function<void(bool ok, const std::string& message)> setNextAdShow;
    std::function<void(float seconds)> setAdLoadDelay;
    std::ostream* out = nullptr;  // what `scene` (and added commands) print
    std::ostream* err = nullptr;  // diagnostics
};

// What a command answers when it runs: ok, or an error that ends the run as a script error.
struct CommandResult {
    bool ok = true;
    std::string error;

    [[nodiscard]] static CommandResult Ok() { return {}; }
    [[nodiscard]] static CommandResult Error(std::string message) { return {false, std::move(message)}; }
};

// An added command: gets the words after the command's name.
using ScriptCommand = std::function<CommandResult(const std::vector<std::string>& args)>;

// The running script as its actions see it: the hooks, the streams, and the two things a command
// can do to the run itself (owe frames before the next command, end the run).
struct ScriptRun {
    ScriptHooks hooks;
    long long framesOwed = 0;
    bool quit = false;

    [[nodiscard]] std::ostream& out() const;
    [[nodiscard]] std::ostream& err() const;
};

// A checked line: `text` without its comment, trimmed and never empty; words[0] is the command.
struct ScriptLine {
    std::string_view text;
    std::vector<std::string> words;
};

using ScriptAction = std::function<CommandResult(ScriptRun& run)>;

// What a parser makes of a line: the action bound to its words, or why the line is wrong.
struct BoundLine {
    ScriptAction action;
    std::string error;

    [[nodiscard]] static BoundLine Run(ScriptAction action) { return {std::move(action), {}}; }
    [[nodiscard]] static BoundLine Error(std::string message) { return {{}, std::move(message)}; }
};

using ScriptParser = std::function<BoundLine(const ScriptLine& line)>;

struct ScriptCommandSpec {
    std::string name;
    // Its lines in the usage text, without the indent ("frames N    run N frames"); several
    // lines are separated by '\n'.
    std::string usage;
    ScriptParser parse;
};

}  // namespace qr
