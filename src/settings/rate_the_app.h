// RateTheApp: the menu's rate-the-app prompt. The launch decides when a rating is due (it sets the
// record's needToRateTheApp); this shows the prompt at the menu start while it is due and handles
// the two answers: rate now (open the store page, 2000 coins) or later (ask ten launches on).
//
// Lives on its own always-active object of the menu scene, after the menu controller, so its
// Start() reads the record as the menu scene's start reloaded it. The prompt's buttons call
// RateIt() and RateLater(). Both answers save through the shop's save step straight away, so the
// reward and the answer are not lost to the next menu start's reload.
#pragma once

#include <string>

#include "engine/component.h"
#include "state/save_system.h"

namespace qr {

class GameObject;
class Shop;

class RateTheApp : public Component {
public:
    inline static constexpr int kRatingReward = 2000;
    inline static constexpr int kLaunchesUntilAskingAgain = 10;

    // ---- Set by the scene.
    SaveSystem* saveData = nullptr;
    GameObject* RatePan = nullptr;
    std::string storePageUrl;  // the setting appRateURL is filled from
    Shop* shop = nullptr;      // the shop on the menu controller object, for its save step

    // ---- Its own.
    std::string appRateURL;

    void Start() override;
    void RateIt();
    void RateLater();

private:
    void Save();
};

}  // namespace qr
