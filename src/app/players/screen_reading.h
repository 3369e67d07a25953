// What a player reads off the screen: a label's number (the coins, a price tag) and whether a
// control lies on a panel. The bot goes by these, never by the components' state.
//
// Who uses it: the level player (the coins on the end panel) and the menu visitor (the purse,
// the prices), between frames.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/game_object.h"
#include "engine/scene.h"

namespace qr::players {

// The whole of `text` as a number, or nothing.
[[nodiscard]] std::optional<int> ParseInt(std::string_view text);

// A label's number as it is on the screen, or nothing when the label is not there or not a number.
[[nodiscard]] std::optional<int> LabelNumber(const Scene& scene, const std::string& objectName);

// Whether `object` is `ancestor` or lies under it.
[[nodiscard]] bool IsUnder(const GameObject& object, const GameObject& ancestor);

}  // namespace qr::players
