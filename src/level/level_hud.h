// LevelHud: what the level shows at a glance besides the score: a ring round every shown response
// button that empties as its room object's 3 seconds run out (gold, or dark where gold would melt
// into the player's button colour), a heart per life left in the top bar, and a "+1" that rises
// from an answered object and fades. It only reads the level's state (each room object's
// ObjectProperties, Main's lives, buttons and record) and never changes it.
//
// Who calls it, and when: the engine calls Start() when the level starts and Update() every frame;
// it sits on an object that is always shown, so a ring is already full in the frame its button
// shows again. The scene sets every field.
#pragma once

#include <array>

#include "engine/component.h"
#include "engine/ui.h"
#include "game/room_object_names.h"

namespace qr {

class Main;

class LevelHud : public Component {
public:
    static constexpr int kHearts = 3;
    static constexpr float kResponseSeconds = 3.0f;  // a full ring: the time a disturbed object gives

    Main* mainScript = nullptr;
    std::array<Image*, kRoomObjectCount> rings{};    // Ring images, by room-object index
    std::array<Image*, kHearts> hearts{};            // left to right
    std::array<Text*, kRoomObjectCount> plusOnes{};  // the "+1" of each room object, hidden at rest
    Color heartColor{0.9f, 0.2f, 0.25f, 1.0f};
    Color lostHeartColor{1.0f, 1.0f, 1.0f, 0.22f};
    Color ringColor{1.0f, 0.78f, 0.15f, 1.0f};
    Color darkRingColor{0.10f, 0.10f, 0.12f, 1.0f};
    static constexpr float kPlusOneSeconds = 0.7f;  // how long a "+1" rises before it is gone
    static constexpr float kPlusOneRise = 70.0f;    // how far, in reference-screen units

    void Start() override;
    void Update(float dt) override;

    // The ring's colour round a button of colour `button`: gold while it stands out from the
    // button, the dark one where it would not (yellow, green, pink, white buttons).
    [[nodiscard]] Color RingColorOn(Color button) const;

    // The share of the 3 seconds room object `index` has left: 1 when it is not counting down.
    [[nodiscard]] float TimeShareLeft(int index) const;
    // The hearts shown full: the lives left, none once the last decoy has ended the level.
    [[nodiscard]] int HeartsShown() const;

private:
    void UpdatePlusOnes(float dt);

    std::array<bool, kRoomObjectCount> wasDisturbed_{};
    std::array<float, kRoomObjectCount> plusOneAge_{};
};

// How far apart two colours stand in brightness, as a contrast ratio from 1 (none) to 21 (black
// on white), from their relative luminances.
[[nodiscard]] float ContrastRatio(Color a, Color b);
// Below this the ring does not stand out from its button.
inline constexpr float kRingContrast = 2.5f;

}  // namespace qr
