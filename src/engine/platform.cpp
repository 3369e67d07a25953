#include "engine/platform.h"

namespace qr {

bool ParseReachability(const std::string& text, NetworkReachability& out) {
    if (text == "none") {
        out = NetworkReachability::NotReachable;
    } else if (text == "mobile") {
        out = NetworkReachability::ReachableViaCarrierDataNetwork;
    } else if (text == "local") {
        out = NetworkReachability::ReachableViaLocalAreaNetwork;
    } else {
        return false;
    }
    return true;
}

}  // namespace qr
