// The desktop's own services: reachability from the route table, and the benchmark's figures.
#include <gtest/gtest.h>

#include <vector>

#include "app/desktop/desktop_platform.h"
#include "app/desktop/frame_stats.h"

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
        {"eth0", true},      // default route, up
        {"docker0", true},   // a route that is up
        {"wlan0", false},    // its only route is down
        {"eth1", false},     // no route at all
        {"Iface", false},    // the header is no interface
        {"eth", false},      // names match whole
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

TEST(FrameStats, MedianAndP99ByNearestRank) {
    std::vector<double> hundred;
    for (int i = 100; i >= 1; --i) {
        hundred.push_back(static_cast<double>(i));
    }
    const FrameStats a = SummarizeFrames(hundred);
    EXPECT_DOUBLE_EQ(a.medianMs, 50.0);
    EXPECT_DOUBLE_EQ(a.p99Ms, 99.0);
    EXPECT_DOUBLE_EQ(a.maxMs, 100.0);

    const FrameStats one = SummarizeFrames({7.5});
    EXPECT_DOUBLE_EQ(one.medianMs, 7.5);
    EXPECT_DOUBLE_EQ(one.p99Ms, 7.5);

    const FrameStats none = SummarizeFrames({});
    EXPECT_DOUBLE_EQ(none.medianMs, 0.0);
    EXPECT_DOUBLE_EQ(none.p99Ms, 0.0);

    // One slow frame in a thousand does not reach the 99th percentile; twenty do.
    std::vector<double> mostlyFast(1000, 2.0);
    mostlyFast[10] = 40.0;
    EXPECT_DOUBLE_EQ(SummarizeFrames(mostlyFast).p99Ms, 2.0);
    for (int i = 0; i < 20; ++i) {
        mostlyFast[static_cast<std::size_t>(i)] = 40.0;
    }
    EXPECT_DOUBLE_EQ(SummarizeFrames(mostlyFast).p99Ms, 40.0);
}

TEST(FrameStats, ProcessAgeAndPeakMemoryAreKnown) {
    const double age = SecondsSinceProcessStart();
    EXPECT_GE(age, 0.0);
    EXPECT_LT(age, 3600.0);
    EXPECT_GT(PeakResidentKiB(), 0);
}

}  // namespace
}  // namespace qr::desktop
