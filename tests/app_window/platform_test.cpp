// The desktop's own services: reachability from the route table.
#include <gtest/gtest.h>

#include "app/desktop/desktop_platform.h"

namespace qr::desktop {
namespace {

constexpr const char* kRoutes =
    "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n"
    "eth0\t00000000\t010200C0\t0003\t0\t0\t0\t00000000\t0\t0\t0\n"
    "wlan0\t000200C0\t00000000\t0000\t0\t0\t0\t00FFFFFF\t0\t0\t0\n"
    "docker0\t000011AC\t00000000\t0001\t0\t0\t0\t0000FFFF\t0\t0\t0\n";

TEST(Reachability, AnInterfaceCountsOnlyWithARouteThatIsUp) {
    const struct {
        const char* iface;
        bool routed;
    } cases[] = {
        {"eth0", true},     // default route, up
        {"docker0", true},  // a route that is up
        {"wlan0", false},   // its only route is down
        {"eth1", false},    // no route at all
        {"Iface", false},   // the header is no interface
        {"eth", false},     // names match whole
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RouteTableHasRouteVia(kRoutes, c.iface), c.routed) << c.iface;
    }
    EXPECT_FALSE(RouteTableHasRouteVia("", "eth0"));
    EXPECT_FALSE(RouteTableHasRouteVia("Iface Destination\neth0 00000000 00000000 zz\n", "eth0"));
}

TEST(Reachability, AScriptOrTheCommandLineOverridesTheSystem) {
    SystemNetwork network;
    network.Override(NetworkReachability::NotReachable);
    EXPECT_EQ(network.Reachability(), NetworkReachability::NotReachable);
    network.Override(NetworkReachability::ReachableViaCarrierDataNetwork);
    EXPECT_EQ(network.Reachability(), NetworkReachability::ReachableViaCarrierDataNetwork);
}

}  // namespace
}  // namespace qr::desktop
