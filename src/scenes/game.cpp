#include "scenes/game.h"

#include "level/level_scene.h"
#include "menu/menu_scene.h"
#include "menu/shop.h"
#include "settings/settings_panel.h"

namespace qr {

void RegisterGameScenes(Engine& engine, GameContext& context) {
    engine.RegisterScene(kLaunchScene, [&context](Scene& scene) { BuildLaunchScene(scene, context); });
    engine.RegisterScene(kMenuScene, [&context](Scene& scene) {
        SettingsPanels settings;
        BuildMenuScene(scene, context, settings);
    });
    engine.RegisterScene(kMainScene, [&context](Scene& scene) { BuildMainScene(scene, context); });
}

void SaveBeforeLeaving(Scene& scene) {
    if (scene.name() != kMenuScene) {
        return;
    }
    if (Shop* shop = scene.FindComponent<Shop>(); shop != nullptr) {
        shop->SavePickedColour();
    }
}

}  // namespace qr
