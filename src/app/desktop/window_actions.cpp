#include "app/desktop/window_actions.h"

#include <SDL.h>

#include <algorithm>
#include <exception>
#include <iomanip>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "app/desktop/screenshot.h"
#include "app/desktop/window_probes.h"
#include "app/view/input_routing.h"
#include "engine/game_object.h"
#include "engine/script/script_words.h"
#include "engine/ui.h"

namespace qr::desktop::window_commands {

namespace {

bool ParseCount(const std::string& word, int low, int high, int& out) {
    try {
        std::size_t used = 0;
        const int v = std::stoi(word, &used);
        if (used != word.size() || v < low || v > high) {
            return false;
        }
        out = v;
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

CommandResult Screenshot(const WindowCommandTargets& t, const Args& args) {
    if (args.empty() || args.size() > 2 || (args.size() == 2 && args[1] != "on-screen")) {
        return CommandResult::Error("screenshot takes one file name, and `on-screen` for what the screen shows");
    }
    if (args.size() == 2) {
        // What the screen shows now, as the frames left it, read back from the display.
        int w = 0;
        int h = 0;
        std::vector<unsigned char> rgb;
        std::string error;
        if (!t.window->ReadScreen(w, h, rgb, error) || !WritePng(args[0], w, h, rgb, error)) {
            return CommandResult::Error(error);
        }
        *t.out << "screenshot: " << args[0] << std::endl;
        return CommandResult::Ok();
    }
    // Draw the game as it stands between frames, and read that back.
    t.drawBetweenFrames();
    int w = 0;
    int h = 0;
    t.window->DrawableSize(w, h);
    std::string error;
    if (!SaveFramebufferPng(args[0], w, h, error)) {
        return CommandResult::Error(error);
    }
    *t.out << "screenshot: " << args[0] << std::endl;
    return CommandResult::Ok();
}

// tap OPERATION [ARG] [expect OUTCOME...]: what the tap should do, by default reach that button.
CommandResult Tap(const WindowCommandTargets& t, const Args& args) {
    const auto expectAt = std::find(args.begin(), args.end(), "expect");
    const Args named(args.begin(), expectAt);
    if (named.empty() || named.size() > 2 || (expectAt != args.end() && expectAt + 1 == args.end())) {
        return CommandResult::Error("tap takes an operation, an optional argument and optionally: expect OUTCOME");
    }
    std::string error;
    const Button* button = NamedButton(t, named, error);
    if (button == nullptr) {
        return CommandResult::Error(error);
    }
    std::string expected = "reached " + button->binding.ToString();
    if (expectAt != args.end()) {
        expected.clear();
        for (auto it = expectAt + 1; it != args.end(); ++it) {
            expected += (expected.empty() ? "" : " ") + *it;
        }
    }
    // Down and up at the button's centre, through the same tracker as the mouse.
    const Vec2 at = t.window->Layout().ToWindow(button->gameObject().rect.center);
    const std::string name = button->binding.ToString();
    t.input->PointerDown(at);
    const view::TapOutcome outcome = t.input->PointerUp(at);
    *t.out << "tap: " << name << " -> " << outcome.Describe() << " (expected " << expected << ")" << std::endl;
    return CommandResult::Ok();
}

// hold OPERATION [ARG]: the pointer goes down on the button and stays there (a screenshot then
// shows it held); the next tap or press lets go.
CommandResult Hold(const WindowCommandTargets& t, const Args& args) {
    if (args.empty() || args.size() > 2) {
        return CommandResult::Error("hold takes an operation and an optional argument");
    }
    std::string error;
    const Button* button = NamedButton(t, args, error);
    if (button == nullptr) {
        return CommandResult::Error(error);
    }
    t.input->PointerDown(t.window->Layout().ToWindow(button->gameObject().rect.center));
    *t.out << "hold: " << button->binding.ToString() << std::endl;
    return CommandResult::Ok();
}

// window-size W H: resize the window and wait until it has that size.
CommandResult WindowSize(const WindowCommandTargets& t, const Args& args) {
    int w = 0;
    int h = 0;
    if (args.size() != 2 || !ParseCount(args[0], 135, 4096, w) || !ParseCount(args[1], 240, 4096, h)) {
        return CommandResult::Error("window-size takes a width (135..4096) and a height (240..4096) in points");
    }
    t.resizable->SetSize(w, h);
    const Uint32 start = SDL_GetTicks();
    while (true) {
        int cw = 0;
        int ch = 0;
        t.resizable->Size(cw, ch);
        int dw = 0;
        int dh = 0;
        t.window->DrawableSize(dw, dh);
        if (cw == w && ch == h && dw > 0 && dh > 0) {
            break;
        }
        if (SDL_GetTicks() - start > 5000 || !t.pumpBetweenFrames()) {
            return CommandResult::Error("window-size: the window did not become " + args[0] + "x" + args[1] + " (it is " +
                                        std::to_string(cw) + "x" + std::to_string(ch) + ")");
        }
    }
    t.pumpBetweenFrames();
    *t.out << "window-size: " << w << " " << h << std::endl;
    return CommandResult::Ok();
}

// window-hide, window-show: unmap the window or map it again, and wait until it is so.
CommandResult WindowShown(const WindowCommandTargets& t, const Args& args, bool shown) {
    const std::string name = shown ? "window-show" : "window-hide";
    if (!args.empty()) {
        return CommandResult::Error(name + " takes no argument");
    }
    if (shown) {
        t.resizable->Show();
    } else {
        t.resizable->Hide();
    }
    const Uint32 start = SDL_GetTicks();
    while (t.window->Hidden() == shown) {
        if (SDL_GetTicks() - start > 5000 || !t.pumpBetweenFrames()) {
            return CommandResult::Error(name + ": the window did not " + (shown ? "show" : "hide"));
        }
    }
    *t.out << name << ": done" << std::endl;
    return CommandResult::Ok();
}

CommandResult WindowHide(const WindowCommandTargets& t, const Args& args) { return WindowShown(t, args, false); }
CommandResult WindowShow(const WindowCommandTargets& t, const Args& args) { return WindowShown(t, args, true); }

// window-cover, window-uncover: another window over the whole screen, or not, and wait until the
// game's window knows it is covered or seen again.
CommandResult WindowCovered(const WindowCommandTargets& t, const Args& args, bool covered) {
    const std::string name = covered ? "window-cover" : "window-uncover";
    if (!args.empty()) {
        return CommandResult::Error(name + " takes no argument");
    }
    t.resizable->Cover(covered);
    const Uint32 start = SDL_GetTicks();
    while (t.window->Hidden() != covered) {
        if (SDL_GetTicks() - start > 5000 || !t.pumpBetweenFrames()) {
            return CommandResult::Error(name + ": the window was not told it is " + (covered ? "covered" : "seen again"));
        }
    }
    *t.out << name << ": done" << std::endl;
    return CommandResult::Ok();
}

CommandResult WindowCover(const WindowCommandTargets& t, const Args& args) { return WindowCovered(t, args, true); }
CommandResult WindowUncover(const WindowCommandTargets& t, const Args& args) { return WindowCovered(t, args, false); }

// await taps N [SECONDS] | await keys N [SECONDS] | await focus-lost [SECONDS] | await focus-back
// [SECONDS]: the game's time stands still (no frame runs) while the window takes the real
// pointer's, keyboard's and the window's events, drawing as it goes, until that many taps of the
// pointer have ended, that many keys have gone down, or the focus has gone or come back. A driver
// outside works the pointer or the keys once it reads the "await:" line; the tap tracker's clock
// runs in real time meanwhile (window_input.h).
CommandResult Await(const WindowCommandTargets& t, const Args& args) {
    int count = 1;
    int seconds = 20;
    std::size_t next = 1;
    const bool taps = !args.empty() && args[0] == "taps";
    const bool keys = !args.empty() && args[0] == "keys";
    const bool lost = !args.empty() && args[0] == "focus-lost";
    const bool back = !args.empty() && args[0] == "focus-back";
    if (taps || keys) {
        if (args.size() < 2 || !ParseCount(args[1], 1, 100, count)) {
            return CommandResult::Error("await " + args[0] + " takes a count (1..100)");
        }
        next = 2;
    }
    if ((!taps && !keys && !lost && !back) || args.size() > next + 1 ||
        (args.size() == next + 1 && !ParseCount(args[next], 1, 600, seconds))) {
        return CommandResult::Error(
            "await takes: taps N [SECONDS], keys N [SECONDS], focus-lost [SECONDS] or focus-back [SECONDS]");
    }
    const int tapsBefore = t.input->pointerTaps();
    const int keysBefore = t.input->keyPresses();
    const int lossesBefore = t.input->focusLosses();
    const int gainsBefore = t.input->focusGains();
    const auto waiting = [&] {
        if (taps) {
            return t.input->pointerTaps() - tapsBefore < count;
        }
        if (keys) {
            return t.input->keyPresses() - keysBefore < count;
        }
        return lost ? t.input->focusLosses() == lossesBefore : t.input->focusGains() == gainsBefore;
    };
    std::string what = args[0];
    for (std::size_t i = 1; i < next; ++i) {
        what += " " + args[i];
    }
    *t.out << "await: " << what << std::endl;
    // The driver's clicks keep their real spacing for the tap tracker while the game stands still.
    t.input->StandStill(true);
    struct Resume {
        WindowInput& input;
        ~Resume() { input.StandStill(false); }
    } resume{*t.input};
    const Uint32 start = SDL_GetTicks();
    while (waiting()) {
        if (SDL_GetTicks() - start > static_cast<Uint32>(seconds) * 1000u) {
            return CommandResult::Error("await: " + what + " did not come within " + std::to_string(seconds) + " s");
        }
        if (!t.pumpBetweenFrames()) {
            return CommandResult::Error("await: the window was closed");
        }
    }
    // One more look, so what the last event changed is drawn and ImGui has seen the release.
    t.pumpBetweenFrames();
    *t.out << "await: " << what << " done" << std::endl;
    return CommandResult::Ok();
}

CommandResult CloseVideo(const WindowCommandTargets& t, const Args& args) {
    if (!args.empty()) {
        return CommandResult::Error("close-video takes no argument");
    }
    if (!t.ads->PressClose()) {
        *t.err << "script: not pressable: the video's close button" << std::endl;
    }
    return CommandResult::Ok();
}

CommandResult Idle(const WindowCommandTargets& t, const Args& args) {
    double seconds = 0.0;
    const bool afterWait = args.size() > 1 && args[1] == "after-wait";
    const std::size_t named = afterWait ? 2 : 1;  // where OPERATION [ARG] begins
    if (args.empty() || args.size() > named + 2 || (afterWait && args.size() == named) ||
        !script::ParseNumber(args[0], seconds) || !(seconds > 0.0) || seconds > 60.0) {
        return CommandResult::Error(
            "idle takes a time in seconds (more than 0, at most 60) and an optional [after-wait] OPERATION [ARG]");
    }
    Button* click = nullptr;
    if (args.size() > named) {
        std::string error;
        click = NamedButton(t, Args(args.begin() + static_cast<std::ptrdiff_t>(named), args.end()), error);
        if (click == nullptr) {
            return CommandResult::Error(error);
        }
    }
    const std::string binding = click != nullptr ? click->binding.ToString() : std::string();
    const IdleReport r = t.idle(seconds, click, afterWait ? ClickMoment::AfterTimedOutWait : ClickMoment::WaitBegins);
    std::ostringstream line;
    line << std::fixed << std::setprecision(2) << "idle: " << r.frames << " frames, " << r.presented << " presented in "
         << r.seconds << " s, cpu " << (r.seconds > 0.0 ? r.cpuSeconds / r.seconds * 100.0 : 0.0) << " % of one core; "
         << r.presentedInPart << " presented in part";
    *t.out << line.str() << std::endl;
    if (click != nullptr) {
        *t.out << "idle: the click on " << binding << ", queued "
               << (afterWait ? "after a wait that timed out" : "as a wait began");
        if (!r.tapQueued) {
            *t.out << ", was never queued (no such moment came)" << std::endl;
        } else if (r.tapHandledFrame < 0) {
            *t.out << ", never acted" << std::endl;
        } else {
            *t.out << ", acted " << (r.tapActedInWait ? "in that wait, " : "") << "before frame " << r.tapHandledFrame + 1
                   << " and showed in frame " << r.tapShownFrame << std::endl;
        }
    }
    return CommandResult::Ok();
}

}  // namespace qr::desktop::window_commands
