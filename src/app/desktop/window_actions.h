// The window's acting commands: screenshot, tap, window-size, window-hide and window-show, window-cover and window-uncover,
// await, close-video and idle. They do what a player or the window's owner would (tap a button through the pointer's own tracker,
// resize the window, press the video's close button, play real time), or stand still while a
// driver outside does it (await), or save the window as it looks (screenshot), and print what
// came of it.
//
// Who calls it: AddWindowCommands (window_commands.cpp) lists them in the runner; the runner
// calls each between two frames.
#pragma once

#include <string>
#include <vector>

#include "app/desktop/window_commands.h"
#include "engine/script/script_runner.h"

namespace qr::desktop::window_commands {

using Args = std::vector<std::string>;

CommandResult Screenshot(const WindowCommandTargets& t, const Args& args);
CommandResult Tap(const WindowCommandTargets& t, const Args& args);
CommandResult Hold(const WindowCommandTargets& t, const Args& args);
CommandResult WindowSize(const WindowCommandTargets& t, const Args& args);
CommandResult WindowHide(const WindowCommandTargets& t, const Args& args);
CommandResult WindowShow(const WindowCommandTargets& t, const Args& args);
CommandResult WindowCover(const WindowCommandTargets& t, const Args& args);
CommandResult WindowUncover(const WindowCommandTargets& t, const Args& args);
CommandResult Await(const WindowCommandTargets& t, const Args& args);
CommandResult CloseVideo(const WindowCommandTargets& t, const Args& args);
CommandResult Idle(const WindowCommandTargets& t, const Args& args);

}  // namespace qr::desktop::window_commands
