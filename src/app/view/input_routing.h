// Where the player's input goes: a tap reaches the topmost shown control under it, a number key
// taps a room object, Escape pauses or resumes a level, leaves its end panel and closes the
// menu's open panel, Enter and Space press the open panel's main button. Every
// route ends in Button::Press(), the call a script's `press` makes, so the window and the
// scripts cannot disagree about what a press does.
//
// An open panel (panels::kModal: the rules, the shop, the settings, the questions and notices,
// the level's pause and end panels) keeps every control drawn beneath it from taps and keys,
// anywhere on the screen, not only where the panel lies.
//
// The tap tracker (tap_tracker.h), which the window's input handling and its `tap` script command
// feed, calls these between frames, with the current scene. Nothing here knows SDL: a host that
// is not the SDL window (the web page) calls them the same way.
#pragma once

#include <array>

#include "app/view/panel_fades.h"
#include "engine/scene.h"
#include "engine/types.h"
#include "engine/ui.h"
#include "game/names.h"
#include "game/room_object_names.h"

namespace qr::view {

// The menu's close operations, which Escape tries (the topmost pressable one is pressed): the
// colour picker's Done lies on the shop, so it goes before the shop.
inline constexpr std::array<const char*, 9> kMenuCloseOperations{
    op::kCloseShop,   op::kCloseSettings, op::kExitRulesPan,    op::kCloseInternetTab, op::kRateLater,
    op::kCancelReset, op::kPaletteDone,   op::kCancelLoadCopy, op::kCloseCopyNote,
};

// The main button of each panel, which Enter and Space press: the one that goes on (the tripled
// coins' thanks, Play again, Resume, OK, Got it, Close, Done), and Play on the menu with no panel
// open. None of them spends, resets or leaves the game for the store.
struct MainButton {
    const char* operation;
    const char* argument;
};
inline constexpr std::array<MainButton, 9> kMainButtons{{
    {op::kCloseCopyNote, ""},
    {op::kCloseYouEarnedX3, ""},
    {op::kRestartLevel, ""},
    {op::kPauseGame, arg::kFalse},
    {op::kCloseInternetTab, ""},
    {op::kExitRulesPan, ""},
    {op::kCloseSettings, ""},
    {op::kPaletteDone, ""},
    {op::kPlay, ""},
}};

// What the player has seen: a control on a panel still fading in (panel_fades.h) is not pressed,
// by a tap or a key, and the press is dropped. Without fades (a test's bare scene, a host that
// draws nothing yet) everything shown counts as seen.
struct Sight {
    const PanelFades* fades = nullptr;
    double now = 0.0;  // the engine's real time, the clock the fades are noted on
    [[nodiscard]] bool Sees(const GameObject& object) const { return fades == nullptr || fades->InFull(object, now); }
};

// Whether a shown object at that point takes the tap, by its drawing: a round button by its
// circle, everything else by its rectangle.
[[nodiscard]] bool HitsObject(const GameObject& object, Vec2 point);

// Whether `object` is one of the open-panel kind (panels::kModal) and shown.
[[nodiscard]] bool IsOpenPanel(const GameObject& object);

// Whether any panel of the open-panel kind shows in `scene` (the room lies behind it).
[[nodiscard]] bool AnyOpenPanel(const Scene& scene);

// What a tap at a point reaches: a button, one of Dear ImGui's controls (a slider, the colour
// picker: a tap there is theirs and no button's), or nothing.
struct PointTarget {
    Button* button = nullptr;
    bool imguiControl = false;
};

// Walks the scene from the top (last drawn) down: the first shown object under the point that is
// a slider or picker, a button, lies on a button, or shows an opaque image decides. A button that
// is not pressable swallows the tap (it looks disabled); a panel's background stops a tap from
// reaching the room's buttons beneath it; an open panel stops it everywhere beneath it.
[[nodiscard]] PointTarget TargetUnderPoint(const Scene& scene, Vec2 point);

// The button a tap at `point` (reference screen) reaches, or null.
[[nodiscard]] Button* ButtonUnderPoint(const Scene& scene, Vec2 point);

// Whether a tap at `point` is Dear ImGui's (a shown slider or colour picker is on top there).
[[nodiscard]] bool OnImGuiControl(const Scene& scene, Vec2 point);

// Whether an open panel is drawn above `button` (then neither a tap nor a key reaches it).
[[nodiscard]] bool BehindOpenPanel(const Scene& scene, const Button& button);

// Keys 1..9: the response button of room object `index` (0..8) if it can be pressed, else its
// decoy; neither behind an open panel (the pause panel). Returns whether a button was pressed.
bool PressRoomObject(const Scene& scene, int index, const Sight& sight = {});

// Escape (and the page's back): in a level resume if paused, else pause; on the level's end close
// the tripled coins' thanks, else go to the menu; in the menu close the topmost open panel.
// Returns whether a button was pressed.
bool PressEscape(const Scene& scene, const Sight& sight = {});

// Nobody looks any more (the window lost its focus, the tab was hidden): a level that runs on
// would cost the player, so it pauses as its Pause button would. Only a running level has that
// button pressable, and it counts only when no open panel lies over it and no video covers the
// game; a paused level, the menu and the end panel stay as they are. Whether it paused.
bool PauseWhileNobodyLooks(const Scene& scene, bool videoShowing);

// Enter or Space: the main button (kMainButtons) that a tap could reach now, that is, the one of
// the topmost open panel. Returns whether a button was pressed.
bool PressMainButton(const Scene& scene, const Sight& sight = {});

}  // namespace qr::view
