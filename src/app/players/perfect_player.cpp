#include "app/players/perfect_player.h"

#include "engine/scene.h"
#include "game/names.h"
#include "game/room_object_names.h"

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
        responses_.clear();
        for (const RoomObjectName& object : kRoomObjects) {
            responses_.push_back(&buttons_.Bound(object.response));
        }
        // Should the level end all the same, a new one starts.
        restarts_ = {&buttons_.Bound(op::kRestartLevel)};
    }
    if (scene->name() == kMenuScene) {
        // Play is pressable under the first run's rules; closing them only when it is not
        // saves the record once more for nothing.
        if (!PressIfUp(buttons_.Pressable(op::kPlay))) {
            PressIfUp(buttons_.Pressable(op::kExitRulesPan));
        }
        return;
    }
    if (scene->name() != kMainScene) {
        return;
    }
    for (const std::vector<Button*>* bound : responses_) {
        PressIfUp(TopmostPressable(*bound));
    }
    for (const std::vector<Button*>* bound : restarts_) {
        if (PressIfUp(TopmostPressable(*bound))) {
            break;
        }
    }
}

}  // namespace qr
