// The script commands only the window has, beside the game's own (cli.h) and the runner's
// built-ins: screenshot FILE, probe-button OPERATION [ARG], probe-material NAME,
// tap OPERATION [ARG] and close-video. They look at the window as a player sees it (where a
// button is drawn and in what colour, what a tap at a point reaches), which the headless host
// cannot tell.
//
// Who calls it: the loop (desktop_game.cpp) registers them once, with the runner's AddCommand,
// before the script is read; the runner calls each between two frames, when the script reaches it.
#pragma once

#include <functional>
#include <iosfwd>

#include "app/desktop/rewarded_video.h"
#include "app/desktop/window.h"
#include "app/desktop/window_input.h"
#include "engine/engine.h"
#include "engine/script/script_runner.h"

namespace qr::desktop {

// What the commands work on; all of it outlives the runner.
struct WindowCommandTargets {
    Engine* engine = nullptr;
    const Window* window = nullptr;
    DesktopRewardedVideo* ads = nullptr;
    WindowInput* input = nullptr;
    std::function<void()> drawBetweenFrames;  // draws the game as it stands, no frame passing
    std::ostream* out = nullptr;
    std::ostream* err = nullptr;
};

void AddWindowCommands(ScriptRunner& runner, const WindowCommandTargets& targets);

}  // namespace qr::desktop
