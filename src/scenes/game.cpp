/*
 * Hands the engine one builder callback per scene name; no scene is built here.
 */
#include "scenes/game.h"

namespace qr {

void RegisterGameScenes(Engine& engine, GameContext& context) {
    // The callbacks hold context by reference, so it must outlive them.
    engine.RegisterScene(kLaunchScene, [&context](Scene& scene) { BuildLaunchScene(scene, context); });
    engine.RegisterScene(kMenuScene, [&context](Scene& scene) { BuildMenuScene(scene, context); });
    engine.RegisterScene(kMainScene, [&context](Scene& scene) { BuildMainScene(scene, context); });
}

}  // namespace qr
