/*
 * Shows the rating prompt while the save record asks for it, and turns either answer into changes
 * to that record. Both answers clear the flag and hide the prompt before Save() runs.
 */
#include "settings/rate_the_app.h"

#include "engine/engine.h"
#include "engine/game_object.h"
#include "menu/shop.h"

namespace qr {

void RateTheApp::Start() {
    appRateURL = storePageUrl;
    if (saveData->needToRateTheApp && RatePan != nullptr) {
        RatePan->SetActive(true);
    }
}

void RateTheApp::RateIt() {
    if (IUrlOpener* opener = engine().platform().urlOpener) {
        opener->OpenUrl(appRateURL);
    }
    saveData->coins = SaturatingAdd(saveData->coins, kRatingReward);
    saveData->needToRateTheApp = false;
    if (RatePan != nullptr) {
        RatePan->SetActive(false);
    }
    Save();
}

void RateTheApp::RateLater() {
    saveData->needToRateTheApp = false;
    // A requirement of 5 launches becomes 15, and SaturatingAdd keeps a huge one from overflowing.
    saveData->requiredLaunchedTime = SaturatingAdd(saveData->requiredLaunchedTime, kLaunchesUntilAskingAgain);
    if (RatePan != nullptr) {
        RatePan->SetActive(false);
    }
    Save();
}

void RateTheApp::Save() {
    // The scene's own setting wins; searching is the fallback.
    Shop* theShop = shop != nullptr ? shop : scene().FindComponent<Shop>();
    if (theShop != nullptr) {
        theShop->SaveToFile();
    } else {
        engine().Log("rating answer not saved: no shop in the scene");
    }
}

}  // namespace qr
