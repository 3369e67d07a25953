#include "app/desktop/window_bench.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

#include <iomanip>
#include <ostream>
#include <sstream>

#include "app/desktop/frame_stats.h"

namespace qr::desktop {

WindowBench::WindowBench(long long frames) : frames_(frames) {
    if (frames_ > 0) {
        frameMs_.reserve(static_cast<std::size_t>(frames_));
    }
}

bool WindowBench::Measure(double frameMs) {
    frameMs_.push_back(frameMs);
    return static_cast<long long>(frameMs_.size()) >= frames_;
}

void WindowBench::Print(int w, int h, std::ostream& out) const {
    const FrameStats stats = SummarizeFrames(frameMs_);
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    std::ostringstream text;
    text << std::fixed << std::setprecision(2);
    text << "bench: " << frameMs_.size() << " frames of a running level at " << w << "x" << h << " on "
         << (renderer != nullptr ? renderer : "an unknown renderer") << "\n";
    text << "bench: frame time median " << stats.medianMs << " ms, p99 " << stats.p99Ms << " ms, max " << stats.maxMs
         << " ms\n";
    text << "bench: first frame presented " << firstFrameSeconds_ * 1000.0 << " ms after the process started\n";
    text << "bench: peak resident memory " << PeakResidentKiB() << " KiB\n";
    out << text.str() << std::flush;
}

}  // namespace qr::desktop
