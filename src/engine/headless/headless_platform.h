// The headless platform services: what tests, scripts and the bot run the game on. Everything is
// in memory and scriptable: the log prints to a stream and keeps its lines, reachability is what
// it is told, opened addresses are remembered, and the rewarded-video service does what it is told
// to do next (by default: loads and shows fine; its events come one a frame through the engine's
// stand-in queue, engine/rewarded_video_stand_in.h).
#pragma once

#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <span>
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

// Copies kept in memory, by name, the latest last; a copy is offered by the test or the script
// (copy-file) that stands in for the player's chooser. Choose() opens nothing, as in the window,
// and says how.
// The day is the system's unless a test sets one.
class HeadlessCopyShelf : public CopyShelf {
public:
    struct Kept {
        std::string name;
        std::vector<std::uint8_t> bytes;
    };

    [[nodiscard]] CalendarDay Today() const override { return today_ ? *today_ : LocalToday(); }
    KeptCopy Keep(const std::string& name, std::span<const std::uint8_t> bytes) override;
    [[nodiscard]] std::string Choose() override {
        ++chooseCount_;
        return std::string(kHowToHandOver);
    }
    static constexpr const char* kHowToHandOver = "Hand the game a copy with the script's copy-file, or --load-copy FILE";

    void SetToday(CalendarDay day) { today_ = day; }
    // A kept copy fails from now on with `error` (empty: they are kept again).
    void FailKeeping(std::string error) { keepError_ = std::move(error); }
    [[nodiscard]] const std::vector<Kept>& kept() const { return kept_; }
    [[nodiscard]] int chooseCount() const { return chooseCount_; }

private:
    std::optional<CalendarDay> today_;
    std::string keepError_;
    std::vector<Kept> kept_;
    int chooseCount_ = 0;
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
