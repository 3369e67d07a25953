// ObjectProperties: the response timer of one room object. While the object is disturbed it
// counts game time down from 3 seconds; when it runs out the level ends.
//
// Who calls it, and when: the engine calls Update() every frame for every shown room object (and
// for the floor lamp when it stands in for the first light). The scheduler (Main::CoolDown) sets
// needToTick; a response resets both fields; the level end clears needToTick on every room object.
#pragma once

#include "engine/component.h"

namespace qr {

class Main;

class ObjectProperties : public Component {
public:
    bool needToTick = false;       // disturbed: the timer runs
    float timeLeftToClick = 3.0f;  // seconds of game time left to respond
    Main* mainScript = nullptr;    // the scene's level controller

    void Update(float dt) override;

private:
    // The object's time has run out: ends the level, unless it has already ended.
    void EndIt();
};

}  // namespace qr
