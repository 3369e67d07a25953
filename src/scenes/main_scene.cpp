// Placeholder until the scene is built.
#include "scenes/game.h"

namespace qr {

void BuildMainScene(Scene& /*scene*/, GameContext& /*context*/) {}

}  // namespace qr
