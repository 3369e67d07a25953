// Where the player's input goes: a tap reaches the topmost shown control under it, a number key
// taps a room object, Escape pauses or resumes a level and closes the menu's open panel. Every
// route ends in Button::Press(), the call a script's `press` makes, so the window and the
// scripts cannot disagree about what a press does.
//
// The window's input handling (window_input.cpp) and its `tap` script command (window_commands.cpp)
// call these between frames, with the current scene.
#pragma once

#include <array>

#include "engine/scene.h"
#include "engine/types.h"
#include "engine/ui.h"
#include "game/names.h"
#include "game/room_objects.h"

namespace qr::desktop {

// The menu's close operations, which Escape tries (the topmost pressable one is pressed).
inline constexpr std::array<const char*, 6> kMenuCloseOperations{
    op::kCloseShop, op::kCloseSettings, op::kExitRulesPan, op::kCloseInternetTab, op::kRateLater, op::kCancelReset,
};

// Whether a shown object at that point takes the tap, by its drawing: a round button by its
// circle, everything else by its rectangle.
[[nodiscard]] bool HitsObject(const GameObject& object, Vec2 point);

// The button a tap at `point` (reference screen) reaches, or null. Walks the scene from the top
// (last drawn) down: the first shown object under the point that is a button, lies on a button,
// or shows an opaque image decides. A button that is not pressable swallows the tap (it looks
// disabled); a panel's background stops a tap from reaching the room's buttons beneath it.
[[nodiscard]] Button* ButtonUnderPoint(const Scene& scene, Vec2 point);

// Whether `point` lies on a shown slider or colour picker: Dear ImGui runs those, so a tap there
// is theirs and no button's.
[[nodiscard]] bool OnImGuiControl(const Scene& scene, Vec2 point);

// Keys 1..9: the response button of room object `index` (0..8) if it can be pressed, else its
// decoy. Returns whether a button was pressed.
bool PressRoomObject(const Scene& scene, int index);

// Escape: in a level resume if paused, else pause; in the menu close the topmost open panel.
// Returns whether a button was pressed.
bool PressEscape(const Scene& scene);

}  // namespace qr::desktop
