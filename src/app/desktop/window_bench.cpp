#include "app/desktop/window_bench.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

#include <iomanip>
#include <ostream>
#include <sstream>

#include "app/view/frame_stats.h"

namespace qr::desktop {

WindowBench::WindowBench(long long frames) : frames_(frames) {
    if (frames_ > 0) {
        frameMs_.reserve(static_cast<std::size_t>(frames_));
    }
}

bool WindowBench::Measure(double frameMs, bool presented) {
    frameMs_.push_back(frameMs);
    presented_ += presented ? 1 : 0;
    return static_cast<long long>(frameMs_.size()) >= frames_;
}

void WindowBench::Print(int w, int h, std::ostream& out) const {
    const view::FrameStats stats = view::SummarizeFrames(frameMs_);
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    std::ostringstream text;
    text << std::fixed << std::setprecision(2);
    text << "bench: " << frameMs_.size() << " frames of a running level at " << w << "x" << h << " on "
         << (renderer != nullptr ? renderer : "an unknown renderer") << " (" << presented_ << " presented)\n";
    text << "bench: frame time median " << stats.medianMs << " ms, p99 " << stats.p99Ms << " ms, max " << stats.maxMs
         << " ms\n";
    const double cpuPerFrameMs =
        frameMs_.empty() ? 0.0 : (cpuEnd_ - cpuStart_) * 1000.0 / static_cast<double>(frameMs_.size());
    text << "bench: cpu time per frame " << cpuPerFrameMs << " ms (all threads)\n";
    const double share = pausedSeconds_ > 0.0 ? pausedCpuSeconds_ / pausedSeconds_ * 100.0 : 0.0;
    text << "bench: paused cpu " << share << " % of one core (" << pausedPresented_ << " frames presented in "
         << pausedSeconds_ << " s)\n";
    text << "bench: first frame presented " << firstFrameSeconds_ * 1000.0 << " ms after the process started\n";
    text << "bench: peak resident memory " << view::PeakResidentKiB() << " KiB\n";
    out << text.str() << std::flush;
}

}  // namespace qr::desktop
