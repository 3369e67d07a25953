#include "engine/headless/headless_platform.h"

#include <ostream>

namespace qr {

namespace {
constexpr double kDueTolerance = 1e-6;
}  // namespace

void HeadlessLog::Write(std::string_view line) {
    if (out_ != nullptr) {
        *out_ << line << '\n';
        out_->flush();
    }
    if (keepLimit_ != 0 && lines_.size() >= keepLimit_) {
        lines_.erase(lines_.begin(), lines_.begin() + static_cast<std::ptrdiff_t>(lines_.size() / 2));
    }
    lines_.emplace_back(line);
}

// One rewarded ad: loads and shows through its service's schedule, so that every event is raised
// from Poll() on the main thread, a frame or more after the call that caused it.
class HeadlessRewardedVideo::Ad : public RewardedAd {
public:
    explicit Ad(HeadlessRewardedVideo& service) : service_(service) {}

    void LoadAd(const AdRequest& /*request*/) override {
        ++service_.loadCount_;
        AdOutcome outcome = std::exchange(service_.nextLoad_, AdOutcome{});
        loaded_ = false;
        service_.Schedule(service_.loadDelay_, alive_, [this, outcome] {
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
        if (!loaded_) {
            return;
        }
        ++service_.showCount_;
        loaded_ = false;
        AdOutcome outcome = std::exchange(service_.nextShow_, AdOutcome{});
        if (!outcome.ok) {
            service_.Schedule(0.0f, alive_, [this, outcome] { OnAdFailedToShow.Raise(*this, AdError{outcome.message}); });
            return;
        }
        // Opening, the reward and closed, one frame apart.
        service_.Schedule(0.0f, alive_, [this] { OnAdOpening.Raise(*this); });
        service_.Schedule(0.0f, alive_, [this] { OnUserEarnedReward.Raise(*this, Reward{"coins", 1.0}); });
        service_.Schedule(0.0f, alive_, [this] { OnAdClosed.Raise(*this); });
    }

private:
    HeadlessRewardedVideo& service_;
    bool loaded_ = false;
    // Events scheduled for an ad that has been destroyed (its scene replaced) are dropped.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

void HeadlessRewardedVideo::Initialize(std::function<void()> onComplete) {
    ++initializeCount_;
    initCallback_ = std::move(onComplete);
    initPending_ = true;
}

std::unique_ptr<RewardedAd> HeadlessRewardedVideo::CreateRewardedAd(const std::string& /*adUnitId*/) {
    return std::make_unique<Ad>(*this);
}

void HeadlessRewardedVideo::Schedule(double dueIn, std::weak_ptr<bool> alive, std::function<void()> fire) {
    pending_.push_back(Pending{dueIn, std::move(fire), std::move(alive)});
}

void HeadlessRewardedVideo::Poll(float realDeltaSeconds) {
    if (initPending_) {
        initPending_ = false;
        if (initCallback_) {
            initCallback_();
        }
    }
    // At most one event a frame, in the order they were scheduled; a delayed load holds back
    // only itself.
    std::erase_if(pending_, [](const Pending& p) { return p.alive.expired(); });
    for (auto& p : pending_) {
        p.dueIn -= static_cast<double>(realDeltaSeconds);
    }
    for (auto it = pending_.begin(); it != pending_.end(); ++it) {
        // Within a hair of due counts as due: a 1 s load lands on the 60th frame of 1/60 s.
        if (it->dueIn <= kDueTolerance) {
            auto fire = std::move(it->fire);
            pending_.erase(it);
            fire();
            return;
        }
    }
}

}  // namespace qr
