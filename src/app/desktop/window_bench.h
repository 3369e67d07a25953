// The window's benchmark (--bench-frames N): the perfect player (app/players/perfect_player.h)
// plays a level, and the benchmark times each of N frames of it, from the events to the presented
// picture; then the level is paused, as a player leaves it, and the paused run's CPU share is
// taken. It prints, at the end: the frame count, the drawable size and the renderer, the median,
// 99th percentile and longest frame (frame_stats.h), the CPU time per frame of the whole process
// (all threads: llvmpipe draws on threads of its own), the paused level's CPU share, when the
// first frame was presented after the process started, and the peak resident memory.
// scripts/bench-window runs it beside bench/floor_window.cpp, which prints the same lines.
//
// Who calls it: the loop (desktop_game.cpp): BeforeFrame() before every frame once the launch is
// done, AfterFrame() after every frame; once AfterFrame() says it has its frames, Finish().
#pragma once

#include <functional>
#include <iosfwd>
#include <optional>
#include <vector>

#include "app/desktop/window_commands.h"
#include "app/players/perfect_player.h"
#include "engine/engine.h"

namespace qr::desktop {

class WindowBench {
public:
    // `frames` 0: no benchmark (BeforeFrame and AfterFrame then do nothing but note the first
    // frame presented).
    WindowBench(long long frames, Engine& engine);

    // The perfect player's presses for the frame to come; the measuring starts with the level's
    // first frame.
    void BeforeFrame();
    // The frame just run took `frameMs` and was presented or not; true when the benchmark has
    // all its frames.
    bool AfterFrame(double frameMs, bool presented);

    // The level paused as a player leaves it, `idle` playing it in real time for a player (the
    // pause panel's time to come up, then the measured rest); then the figures, for a drawable
    // of w x h pixels, on the current GL context's renderer.
    void Finish(const std::function<IdleReport(double seconds)>& idle, int w, int h, std::ostream& out);

private:
    void Print(int w, int h, std::ostream& out) const;

    long long frames_ = 0;
    Engine& engine_;
    std::optional<PerfectPlayer> player_;
    bool measuring_ = false;  // this frame is one of the level's
    bool started_ = false;    // the level's first frame has begun
    double firstFrameSeconds_ = -1.0;
    std::vector<double> frameMs_;
    long long presented_ = 0;
    double cpuStart_ = 0.0;
    double cpuEnd_ = 0.0;
    double pausedSeconds_ = 0.0;
    double pausedCpuSeconds_ = 0.0;
    int pausedPresented_ = 0;
};

}  // namespace qr::desktop
