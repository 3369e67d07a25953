// The UI controls. A control is a component on a UI object; the object's `rect` says where it is
// on the reference screen and showing/hiding the object shows/hides the control. Panels are
// plain objects (usually with an Image as background) whose children are the panel's controls.
// Hosts draw every shown control each frame in scene order (later on top) and send taps to the
// topmost shown button under them. Controls hold only what a player is editing; the game's
// components own everything else.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/component.h"
#include "engine/event.h"
#include "engine/types.h"

namespace qr {

class AudioSource;

// Ring: a circle's rim, `ringWidth` thick, drawn from twelve o'clock clockwise over `fillAmount`
// of the full turn (a countdown that empties as the amount falls).
enum class ImageShape { Rect, Rounded, Circle, Ring };

class Image : public Component {
public:
    Image() = default;
    explicit Image(Color fill, ImageShape imageShape = ImageShape::Rect) : color(fill), shape(imageShape) {}

    Color color{1.0f, 1.0f, 1.0f, 1.0f};
    std::string sprite;  // a picture the host draws by this name, or empty for a plain fill
    ImageShape shape = ImageShape::Rect;
    float fillAmount = 1.0f;  // 0..1, how much of a Ring is drawn
    float ringWidth = 6.0f;   // reference-screen units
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
    // Heard on every press that reaches the button (a UI tap's click); none stays silent.
    AudioSource* clickSound = nullptr;
    std::string clickClip{"ui_click"};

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

class Scene;
class GameObject;

// A scrolling area: the descendants of its object show inside `viewport` (reference screen),
// moved up by `offset()`. The scroll is UI state only; it moves the content's rectangles
// themselves, so whatever draws them, hit-tests them or taps them by their centre sees them where
// they are. A part that lies wholly outside the viewport gets an empty rectangle (neither drawn
// nor hit); one that crosses its edge keeps its rectangle, and the host clips its drawing to the
// viewport.
//
// The scene builder lays the content out at offset 0 and calls Adopt() once; the host's wheel and
// drag handling call ScrollBy() (a positive dy reveals what lies further down).
class ScrollView : public Component {
public:
    Rect viewport;
    // Set by its owner while the content must stay where it is: no drag, wheel or script scroll
    // finds it (ScrollViewAt), though ScrollBy and ScrollTo still move it.
    bool holdsStill = false;

    // Takes the current rectangles of every descendant as the layout at offset 0.
    void Adopt();
    void ScrollBy(float dy);
    void ScrollTo(float offset);
    [[nodiscard]] float offset() const { return offset_; }
    // How far the content can scroll: its bottom edge up to the viewport's bottom edge.
    [[nodiscard]] float MaxOffset() const { return maxOffset_; }
    // Moves the view and its content down by `dy` (a panel fitted to a taller screen).
    void Shift(float dy);
    // Whether `point` falls inside the viewport, i.e. the content can be seen there.
    [[nodiscard]] bool Shows(Vec2 point) const { return viewport.Contains(point); }

private:
    void Apply();
    std::vector<std::pair<GameObject*, Rect>> layout_;
    float offset_ = 0.0f;
    float maxOffset_ = 0.0f;
};

// The topmost shown scroll view whose viewport holds `point` and that does not hold still, or
// null (what a wheel turn or a drag starting there scrolls).
[[nodiscard]] ScrollView* ScrollViewAt(const Scene& scene, Vec2 point);
// Fits the scene to a screen `extent` reference units taller than the reference screen above it
// and as much below (0 for the reference shape): every anchored object and its children move to
// their edge, a Fill object grows over the whole height. Moves only by the change since the last
// call, so the host may call it every frame.
void FitToScreen(Scene& scene, float extent);
// The scroll view that `object` lies in, or null.
[[nodiscard]] const ScrollView* EnclosingScrollView(const GameObject& object);
// Whether `object` is scrolled away at `point`: it lies in a scroll view whose viewport does not
// hold the point, so a tap there must not reach it.
[[nodiscard]] bool ScrolledAwayAt(const GameObject& object, Vec2 point);

}  // namespace qr
