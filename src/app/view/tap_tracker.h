// TapTracker: turns a pointer's presses and releases and a few keys into presses of the game's
// buttons, the way a phone does:
//   - a tap is a press and a release on the same button, in the same scene; sliding off the
//     button before letting go cancels it, and so does a scene change in between;
//   - a press on the letterbox bars beside the game, or on a slider or the colour picker (Dear
//     ImGui runs those), is no button's;
//   - while the rewarded video covers the game only its close button takes a tap (and Escape);
//   - a double tap lands once: for kDoubleTapSeconds after a tap, a tap that starts where the
//     tapped button was and would reach another control (a closed panel shows what lay beneath
//     it) is dropped; the decoy of a room object just answered (the response button hides at once
//     and shows its decoy beneath) is shielded longer, for kDecoyShieldSeconds, since a second
//     tap there costs a heart;
//   - a press where something scrolls (TapContext::scrollsAt) that moves further than
//     kDragDistance becomes a drag: no tap, and every move after that scrolls by what it moved;
//   - a control on a panel still fading in (TapContext::sight) takes no press, by a tap or a key:
//     the press is dropped, not kept until the panel shows;
//   - keys 1..9 tap the room objects, Escape pauses, resumes, leaves the end panel or closes the
//     open menu panel, Enter and Space press the open panel's main button
//     (input_routing.h).
// Every press ends in Button::Press(), the call a script's `press` makes.
//
// It knows no SDL and reads no clock: a host hands it plain events with the time they happened
// (seconds of real time, on one clock: a finger's pace, not the frames'), the window layout and
// the video's state. Who calls it: the hosts' input layer (host_input.h), which both the window
// (window_input.cpp, for SDL's events and the `tap` script command) and the page (web_input.cpp)
// feed.
#pragma once

#include <cstdint>
#include <string>

#include "app/view/drawn_rewarded_video.h"
#include "app/view/input_routing.h"
#include "app/view/screen_layout.h"
#include "engine/engine.h"
#include "engine/scene.h"
#include "engine/types.h"
#include "engine/ui.h"

namespace qr::view {

// A quick second tap within this long of the first one is part of a double tap.
inline constexpr double kDoubleTapSeconds = 0.3;
// A tap on the decoy beneath a response button answered this long ago or less is dropped.
inline constexpr double kDecoyShieldSeconds = 0.5;
// A press that moves further than this (reference points) over something that scrolls drags it.
inline constexpr float kDragDistance = 12.0f;

// What the tracker needs to know of the host at an event.
struct TapContext {
    const Scene* scene = nullptr;                      // the current scene, or null before the first
    std::uint64_t sceneGeneration = 0;                 // grows with every scene start
    ScreenLayout layout;                               // where the game lies in the window
    bool videoShowing = false;                         // the rewarded video covers the window
    bool videoClosable = false;                        // ... and shows its close button
    bool (*hitsVideoClose)(Vec2 reference) = nullptr;  // whether a point is on that button
    double now = 0.0;                                  // when the event happened, seconds of real time
    // Whether a drag starting at that point scrolls something (a scrolling panel); null: nothing
    // scrolls, and a press only ever taps.
    bool (*scrollsAt)(const Scene& scene, Vec2 reference) = nullptr;
    // What the player has seen: a press on a control of a panel still fading in is dropped.
    Sight sight;
};

// What one event did.
struct TapOutcome {
    enum class Kind {
        None,        // nothing was tapped (a press, a move, a cancelled tap, an empty place)
        Pressed,     // `button` was pressed
        Refused,     // the tap reached `button`, which did not take the press
        CloseVideo,  // the video's close button was tapped: the host closes the video
        Dropped,     // the second half of a double tap, dropped; `button` is what it would reach
        Scroll,      // a drag moved: scroll what lies at `at` by `scroll`
    };
    Kind kind = Kind::None;
    Button* button = nullptr;
    Vec2 at{};            // Scroll: where the drag began, reference screen
    float scroll = 0.0f;  // Scroll: reference points; positive reveals what lies further down

    // One line for a diagnostic ("reached Shop", "dropped a double tap on fakeButClick 6").
    [[nodiscard]] std::string Describe() const;
};

// The keys the game answers to. Confirm: Enter or Space.
enum class TapKey { Digit, Escape, Confirm, Other };

class TapTracker {
public:
    // `windowPoint` in window points.
    TapOutcome PointerDown(const TapContext& context, Vec2 windowPoint);
    TapOutcome PointerUp(const TapContext& context, Vec2 windowPoint);
    // The pointer moved (pressed or not).
    TapOutcome PointerMove(const TapContext& context, Vec2 windowPoint);
    // `digit` 1..9 for TapKey::Digit.
    TapOutcome Key(const TapContext& context, TapKey key, int digit = 0);

    // A new scene has started: the press in progress is void, and so is the last tap.
    void SceneStarted();
    // The press in progress is void (another finger came down and is followed now); the last
    // tap still guards against a double tap.
    void CancelPress();

    // The button a press is held on now, which a release there would tap; null while nothing is
    // held, in a drag, or on the second half of a double tap. The renderer draws it pressed.
    [[nodiscard]] const Button* held() const { return dragging_ || downDropped_ ? nullptr : downButton_; }

private:
    TapOutcome Tapped(const TapContext& context, Button& button);
    [[nodiscard]] bool DoubleTapOf(const TapContext& context, const Button* reached, Vec2 reference) const;

    // The press in progress.
    Button* downButton_ = nullptr;
    std::uint64_t downGeneration_ = 0;
    bool downOnVideoClose_ = false;
    bool downDropped_ = false;  // it began as the second half of a double tap
    bool downMayDrag_ = false;  // it began where a drag scrolls
    bool dragging_ = false;     // ... and has moved far enough to be a drag
    Vec2 downAt_{};             // reference screen
    float dragY_ = 0.0f;        // where the drag was at its last move

    // The last tap that pressed a button.
    bool lastValid_ = false;
    double lastAt_ = 0.0;
    std::uint64_t lastGeneration_ = 0;
    Button* lastButton_ = nullptr;
    Rect lastRect_;          // where the tapped button was, reference screen
    int lastResponse_ = -1;  // the room object whose response it was, or -1
};

}  // namespace qr::view
