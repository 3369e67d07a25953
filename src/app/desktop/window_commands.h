// The script commands only the window has, beside the game's own (cli.h) and the runner's
// built-ins: screenshot, probe-button, probe-material, probe-label, where, tap, close-video,
// window-size, await and idle (see their usage lines below). They look at the window as a player
// sees it (where a button is drawn and in what colour, what a tap at a point reaches, what a label
// says, how many frames the window presents while nothing changes), which the headless host
// cannot tell; `await` lets a test's driver work the real pointer and the window (xdotool) while
// the game waits for it, with the game's time standing still.
//
// This file registers them with their usage lines; the commands that look are in
// window_probes.h, the ones that act in window_actions.h.
//
// Who calls it: the loop (desktop_game.cpp) registers them once, with the runner's AddCommand,
// before the script is read; the runner calls each between two frames, when the script reaches it.
#pragma once

#include <functional>
#include <iosfwd>

#include "app/view/drawn_rewarded_video.h"
#include "app/desktop/window.h"
#include "app/desktop/window_input.h"
#include "engine/engine.h"
#include "engine/script/script_runner.h"

namespace qr::desktop {

// What `idle` saw: real time played as for a player, frames run and presented, and, with a
// click, how many frames after it its button acted (0: before the next frame) and the first
// frame after it that was presented (-1: none).
struct IdleReport {
    double seconds = 0.0;
    int frames = 0;
    int presented = 0;
    double cpuSeconds = 0.0;  // the process's, all threads
    int tapHandledFrame = -1;
    int tapShownFrame = -1;
};

// What the commands work on; all of it outlives the runner.
struct WindowCommandTargets {
    Engine* engine = nullptr;
    const Window* window = nullptr;
    view::DrawnRewardedVideo* ads = nullptr;
    WindowInput* input = nullptr;
    Window* resizable = nullptr;  // the same window, for window-size
    std::function<void()> drawBetweenFrames;  // draws the game as it stands, no frame passing
    // Handles the window's events, draws and presents the game as it stands, no frame passing;
    // false once the window has been closed.
    std::function<bool()> pumpBetweenFrames;
    // Plays that much real time as for a player, clicking the button (when given) halfway.
    std::function<IdleReport(double seconds, Button* click)> idle;
    std::ostream* out = nullptr;
    std::ostream* err = nullptr;
};

void AddWindowCommands(ScriptRunner& runner, const WindowCommandTargets& targets);

}  // namespace qr::desktop
