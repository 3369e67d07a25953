// The UI controls. A control is a component on a UI object; the object's `rect` says where it is
// on the reference screen and showing/hiding the object shows/hides the control. Panels are
// plain objects (usually with an Image as background) whose children are the panel's controls.
// Hosts draw every shown control each frame in scene order (later on top) and send taps to the
// topmost shown button under them. Controls hold only what a player is editing; the game's
// components own everything else.
#pragma once

#include <functional>
#include <string>

#include "engine/component.h"
#include "engine/event.h"
#include "engine/types.h"

namespace qr {

enum class ImageShape { Rect, Rounded, Circle };

class Image : public Component {
public:
    Image() = default;
    explicit Image(Color fill, ImageShape imageShape = ImageShape::Rect) : color(fill), shape(imageShape) {}

    Color color{1.0f, 1.0f, 1.0f, 1.0f};
    std::string sprite;  // a picture the host draws by this name, or empty for a plain fill
    ImageShape shape = ImageShape::Rect;
};

enum class TextAlign { Left, Center, Right };

class Text : public Component {
public:
    Text() = default;
    explicit Text(std::string label, float size = 24.0f) : text(std::move(label)), fontSize(size) {}

    std::string text;
    float fontSize = 24.0f;  // reference-screen units
    Color color{0.1f, 0.1f, 0.12f, 1.0f};
    TextAlign align = TextAlign::Center;
};

// What a button calls: an operation of a component, with an optional argument as written in a
// script ("Furniture 3", "PauseGame true"). Scripts press a button by its binding.
struct ButtonBinding {
    std::string operation;
    std::string argument;

    [[nodiscard]] std::string ToString() const { return argument.empty() ? operation : operation + " " + argument; }
};

enum class ButtonStyle {
    Normal,     // a filled rectangle in its Image colour with its label
    Round,      // a filled circle (the response buttons)
    Invisible,  // a tap area that draws nothing (the decoys)
};

class Button : public Component {
public:
    bool interactable = true;
    ButtonBinding binding;
    std::function<void()> onClick;
    ButtonStyle style = ButtonStyle::Normal;

    void Bind(std::string operation, std::string argument, std::function<void()> action) {
        binding = ButtonBinding{std::move(operation), std::move(argument)};
        onClick = std::move(action);
    }

    // Shown, enabled and interactable: a tap would reach it.
    [[nodiscard]] bool IsPressable() const;
    // Taps the button: calls its action if pressable. Returns whether it did.
    bool Press();
};

class Slider : public Component {
public:
    float minValue = 0.0f;
    float maxValue = 1.0f;
    Event<float> onValueChanged;

    [[nodiscard]] float value() const { return value_; }
    // Clamps to the range; raises onValueChanged when the value changes. NaN is ignored.
    void SetValue(float v);

private:
    float value_ = 0.0f;
};

// A highlight drawn around its object's rectangle while enabled.
class Outline : public Component {
public:
    Color effectColor{0.0f, 0.0f, 0.0f, 1.0f};
    float width = 4.0f;
};

// The shop's colour picker: holds the current colour; Pick() is what its user interface calls
// when the player picks one, raising onColorPicked.
class ColorPicker : public Component {
public:
    Color color{1.0f, 1.0f, 1.0f, 1.0f};
    Event<Color> onColorPicked;

    void Pick(Color picked) {
        color = picked;
        onColorPicked.Raise(picked);
    }
};

}  // namespace qr
