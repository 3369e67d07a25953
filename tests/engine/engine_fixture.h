// A bare engine for engine tests: no game, one scene "Test" (and "Other") whose builder each
// test supplies, and frames of 1/60 s.
#pragma once

#include <gtest/gtest.h>

#include <functional>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/headless/headless_platform.h"
#include "engine/scene.h"

namespace qr::test {

inline constexpr float kFrame = kFixedFrameSeconds;

class EngineTest : public ::testing::Test {
protected:
    EngineTest() : engine(Platform{"", &log, &network, nullptr, &ads}) {
        engine.RegisterScene("Test", [this](Scene& scene) {
            if (build) {
                build(scene);
            }
        });
        engine.RegisterScene("Other", [this](Scene& scene) {
            if (buildOther) {
                buildOther(scene);
            }
        });
    }

    // Builds and starts "Test" with `builder`.
    void Load(std::function<void(Scene&)> builder) {
        build = std::move(builder);
        engine.LoadSceneNow("Test");
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            engine.Frame(kFrame);
        }
    }
    [[nodiscard]] Scene& scene() const { return *engine.currentScene(); }

    HeadlessLog log;
    HeadlessNetwork network;
    HeadlessRewardedVideo ads;
    Engine engine;
    std::function<void(Scene&)> build;
    std::function<void(Scene&)> buildOther;
};

}  // namespace qr::test
