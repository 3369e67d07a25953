// Placeholder until the scene is built.
#include "scenes/game.h"

namespace qr {

void BuildMenuScene(Scene& /*scene*/, GameContext& /*context*/) {}

}  // namespace qr
