// The headless platform services: what tests, scripts and the bot run the game on. Everything is
// in memory and scriptable: the log prints to a stream and keeps its lines, reachability is what
// it is told, opened addresses are remembered, and the rewarded-video service does what it is told
// to do next (by default: loads and shows fine).
#pragma once

#include <deque>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform.h"

namespace qr {

class HeadlessLog : public ILogSink {
public:
    // `out` may be null: lines are only kept.
    explicit HeadlessLog(std::ostream* out = nullptr) : out_(out) {}
    void Write(std::string_view line) override;

    [[nodiscard]] const std::vector<std::string>& lines() const { return lines_; }
    void Clear() { lines_.clear(); }
    void SetOutput(std::ostream* out) { out_ = out; }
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

// What the next load or show does.
struct AdOutcome {
    bool ok = true;
    std::string message;  // the error's message when not ok
};

class HeadlessRewardedVideo : public IRewardedVideoService {
public:
    void Initialize(std::function<void()> onComplete) override;
    [[nodiscard]] std::unique_ptr<RewardedAd> CreateRewardedAd(const std::string& adUnitId) override;
    void Poll(float realDeltaSeconds) override;

    // Scripting: the next load / show only; later ones are ok again.
    void SetNextLoad(AdOutcome outcome) { nextLoad_ = std::move(outcome); }
    void SetNextShow(AdOutcome outcome) { nextShow_ = std::move(outcome); }
    // Real seconds a load takes before its event (0: the next frame).
    void SetLoadDelay(float seconds) { loadDelay_ = seconds; }

    [[nodiscard]] int initializeCount() const { return initializeCount_; }
    [[nodiscard]] int loadCount() const { return loadCount_; }
    [[nodiscard]] int showCount() const { return showCount_; }

private:
    class Ad;
    friend class Ad;

    struct Pending {
        double dueIn = 0.0;        // real seconds left (double: a sum of 1/60 s frames in float drifts)
        std::function<void()> fire;
        std::weak_ptr<bool> alive;  // the ad's liveness token
    };
    void Schedule(double dueIn, std::weak_ptr<bool> alive, std::function<void()> fire);

    AdOutcome nextLoad_;
    AdOutcome nextShow_;
    float loadDelay_ = 0.0f;
    std::deque<Pending> pending_;
    std::function<void()> initCallback_;
    bool initPending_ = false;
    int initializeCount_ = 0;
    int loadCount_ = 0;
    int showCount_ = 0;
};

}  // namespace qr
