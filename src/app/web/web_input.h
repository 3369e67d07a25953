// The page's pointer and keys, on the window's rules. Mouse and touch events queue up as the
// browser sends them (CSS pixels from the canvas's top left); each frame hands the queue to Dear
// ImGui and to the hosts' input layer (host_input.h: the tap tracker's double taps, panels, the
// video, the bars) up to and including one press or release, so Dear ImGui sees every touch go
// down and up. The keys go through the page's one table (kPageKeys: the digits, Escape, Enter and
// Space).
//
// Fingers, by their touch identifiers: the finger that came down last is the one followed. A
// finger resting on the glass (holding the phone, on a bar) blocks no other: when another comes
// down, the resting one's press is dropped (as a slide off would be; it taps nothing when it
// lifts) and the new finger's tap acts. Times are the page's real clock, so the double-tap
// guard keeps a finger's pace however slowly the frames come.
//
// Owns: the queue, the finger being followed, the hosts' input layer and whether a press is held.
// Who calls it: the html5 event callbacks and the page's back gesture (web_host.cpp) queue and
// press; the web game (web_game.cpp) owns one, applies the queue at the start of each frame and
// lets go of a held press when the scene changes or the tab is hidden.
#pragma once

#include <deque>
#include <string>
#include <utility>

#include "app/view/drawn_rewarded_video.h"
#include "app/view/host_input.h"
#include "app/view/screen_layout.h"
#include "app/view/tap_tracker.h"
#include "engine/engine.h"
#include "engine/types.h"

namespace qr::web {

struct PointerEvent {
    enum class Kind { Down, Move, Up } kind = Kind::Move;
    Vec2 at;              // CSS pixels from the canvas's top left
    bool touch = false;   // a finger: once lifted, nothing hovers
    bool cancel = false;  // Up only: the press is dropped, nothing is tapped (another finger came)
    double timeMs = 0.0;  // the page's clock when the browser sent it
};

class WebInput {
public:
    // All three outlive this; the layout is the canvas's as the game last measured it.
    WebInput(Engine& engine, view::DrawnRewardedVideo& ads, const view::ScreenLayout& layout)
        : layout_(layout), taps_(engine, ads) {}

    void QueueMouse(PointerEvent::Kind kind, Vec2 at);
    // The browser's touch identifiers: the last finger down is followed until it lifts.
    void TouchStart(int id, Vec2 at);
    void TouchMove(int id, Vec2 at);
    void TouchEnd(int id, Vec2 at);  // lifted or cancelled

    // Once a frame, before the engine's frame.
    void ApplyPointerEvents();
    void KeyDown(const std::string& key);
    // The Escape key or the back gesture; true when it pressed something or closed the video.
    bool Escape();

    // The page's clock (ms) at the last pointer event applied or key pressed (the calm pace).
    [[nodiscard]] double lastEventMs() const { return lastEventMs_; }

    // Whether a decoy was pressed since the last call (the page buzzes for a slip).
    bool TakeSlip() { return taps_.TakeSlip(); }

    // The fades the page's UI is drawn with: a press on a panel still fading in is dropped.
    void SeeFades(const view::PanelFades& fades) { taps_.SeeFades(fades); }
    // A press held across a scene change belongs to the old scene's button.
    void SceneStarted() { taps_.SceneStarted(); }
    // The button a press is held on (drawn pressed), or null.
    [[nodiscard]] const Button* held() const { return taps_.held(); }
    // A finger on the glass when the tab went away will not be seen lifting.
    void LetGo() {
        taps_.SceneStarted();
        held_ = false;
    }

private:
    const view::ScreenLayout& layout_;

    std::deque<PointerEvent> pointer_;
    int touchId_ = -1;          // the touch being followed; -1 for none
    Vec2 lastTouchAt_{};        // where it was last
    bool pointerGone_ = false;  // a touch ended: nothing hovers any more
    view::HostInput taps_;
    bool held_ = false;
    double lastEventMs_ = 0.0;
};

}  // namespace qr::web
