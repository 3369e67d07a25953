// The room scene's builder (level_scene.cpp): the layout of the level's screen, wired to the
// level's components in this folder.
#pragma once

#include "blocks/scene_context.h"
#include "engine/scene.h"

namespace qr {

void BuildMainScene(Scene& scene, GameContext& context);

}  // namespace qr
