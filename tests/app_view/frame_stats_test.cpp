// The benchmarks' figures: frame times by nearest rank, the process's age and peak memory.
#include "app/view/frame_stats.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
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

// Each mapping's resident pages land in the part its path names; the other lines of a mapping
// (and a size that is not the resident one) count for nothing.
TEST(FrameStats, ResidentMemoryIsSplitByWhereItLies) {
    const std::string smaps =
        "5590c000-5590f000 rw-p 00000000 00:00 0                          [heap]\n"
        "Size:                 12 kB\n"
        "Rss:                   8 kB\n"
        "Pss:                   8 kB\n"
        "7f37a000-7f37b000 rw-p 00000000 00:00 0 \n"
        "Rss:                  16 kB\n"
        "Anonymous:            16 kB\n"
        "7ffd1000-7ffd2000 rw-p 00000000 00:00 0                          [stack]\n"
        "Rss:                   4 kB\n"
        "7f300000-7f400000 r-xp 00100000 08:01 42                         /usr/lib/x86_64-linux-gnu/libLLVM-15.so.1\n"
        "Rss:                 100 kB\n"
        "7f500000-7f600000 r-xp 00000000 08:01 43                         /usr/lib/x86_64-linux-gnu/dri/swrast_dri.so\n"
        "Rss:                  32 kB\n"
        "VmFlags: rd ex mr mw me sd\n"
        "7f700000-7f701000 rw-s 00000000 00:01 44                         /SYSV00000000 (deleted)\n"
        "Rss:                   2 kB\n"
        "7f800000-7f900000 r--p 00000000 08:01 45                         /usr/lib/x86_64-linux-gnu/libc.so.6\n"
        "Rss:                   1 kB\n";
    std::istringstream in(smaps);
    const ResidentParts parts = ResidentPartsOf(in);
    EXPECT_EQ(parts.heapKiB, 8);
    EXPECT_EQ(parts.anonymousKiB, 20);
    EXPECT_EQ(parts.llvmKiB, 100);
    EXPECT_EQ(parts.driverKiB, 32);
    EXPECT_EQ(parts.otherFilesKiB, 3);

    std::istringstream nothing("");
    EXPECT_EQ(ResidentPartsOf(nothing).heapKiB, 0);
}

}  // namespace
}  // namespace qr::view
