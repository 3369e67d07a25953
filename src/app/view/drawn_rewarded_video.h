// DrawnRewardedVideo: the rewarded-video service of the window and the page. Neither has an
// advertising network, so the "video" is one the game draws itself: a screen that covers it for
// kVideoSeconds with a progress bar, then offers a close button. The game sees the same events a
// real SDK raises, in the same order, always from Poll() on the main thread:
//   LoadAd:  loaded after kLoadSeconds, or failed to load ("no network connection") when the
//            network cannot be reached;
//   Show:    opening at once; user earned reward when the video has run to its end; closed when
//            the player presses the close button (PressClose()).
// The video runs only while it can be seen: the host says when the window is minimised or the
// tab hidden (SetSeen), and a frame that came long after the last (nothing was drawn meanwhile)
// counts as no more than kLongestSeenFrame. A reward is for a video watched.
// A script can make the next load or show fail and change the load delay, as on the headless
// service. The events go through the engine's stand-in queue (engine/rewarded_video_stand_in.h),
// the one the headless service uses: one event a frame, in order.
//
// Who calls it: the engine calls Poll() once a frame; the host asks screen() what to draw and
// calls PressClose() on a tap on the close button. While screen().showing the host gives the
// game's own UI no taps.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/platform.h"
#include "engine/rewarded_video_stand_in.h"

namespace qr::view {

class DrawnRewardedVideo : public IRewardedVideoService {
public:
    static constexpr float kVideoSeconds = 5.0f;
    static constexpr float kLoadSeconds = 0.5f;
    static constexpr const char* kNoNetworkMessage = "no network connection";
    static constexpr float kLongestSeenFrame = 0.1f;

    explicit DrawnRewardedVideo(const INetworkReachability& network);
    ~DrawnRewardedVideo() override;
    DrawnRewardedVideo(const DrawnRewardedVideo&) = delete;
    DrawnRewardedVideo& operator=(const DrawnRewardedVideo&) = delete;

    void Initialize(std::function<void()> onComplete) override;
    [[nodiscard]] std::unique_ptr<RewardedAd> CreateRewardedAd(const std::string& adUnitId) override;
    void Poll(float realDeltaSeconds) override;

    // What the window draws over the game.
    struct Screen {
        bool showing = false;
        float elapsed = 0.0f;   // seconds of the video seen
        float progress = 0.0f;  // 0..1
        bool closable = false;  // the video has ended: the close button shows
    };
    [[nodiscard]] Screen screen() const;

    // The player's press on the close button. False (and nothing happens) unless it shows.
    bool PressClose();

    // The host: whether the video can be seen now (false while the window is minimised or
    // hidden, or the tab is). Unseen, the video stands still.
    void SetSeen(bool seen) { seen_ = seen; }
    [[nodiscard]] bool seen() const { return seen_; }

    // Scripting: what the next load / show does (later ones succeed again), and the load time.
    void SetNextLoad(bool ok, std::string message);
    void SetNextShow(bool ok, std::string message);
    void SetLoadDelay(float seconds) { queue_.SetLoadDelay(seconds); }

private:
    class Ad;
    friend class Ad;

    void Forget(const Ad* ad);

    const INetworkReachability& network_;
    RewardedVideoStandIn queue_{kLoadSeconds};

    // The video on screen, if any. `playing` runs once its opening event has been raised.
    Ad* showing_ = nullptr;
    bool playing_ = false;
    float elapsed_ = 0.0f;
    bool rewarded_ = false;
    bool seen_ = true;
};

}  // namespace qr::view
