/*
 * Reads whole numbers off labels by a strict parse, where an empty result means no number, and
 * tests panel membership by climbing parent links.
 */
#include "app/players/screen_reading.h"

#include <charconv>

#include "engine/ui.h"

namespace qr::players {

std::optional<int> ParseInt(std::string_view text) {
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character it cannot use, so the end check turns "12x" into
    // nothing; a leading space, a plus sign or an overflow fails through ec.
    if (ec != std::errc{} || end != text.data() + text.size() || text.empty()) {
        return std::nullopt;
    }
    return value;
}

std::optional<int> LabelNumber(const Scene& scene, const std::string& objectName) {
    const GameObject* object = scene.Find(objectName);
    if (object == nullptr) {
        return std::nullopt;
    }
    const Text* text = object->GetComponent<Text>();
    return text != nullptr ? ParseInt(text->text) : std::nullopt;
}

bool IsUnder(const GameObject& object, const GameObject& ancestor) {
    for (const GameObject* o = &object; o != nullptr; o = o->parent()) {
        if (o == &ancestor) {
            return true;
        }
    }
    return false;
}

}  // namespace qr::players
