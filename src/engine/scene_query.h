// Finding a scene's buttons by what they call: scripts and tests press "Furniture 3" the way a
// player taps the button bound to it.
#pragma once

#include <string>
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

// The button a tap on that binding reaches: the last pressable one in scene order (the topmost),
// else the first one bound at all (so callers can say why it could not be pressed), else null.
[[nodiscard]] inline Button* FindButton(const Scene& scene, const std::string& operation, const std::string& argument) {
    const std::vector<Button*> all = FindButtons(scene, operation, argument);
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        if ((*it)->IsPressable()) {
            return *it;
        }
    }
    return all.empty() ? nullptr : all.front();
}

}  // namespace qr
