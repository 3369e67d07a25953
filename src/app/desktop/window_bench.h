// The window's benchmark (--bench-frames N): the time of each of N frames of a running level,
// from the events to the presented picture, and the lines it prints at the end: the frame count,
// the drawable size and the renderer, the median, 99th percentile and longest frame
// (frame_stats.h), the CPU time per frame of the whole process (all threads: llvmpipe draws on
// threads of its own), the CPU share of the paused level that follows, when the first frame was
// presented after the process started, and the peak resident memory. scripts/bench-window runs it
// beside bench/floor_window.cpp, which prints the same lines.
//
// Who calls it: the loop (desktop_game.cpp): StartMeasuring() before the first frame of the level,
// Measure() after every frame in it, StopMeasuring() once it has its frames, Paused() after the
// paused run, then Print().
#pragma once

#include <iosfwd>
#include <vector>

namespace qr::desktop {

class WindowBench {
public:
    explicit WindowBench(long long frames);

    [[nodiscard]] bool wanted() const { return frames_ > 0; }

    // The process's CPU time (ProcessCpuSeconds()) when the measured frames begin and end.
    void StartMeasuring(double cpuSeconds) { cpuStart_ = cpuSeconds; }
    void StopMeasuring(double cpuSeconds) { cpuEnd_ = cpuSeconds; }

    // One frame's time and whether it was presented; true when the benchmark has all its frames.
    bool Measure(double frameMs, bool presented);

    // The paused run: its real time, the process's CPU time in it, and the frames it presented.
    void Paused(double seconds, double cpuSeconds, int presented) {
        pausedSeconds_ = seconds;
        pausedCpuSeconds_ = cpuSeconds;
        pausedPresented_ = presented;
    }

    // The first frame on screen, seconds after the process started (printed at the end).
    void FirstFramePresented(double secondsSinceStart) { firstFrameSeconds_ = secondsSinceStart; }

    // The figures, for a drawable of w x h pixels, on the current GL context's renderer.
    void Print(int w, int h, std::ostream& out) const;

private:
    long long frames_ = 0;
    double firstFrameSeconds_ = 0.0;
    std::vector<double> frameMs_;
    long long presented_ = 0;
    double cpuStart_ = 0.0;
    double cpuEnd_ = 0.0;
    double pausedSeconds_ = 0.0;
    double pausedCpuSeconds_ = 0.0;
    int pausedPresented_ = 0;
};

}  // namespace qr::desktop
