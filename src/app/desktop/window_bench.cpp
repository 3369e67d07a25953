/*
 * Times the frames of a level while an automatic player presses its buttons, then measures the
 * same level paused and prints both sets of figures. BeforeFrame() decides whether the coming
 * frame counts and AfterFrame() relies on that decision, so the two must be called in pairs around
 * each frame. Finish() belongs after AfterFrame() has returned true, because only then is the
 * closing CPU reading taken.
 */
#include "app/desktop/window_bench.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

#include <algorithm>
#include <iomanip>
#include <ostream>
#include <sstream>

#include "app/view/frame_stats.h"
#include "engine/scene_query.h"
#include "game/names.h"

namespace qr::desktop {

namespace {

// The paused run: the pause panel's own time to come up, then the measured rest.
constexpr double kPauseSettleSeconds = 0.5;
constexpr double kPausedSeconds = 2.0;

}  // namespace

WindowBench::WindowBench(long long frames, Engine& engine) : frames_(frames), engine_(engine) {
    // The player exists only for a positive frame count, and BeforeFrame() uses its presence as
    // the on switch. Reserving up front keeps the vector from reallocating during the measured
    // frames.
    if (frames_ > 0) {
        frameMs_.reserve(static_cast<std::size_t>(frames_));
        player_.emplace(engine_);
    }
}

void WindowBench::BeforeFrame() {
    if (!player_) {
        return;
    }
    const Scene* scene = engine_.currentScene();
    measuring_ = scene != nullptr && scene->name() == kMainScene;
    // The scene was looked at before this step, and the first CPU reading comes after it, so the
    // first step's own cost stays out of the total.
    player_->Step();
    if (measuring_ && !started_) {
        started_ = true;
        cpuStart_ = view::ProcessCpuSeconds();
    }
}

bool WindowBench::AfterFrame(double frameMs, bool presented) {
    // A negative value means not yet noted. This stands before the measuring test so that frames
    // outside the level count too.
    if (presented && firstFrameSeconds_ < 0.0) {
        firstFrameSeconds_ = view::SecondsSinceProcessStart();
    }
    if (!measuring_) {
        return false;
    }
    frameMs_.push_back(frameMs);
    presented_ += presented ? 1 : 0;
    if (static_cast<long long>(frameMs_.size()) < frames_) {
        return false;
    }
    cpuEnd_ = view::ProcessCpuSeconds();
    return true;
}

void WindowBench::Finish(const std::function<IdleReport(double seconds)>& idle, int w, int h, std::ostream& out) {
    // What a frame that shows nothing new costs: the level paused, as a player leaves it.
    if (Scene* scene = engine_.currentScene()) {
        if (Button* pause = FindButton(*scene, op::kPauseGame, arg::kTrue); pause != nullptr) {
            pause->Press();
        }
    }
    // This report is dropped, which keeps the settling time out of the paused figures.
    idle(kPauseSettleSeconds);  // the panel comes up
    const IdleReport paused = idle(kPausedSeconds);
    pausedSeconds_ = paused.seconds;
    pausedCpuSeconds_ = paused.cpuSeconds;
    pausedPresented_ = paused.presented;
    Print(w, h, out);
}

void WindowBench::Print(int w, int h, std::ostream& out) const {
    const view::FrameStats stats = view::SummarizeFrames(frameMs_);
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    std::ostringstream text;
    text << std::fixed << std::setprecision(2);
    text << "bench: " << frameMs_.size() << " frames of a running level at " << w << "x" << h << " on "
         << (renderer != nullptr ? renderer : "an unknown renderer") << " (" << presented_ << " presented)\n";
    text << "bench: frame time median " << stats.medianMs << " ms, p99 " << stats.p99Ms << " ms, max " << stats.maxMs << " ms\n";
    // For example, 1.5 CPU seconds over 600 frames gives 2.5 ms.
    const double cpuPerFrameMs = frameMs_.empty() ? 0.0 : (cpuEnd_ - cpuStart_) * 1000.0 / static_cast<double>(frameMs_.size());
    text << "bench: cpu time per frame " << cpuPerFrameMs << " ms (all threads)\n";
    const double share = pausedSeconds_ > 0.0 ? pausedCpuSeconds_ / pausedSeconds_ * 100.0 : 0.0;
    text << "bench: paused cpu " << share << " % of one core (" << pausedPresented_ << " frames presented in " << pausedSeconds_
         << " s)\n";
    // The -1 left when no frame was presented prints as 0.
    text << "bench: first frame presented " << std::max(0.0, firstFrameSeconds_) * 1000.0 << " ms after the process started\n";
    text << "bench: peak resident memory " << view::PeakResidentKiB() << " KiB\n";
    // Where it lies, for scripts/bench-window's breakdown beside the floor's.
    text << view::ResidentAtTheEndLine(view::ResidentNow()) << "\n";
    out << text.str() << std::flush;
}

}  // namespace qr::desktop
