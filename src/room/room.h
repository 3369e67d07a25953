// The room as both scenes show it: walls, floor, ceiling and the furniture, drawn with the sixteen
// shared room materials; the nine room objects with what the level needs on them (animation clip,
// light, animator with "Use", audio sources); the six furniture items (hidden), the standard
// television and lamp; the boss, the chair and the main camera. The level ("Main") and the menu
// ("Menu") both call BuildRoom; the level adds its timers and buttons on top.
#pragma once

#include <array>
#include <vector>

#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/material.h"
#include "engine/scene.h"
#include "game/room_object_names.h"
#include "state/save_system.h"

namespace qr {

// Where the main camera stands and what it looks at: from just inside the front of the room, so
// the portrait screen holds the ceiling fan and lamp at the top, the boss in the middle and the
// armchair and the television below, every room object well inside the screen.
inline constexpr Vec3 kRoomCameraPosition{0.0f, 1.9f, 3.6f};
inline constexpr Vec3 kRoomCameraTarget{0.0f, 1.1f, -2.0f};
inline constexpr float kRoomCameraFieldOfView = 70.0f;

// The shared room material of a colour category ("_Walls", "_Floor", ...). Created on first use,
// then kept by the engine for the life of the application.
[[nodiscard]] Material& RoomMaterial(Engine& engine, Category category);

struct Room {
    GameObject* root = nullptr;
    // By room-object index: first light (lamp), second light, curtain, fan, telephone, armchair,
    // television, food, medicine.
    std::array<GameObject*, kRoomObjectCount> objects{};
    // Furniture items by slot 0..5, hidden when built. Slot 4 carries what room object 0 needs
    // (animation clip and audio source) so it can take the first light's part.
    std::array<GameObject*, kFurnitureCount> furniture{};
    // The standard lamp is room object 0 itself: it is hidden only while furniture item 4 takes
    // its part. The standard television is the set drawn under room object 6, which carries the
    // sound and stays shown when item 1 (also drawn under room object 6) replaces the set.
    GameObject* oldTV = nullptr;
    GameObject* oldLamp = nullptr;
    GameObject* boss = nullptr;    // animator: "Disturbed", "WakeUp"
    GameObject* chair = nullptr;   // animator: "Use"
    GameObject* camera = nullptr;  // Camera + animator "Use"
};

[[nodiscard]] Room BuildRoom(Scene& scene);

// Whether furniture item `slot` is in use; an entry the record lacks counts as not in use.
[[nodiscard]] inline bool FurnitureInUse(const std::vector<bool>& inUse, std::size_t slot) {
    return slot < inUse.size() && inUse[slot];
}

// The steps both scenes' furniture refresh share: each of the six items shown while in use and
// hidden otherwise, the standard television hidden while item 1 is in use and the standard lamp
// while item 4 is. It never shows the standard objects: they are shown when the scene loads.
void ShowFurnitureInUse(const std::vector<bool>& inUse, const std::array<GameObject*, kFurnitureCount>& items, GameObject* oldTV,
                        GameObject* oldLamp);

// The furniture fields the scene sets on every component that shows or hides furniture (the
// level controller, the menu and the shop), under the names they have on each of them.
struct SceneFurniture {
    std::array<GameObject*, kFurnitureCount> additiveFurniture{};
    GameObject* OldTV = nullptr;
    GameObject* OldLamp = nullptr;

    void ShowInUse(const std::vector<bool>& inUse) const { ShowFurnitureInUse(inUse, additiveFurniture, OldTV, OldLamp); }
};

}  // namespace qr
