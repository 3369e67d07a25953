// ScriptRunner: drives a running game from a script, one command a line, the way a player would:
// run frames, wait, press buttons by their binding, move sliders, pick colours, and set what the
// network and the rewarded-video service do next. `#` starts a comment (also after a command);
// blank lines are ignored.
//
// Who calls it: a host. The headless host (HeadlessHost::RunScript) and the desktop window both
// drive it the same way: Load() the script once, then call BeforeFrame() before every frame and
// run a frame while it answers RunFrame. Commands run between frames. The runner knows nothing of
// a particular host: what it may touch comes in ScriptHooks, and game-specific commands (record,
// delete-save, screenshot ...) are added by name with AddCommand() before Load().
//
// Errors: a line the runner cannot make sense of (unknown command, a bad argument) or a press of
// a binding no button of the scene has is a script error: "script:LINE: message" on the error
// stream, and the run ends with kErrorExitStatus. Lines are checked when the script is loaded, so
// a typo on the last line fails before the first frame. A press that a player could not make (the
// button is hidden or not interactable) is no error: "script: not pressable: ..." and the run
// goes on.
#pragma once

#include <cstddef>
#include <functional>
#include <iosfwd>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform.h"
#include "engine/types.h"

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

// What a command handler answers: ok, or an error that ends the run as a script error.
struct CommandResult {
    bool ok = true;
    std::string error;

    [[nodiscard]] static CommandResult Ok() { return {}; }
    [[nodiscard]] static CommandResult Error(std::string message) { return {false, std::move(message)}; }
};

// An added command: gets the words after the command's name.
using ScriptCommand = std::function<CommandResult(const std::vector<std::string>& args)>;

enum class ScriptState {
    RunFrame,  // run one frame, then call BeforeFrame() again
    Finished,  // the script has ended or quit: exit status 0
    Failed,    // a script error has been reported: exit status kErrorExitStatus
};

class ScriptRunner {
public:
    // `wait` counts frames of 1/kFramesPerSecond s.
    static constexpr int kFramesPerSecond = 60;
    static constexpr int kErrorExitStatus = 2;

    explicit ScriptRunner(ScriptHooks hooks);

    // Adds a command. `usage` is its line in Usage() ("screenshot FILE  save the window as PNG").
    // Throws std::invalid_argument for a name that is already a command.
    void AddCommand(const std::string& name, std::string usage, ScriptCommand handler);

    // Reads the whole script and checks every line. On an error reports it and returns false
    // (the runner is then Failed). `-` as a path reads standard input.
    bool Load(std::istream& in);
    bool LoadText(std::string_view text);
    bool LoadFile(const std::string& path);

    // Runs the commands due before the next frame; see ScriptState.
    [[nodiscard]] ScriptState BeforeFrame();

    [[nodiscard]] ScriptState state() const { return state_; }
    // 0 while running or finished, kErrorExitStatus once failed.
    [[nodiscard]] int exitStatus() const { return state_ == ScriptState::Failed ? kErrorExitStatus : 0; }

    // The script commands, one a line with a short explanation: the built-in ones, then the added.
    [[nodiscard]] std::string Usage() const;
    // The built-in commands alone (for a --help that has no runner at hand).
    [[nodiscard]] static std::string BuiltinUsage();

private:
    enum class Kind {
        Frames,  // also `wait`, turned into frames when loaded
        Press,
        Slider,
        Pick,
        Scroll,
        Network,
        AdNextLoad,
        AdNextShow,
        AdLoadDelay,
        Scene,
        Quit,
        Added,
    };
    // One checked line.
    struct Step {
        Kind kind = Kind::Frames;
        int line = 0;
        std::string text;  // the line without its comment, for messages
        long long frames = 0;
        std::string name;      // press: operation; slider: object name; added: command name
        std::string argument;  // press: the binding's argument
        float value = 0.0f;    // slider value, load delay
        Color color;
        NetworkReachability network = NetworkReachability::ReachableViaLocalAreaNetwork;
        bool ok = true;       // ad outcomes
        std::string message;  // ad failure message
        std::vector<std::string> args;
    };
    struct Added {
        std::string usage;
        ScriptCommand handler;
    };

    // Parses one line into `step`; returns an error message, empty when the line is fine.
    [[nodiscard]] std::string Parse(std::string_view text, Step& step) const;
    // Runs one step; returns an error message, empty on success.
    [[nodiscard]] std::string Execute(const Step& step);
    void Fail(int line, const std::string& text, const std::string& message);

    [[nodiscard]] std::ostream& out() const;
    [[nodiscard]] std::ostream& err() const;

    ScriptHooks hooks_;
    std::map<std::string, Added> added_;
    std::vector<Step> steps_;
    std::size_t next_ = 0;
    long long framesOwed_ = 0;
    ScriptState state_ = ScriptState::RunFrame;
};

}  // namespace qr
