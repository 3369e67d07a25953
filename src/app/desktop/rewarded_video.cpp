#include "app/desktop/rewarded_video.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace qr::desktop {

// One rewarded ad of the game's. Its events go through the service's schedule, so that every one
// is raised from Poll(), after the call that caused it.
class DesktopRewardedVideo::Ad : public RewardedAd {
public:
    explicit Ad(DesktopRewardedVideo& service) : service_(service) {}
    // Forget() clears the service's raw pointer to this ad, so the service must outlive its ads.
    // The members go after this body, and with alive_ gone the ad's queued events expire.
    ~Ad() override { service_.Forget(this); }
    Ad(const Ad&) = delete;
    Ad& operator=(const Ad&) = delete;

    void LoadAd(const AdRequest& /*request*/) override {
        loaded_ = false;
        // The exchange uses up the scripted outcome and puts the default back, so a script's
        // failure hits one load. It is used up even when the missing network then decides the
        // result.
        Outcome outcome = std::exchange(service_.nextLoad_, Outcome{});
        if (service_.network_.Reachability() == NetworkReachability::NotReachable) {
            // Nothing to fetch a video from; a real SDK fails the same way, after a moment.
            outcome = Outcome{false, kNoNetworkMessage};
        }
        service_.Schedule(service_.loadSeconds_, alive_, [this, outcome] {
            if (outcome.ok) {
                loaded_ = true;
                OnAdLoaded.Raise(*this);
            } else {
                OnAdFailedToLoad.Raise(*this, AdError{outcome.message});
            }
        });
    }

    [[nodiscard]] bool IsLoaded() const override { return loaded_; }

    void Show() override {
        // A second Show() during a video, or one without a finished load, does nothing and raises
        // no event.
        if (!loaded_ || service_.showing_ != nullptr) {
            return;
        }
        // Cleared before the outcome is known: a show that fails also costs the loaded video, and
        // LoadAd() must run again.
        loaded_ = false;
        const Outcome outcome = std::exchange(service_.nextShow_, Outcome{});
        if (!outcome.ok) {
            service_.Schedule(0.0f, alive_, [this, outcome] { OnAdFailedToShow.Raise(*this, AdError{outcome.message}); });
            return;
        }
        service_.showing_ = this;
        service_.playing_ = false;
        service_.elapsed_ = 0.0f;
        service_.rewarded_ = false;
        service_.Schedule(0.0f, alive_, [this] {
            OnAdOpening.Raise(*this);
            if (service_.showing_ == this) {
                // The clock starts after the opening event. Poll() advances the video after
                // raising events, so this same call's delta already counts.
                service_.playing_ = true;
            }
        });
    }

    void RaiseReward() { OnUserEarnedReward.Raise(*this, Reward{"coins", 1.0}); }
    void ScheduleClosed() {
        service_.Schedule(0.0f, alive_, [this] { OnAdClosed.Raise(*this); });
    }

private:
    DesktopRewardedVideo& service_;
    bool loaded_ = false;
    // The queue holds weak pointers to this token, as its callbacks capture a bare `this`.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

DesktopRewardedVideo::DesktopRewardedVideo(const INetworkReachability& network) : network_(network) {}

DesktopRewardedVideo::~DesktopRewardedVideo() = default;

void DesktopRewardedVideo::Initialize(std::function<void()> onComplete) {
    initCallback_ = std::move(onComplete);
    initPending_ = true;
}

std::unique_ptr<RewardedAd> DesktopRewardedVideo::CreateRewardedAd(const std::string& /*adUnitId*/) {
    return std::make_unique<Ad>(*this);
}

void DesktopRewardedVideo::Schedule(float dueIn, std::weak_ptr<bool> alive, std::function<void()> fire) {
    pending_.push_back(Pending{dueIn, std::move(alive), std::move(fire)});
}

void DesktopRewardedVideo::Forget(const Ad* ad) {
    if (showing_ == ad) {
        // The scene that owned the ad is gone; so is its video.
        showing_ = nullptr;
        playing_ = false;
    }
}

void DesktopRewardedVideo::Poll(float realDeltaSeconds) {
    if (initPending_) {
        initPending_ = false;
        if (initCallback_) {
            initCallback_();
        }
    }

    // Take out what is due before raising anything: a handler may schedule more (a closed video
    // asks for the next one at once), and that waits for the next Poll.
    std::vector<Pending> due;
    for (auto it = pending_.begin(); it != pending_.end();) {
        // A delay of 1.0 polled every 0.4 goes 0.6, 0.2, -0.2 and fires on the third call. A delay
        // of zero fires on the next Poll(), even with a delta of zero.
        it->dueIn -= realDeltaSeconds;
        if (it->alive.expired()) {
            it = pending_.erase(it);
        } else if (it->dueIn <= 0.0f) {
            due.push_back(std::move(*it));
            it = pending_.erase(it);
        } else {
            ++it;
        }
    }
    for (Pending& p : due) {
        // Checked again, since an earlier handler in this batch may have destroyed the ad.
        if (!p.alive.expired()) {
            p.fire();
        }
    }

    if (showing_ != nullptr && playing_ && !rewarded_) {
        elapsed_ += realDeltaSeconds;
        if (elapsed_ >= kVideoSeconds) {
            elapsed_ = kVideoSeconds;
            // Set before the event is raised, so the reward comes once per video and PressClose()
            // is allowed from here on.
            rewarded_ = true;
            showing_->RaiseReward();
        }
    }
}

DesktopRewardedVideo::Screen DesktopRewardedVideo::screen() const {
    Screen s;
    s.showing = showing_ != nullptr;
    if (s.showing) {
        s.elapsed = elapsed_;
        s.progress = std::clamp(elapsed_ / kVideoSeconds, 0.0f, 1.0f);
        s.closable = rewarded_;
    }
    return s;
}

bool DesktopRewardedVideo::PressClose() {
    if (showing_ == nullptr || !rewarded_) {
        return false;
    }
    Ad* ad = showing_;
    // Freed before the closed event is queued, so a handler of that event can show another ad.
    showing_ = nullptr;
    playing_ = false;
    ad->ScheduleClosed();
    return true;
}

void DesktopRewardedVideo::SetNextLoad(bool ok, std::string message) { nextLoad_ = Outcome{ok, std::move(message)}; }

void DesktopRewardedVideo::SetNextShow(bool ok, std::string message) { nextShow_ = Outcome{ok, std::move(message)}; }

}  // namespace qr::desktop
