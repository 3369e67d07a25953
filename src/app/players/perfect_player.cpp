#include "app/players/perfect_player.h"

#include "engine/scene.h"
#include "game/names.h"
#include "game/room_objects.h"

namespace qr {

namespace {

bool PressIfUp(Button* button) { return button != nullptr && button->Press(); }

}  // namespace

bool PerfectPlayer::InLevel() const {
    const Scene* scene = engine_.currentScene();
    return scene != nullptr && !engine_.SceneLoadPending() && scene->name() == kMainScene;
}

void PerfectPlayer::Step() {
    const Scene* scene = engine_.currentScene();
    if (scene == nullptr || engine_.SceneLoadPending()) {
        return;
    }
    if (engine_.sceneGeneration() != seenGeneration_) {
        seenGeneration_ = engine_.sceneGeneration();
        buttons_.Build(*scene);
    }
    if (scene->name() == kMenuScene) {
        if (!PressIfUp(buttons_.Pressable(op::kExitRulesPan))) {
            PressIfUp(buttons_.Pressable(op::kPlay));
        }
        return;
    }
    if (scene->name() != kMainScene) {
        return;
    }
    for (const RoomObjectName& object : kRoomObjects) {
        PressIfUp(buttons_.Pressable(object.response));
    }
    if (!PressIfUp(buttons_.Pressable(op::kRestartLevel))) {
        PressIfUp(buttons_.Pressable(op::kRestartLevelLower));
    }
}

}  // namespace qr
