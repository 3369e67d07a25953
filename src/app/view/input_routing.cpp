#include "app/view/input_routing.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "engine/game_object.h"
#include "engine/scene_query.h"

namespace qr::view {

namespace {

// Below this alpha an image is a tap area's tint, not something the player sees as a surface.
constexpr float kOpaqueAlpha = 0.02f;

bool PressIfPressable(Button* button) { return button != nullptr && button->IsPressable() && button->Press(); }

// A key reaches the button a tap on it would: none behind an open panel, none not yet seen.
bool PressReached(const Scene& scene, const char* operation, const std::string& argument, const Sight& sight) {
    Button* button = FindPressableButton(scene, operation, argument);
    return button != nullptr && !BehindOpenPanel(scene, *button) && sight.Sees(button->gameObject()) &&
           PressIfPressable(button);
}

bool IsAncestorOf(const GameObject& ancestor, const GameObject& object) {
    for (const GameObject* o = object.parent(); o != nullptr; o = o->parent()) {
        if (o == &ancestor) {
            return true;
        }
    }
    return false;
}

}  // namespace

bool HitsObject(const GameObject& object, Vec2 point) {
    const Rect& r = object.rect;
    if (r.size.x <= 0.0f || r.size.y <= 0.0f) {
        return false;
    }
    const Button* button = object.GetComponent<Button>();
    if (button != nullptr && button->style == ButtonStyle::Round) {
        const float radius = std::min(r.size.x, r.size.y) * 0.5f;
        const float dx = point.x - r.center.x;
        const float dy = point.y - r.center.y;
        return dx * dx + dy * dy <= radius * radius;
    }
    return r.Contains(point);
}

bool IsOpenPanel(const GameObject& object) {
    const std::string& name = object.name();
    return std::any_of(std::begin(panels::kModal), std::end(panels::kModal), [&](const char* n) { return name == n; }) &&
           object.activeInHierarchy();
}

bool AnyOpenPanel(const Scene& scene) {
    const auto& objects = scene.objects();
    return std::any_of(objects.begin(), objects.end(), [](const auto& object) { return IsOpenPanel(*object); });
}

PointTarget TargetUnderPoint(const Scene& scene, Vec2 point) {
    const auto& objects = scene.objects();
    for (auto it = objects.rbegin(); it != objects.rend(); ++it) {
        const GameObject& object = **it;
        if (!object.activeInHierarchy()) {
            continue;
        }
        if (HitsObject(object, point)) {
            if (object.GetComponent<Slider>() != nullptr || object.GetComponent<ColorPicker>() != nullptr) {
                return PointTarget{nullptr, true};
            }
            if (Button* button = object.GetComponentInParent<Button>()) {
                // The button itself or a picture or label lying on it: the button decides. One that
                // cannot be pressed still takes the tap, as a greyed-out button does.
                return PointTarget{button->IsPressable() ? button : nullptr, false};
            }
            const Image* image = object.GetComponent<Image>();
            if (image != nullptr && image->color.a > kOpaqueAlpha) {
                return {};  // a panel or picture covers whatever lies beneath
            }
        }
        // Everything drawn before an open panel lies behind it, wherever the tap is. (Its own
        // controls are drawn after it, so the walk has seen them already.)
        if (IsOpenPanel(object)) {
            return {};
        }
    }
    return {};
}

Button* ButtonUnderPoint(const Scene& scene, Vec2 point) { return TargetUnderPoint(scene, point).button; }

bool OnImGuiControl(const Scene& scene, Vec2 point) { return TargetUnderPoint(scene, point).imguiControl; }

bool BehindOpenPanel(const Scene& scene, const Button& button) {
    const GameObject& self = button.gameObject();
    const auto& objects = scene.objects();
    bool above = false;
    for (const auto& object : objects) {
        if (object.get() == &self) {
            above = true;
            continue;
        }
        if (above && IsOpenPanel(*object) && !IsAncestorOf(*object, self)) {
            return true;
        }
    }
    return false;
}

bool PressRoomObject(const Scene& scene, int index, const Sight& sight) {
    if (index < 0 || index >= static_cast<int>(kRoomObjects.size())) {
        return false;
    }
    const RoomObjectName& object = kRoomObjects[static_cast<std::size_t>(index)];
    return PressReached(scene, object.response, "", sight) || PressReached(scene, op::kDecoy, object.decoyArg, sight);
}

bool PressEscape(const Scene& scene, const Sight& sight) {
    // A paused level shows its resume button; a running one its pause button.
    if (PressReached(scene, op::kPauseGame, arg::kFalse, sight) || PressReached(scene, op::kPauseGame, arg::kTrue, sight)) {
        return true;
    }
    // The level's end: the thanks for watching first (it lies over the end panel), then the menu.
    if (PressReached(scene, op::kCloseYouEarnedX3, "", sight) || PressReached(scene, op::kGoToMenu, "", sight)) {
        return true;
    }
    Button* topmost = nullptr;
    for (Button* button : scene.FindComponents<Button>()) {
        const bool closes = std::any_of(kMenuCloseOperations.begin(), kMenuCloseOperations.end(),
                                        [&](const char* op) { return button->binding.operation == op; });
        if (closes && button->IsPressable() && sight.Sees(button->gameObject())) {
            topmost = button;  // scene order: a later one is drawn on top
        }
    }
    return PressIfPressable(topmost);
}

bool PauseWhileNobodyLooks(const Scene& scene, bool videoShowing) {
    Button* pause = FindPressableButton(scene, op::kPauseGame, arg::kTrue);
    if (pause == nullptr || videoShowing || BehindOpenPanel(scene, *pause)) {
        return false;
    }
    return pause->Press();
}

bool PressMainButton(const Scene& scene, const Sight& sight) {
    return std::any_of(kMainButtons.begin(), kMainButtons.end(),
                       [&](const MainButton& main) { return PressReached(scene, main.operation, main.argument, sight); });
}

}  // namespace qr::view
