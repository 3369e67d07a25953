// What the process uses now, for the bot's --report-memory: bytes the allocator has handed out
// and not taken back (glibc), resident set and its peak in KiB (Linux, from /proc/self/status);
// -1 where unknown.
//
// Who calls it: the autoplay driver, every 50 levels and after the last when asked to report.
#pragma once

namespace qr {

struct MemoryUse {
    long long heapBytes = -1;
    long long rssKiB = -1;
    long long peakRssKiB = -1;
};

[[nodiscard]] MemoryUse CurrentMemoryUse();

}  // namespace qr
