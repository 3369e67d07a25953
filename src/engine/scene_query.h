// Finding a scene's buttons by what they call: scripts and tests press "Furniture 3" the way a
// player taps the button bound to it, and the window's keys, the bot and the benchmark's player
// find the button they press the same way. One rule decides which button a binding reaches
// (TopmostPressable); the scan (FindButton) and the index (ButtonIndex) both apply it.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/scene.h"
#include "engine/ui.h"

namespace qr {

// Every button of the scene bound to `operation` with `argument`, shown or hidden, in scene order.
[[nodiscard]] inline std::vector<Button*> FindButtons(const Scene& scene, const std::string& operation,
                                                      const std::string& argument) {
    std::vector<Button*> found;
    for (Button* button : scene.FindComponents<Button>()) {
        if (button->binding.operation == operation && button->binding.argument == argument) {
            found.push_back(button);
        }
    }
    return found;
}

// Of the buttons bound to one binding, in scene order, the one a tap on it reaches: the last
// pressable one (the topmost), or null when none can be pressed.
[[nodiscard]] inline Button* TopmostPressable(const std::vector<Button*>& bound) {
    for (auto it = bound.rbegin(); it != bound.rend(); ++it) {
        if ((*it)->IsPressable()) {
            return *it;
        }
    }
    return nullptr;
}

// The button a tap on that binding reaches, else the first one bound at all (so callers can say
// why it could not be pressed), else null.
[[nodiscard]] inline Button* FindButton(const Scene& scene, const std::string& operation, const std::string& argument) {
    const std::vector<Button*> all = FindButtons(scene, operation, argument);
    Button* reached = TopmostPressable(all);
    return reached != nullptr || all.empty() ? reached : all.front();
}

// The button a tap on that binding reaches, or null when none can be pressed now.
[[nodiscard]] inline Button* FindPressableButton(const Scene& scene, const std::string& operation,
                                                 const std::string& argument = "") {
    return TopmostPressable(FindButtons(scene, operation, argument));
}

// The buttons of one scene by binding, gathered once (when a player enters the scene): for a
// caller that looks every frame, a scan through every component of the scene would cost more
// than the frame itself. Valid while the scene lives; buttons are never added to a started scene.
class ButtonIndex {
public:
    void Build(const Scene& scene) {
        byBinding_.clear();
        for (Button* button : scene.FindComponents<Button>()) {
            byBinding_[{button->binding.operation, button->binding.argument}].push_back(button);
        }
    }
    // Every button bound to that binding, in scene order (empty when none is). Stays valid
    // until the next Build(): a caller may keep it to skip the look-up every frame.
    [[nodiscard]] const std::vector<Button*>& Bound(const std::string& operation, const std::string& argument = "") const {
        static const std::vector<Button*> kNone;
        const auto it = byBinding_.find({operation, argument});
        return it == byBinding_.end() ? kNone : it->second;
    }
    // What FindPressableButton would find, without the scan.
    [[nodiscard]] Button* Pressable(const std::string& operation, const std::string& argument = "") const {
        return TopmostPressable(Bound(operation, argument));
    }

private:
    std::map<std::pair<std::string, std::string>, std::vector<Button*>> byBinding_;
};

}  // namespace qr
