// Frame-time figures of the window's benchmark (--bench-frames) and of the floor it is held
// against (bench/floor_window.cpp): the median and the 99th percentile of the measured frames, by
// the nearest-rank rule, the CPU time the process spends on all its threads, and its peak memory.
#pragma once

#include <vector>

namespace qr::view {

struct FrameStats {
    double medianMs = 0.0;
    double p99Ms = 0.0;
    double maxMs = 0.0;
};

// Frame times in milliseconds; an empty list gives zeros.
[[nodiscard]] FrameStats SummarizeFrames(std::vector<double> frameMs);

// The peak resident memory of this process so far, in KiB (getrusage's ru_maxrss).
[[nodiscard]] long PeakResidentKiB();

// CPU time this process has used so far, user and system, on all its threads (llvmpipe draws on
// threads of its own), in seconds.
[[nodiscard]] double ProcessCpuSeconds();

// Seconds since this process was started by the system (from /proc/self/stat); negative when
// it cannot be told.
[[nodiscard]] double SecondsSinceProcessStart();

}  // namespace qr::view
