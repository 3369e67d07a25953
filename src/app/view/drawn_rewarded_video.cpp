/*
 * Plays a pretend rewarded video as a small state machine that Poll() advances. An ad queues its
 * load result; Show() claims the single showing_ slot and queues the opening event, after which
 * playing_ lets Poll() add up the seen time until the reward. PressClose() then frees the slot and
 * queues the closed event. Each ad keeps a reference to the service and calls it on destruction,
 * so the service must outlive its ads.
 */
#include "app/view/drawn_rewarded_video.h"

#include <algorithm>
#include <utility>

namespace qr::view {

// One rewarded ad of the game's. Its events go through the service's schedule, so that every one
// is raised from Poll(), after the call that caused it.
class DrawnRewardedVideo::Ad : public RewardedAd {
public:
    explicit Ad(DrawnRewardedVideo& service) : service_(service) {}
    ~Ad() override { service_.Forget(this); }
    Ad(const Ad&) = delete;
    Ad& operator=(const Ad&) = delete;

    void LoadAd(const AdRequest& /*request*/) override {
        loaded_ = false;
        // Taken before the network check, so an offline load uses up a scripted outcome too.
        AdOutcome outcome = service_.queue_.TakeNextLoad();
        if (service_.network_.Reachability() == NetworkReachability::NotReachable) {
            // Nothing to fetch a video from; a real SDK fails the same way, after a moment.
            outcome = AdOutcome{false, kNoNetworkMessage};
        }
        service_.queue_.ScheduleLoadEnd(*this, loaded_, std::move(outcome), alive_);
    }

    [[nodiscard]] bool IsLoaded() const override { return loaded_; }

    void Show() override {
        if (!loaded_ || service_.showing_ != nullptr) {
            return;
        }
        // One load serves one show: the flag drops even when the show is scripted to fail, and a
        // new LoadAd() is needed first.
        loaded_ = false;
        const AdOutcome outcome = service_.queue_.TakeNextShow();
        if (!outcome.ok) {
            service_.queue_.ScheduleShowFailure(*this, outcome, alive_);
            return;
        }
        // The slot is claimed before the opening event is raised, so another Show() in between is
        // refused.
        service_.showing_ = this;
        service_.playing_ = false;
        service_.elapsed_ = 0.0f;
        service_.rewarded_ = false;
        service_.queue_.Schedule(0.0, alive_, [this] {
            OnAdOpening.Raise(*this);
            if (service_.showing_ == this) {
                service_.playing_ = true;
            }
        });
    }

    void RaiseReward() { OnUserEarnedReward.Raise(*this, Reward{"coins", 1.0}); }
    void ScheduleClosed() {
        service_.queue_.Schedule(0.0, alive_, [this] { OnAdClosed.Raise(*this); });
    }

private:
    DrawnRewardedVideo& service_;
    bool loaded_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

DrawnRewardedVideo::DrawnRewardedVideo(const INetworkReachability& network) : network_(network) {}

DrawnRewardedVideo::~DrawnRewardedVideo() = default;

void DrawnRewardedVideo::Initialize(std::function<void()> onComplete) { queue_.Initialize(std::move(onComplete)); }

std::unique_ptr<RewardedAd> DrawnRewardedVideo::CreateRewardedAd(const std::string& /*adUnitId*/) {
    return std::make_unique<Ad>(*this);
}

// Runs from every ad's destructor; the comparison keeps the end of an idle ad from cutting off
// another ad's video.
void DrawnRewardedVideo::Forget(const Ad* ad) {
    if (showing_ == ad) {
        // The scene that owned the ad is gone; so is its video.
        showing_ = nullptr;
        playing_ = false;
    }
}

void DrawnRewardedVideo::Poll(float realDeltaSeconds) {
    // The queue goes first: an opening event raised here sets playing_, and this same frame
    // already counts towards the video.
    queue_.Poll(realDeltaSeconds);

    if (showing_ != nullptr && playing_ && !rewarded_ && seen_) {
        // A gap of 3 s adds only 0.1 s and a negative one adds nothing.
        elapsed_ += std::clamp(realDeltaSeconds, 0.0f, kLongestSeenFrame);
        if (elapsed_ >= kVideoSeconds) {
            elapsed_ = kVideoSeconds;
            // Set before the event is raised, so the reward comes once per show and a handler that
            // asks screen() already finds it closable.
            rewarded_ = true;
            showing_->RaiseReward();
        }
    }
}

DrawnRewardedVideo::Screen DrawnRewardedVideo::screen() const {
    Screen s;
    s.showing = showing_ != nullptr;
    if (s.showing) {
        s.elapsed = elapsed_;
        s.progress = std::clamp(elapsed_ / kVideoSeconds, 0.0f, 1.0f);
        s.closable = rewarded_;
    }
    return s;
}

bool DrawnRewardedVideo::PressClose() {
    if (showing_ == nullptr || !rewarded_) {
        return false;
    }
    // Kept in a local because the slot is freed now, while OnAdClosed waits in the queue. The null
    // showing_ also refuses a second press.
    Ad* ad = showing_;
    showing_ = nullptr;
    playing_ = false;
    ad->ScheduleClosed();
    return true;
}

void DrawnRewardedVideo::SetNextLoad(bool ok, std::string message) { queue_.SetNextLoad(AdOutcome{ok, std::move(message)}); }

void DrawnRewardedVideo::SetNextShow(bool ok, std::string message) { queue_.SetNextShow(AdOutcome{ok, std::move(message)}); }

}  // namespace qr::view
