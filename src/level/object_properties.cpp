#include "level/object_properties.h"

#include <string>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "level/level_main.h"

namespace qr {

void ObjectProperties::Update(float dt) {
    if (needToTick) {
        timeLeftToClick -= dt;
    }
    // Checked whether or not the object is disturbed, and at exactly 0 too.
    if (timeLeftToClick <= 0.0f) {
        EndIt();
    }
}

void ObjectProperties::EndIt() {
    if (mainScript == nullptr || mainScript->alreadyEndedLevel) {
        return;
    }
    mainScript->alreadyEndedLevel = true;
    needToTick = false;
    timeLeftToClick = 3.0f;
    mainScript->EndLevel();
    engine().Log("level ended by " + gameObject().name());
}

}  // namespace qr
