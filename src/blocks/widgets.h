// What every screen's panels are made of: the palette and the few building blocks (an object
// with a rectangle, a panel, a label, a bound button, the save notice strip, the clicks), each
// made from a description written with designated initialisers:
//
//     MakeButton(scene, {.name = "Ok", .parent = &card, .rect = ..., .fill = kButtonColor,
//                        .label = "OK", .size = 28.0f, .bind = {op::kOk, "", [menu] { menu->Ok(); }}});
//
// Used by the screens' builders alone (level/, menu/, settings/); the positions and sizes are for
// the 540x960 reference screen, origin top left.
//
// Sizes for fingers: the narrowest phone (360 CSS px wide) shows the reference screen at 2/3, so
// a target a finger must hit is at least kFingerTarget units (48 CSS px there) and a text at
// least kSmallestText (12 CSS px).
#pragma once

#include <functional>
#include <string>

#include "engine/game_object.h"
#include "engine/scene.h"
#include "engine/types.h"
#include "engine/ui.h"

namespace qr {
class SaveFile;
}  // namespace qr

namespace qr::widgets {

inline constexpr float kFingerTarget = 72.0f;
inline constexpr float kSmallestText = 18.0f;

// ---- The palette every screen shares.
// Opaque: nothing beneath a panel may read through its text (the dim layer over the room may).
inline constexpr Color kPanelColor{0.96f, 0.94f, 0.90f, 1.0f};
inline constexpr Color kDimColor{0.04f, 0.04f, 0.06f, 0.62f};
inline constexpr Color kBarColor{0.10f, 0.10f, 0.12f, 0.55f};
inline constexpr Color kButtonColor{0.33f, 0.55f, 0.78f, 1.0f};
inline constexpr Color kPlayColor{0.28f, 0.66f, 0.40f, 1.0f};
inline constexpr Color kQuietColor{0.62f, 0.62f, 0.64f, 1.0f};
// A button whose press cannot be taken back (reset, replace with a copy).
inline constexpr Color kDangerColor{0.82f, 0.30f, 0.27f, 1.0f};
inline constexpr Color kWhite{1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr Color kInk{0.12f, 0.12f, 0.14f, 1.0f};

// ---- Descriptions. A member left out takes the default written here; name, rect and the size
// of a text are always given.

struct PanelDesc {
    std::string name;
    GameObject* parent = nullptr;
    Rect rect;
    Color fill = kPanelColor;
    ImageShape shape = ImageShape::Rounded;
};

struct LabelDesc {
    std::string name;
    GameObject* parent = nullptr;
    Rect rect;
    std::string text;
    float size = 0.0f;
    Color color = kInk;
    TextAlign align = TextAlign::Center;
};

// What a tap on a button does: `operation argument` is how a script presses it too.
struct Binding {
    std::string operation;
    std::string argument;
    std::function<void()> action;
};

struct ButtonDesc {
    std::string name;
    GameObject* parent = nullptr;
    Rect rect;
    Color fill = kButtonColor;
    std::string label;
    float size = 0.0f;
    Binding bind;
};

GameObject& MakeObject(Scene& scene, const std::string& name, GameObject* parent, Rect rect);

GameObject& MakePanel(Scene& scene, const PanelDesc& desc);

// A panel over the whole screen, hidden: its dimmed backdrop takes every tap that misses its
// controls.
GameObject& MakeScreenPanel(Scene& scene, const std::string& name);

Text& MakeLabel(Scene& scene, const LabelDesc& desc);

// A plain button: a filled rounded rectangle with its white label, bound as `desc.bind` says.
Button& MakeButton(Scene& scene, ButtonDesc desc);

// The strip along the bottom edge that says why progress is not being saved (SaveNotice), shown
// only while it is so. Made after everything else, so that it lies over the panels too.
void AddSaveNotice(Scene& scene, const SaveFile& save);

// Gives every plain button of the scene (not the round response buttons, not the invisible decoys,
// which make their own sounds) the click of one always-shown "UiSounds" source. Call once, after
// every button is made.
void AddUiClicks(Scene& scene);

}  // namespace qr::widgets
