// PanelFades: which panels were shown or hidden when (in real time) and so how much of an object
// shows while its panels fade in or out. The UI renderer keeps one and notes the scene at every
// frame it draws; the input layer (host_input.h) asks the same one whether a control is drawn at
// full strength yet, since a press on a panel still fading in lands on something the player has
// not seen (the level's end panel, under the finger that was answering the room, pressed Menu
// before the coins ever showed). Such a press is dropped, not kept for later.
//
// No ImGui and no clock of its own: the times are the engine's real time, handed in.
#pragma once

#include <cstdint>
#include <map>

#include "engine/game_object.h"
#include "engine/scene.h"

namespace qr::view {

// A panel fades in and out over this much real time.
inline constexpr double kPanelFadeSeconds = 0.15;
// A panel of panels::kSlowReveal waits this long once shown, then fades in over kRevealSeconds.
inline constexpr double kRevealDelaySeconds = 0.45;
inline constexpr double kRevealSeconds = 0.6;

class PanelFades {
public:
    // Notes which panels were shown or hidden since the last call. A new scene (its generation
    // differs) starts afresh: its panels count as shown all along. Returns whether it did.
    bool Track(const Scene& scene, double now);
    // 0..1: how much of `object` shows at `now`, its panels' fades included; 0 for what is hidden.
    [[nodiscard]] float OpacityOf(const GameObject& object, double now) const;
    // Whether `object` is drawn at full strength at `now`, so a press on it lands on what the
    // player sees: no panel it lies on is fading, nor shown since the last frame drawn.
    [[nodiscard]] bool InFull(const GameObject& object, double now) const;

private:
    struct Fade {
        bool shown = false;
        double changedAt = 0.0;  // real time of the last change
    };
    std::map<const GameObject*, Fade> fades_;
    std::uint64_t generation_ = 0;
    bool tracking_ = false;
};

}  // namespace qr::view
