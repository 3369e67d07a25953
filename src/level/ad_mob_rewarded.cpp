#include "level/ad_mob_rewarded.h"

#include "engine/engine.h"
#include "level/end_level.h"
#include "level/level_main.h"

namespace qr {

void AdMobRewarded::Start() {
    IRewardedVideoService* ads = engine().platform().ads;
    if (ads == nullptr) {
        // A host without an advertising SDK: the offer shows nothing, as with a failed load.
        engine().Log("AdMobRewarded: no rewarded-video service");
        return;
    }
    rewardedAd = ads->CreateRewardedAd(adUnitId);
    if (rewardedAd == nullptr) {
        engine().Log("AdMobRewarded: no rewarded ad for " + adUnitId);
        return;
    }
    rewardedAd->OnAdLoaded.Subscribe([this](RewardedAd& s) { HandleRewardedAdLoaded(s); });
    rewardedAd->OnAdFailedToLoad.Subscribe([this](RewardedAd& s, const AdError& e) { HandleRewardedAdFailedToLoad(s, e); });
    rewardedAd->OnAdOpening.Subscribe([this](RewardedAd& s) { HandleRewardedAdOpening(s); });
    rewardedAd->OnAdFailedToShow.Subscribe([this](RewardedAd& s, const AdError& e) { HandleRewardedAdFailedToShow(s, e); });
    rewardedAd->OnUserEarnedReward.Subscribe([this](RewardedAd& s, const Reward& r) { HandleUserEarnedReward(s, r); });
    rewardedAd->OnAdClosed.Subscribe([this](RewardedAd& s) { HandleRewardedAdClosed(s); });
    rewardedAd->LoadAd(AdRequest{});
}

void AdMobRewarded::ShowAd() {
    if (rewardedAd != nullptr && rewardedAd->IsLoaded()) {
        rewardedAd->Show();
    }
}

void AdMobRewarded::HandleRewardedAdLoaded(RewardedAd& /*sender*/) { engine().Log("HandleRewardedAdLoaded event received"); }

void AdMobRewarded::HandleRewardedAdFailedToLoad(RewardedAd& /*sender*/, const AdError& error) {
    engine().Log("HandleRewardedAdFailedToLoad event received with message: " + error.message);
}

void AdMobRewarded::HandleRewardedAdOpening(RewardedAd& /*sender*/) {
    // The video has the player's ears as well as the screen until it closes.
    engine().SetAudioPaused(true);
    engine().Log("HandleRewardedAdOpening event received");
}

void AdMobRewarded::HandleRewardedAdFailedToShow(RewardedAd& /*sender*/, const AdError& error) {
    engine().SetAudioPaused(false);
    engine().Log("HandleRewardedAdFailedToShow event received with message: " + error.message);
}

void AdMobRewarded::HandleUserEarnedReward(RewardedAd& /*sender*/, const Reward& /*reward*/) {
    // Twice the level's coins again: with what the level end paid, three times in all. Only
    // integers change here; the end panel turns the new count into the tripled-coins panel.
    const int e = earnedCoins;
    const int twice = SaturatingAdd(e, e);
    const int thrice = SaturatingAdd(twice, e);
    if (saveData != nullptr) {
        saveData->coins = SaturatingAdd(saveData->coins, twice);
        saveData->totallyEarnedCoins = SaturatingAdd(saveData->totallyEarnedCoins, twice);
    }
    earnedCoins = thrice;
    if (mainScript != nullptr) {
        mainScript->earnedCoins = thrice;
    }
    if (endLevelScript != nullptr) {
        endLevelScript->coinsAfterAd = thrice;
    }
}

void AdMobRewarded::HandleRewardedAdClosed(RewardedAd& /*sender*/) {
    engine().SetAudioPaused(false);
    // Ready for a later use.
    rewardedAd->LoadAd(AdRequest{});
    engine().Log("HandleRewardedAdClosed event received");
}

}  // namespace qr
