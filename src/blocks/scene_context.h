// What every scene's builder is handed: the settings the scenes are configured with, the one
// save record and the run's save file. Below the screens' folders, so that level/, menu/ and
// settings/ build their screens from it without reaching up to the scene table (scenes/game.h),
// which names them all.
#pragma once

#include <string>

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

}  // namespace qr
