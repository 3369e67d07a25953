// The headless platform services: what tests, scripts and the bot run the game on. Everything is
// in memory and scriptable: the log prints to a stream and keeps its lines, reachability is what
// it is told, opened addresses are remembered, and the rewarded-video service does what it is told
// to do next (by default: loads and shows fine; its events come one a frame through the engine's
// stand-in queue, engine/rewarded_video_stand_in.h).
#pragma once

#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform.h"
#include "engine/rewarded_video_stand_in.h"

namespace qr {

class HeadlessLog : public ILogSink {
public:
    // `out` may be null: lines are only kept.
    explicit HeadlessLog(std::ostream* out = nullptr) : out_(out) {}
    void Write(std::string_view line) override;

    [[nodiscard]] const std::vector<std::string>& lines() const { return lines_; }
    void Clear() { lines_.clear(); }
    // Keep at most this many lines in memory (0: keep all); long runs set a bound.
    void SetKeepLimit(std::size_t limit) { keepLimit_ = limit; }

private:
    std::ostream* out_;
    std::vector<std::string> lines_;
    std::size_t keepLimit_ = 0;
};

class HeadlessNetwork : public INetworkReachability {
public:
    explicit HeadlessNetwork(NetworkReachability r = NetworkReachability::ReachableViaLocalAreaNetwork) : r_(r) {}
    [[nodiscard]] NetworkReachability Reachability() const override { return r_; }
    void Set(NetworkReachability r) { r_ = r; }

private:
    NetworkReachability r_;
};

class HeadlessUrlOpener : public IUrlOpener {
public:
    void OpenUrl(const std::string& url) override { opened_.push_back(url); }
    [[nodiscard]] const std::vector<std::string>& opened() const { return opened_; }

private:
    std::vector<std::string> opened_;
};

class HeadlessRewardedVideo : public IRewardedVideoService {
public:
    void Initialize(std::function<void()> onComplete) override;
    [[nodiscard]] std::unique_ptr<RewardedAd> CreateRewardedAd(const std::string& adUnitId) override;
    void Poll(float realDeltaSeconds) override { queue_.Poll(realDeltaSeconds); }

    // Scripting: the next load / show only; later ones are ok again.
    void SetNextLoad(AdOutcome outcome) { queue_.SetNextLoad(std::move(outcome)); }
    void SetNextShow(AdOutcome outcome) { queue_.SetNextShow(std::move(outcome)); }
    // Real seconds a load takes before its event (0: the next frame).
    void SetLoadDelay(float seconds) { queue_.SetLoadDelay(seconds); }

    [[nodiscard]] int initializeCount() const { return initializeCount_; }
    [[nodiscard]] int loadCount() const { return loadCount_; }
    [[nodiscard]] int showCount() const { return showCount_; }

private:
    class Ad;
    friend class Ad;

    RewardedVideoStandIn queue_;
    int initializeCount_ = 0;
    int loadCount_ = 0;
    int showCount_ = 0;
};

}  // namespace qr
