// LevelHud: what the level shows at a glance besides the score: a ring round every shown response
// button that empties as its room object's 3 seconds run out, and a heart per life left in the
// top bar. It only reads the level's state (each room object's ObjectProperties, Main's lives)
// and never changes it.
//
// Who calls it, and when: the engine calls Update() every frame; it sits on an object that is
// always shown, so a ring is already full in the frame its button shows again. The scene sets
// every field.
#pragma once

#include <array>

#include "engine/component.h"
#include "engine/ui.h"
#include "game/room_objects.h"

namespace qr {

class Main;

class LevelHud : public Component {
public:
    static constexpr int kHearts = 3;
    static constexpr float kResponseSeconds = 3.0f;  // a full ring: the time a disturbed object gives

    Main* mainScript = nullptr;
    std::array<Image*, kRoomObjectCount> rings{};  // Ring images, by room-object index
    std::array<Image*, kHearts> hearts{};          // left to right
    Color heartColor{0.9f, 0.2f, 0.25f, 1.0f};
    Color lostHeartColor{1.0f, 1.0f, 1.0f, 0.22f};

    void Update(float dt) override;

    // The share of the 3 seconds room object `index` has left: 1 when it is not counting down.
    [[nodiscard]] float TimeShareLeft(int index) const;
    // The hearts shown full: the lives left, none once the last decoy has ended the level.
    [[nodiscard]] int HeartsShown() const;
};

}  // namespace qr
