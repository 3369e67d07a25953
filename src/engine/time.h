// Game time as the frame loop hands it out. The engine owns one; components read it through
// Component::time() but get their frame time as the argument of Update().
#pragma once

namespace qr {

// The fixed frame the headless host always runs and the window runs for scripts and benchmarks.
inline constexpr int kFixedFramesPerSecond = 60;
inline constexpr float kFixedFrameSeconds = 1.0f / static_cast<float>(kFixedFramesPerSecond);
// A launch that has not reached the menu after this many fixed frames is stuck (every host).
inline constexpr int kLaunchFrameLimit = 600;

struct Time {
    float deltaTime = 0.0f;          // this frame's game time: real frame time x timeScale
    float unscaledDeltaTime = 0.0f;  // this frame's real time
    float timeScale = 1.0f;          // 0 pauses game time (timers and timed sequences)
    int targetFrameRate = -1;        // frames per second a host should cap to; -1 means no cap
    double time = 0.0;               // game time since the engine started, summed frame by frame
    double realtimeSinceStartup = 0.0;
    long long frameCount = 0;
};

}  // namespace qr
