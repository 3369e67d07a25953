/*
 * Sums up frame times and measures the process's memory, CPU time and age through Linux's /proc
 * files and system clocks. SummarizeFrames() sorts its own copy of the samples and picks ranks
 * from it. ResidentNow() feeds the live smaps file to ResidentPartsOf(), which accepts any stream,
 * and ResidentAtTheEndLine() prints the sums. The functions share no state.
 */
#include "app/view/frame_stats.h"

#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace qr::view {

namespace {

// Nearest rank: the smallest value with at least p of the frames at or below it.
double Percentile(const std::vector<double>& sorted, double p) {
    // Ranks count from 1, hence the minus 1: for 10 frames, p = 0.99 gives 9.9, rank 10, index 9.
    // `sorted` must not be empty, which SummarizeFrames() sees to with its early return.
    const double rank = std::ceil(p * static_cast<double>(sorted.size()));
    const auto index = static_cast<std::size_t>(std::max(1.0, rank)) - 1;
    return sorted[std::min(index, sorted.size() - 1)];
}

}  // namespace

FrameStats SummarizeFrames(std::vector<double> frameMs) {
    FrameStats stats;
    if (frameMs.empty()) {
        return stats;
    }
    std::sort(frameMs.begin(), frameMs.end());
    stats.medianMs = Percentile(frameMs, 0.5);
    stats.p99Ms = Percentile(frameMs, 0.99);
    stats.maxMs = frameMs.back();
    return stats;
}

long PeakResidentKiB() {
    rusage usage{};
    if (getrusage(RUSAGE_SELF, &usage) != 0) {
        return 0;
    }
    return usage.ru_maxrss;  // KiB on Linux
}

ResidentParts ResidentNow() {
    std::ifstream in("/proc/self/smaps");
    return ResidentPartsOf(in);
}

ResidentParts ResidentPartsOf(std::istream& in) {
    ResidentParts parts;
    std::string line;
    // The total that the current mapping's Rss is added to; null until the first header, so an Rss
    // line before it is ignored.
    long* into = nullptr;
    while (std::getline(in, line)) {
        // A mapping's first line is "start-end perms offset dev inode [path]"; its fields follow.
        const std::size_t dash = line.find('-');
        // The first character that is not a lower-case hex digit must be the dash itself:
        // "7f00-7f10 r--p" passes, "Rss: 12 kB" does not.
        const bool header = dash != std::string::npos && dash > 0 && line.find_first_not_of("0123456789abcdef") == dash;
        if (header) {
            std::istringstream fields(line);
            std::string range, perms, offset, dev, inode, path;
            fields >> range >> perms >> offset >> dev >> inode;
            // Taking the rest of the line keeps a path with spaces whole; a mapping without a path
            // leaves it empty.
            std::getline(fields >> std::ws, path);
            if (path == "[heap]") {
                into = &parts.heapKiB;
            } else if (path.empty() || path.front() == '[') {
                into = &parts.anonymousKiB;  // also the stacks and the kernel's own pages
            } else if (path.find("libLLVM") != std::string::npos) {
                // Tested before the driver's directory, so a libLLVM lying under /dri/ counts as
                // LLVM.
                into = &parts.llvmKiB;
            } else if (path.find("/dri/") != std::string::npos) {
                into = &parts.driverKiB;
            } else {
                into = &parts.otherFilesKiB;
            }
        } else if (into != nullptr && line.rfind("Rss:", 0) == 0) {
            *into += std::strtol(line.c_str() + 4, nullptr, 10);
        }
    }
    return parts;
}

std::string ResidentAtTheEndLine(const ResidentParts& parts) {
    return "bench: resident at the end, KiB: heap " + std::to_string(parts.heapKiB) + ", anonymous " +
           std::to_string(parts.anonymousKiB) + ", LLVM " + std::to_string(parts.llvmKiB) + ", GL driver " +
           std::to_string(parts.driverKiB) + ", other files " + std::to_string(parts.otherFilesKiB);
}

double ProcessCpuSeconds() {
    timespec t{};
    if (clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t) != 0) {
        return 0.0;
    }
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double SecondsSinceProcessStart() {
    std::ifstream in("/proc/self/stat");
    std::string stat;
    std::getline(in, stat);
    // The command name sits in parentheses and may hold spaces; fields count from after it.
    const std::size_t close = stat.rfind(')');
    if (close == std::string::npos) {
        return -1.0;
    }
    // Skips the parenthesis and the space after it, so the first field read is field 3.
    std::istringstream fields(stat.substr(close + 2));
    std::string field;
    // After the name: state is field 3; starttime is field 22.
    for (int i = 3; i < 22 && fields >> field; ++i) {
    }
    // The loop has consumed fields 3 to 21, so the next is starttime, in clock ticks since boot.
    unsigned long long startTicks = 0;
    if (!(fields >> startTicks)) {
        return -1.0;
    }
    const long ticksPerSecond = sysconf(_SC_CLK_TCK);
    timespec now{};
    // CLOCK_BOOTTIME counts from boot, as starttime does, so the two can be subtracted: an uptime
    // of 1000.5 s and 100000 ticks at 100 a second give 0.5 s.
    if (ticksPerSecond <= 0 || clock_gettime(CLOCK_BOOTTIME, &now) != 0) {
        return -1.0;
    }
    const double uptime = static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
    return uptime - static_cast<double>(startTicks) / static_cast<double>(ticksPerSecond);
}

}  // namespace qr::view
