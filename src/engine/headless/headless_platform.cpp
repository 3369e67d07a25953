#include "engine/headless/headless_platform.h"

#include <ostream>
#include <utility>

namespace qr {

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

KeptCopy HeadlessCopyShelf::Keep(const std::string& name, std::span<const std::uint8_t> bytes) {
    if (!keepError_.empty()) {
        return KeptCopy{false, "", keepError_};
    }
    kept_.push_back(Kept{name, std::vector<std::uint8_t>(bytes.begin(), bytes.end())});
    return KeptCopy{true, name, ""};
}

// One rewarded ad: loads and shows through its service's schedule, so that every event is raised
// from Poll() on the main thread, a frame or more after the call that caused it.
class HeadlessRewardedVideo::Ad : public RewardedAd {
public:
    explicit Ad(HeadlessRewardedVideo& service) : service_(service) {}

    void LoadAd(const AdRequest& /*request*/) override {
        ++service_.loadCount_;
        AdOutcome outcome = service_.queue_.TakeNextLoad();
        loaded_ = false;
        service_.queue_.ScheduleLoadEnd(*this, loaded_, std::move(outcome), alive_);
    }

    [[nodiscard]] bool IsLoaded() const override { return loaded_; }

    void Show() override {
        if (!loaded_) {
            return;
        }
        ++service_.showCount_;
        loaded_ = false;
        AdOutcome outcome = service_.queue_.TakeNextShow();
        if (!outcome.ok) {
            service_.queue_.ScheduleShowFailure(*this, outcome, alive_);
            return;
        }
        // Opening, the reward and closed, one frame apart.
        service_.queue_.Schedule(0.0, alive_, [this] { OnAdOpening.Raise(*this); });
        service_.queue_.Schedule(0.0, alive_, [this] { OnUserEarnedReward.Raise(*this, Reward{"coins", 1.0}); });
        service_.queue_.Schedule(0.0, alive_, [this] { OnAdClosed.Raise(*this); });
    }

private:
    HeadlessRewardedVideo& service_;
    bool loaded_ = false;
    // Events scheduled for an ad that has been destroyed (its scene replaced) are dropped.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

void HeadlessRewardedVideo::Initialize(std::function<void()> onComplete) {
    ++initializeCount_;
    queue_.Initialize(std::move(onComplete));
}

std::unique_ptr<RewardedAd> HeadlessRewardedVideo::CreateRewardedAd(const std::string& /*adUnitId*/) {
    return std::make_unique<Ad>(*this);
}

}  // namespace qr
