// The platform services of the desktop window: the log on standard output, the network
// reachability of this machine, opening the store page in the system's browser, and where the
// save file lives. RunDesktop() creates them before the engine and drops them after it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/platform.h"

namespace qr::desktop {

// Every game log line on standard output, one a line, as the headless host prints them.
class StdoutLog : public ILogSink {
public:
    void Write(std::string_view line) override;
};

// What /proc/net/route says about one interface: whether a route that is up leaves through it.
[[nodiscard]] bool RouteTableHasRouteVia(std::string_view routeTable, std::string_view interfaceName);

// This machine's network: reachable when an interface other than loopback is up, has an address
// and carries a route. A script (or --network) can override what the system says.
class SystemNetwork : public INetworkReachability {
public:
    [[nodiscard]] NetworkReachability Reachability() const override;
    void Override(NetworkReachability forced) { forced_ = forced; }

private:
    std::optional<NetworkReachability> forced_;
};

// Opens addresses with SDL_OpenURL; logs a line when the system cannot.
class SdlUrlOpener : public IUrlOpener {
public:
    explicit SdlUrlOpener(ILogSink& log) : log_(log) {}
    void OpenUrl(const std::string& url) override;

private:
    ILogSink& log_;
};

}  // namespace qr::desktop
