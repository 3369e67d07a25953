#include "level/level_hud.h"

#include <algorithm>

#include "level/main.h"
#include "level/object_properties.h"

namespace qr {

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
    if (mainScript->endCause() == LevelEndCause::LastDecoy) {
        return 0;
    }
    return std::clamp(mainScript->livesLeft, 0, kHearts);
}

void LevelHud::Update(float /*dt*/) {
    for (std::size_t i = 0; i < rings.size(); ++i) {
        if (rings[i] != nullptr) {
            rings[i]->fillAmount = TimeShareLeft(static_cast<int>(i));
        }
    }
    const int full = HeartsShown();
    for (std::size_t i = 0; i < hearts.size(); ++i) {
        if (hearts[i] != nullptr) {
            hearts[i]->color = static_cast<int>(i) < full ? heartColor : lostHeartColor;
        }
    }
}

}  // namespace qr
