/*
 * Bundles a host's services into the Platform the engine starts with, and turns the words for
 * network states into enum values.
 */
#include "engine/platform.h"

#include <utility>

namespace qr {

Platform MakePlatform(std::string persistentDataPath, ILogSink& log, INetworkReachability& network, IUrlOpener& urlOpener,
                      IRewardedVideoService& ads) {
    Platform platform;
    platform.persistentDataPath = std::move(persistentDataPath);
    platform.log = &log;
    platform.network = &network;
    platform.urlOpener = &urlOpener;
    platform.ads = &ads;
    return platform;
}

bool ParseReachability(const std::string& text, NetworkReachability& out) {
    if (text == "none") {
        out = NetworkReachability::NotReachable;
    } else if (text == "mobile") {
        out = NetworkReachability::ReachableViaCarrierDataNetwork;
    } else if (text == "local") {
        out = NetworkReachability::ReachableViaLocalAreaNetwork;
    } else {
        // `out` keeps its old value here, and the match is exact, so "None" is refused too.
        return false;
    }
    return true;
}

}  // namespace qr
