// The nine room objects as data: for each index (the names and response operations of
// game/room_object_names.h), what the scheduler does to disturb it and what its response does to
// restore it. Main's nine response
// operations and its scheduler walk this one table instead of nine copies of the same steps.
//
// Used by Main (level/level_main.h) only: Disturb() from CoolDown, Restore() and AfterReset() from the
// response operations. Each step looks its component up on the room object (animator, audio
// source) or on it or beneath it (animation clip, light), so a furniture item that takes a room
// object's place (the floor lamp as index 0) is worked on the same way.
#pragma once

#include <array>
#include <cstddef>

#include "game/room_object_names.h"

namespace qr {

class GameObject;

struct RoomObjectRule {
    void (*disturb)(GameObject& object);     // by the scheduler, before its button shows
    void (*restore)(GameObject& object);     // by the response, before the timer reset
    void (*afterReset)(GameObject& object);  // by the response, after the timer reset (or null)
};

// By room-object index: first light (lamp), second light, curtain, fan, telephone, armchair,
// television, food, medicine.
[[nodiscard]] const std::array<RoomObjectRule, kRoomObjectCount>& RoomObjectRules();

}  // namespace qr
