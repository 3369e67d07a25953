// The platform services the game reaches through the engine: where its data lives, whether the
// network can be reached, opening an address outside the game, the log, the rewarded-video
// service of the advertising SDK, and the shelf where the player keeps copies of the save. Each is a small interface; the headless host (tests, scripts)
// and the desktop host provide implementations. The engine holds non-owning pointers; the host
// owns the services and outlives the engine.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/copy_shelf.h"
#include "engine/event.h"

namespace qr {

enum class NetworkReachability {
    NotReachable,
    ReachableViaCarrierDataNetwork,  // mobile data
    ReachableViaLocalAreaNetwork,
};

// Parses "none", "mobile", "local" (the command line's and the scripts' words); false for
// anything else.
[[nodiscard]] bool ParseReachability(const std::string& text, NetworkReachability& out);

class ILogSink {
public:
    virtual ~ILogSink() = default;
    // One diagnostic line, exactly as the game wrote it (no newline).
    virtual void Write(std::string_view line) = 0;
};

class INetworkReachability {
public:
    virtual ~INetworkReachability() = default;
    [[nodiscard]] virtual NetworkReachability Reachability() const = 0;
};

class IUrlOpener {
public:
    virtual ~IUrlOpener() = default;
    virtual void OpenUrl(const std::string& url) = 0;
};

// What the advertising SDK hands the game with its events.
struct AdError {
    std::string message;
};
struct Reward {
    std::string type;
    double amount = 0.0;
};
struct AdRequest {};  // a default request; the game sets no option

class RewardedAd;
using AdHandler = std::function<void(RewardedAd& sender)>;
using AdErrorHandler = std::function<void(RewardedAd& sender, const AdError& error)>;
using RewardHandler = std::function<void(RewardedAd& sender, const Reward& reward)>;

// One rewarded-ad object for one ad unit. Its six events are raised on the main thread, from the
// service's Poll(), never from inside LoadAd() or Show().
class RewardedAd {
public:
    virtual ~RewardedAd() = default;

    Event<RewardedAd&> OnAdLoaded;
    Event<RewardedAd&, const AdError&> OnAdFailedToLoad;
    Event<RewardedAd&> OnAdOpening;
    Event<RewardedAd&, const AdError&> OnAdFailedToShow;
    Event<RewardedAd&, const Reward&> OnUserEarnedReward;
    Event<RewardedAd&> OnAdClosed;

    virtual void LoadAd(const AdRequest& request) = 0;
    [[nodiscard]] virtual bool IsLoaded() const = 0;
    virtual void Show() = 0;
};

class IRewardedVideoService {
public:
    virtual ~IRewardedVideoService() = default;
    // Called once at launch; the callback comes later, from Poll().
    virtual void Initialize(std::function<void()> onComplete) = 0;
    [[nodiscard]] virtual std::unique_ptr<RewardedAd> CreateRewardedAd(const std::string& adUnitId) = 0;
    // Delivers pending events on the calling (main) thread. The engine calls it once a frame.
    virtual void Poll(float realDeltaSeconds) = 0;
};

// The set of services the engine is started with. The data directory ends with a separator.
struct Platform {
    std::string persistentDataPath;
    ILogSink* log = nullptr;
    INetworkReachability* network = nullptr;
    IUrlOpener* urlOpener = nullptr;
    IRewardedVideoService* ads = nullptr;
    // Where the player keeps copies of the save (engine/copy_shelf.h); null: this host keeps none.
    CopyShelf* copies = nullptr;
};

// The Platform of a host's own services, which it keeps and which outlive the engine; every host
// (headless, window, page) starts its engine with one made here.
[[nodiscard]] Platform MakePlatform(std::string persistentDataPath, ILogSink& log, INetworkReachability& network,
                                    IUrlOpener& urlOpener, IRewardedVideoService& ads);

}  // namespace qr
