// The game as the hosts see it: the scene context (blocks/scene_context.h: the settings the scenes
// are configured with, the one save record) and the registration of the three scenes with the
// engine. A host creates the record and the engine, calls RegisterGameScenes() and loads kLaunchScene.
#pragma once

#include "blocks/scene_context.h"
#include "engine/engine.h"
#include "game/names.h"

namespace qr {

void RegisterGameScenes(Engine& engine, GameContext& context);

// The game may be closed now (a phone's tab hidden): what the scene holds that no save has written
// yet is saved (a colour picked in the shop). Nothing when there is none.
void SaveBeforeLeaving(Scene& scene);

// The launch scene's builder; the room's and the menu's live beside their behaviour
// (level/level_scene.h, menu/menu_scene.h).
void BuildLaunchScene(Scene& scene, GameContext& context);

}  // namespace qr
