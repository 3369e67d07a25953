// The window's input events: SDL's mouse, finger and key events handed to the hosts' input layer
// (host_input.h: the tap tracker, whose presses all end in Button::Press()), the keys through
// the window's one table (kWindowKeys: the digits, Escape, Enter and Space), and, as pointer state taken from the
// same events, to Dear ImGui, which runs the sliders and the colour picker: they follow a drag
// from its first event to its last, wherever the pointer goes. Fingers arrive as SDL's mouse
// events of the touch device (SDL makes them), so a touch and a click take one path.
//
// The window losing focus or being minimised or hidden pauses a running level (its Pause button's
// binding, as a tap would; nothing resumes by itself) and silences the sound until it is back;
// minimised or hidden, it also holds the rewarded video, which nobody can watch then.
//
// The tracker's clock (its double-tap guard and the decoy's shield after an answer) is real
// time: each event's own SDL timestamp while a player plays, so a slow frame neither stretches
// nor shrinks them. A script's fixed frames are its time instead (`tap` after `frames 30` is half
// a second later, however fast the frames ran), and while a script stands still for a driver
// outside (`await`), real time runs on from there, so the driver's clicks keep their real spacing.
//
// Who calls it: the loop (desktop_game.cpp) hands it every SDL event between frames, feeds ImGui
// from it once a frame (FeedImGui, after the backend's NewFrame), and tells it when a scene starts
// (a press held across a scene change belongs to the old scene's button); the script's `tap`
// command (window_actions.cpp) presses and releases through it. While a script runs, every tap
// of the real pointer prints one "pointer:" line saying what it reached.
#pragma once

#include <SDL.h>

#include <functional>
#include <iosfwd>

#include "app/desktop/window.h"
#include "app/view/drawn_rewarded_video.h"
#include "app/view/host_input.h"
#include "app/view/tap_tracker.h"
#include "engine/engine.h"
#include "engine/types.h"
#include "engine/ui.h"

namespace qr::desktop {

class WindowInput {
public:
    WindowInput(const Window& window, const Engine& engine, view::DrawnRewardedVideo& ads)
        : window_(window), engine_(engine), ads_(ads), taps_(engine, ads) {}

    // Sets `quit` when the window is closed.
    void HandleEvent(const SDL_Event& event, bool& quit);

    // A press and a release at a point of the window, and a key of the window's table
    // (kWindowKeys), through the hosts' input layer.
    view::TapOutcome PointerDown(Vec2 windowPoint);
    view::TapOutcome PointerUp(Vec2 windowPoint);
    view::TapOutcome KeyDown(SDL_Keycode key);

    // Whose time the tracker reads: the events' own (a player's run) or the game's frames (a
    // script's or a benchmark's fixed frames). Set once, before the first event.
    void FollowRealTime(bool real) { realTime_ = real; }
    // A script stands still for a driver outside (`await`): real time runs on for the tracker
    // from the moment it begins until it ends.
    void StandStill(bool still);

    // The window lost its focus (or was minimised, or hidden) or got it back.
    void FocusChanged(bool focused);

    // Hands Dear ImGui the pointer as the events left it; call after ImGui_ImplSDL2_NewFrame(),
    // whose own reading of SDL's mouse state it replaces.
    void FeedImGui();

    // The fades the window's UI is drawn with: a press on a panel still fading in is dropped.
    void SeeFades(const view::PanelFades& fades) { taps_.SeeFades(fades); }
    // A new scene has started: the press in progress is void.
    void ForgetPress() { taps_.SceneStarted(); }
    // The button a press is held on (drawn pressed), or null.
    [[nodiscard]] const Button* held() const { return taps_.held(); }

    // Told when the focus goes and comes back (the sound stops and starts with it).
    std::function<void(bool focused)> onFocusChanged;
    // Where the "pointer:" lines go (null: nowhere).
    std::ostream* report = nullptr;

    // How many taps of the real pointer have ended, keys of the real keyboard have gone down (a
    // held key's repeats not counted), and focus losses seen (the script's `await`).
    [[nodiscard]] int pointerTaps() const { return pointerTaps_; }
    [[nodiscard]] int keyPresses() const { return keyPresses_; }
    [[nodiscard]] int focusLosses() const { return focusLosses_; }
    [[nodiscard]] int focusGains() const { return focusGains_; }

private:
    // The tracker's clock at the event being handled, or now.
    [[nodiscard]] double Now() const;
    // The tracker's clock at an SDL timestamp (milliseconds of SDL_GetTicks()).
    [[nodiscard]] double ClockAt(Uint32 ticks) const;
    void Report(const view::TapOutcome& outcome);

    const Window& window_;
    const Engine& engine_;
    view::DrawnRewardedVideo& ads_;
    view::HostInput taps_;

    // The pointer as the events tell it, in window points.
    Vec2 pointer_{-1.0e6f, -1.0e6f};
    bool held_ = false;
    bool pressedThisFrame_ = false;  // a press and its release inside one frame still count
    bool focused_ = true;
    bool realTime_ = false;
    Uint32 eventTicks_ = 0;  // the timestamp of the event being handled (0: none)
    bool standing_ = false;
    Uint32 standingSince_ = 0;  // when the current stand-still began
    double stoodStill_ = 0.0;   // seconds of earlier stand-stills, added to the frames' time
    int pointerTaps_ = 0;
    int keyPresses_ = 0;
    int focusLosses_ = 0;
    int focusGains_ = 0;
};

}  // namespace qr::desktop
