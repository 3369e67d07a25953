// The window's benchmark (--bench-frames N): the time of each of N frames of a running level,
// from the events to the presented picture, and the lines it prints at the end: the frame count,
// the drawable size and the renderer, the median, 99th percentile and longest frame
// (frame_stats.h), when the first frame was presented after the process started, and the peak
// resident memory.
//
// Who calls it: the loop (desktop_game.cpp): Measure() after every frame presented in a level,
// Print() once the benchmark has its frames.
#pragma once

#include <iosfwd>
#include <vector>

namespace qr::desktop {

class WindowBench {
public:
    explicit WindowBench(long long frames);

    [[nodiscard]] bool wanted() const { return frames_ > 0; }

    // One frame's time; true when the benchmark has all its frames.
    bool Measure(double frameMs);

    // The first frame on screen, seconds after the process started (printed at the end).
    void FirstFramePresented(double secondsSinceStart) { firstFrameSeconds_ = secondsSinceStart; }

    // The figures, for a drawable of w x h pixels, on the current GL context's renderer.
    void Print(int w, int h, std::ostream& out) const;

private:
    long long frames_ = 0;
    double firstFrameSeconds_ = 0.0;
    std::vector<double> frameMs_;
};

}  // namespace qr::desktop
