// Game time as the frame loop hands it out. The engine owns one; components read it through
// Component::time() but get their frame time as the argument of Update().
#pragma once

namespace qr {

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
