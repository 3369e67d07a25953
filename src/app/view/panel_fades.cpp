#include "app/view/panel_fades.h"

#include <algorithm>
#include <iterator>

#include "engine/engine.h"
#include "engine/ui.h"
#include "game/names.h"

namespace qr::view {

namespace {

bool RevealsSlowly(const GameObject& object) {
    return std::any_of(std::begin(panels::kSlowReveal), std::end(panels::kSlowReveal),
                       [&](const char* name) { return object.name() == name; });
}

// A panel that shows and hides as a whole (a plain object with a background and content, not a
// button): it fades rather than pops.
bool IsFadingPanel(const GameObject& object) {
    return !object.children().empty() && object.GetComponent<Image>() != nullptr && object.GetComponent<Button>() == nullptr;
}

}  // namespace

bool PanelFades::Track(const Scene& scene, double now) {
    bool fresh = false;
    if (!tracking_ || scene.engine().sceneGeneration() != generation_) {
        fades_.clear();
        generation_ = scene.engine().sceneGeneration();
        tracking_ = true;
        fresh = true;
    }
    for (const auto& object : scene.objects()) {
        if (!IsFadingPanel(*object)) {
            continue;
        }
        auto [it, added] = fades_.try_emplace(object.get(), Fade{object->activeSelf(), -1.0e9});
        if (!added && it->second.shown != object->activeSelf()) {
            it->second.shown = object->activeSelf();
            it->second.changedAt = now;
        }
    }
    return fresh;
}

float PanelFades::OpacityOf(const GameObject& object, double now) const {
    float opacity = 1.0f;
    for (const GameObject* o = &object; o != nullptr; o = o->parent()) {
        const auto it = fades_.find(o);
        if (it == fades_.end()) {
            if (!o->activeSelf()) {
                return 0.0f;
            }
            continue;
        }
        const double since = now - it->second.changedAt;
        const auto t = static_cast<float>(since / kPanelFadeSeconds);
        if (it->second.shown && RevealsSlowly(*o)) {
            opacity *= std::clamp(static_cast<float>((since - kRevealDelaySeconds) / kRevealSeconds), 0.0f, 1.0f);
        } else {
            opacity *= it->second.shown ? std::clamp(t, 0.0f, 1.0f) : std::clamp(1.0f - t, 0.0f, 1.0f);
        }
        if (opacity <= 0.0f) {
            return 0.0f;
        }
    }
    return opacity;
}

bool PanelFades::InFull(const GameObject& object, double now) const {
    for (const GameObject* o = &object; o != nullptr; o = o->parent()) {
        if (!IsFadingPanel(*o)) {
            continue;
        }
        // A panel shown since the last frame drawn has not been seen at all: not yet noted, or
        // noted as hidden (and a hidden one would read as fully faded out, not as shown).
        const auto it = fades_.find(o);
        if (tracking_ && (it == fades_.end() || !it->second.shown)) {
            return false;
        }
    }
    return OpacityOf(object, now) >= 1.0f;
}

}  // namespace qr::view
