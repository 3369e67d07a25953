// The window's looking commands: probe-button, probe-material, probe-label, probe-shown,
// probe-slider, where, where-slider and where-object. Each prints one line about what a player
// sees of one thing in the window (where a button is drawn and in what colour, where a material
// shows, what a label says, a slider's value, the point a real pointer would go to) and changes
// nothing; a wrong name is an error, the game goes on.
//
// Who calls it: AddWindowCommands (window_commands.cpp) lists them in the runner; the window's
// actions (window_actions.cpp) find the button they tap or click with NamedButton.
#pragma once

#include <string>
#include <vector>

#include "app/desktop/window_commands.h"
#include "engine/script/script_runner.h"
#include "engine/ui.h"

namespace qr::desktop::window_commands {

using Args = std::vector<std::string>;

// The button `OPERATION [ARG]` names in the current scene, or the error to give.
Button* NamedButton(const WindowCommandTargets& t, const Args& args, std::string& error);

CommandResult ProbeButton(const WindowCommandTargets& t, const Args& args);
CommandResult ProbeMaterial(const WindowCommandTargets& t, const Args& args);
CommandResult ProbeLabel(const WindowCommandTargets& t, const Args& args);
CommandResult ProbeShown(const WindowCommandTargets& t, const Args& args);
CommandResult ProbeSeen(const WindowCommandTargets& t, const Args& args);
CommandResult ProbeSlider(const WindowCommandTargets& t, const Args& args);
CommandResult Where(const WindowCommandTargets& t, const Args& args);
CommandResult WhereSlider(const WindowCommandTargets& t, const Args& args);
CommandResult WhereObject(const WindowCommandTargets& t, const Args& args);

}  // namespace qr::desktop::window_commands
