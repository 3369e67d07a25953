// AdMobRewarded: the rewarded video behind the tripled-coins offer. It asks the advertising SDK
// for a video as soon as the level starts, so that one is ready by the level end; when the SDK
// reports the reward, the level's coins are paid twice more and the end panel is told.
//
// Who calls it, and when: the engine calls Start() once when the room scene starts; Main::ViewX3Ad
// calls ShowAd(); the SDK (engine().platform().ads) raises the six events, on the main thread,
// from its Poll() at the start of a frame; Main::EndLevel hands over the level's coins in
// earnedCoins before any video can be shown. From the video's opening to its close (or a failed
// show) the game's sound is held (Engine::SetAudioPaused).
#pragma once

#include <memory>
#include <string>

#include "engine/component.h"
#include "engine/platform.h"
#include "state/save_system.h"

namespace qr {

class Main;
class endLevel;

class AdMobRewarded : public Component {
private:
    std::unique_ptr<RewardedAd> rewardedAd;  // created at the level start, loaded again after each close

public:
    endLevel* endLevelScript = nullptr;
    SaveSystem* saveData = nullptr;
    Main* mainScript = nullptr;
    int earnedCoins = 0;   // the level's coins, the reward's base; set by the level end
    std::string adUnitId;  // the rewarded ad unit (a setting)

    void Start() override;
    // Shows the video if one is loaded; otherwise nothing.
    void ShowAd();

    void HandleRewardedAdLoaded(RewardedAd& sender);
    void HandleRewardedAdFailedToLoad(RewardedAd& sender, const AdError& error);
    void HandleRewardedAdOpening(RewardedAd& sender);
    void HandleRewardedAdFailedToShow(RewardedAd& sender, const AdError& error);
    void HandleUserEarnedReward(RewardedAd& sender, const Reward& reward);
    void HandleRewardedAdClosed(RewardedAd& sender);
};

}  // namespace qr
