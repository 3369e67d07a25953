// The nine room objects by index, as every part of the game names them: the object's name in the
// room, the operation its response button is bound to, and its decoy's binding (the decoy
// operation with the index as argument). The level's rules (level/room_objects.h), the scene
// builders, the window's number keys and the bot all walk this one table.
#pragma once

#include <array>
#include <cstddef>

namespace qr {

inline constexpr std::size_t kRoomObjectCount = 9;

struct RoomObjectName {
    int index = 0;
    const char* name = "";      // the room object's scene object
    const char* response = "";  // the operation of its response button
    const char* decoyArg = "";  // the argument of its decoy button (op::kDecoy)
};

// By room-object index: first light (lamp), second light, curtain, fan, telephone, armchair,
// television, food, medicine.
inline constexpr std::array<RoomObjectName, kRoomObjectCount> kRoomObjects = {{
    {0, "Lamp", "OnClickLightN1", "0"},
    {1, "Light", "OnClickLightN2", "1"},
    {2, "Curtain", "OnClickShtora", "2"},
    {3, "Fan", "OnClickVentilator", "3"},
    {4, "Telephone", "OnClickTelefon", "4"},
    {5, "Armchair", "OnClickKreslo", "5"},
    {6, "Television", "OnClickTV", "6"},
    {7, "Food", "OnClickFood", "7"},
    {8, "Medicine", "OnClickMed", "8"},
}};

}  // namespace qr
