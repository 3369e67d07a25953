// Placeholder until the scene is built.
#include "scenes/game.h"

namespace qr {

void BuildLaunchScene(Scene& /*scene*/, GameContext& /*context*/) {}

}  // namespace qr
