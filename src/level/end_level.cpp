#include "level/end_level.h"

#include <string>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/ui.h"
#include "level/level_main.h"

namespace qr {

void endLevel::Start() {
    if (mainScript == nullptr) {
        return;
    }
    coinsBeforeAd = mainScript->earnedCoins;
    coinsAfterAd = mainScript->earnedCoins;
}

void endLevel::Update(float /*dt*/) {
    if (coinsAfterAd == coinsBeforeAd || greatPan == nullptr || greatPan->activeInHierarchy()) {
        return;
    }
    if (coinsText != nullptr) {
        coinsText->text = std::to_string(coinsAfterAd);
    }
    greatPan->SetActive(true);
    engine().Log("coins after ad " + std::to_string(coinsAfterAd));
    // The reward is in the record now; write it at once, so that leaving for the menu (which
    // reloads the record from the file) before closing this panel does not lose it.
    if (mainScript != nullptr) {
        mainScript->SaveAll();
    }
}

}  // namespace qr
