// Engine: the frame loop and what it owns for the life of the application: time, the random
// generator, the shared materials, the registered scene builders and the current scene. A host
// (headless or desktop) creates it with the platform services, loads the first scene and calls
// Frame() once per frame.
//
// One frame, in order: advance time; deliver the rewarded-video service's events; Start() the
// components that have become active; Update() every active component; resume timed sequences
// whose wait has ended; then, if a scene load was asked for, replace the scene and start it.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/material.h"
#include "engine/platform.h"
#include "engine/random.h"
#include "engine/scene.h"
#include "engine/time.h"

namespace qr {

using SceneBuilder = std::function<void(Scene&)>;

class Engine {
public:
    explicit Engine(Platform platform);
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;
    ~Engine();

    void RegisterScene(const std::string& name, SceneBuilder builder);
    [[nodiscard]] bool HasScene(const std::string& name) const;

    // Asks for a scene load; it takes effect at the end of the current frame. Throws
    // std::invalid_argument for a name no builder is registered for.
    void LoadScene(const std::string& name);
    // Builds and starts a scene at once (hosts use it for the first scene).
    void LoadSceneNow(const std::string& name);
    [[nodiscard]] bool SceneLoadPending() const { return !pendingScene_.empty(); }

    // Runs one frame of `realDeltaSeconds` real time.
    void Frame(float realDeltaSeconds);

    [[nodiscard]] Scene* currentScene() const { return scene_.get(); }
    // Counts the scenes started so far. A new scene can sit where the old one was in memory, so
    // whoever keeps pointers into a scene compares this, not the scene's address.
    [[nodiscard]] std::uint64_t sceneGeneration() const { return sceneGeneration_; }
    [[nodiscard]] Time& time() { return time_; }
    [[nodiscard]] const Time& time() const { return time_; }
    [[nodiscard]] Random& random() { return random_; }
    [[nodiscard]] MaterialLibrary& materials() { return materials_; }
    [[nodiscard]] const Platform& platform() const { return platform_; }

    // One log line to the platform's log sink.
    void Log(std::string_view line) const;
    // The same, as a function to hand to code that logs but knows no engine (the save file's).
    [[nodiscard]] std::function<void(std::string_view)> LogLines() const {
        return [this](std::string_view line) { Log(line); };
    }

    // Network reachability as the platform reports it now.
    [[nodiscard]] NetworkReachability Reachability() const;

    // Whether the game's sound is held: something covers the game (a rewarded video) and nothing
    // of it should be heard until that has gone. A host's mixer reads it every frame and pauses
    // every voice, music included, where it stands. A scene load lets go of it.
    void SetAudioPaused(bool paused) { audioPaused_ = paused; }
    [[nodiscard]] bool audioPaused() const { return audioPaused_; }

    // Called right after a scene has been built and started.
    std::function<void(Scene&)> onSceneStarted;

private:
    void StartPending(Scene& scene);
    // By value: callers pass pendingScene_, which the swap clears before it builds.
    void SwapScene(std::string name);

    Platform platform_;
    Time time_;
    Random random_;
    MaterialLibrary materials_;
    std::map<std::string, SceneBuilder> builders_;
    std::unique_ptr<Scene> scene_;
    std::string pendingScene_;
    std::uint64_t sceneGeneration_ = 0;
    bool audioPaused_ = false;
};

}  // namespace qr
