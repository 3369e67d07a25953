// The game as the hosts see it: the settings the scenes are configured with, the one save record,
// and the registration of the three scenes with the engine. A host creates the record and the
// engine, calls RegisterGameScenes() and loads kLaunchScene.
#pragma once

#include <string>

#include "engine/engine.h"
#include "game/names.h"
#include "state/save_file.h"
#include "state/save_system.h"

namespace qr {

// Configuration the scenes are built with (what a scene editor would hold as settings).
struct GameSettings {
    std::string folder{"progress.sav"};  // the save file's name inside the data directory
    std::string storePageUrl{"https://play.google.com/store/apps/details?id=com.quietroom.game"};
    std::string rewardedAdUnitId{"quietroom-rewarded-x3"};
};

// Everything a scene builder needs besides the scene itself. Lives as long as the engine.
struct GameContext {
    SaveSystem& record;
    GameSettings settings;
    SaveFile& save;  // the run's save: its path is the data directory + settings.folder
};

void RegisterGameScenes(Engine& engine, GameContext& context);

// The game may be closed now (a phone's tab hidden): what the scene holds that no save has written
// yet is saved (a colour picked in the shop). Nothing when there is none.
void SaveBeforeLeaving(Scene& scene);

// The builders, one per scene file.
void BuildLaunchScene(Scene& scene, GameContext& context);
void BuildMenuScene(Scene& scene, GameContext& context);
void BuildMainScene(Scene& scene, GameContext& context);

}  // namespace qr
