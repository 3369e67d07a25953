/*
 * Takes one snapshot of the process's memory from the allocator's counters and the kernel's status
 * text; a figure that cannot be had stays -1.
 */
#include "app/players/memory_use.h"

#include <charconv>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace qr {

namespace {

// The number after `key` in /proc/self/status ("VmRSS:   1234 kB"), or -1.
[[nodiscard]] long long StatusKiB(const std::string& status, std::string_view key) {
    const auto at = status.find(key);
    if (at == std::string::npos) {
        return -1;
    }
    std::size_t i = at + key.size();
    // from_chars skips no leading blanks, so they are passed by hand; it then stops at the blank
    // before "kB".
    while (i < status.size() && (status[i] == ' ' || status[i] == '\t')) {
        ++i;
    }
    long long value = 0;
    const auto [end, ec] = std::from_chars(status.data() + i, status.data() + status.size(), value);
    return ec == std::errc{} ? value : -1;
}

}  // namespace

MemoryUse CurrentMemoryUse() {
    MemoryUse use;
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 33))
    // Blocks given their own mmap are counted apart from the arenas, so the two are added.
    const struct mallinfo2 info = mallinfo2();
    use.heapBytes = static_cast<long long>(info.uordblks + info.hblkhd);
#endif
    // If the file cannot be opened the text is empty, and both lookups give -1.
    std::ifstream in("/proc/self/status");
    const std::string status{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    use.rssKiB = StatusKiB(status, "VmRSS:");
    use.peakRssKiB = StatusKiB(status, "VmHWM:");
    return use;
}

}  // namespace qr
