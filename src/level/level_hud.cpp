#include "level/level_hud.h"

#include <algorithm>
#include <cmath>

#include "engine/game_object.h"
#include "level/level_main.h"
#include "level/object_properties.h"

namespace qr {

namespace {

// Undoes the sRGB curve per channel before weighting. The weights add up to 1, so black gives 0
// and white gives 1.
float Luminance(Color c) {
    const auto linear = [](float v) { return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f); };
    return 0.2126f * linear(c.r) + 0.7152f * linear(c.g) + 0.0722f * linear(c.b);
}

}  // namespace

float ContrastRatio(Color a, Color b) {
    const float la = Luminance(a);
    const float lb = Luminance(b);
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

// Gold on a white button gives about 1.05 / 0.67 = 1.6, under the limit of 2.5, so the dark colour
// is used.
Color LevelHud::RingColorOn(Color button) const {
    return ContrastRatio(ringColor, button) >= kRingContrast ? ringColor : darkRingColor;
}

void LevelHud::Start() {
    if (mainScript == nullptr || mainScript->saveData == nullptr) {
        return;
    }
    const Color colour = RingColorOn(mainScript->saveData->buttonsColor);
    for (Image* ring : rings) {
        if (ring != nullptr) {
            ring->color = colour;
        }
    }
}

float LevelHud::TimeShareLeft(int index) const {
    const ObjectProperties* timer = mainScript != nullptr ? mainScript->PropertiesOf(index) : nullptr;
    if (timer == nullptr) {
        return 1.0f;
    }
    return std::clamp(timer->timeLeftToClick / kResponseSeconds, 0.0f, 1.0f);
}

int LevelHud::HeartsShown() const {
    if (mainScript == nullptr) {
        return kHearts;
    }
    // The last decoy ends the level without lowering livesLeft, which would otherwise still show a
    // heart.
    if (mainScript->endCause() == LevelEndCause::LastDecoy) {
        return 0;
    }
    return std::clamp(mainScript->livesLeft, 0, kHearts);
}

void LevelHud::UpdatePlusOnes(float dt) {
    for (std::size_t i = 0; i < plusOnes.size(); ++i) {
        const ObjectProperties* timer = mainScript != nullptr ? mainScript->PropertiesOf(static_cast<int>(i)) : nullptr;
        const bool disturbed = timer != nullptr && timer->needToTick;
        // An answer: disturbed last frame, quiet now, and not because the level ended.
        const bool answered = wasDisturbed_[i] && !disturbed && mainScript != nullptr && !mainScript->alreadyEndedLevel;
        // Stored before the early exits below, so the next frame compares against this one even
        // where there is no label.
        wasDisturbed_[i] = disturbed;
        Text* plusOne = plusOnes[i];
        if (plusOne == nullptr) {
            continue;
        }
        GameObject& label = plusOne->gameObject();
        if (answered && mainScript->buttons[i] != nullptr) {
            plusOneAge_[i] = 0.0f;
            label.rect.center = mainScript->buttons[i]->gameObject().rect.center;
            plusOne->color.a = 1.0f;
            label.SetActive(true);
            continue;
        }
        // The label's active flag doubles as the mark that a rise is running.
        if (!label.activeSelf()) {
            continue;
        }
        plusOneAge_[i] += dt;
        if (plusOneAge_[i] >= kPlusOneSeconds) {
            label.SetActive(false);
            continue;
        }
        const float step = dt / kPlusOneSeconds;
        label.rect.center.y -= kPlusOneRise * step;
        plusOne->color.a = 1.0f - plusOneAge_[i] / kPlusOneSeconds;
    }
}

void LevelHud::Update(float dt) {
    UpdatePlusOnes(dt);
    for (std::size_t i = 0; i < rings.size(); ++i) {
        if (rings[i] != nullptr) {
            rings[i]->fillAmount = TimeShareLeft(static_cast<int>(i));
        }
    }
    const int full = HeartsShown();
    // With two lives left, hearts 0 and 1 are full and heart 2 is drawn as lost.
    for (std::size_t i = 0; i < hearts.size(); ++i) {
        if (hearts[i] != nullptr) {
            hearts[i]->color = static_cast<int>(i) < full ? heartColor : lostHeartColor;
        }
    }
}

}  // namespace qr
