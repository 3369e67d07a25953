// ScriptRunner: drives a running game from a script, one command a line, the way a player would:
// run frames, wait, press buttons by their binding, move sliders, pick colours, and set what the
// network and the rewarded-video service do next. `#` starts a comment (also after a command);
// blank lines are ignored.
//
// Who calls it: a host. The headless host (HeadlessHost::RunScript) and the desktop window both
// drive it the same way: Load() the script once, then call BeforeFrame() before every frame and
// run a frame while it answers RunFrame. Commands run between frames. The runner knows nothing of
// a particular host: what it may touch comes in ScriptHooks, and game-specific commands (record,
// delete-save, screenshot ...) are added by name with AddCommand() before Load(). Built-in and
// added commands are entries of one table (script_command.h; the built-ins in builtin_commands.h).
//
// Errors: a line the runner cannot make sense of (unknown command, a bad argument, a line over
// 4 KiB) or a press of a binding no button of the scene has is a script error: "script:LINE:
// message" on the error stream, and the run ends with kErrorExitStatus. Lines are checked when
// the script is loaded, so a typo on the last line fails before the first frame; so does a script
// over 16 MiB. A press that a player could not make (the button is hidden or not interactable) is
// no error: "script: not pressable: ..." and the run goes on.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/script/builtin_commands.h"
#include "engine/script/script_command.h"

namespace qr {

enum class ScriptState {
    RunFrame,  // run one frame, then call BeforeFrame() again
    Finished,  // the script has ended or quit: exit status 0
    Failed,    // a script error has been reported: exit status kErrorExitStatus
};

class ScriptRunner {
public:
    // `wait` counts frames of 1/kFramesPerSecond s.
    static constexpr int kFramesPerSecond = script::kFramesPerSecond;
    static constexpr int kErrorExitStatus = 2;

    explicit ScriptRunner(ScriptHooks hooks);

    // Adds a command. `usage` is its line in Usage() ("screenshot FILE  save the window as PNG").
    // Throws std::invalid_argument for a name that is already a command.
    void AddCommand(const std::string& name, std::string usage, ScriptCommand handler);

    // Reads the whole script and checks every line. On an error reports it and returns false
    // (the runner is then Failed). `-` as a path reads standard input; a FIFO that nobody writes
    // to is refused after script::kFifoWriterWaitSeconds (script_source.h).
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
    // One checked line, bound to what it does.
    struct Step {
        int line = 0;
        std::string text;  // the line without its comment, for messages
        ScriptAction action;
    };

    void Register(ScriptCommandSpec command);
    void Reset();
    // Checks every line of `text` into steps_; false (and Failed) at the first bad one.
    bool Check(std::string_view text);
    // Checks one line (comment already stripped, trimmed, not empty).
    [[nodiscard]] BoundLine Bind(std::string_view text) const;
    void Fail(int line, std::string_view text, const std::string& message);
    void Refuse(const std::string& message);

    ScriptRun run_;
    std::vector<ScriptCommandSpec> commands_;  // the built-ins first, in their order
    std::size_t builtinCount_ = 0;
    std::map<std::string, std::size_t, std::less<>> byName_;
    std::vector<Step> steps_;
    std::size_t next_ = 0;
    ScriptState state_ = ScriptState::RunFrame;
};

}  // namespace qr
