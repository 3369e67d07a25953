// The benchmarks' figures: frame times by nearest rank, the process's age and peak memory.
#include "app/view/frame_stats.h"

#include <gtest/gtest.h>

#include <vector>

namespace qr::view {
namespace {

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
}  // namespace qr::view
