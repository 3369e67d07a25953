// The stand-in for an advertising SDK's event queue, which both hosts' rewarded-video services
// are built on (the headless one in engine/headless/headless_platform.h, the window's and the
// page's in app/view/drawn_rewarded_video.h). Neither host has an advertising network; what they
// must keep of a real SDK is how its events arrive: never from inside the call that caused them,
// always from the service's Poll() on the main thread, at most one a frame, in the order they
// were asked for, and never for an ad that has been destroyed since. It also holds what a script sets up for the
// next load and show, and how long a load takes.
//
// Who calls it: the two services, from their ads' LoadAd()/Show() (Schedule, TakeNextLoad,
// TakeNextShow), from Initialize(), and from their Poll(), which the engine calls once a frame.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "engine/platform.h"

namespace qr {

// What the next load or show does.
struct AdOutcome {
    bool ok = true;
    std::string message;  // the error's message when not ok
};

class RewardedVideoStandIn {
public:
    explicit RewardedVideoStandIn(float loadDelaySeconds = 0.0f) : loadDelay_(loadDelaySeconds) {}

    // The SDK's initialisation: the callback comes from the next Poll().
    void Initialize(std::function<void()> onComplete);

    // `fire` is raised from a Poll() `dueIn` real seconds from now (0: the next Poll), unless the
    // ad whose token `alive` is has gone by then.
    void Schedule(double dueIn, std::weak_ptr<bool> alive, std::function<void()> fire);

    // What every stand-in ad does at the end of a load, after the load delay: sets `loaded` and
    // raises OnAdLoaded, or raises OnAdFailedToLoad with the outcome's message. `loaded` belongs
    // to `ad`, whose token `alive` is.
    void ScheduleLoadEnd(RewardedAd& ad, bool& loaded, AdOutcome outcome, std::weak_ptr<bool> alive);
    // A show the outcome refuses: OnAdFailedToShow with its message, from the next Poll().
    void ScheduleShowFailure(RewardedAd& ad, AdOutcome outcome, std::weak_ptr<bool> alive);

    // Raises the initialisation callback if one is waiting, then the first due event, if any: one
    // a frame, so a handler that asks for more (a closed video asks for the next) waits a frame,
    // and a delayed load holds back only itself.
    void Poll(float realDeltaSeconds);

    // Scripting: the next load / show only; later ones are ok again.
    void SetNextLoad(AdOutcome outcome) { nextLoad_ = std::move(outcome); }
    void SetNextShow(AdOutcome outcome) { nextShow_ = std::move(outcome); }
    [[nodiscard]] AdOutcome TakeNextLoad() { return std::exchange(nextLoad_, AdOutcome{}); }
    [[nodiscard]] AdOutcome TakeNextShow() { return std::exchange(nextShow_, AdOutcome{}); }

    // Real seconds a load takes before its event (0: the next frame); never negative.
    void SetLoadDelay(float seconds) { loadDelay_ = seconds < 0.0f ? 0.0f : seconds; }
    [[nodiscard]] float loadDelay() const { return loadDelay_; }

private:
    struct Pending {
        double dueIn = 0.0;  // real seconds left (double: a sum of 1/60 s frames in float drifts)
        std::weak_ptr<bool> alive;
        std::function<void()> fire;
    };

    std::deque<Pending> pending_;
    std::function<void()> initCallback_;
    bool initPending_ = false;
    AdOutcome nextLoad_;
    AdOutcome nextShow_;
    float loadDelay_ = 0.0f;
};

}  // namespace qr
