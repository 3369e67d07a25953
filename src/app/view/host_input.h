// HostInput: what the window and the page do alike with a pointer, a finger and a key, so that
// the two cannot differ in how a tap, a drag, a key or the video's close is carried out. A host
// hands it plain events -- a press, a move, a release or a cancelled press at a point of the
// window (points, from its top left), a key as one of the game's words (TapKey, looked up in the
// host's one key table, KeyRow) -- with the layout the event lands in and its time on the host's
// one clock; it asks the tap tracker (tap_tracker.h), whose presses all end in Button::Press(),
// and carries out what the tracker leaves to it: the video closed for a tap on its close button
// (HitsVideoClose, screen_layout.h), a drag scrolled.
//
// Left to the host: where its events come from and their clock (SDL's queue and timestamps, the
// browser's callbacks and its queue of a frame's touches), Dear ImGui's pointer, which finger is
// followed, the focus and the tab going away.
//
// Who calls it: the window's input (app/desktop/window_input.cpp) and the page's
// (app/web/web_input.cpp), at every event.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

#include "app/view/drawn_rewarded_video.h"
#include "app/view/panel_fades.h"
#include "app/view/screen_layout.h"
#include "app/view/tap_tracker.h"
#include "engine/engine.h"
#include "engine/types.h"
#include "engine/ui.h"

namespace qr::view {

// One row of a host's key table: the host's own code for a key and what it means to the game.
template <typename Code>
struct KeyRow {
    Code code;
    TapKey key = TapKey::Other;
    int digit = 0;  // 1..9 for TapKey::Digit
};

// The row of `table` for `code`, or null: a key the game does not answer to.
template <typename Code, std::size_t N, typename Key>
[[nodiscard]] constexpr const KeyRow<Code>* FindKey(const KeyRow<Code> (&table)[N], const Key& code) {
    for (const KeyRow<Code>& row : table) {
        if (row.code == code) {
            return &row;
        }
    }
    return nullptr;
}

class HostInput {
public:
    // Both outlive this.
    HostInput(const Engine& engine, DrawnRewardedVideo& ads) : engine_(engine), ads_(ads) {}

    // `windowPoint` in window points; `now` in seconds on the host's clock.
    TapOutcome PointerDown(const ScreenLayout& layout, Vec2 windowPoint, double now);
    // A move while the host's pointer is pressed (a drag, or sliding off the button).
    TapOutcome PointerMove(const ScreenLayout& layout, Vec2 windowPoint, double now);
    TapOutcome PointerUp(const ScreenLayout& layout, Vec2 windowPoint, double now);
    // The press ends tapping nothing (another finger came down and is followed now); the last
    // tap still guards against a double tap.
    void CancelPress();
    // The panels' fades the host's UI renderer draws with (UiRenderer::panelFades()): a press on a
    // panel still fading in is dropped. Outlives this; until it is given, every shown control counts
    // as seen.
    void SeeFades(const PanelFades& fades) { fades_ = &fades; }
    // A key of the host's table: `digit` 1..9 for TapKey::Digit.
    TapOutcome Key(const ScreenLayout& layout, TapKey key, int digit, double now);
    // A key looked up in the host's table; nothing for a key it does not hold.
    template <typename Code, std::size_t N, typename K>
    TapOutcome KeyOf(const KeyRow<Code> (&table)[N], const K& code, const ScreenLayout& layout, double now) {
        const KeyRow<Code>* row = FindKey(table, code);
        return row != nullptr ? Key(layout, row->key, row->digit, now) : TapOutcome{};
    }

    // A new scene has started, or the player went away (the focus lost, the tab hidden): the
    // press in progress is void (it will not see its release), and so is the last tap.
    void SceneStarted() { tracker_.SceneStarted(); }
    // The button a press is held on (drawn pressed), or null.
    [[nodiscard]] const Button* held() const { return tracker_.held(); }
    // Whether a decoy was pressed since the last call (a slip, which the page buzzes for).
    bool TakeSlip() { return std::exchange(slipped_, false); }

private:
    [[nodiscard]] TapContext Context(const ScreenLayout& layout, double now) const;
    TapOutcome Apply(const TapOutcome& outcome);

    const Engine& engine_;
    DrawnRewardedVideo& ads_;
    TapTracker tracker_;
    const PanelFades* fades_ = nullptr;
    bool slipped_ = false;
};

// The scene, the layout, the video's state and the time as they are now: `realNow` when the
// host gives its own clock (both do: the page its events' times, the window its events' times or
// a script's frames, since a frame may take longer than the engine counts), else the engine's.
[[nodiscard]] TapContext TapContextOf(const Engine& engine, const ScreenLayout& layout, const DrawnRewardedVideo& ads,
                                      double realNow = -1.0, const PanelFades* fades = nullptr);

// Scrolls what lies at `reference` by `dy` reference points (positive reveals what lies further
// down), unless the video covers the game (the window's wheel, a drag). Whether anything scrolled.
bool ScrollAt(const Engine& engine, const DrawnRewardedVideo& ads, Vec2 reference, float dy);

}  // namespace qr::view
