/*
 * Queues ad events and hands them out from Poll(), so no handler runs inside the call that asked
 * for it. Queued closures hold plain references to the ad and its flag; the weak token stored
 * beside each one decides whether it may still run.
 */
#include "engine/rewarded_video_stand_in.h"

#include <utility>

namespace qr {

namespace {
// Within a hair of due counts as due: a 1 s load lands on the 60th frame of 1/60 s.
constexpr double kDueTolerance = 1e-6;
}  // namespace

void RewardedVideoStandIn::Initialize(std::function<void()> onComplete) {
    // A second call before the next Poll() replaces the waiting callback.
    initCallback_ = std::move(onComplete);
    initPending_ = true;
}

void RewardedVideoStandIn::Schedule(double dueIn, std::weak_ptr<bool> alive, std::function<void()> fire) {
    pending_.push_back(Pending{dueIn, std::move(alive), std::move(fire)});
}

void RewardedVideoStandIn::ScheduleLoadEnd(RewardedAd& ad, bool& loaded, AdOutcome outcome, std::weak_ptr<bool> alive) {
    // The delay is read here, so changing it later leaves loads already queued alone.
    Schedule(loadDelay(), std::move(alive), [&ad, &loaded, outcome = std::move(outcome)] {
        if (outcome.ok) {
            // Set before the event, so a handler already finds the ad loaded.
            loaded = true;
            ad.OnAdLoaded.Raise(ad);
        } else {
            ad.OnAdFailedToLoad.Raise(ad, AdError{outcome.message});
        }
    });
}

void RewardedVideoStandIn::ScheduleShowFailure(RewardedAd& ad, AdOutcome outcome, std::weak_ptr<bool> alive) {
    Schedule(0.0, std::move(alive),
             [&ad, outcome = std::move(outcome)] { ad.OnAdFailedToShow.Raise(ad, AdError{outcome.message}); });
}

void RewardedVideoStandIn::Poll(float realDeltaSeconds) {
    if (initPending_) {
        initPending_ = false;
        if (initCallback_) {
            initCallback_();
        }
    }
    std::erase_if(pending_, [](const Pending& p) { return p.alive.expired(); });
    for (Pending& p : pending_) {
        p.dueIn -= static_cast<double>(realDeltaSeconds);
    }
    // Queue order decides among due entries; a 1 s load queued first doesn't hold up a show
    // failure due at 0.
    for (auto it = pending_.begin(); it != pending_.end(); ++it) {
        if (it->dueIn <= kDueTolerance) {
            // Out of the queue before it is raised: its handler may schedule more.
            auto fire = std::move(it->fire);
            pending_.erase(it);
            fire();
            return;
        }
    }
}

}  // namespace qr
