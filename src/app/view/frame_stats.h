// Frame-time figures of the window's benchmark (--bench-frames) and of the floor it is held
// against (bench/floor_window.cpp): the median and the 99th percentile of the measured frames, by
// the nearest-rank rule, the CPU time the process spends on all its threads, and its peak memory.
#pragma once

#include <iosfwd>
#include <string>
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

// What this process holds in memory now, in KiB, by where it lies (from /proc/self/smaps): the
// heap (brk), anonymous mappings (big blocks, thread arenas and stacks, textures, the JIT's code),
// the shader compiler's library (libLLVM), the GL driver's own library, and every other file.
// All zero where /proc cannot be read. For the benchmark's breakdown of its peak memory.
struct ResidentParts {
    long heapKiB = 0;
    long anonymousKiB = 0;
    long llvmKiB = 0;
    long driverKiB = 0;
    long otherFilesKiB = 0;
};
[[nodiscard]] ResidentParts ResidentNow();
// The same from the text of an smaps file.
[[nodiscard]] ResidentParts ResidentPartsOf(std::istream& smaps);
// The line the game's and the floor's window benchmarks both end with, which scripts/bench-window
// reads: "bench: resident at the end, KiB: heap H, anonymous A, LLVM L, GL driver D, other files O".
[[nodiscard]] std::string ResidentAtTheEndLine(const ResidentParts& parts);

// CPU time this process has used so far, user and system, on all its threads (llvmpipe draws on
// threads of its own), in seconds.
[[nodiscard]] double ProcessCpuSeconds();

// Seconds since this process was started by the system (from /proc/self/stat); negative when
// it cannot be told.
[[nodiscard]] double SecondsSinceProcessStart();

}  // namespace qr::view
