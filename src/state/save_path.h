// Where the save file lives: the setting `folder` (the file's name) inside the platform's private
// data directory. The launch, the level, the shop and the settings all build their `path` here,
// so the four can never disagree about which file is the player's progress.
#pragma once

#include <string>

#include "engine/platform.h"

namespace qr {

[[nodiscard]] inline std::string SavePath(const Platform& platform, const std::string& folder) {
    return platform.persistentDataPath + folder;
}

}  // namespace qr
