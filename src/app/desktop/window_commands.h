// The script commands only the window has, beside the game's own (cli.h) and the runner's
// built-ins: screenshot, probe-button, probe-material, probe-label, where, tap, close-video,
// window-size, window-hide, window-show, window-cover, window-uncover, await and idle (see their usage lines below). They look at
// the window as a player sees it (where a button is drawn and in what colour, what a tap at a point reaches, what a label says,
// how many frames the window presents while nothing changes), which the headless host cannot tell; `await` lets a test's driver
// work the real pointer and the window (xdotool) while the game waits for it, with the game's time standing still.
//
// This file registers them with their usage lines; the commands that look are in
// window_probes.h, the ones that act in window_actions.h.
//
// Who calls it: the loop (desktop_game.cpp) registers them once, with the runner's AddCommand,
// before the script is read; the runner calls each between two frames, when the script reaches it.
#pragma once

#include <functional>
#include <iosfwd>

#include "app/desktop/window.h"
#include "app/desktop/window_input.h"
#include "app/view/drawn_rewarded_video.h"
#include "engine/engine.h"
#include "engine/script/script_runner.h"

namespace qr::desktop {

// When `idle` queues its click: as the loop begins its wait after a frame (so the wait must wake
// for it), or right after a wait that timed out (so the events behind the marker SDL leaves then
// must still be handled before the next frame).
enum class ClickMoment { WaitBegins, AfterTimedOutWait };

// What `idle` saw: real time played as for a player, frames run and presented, and, with a
// click, how many frames after it its button acted (0: before the next frame), whether it acted
// inside the wait it was queued before, and the first frame after it that was presented (-1: none).
struct IdleReport {
    double seconds = 0.0;
    int frames = 0;
    int presented = 0;
    int presentedInPart = 0;  // of them, drawn and presented only where the room moved
    double cpuSeconds = 0.0;  // the process's, all threads
    bool tapQueued = false;
    int tapHandledFrame = -1;
    bool tapActedInWait = false;
    int tapShownFrame = -1;
};

// What the commands work on; all of it outlives the runner.
struct WindowCommandTargets {
    Engine* engine = nullptr;
    const Window* window = nullptr;
    view::DrawnRewardedVideo* ads = nullptr;
    WindowInput* input = nullptr;
    Window* resizable = nullptr;              // the same window, for window-size, window-hide, window-show and window-cover
    std::function<void()> drawBetweenFrames;  // draws the game as it stands, no frame passing
    // Handles the window's events, draws and presents the game as it stands, no frame passing;
    // false once the window has been closed.
    std::function<bool()> pumpBetweenFrames;
    // Plays that much real time as for a player, clicking the button (when given) from halfway on,
    // at the first such moment.
    std::function<IdleReport(double seconds, Button* click, ClickMoment moment)> idle;
    std::ostream* out = nullptr;
    std::ostream* err = nullptr;
};

void AddWindowCommands(ScriptRunner& runner, const WindowCommandTargets& targets);

}  // namespace qr::desktop
