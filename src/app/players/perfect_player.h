// The benchmarks' perfect player: it answers every disturbance the frame its button is up, so a
// level runs for ever at the scheduler's settled pace, and starts a new one should it end all the
// same. From the menu it presses Play (closing the rules first only if they are in the way). It
// presses buttons as a tap would (Button::Press on what the binding reaches), never an operation
// of the game's components.
//
// Who calls it: the window's benchmark (--bench-frames, app/desktop/desktop_game.cpp) and the
// headless frame benchmark (bench/bench_headless.cpp), once between every two frames.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/engine.h"
#include "engine/scene_query.h"

namespace qr {

class PerfectPlayer {
public:
    explicit PerfectPlayer(const Engine& engine) : engine_(engine) {}

    // One look at the current scene, and the presses a perfect player makes on it.
    void Step();

    // In the room scene with the load done.
    [[nodiscard]] bool InLevel() const;

private:
    const Engine& engine_;
    std::uint64_t seenGeneration_ = 0;
    ButtonIndex buttons_;
    // The level's buttons it presses every frame, by binding, looked up once per scene: the
    // benchmarks time the frames with these presses in them.
    std::vector<const std::vector<Button*>*> responses_;
    std::vector<const std::vector<Button*>*> restarts_;
};

}  // namespace qr
