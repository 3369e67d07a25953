#include "engine/engine.h"

#include <stdexcept>

namespace qr {

Engine::Engine(Platform platform) : platform_(std::move(platform)) {}

Engine::~Engine() {
    // The scene's components may still refer to services; drop it first.
    scene_.reset();
}

void Engine::RegisterScene(const std::string& name, SceneBuilder builder) { builders_[name] = std::move(builder); }

bool Engine::HasScene(const std::string& name) const { return builders_.contains(name); }

void Engine::LoadScene(const std::string& name) {
    if (!HasScene(name)) {
        throw std::invalid_argument("no scene named \"" + name + "\"");
    }
    pendingScene_ = name;
}

void Engine::LoadSceneNow(const std::string& name) {
    if (!HasScene(name)) {
        throw std::invalid_argument("no scene named \"" + name + "\"");
    }
    SwapScene(name);
}

void Engine::SwapScene(std::string name) {
    pendingScene_.clear();
    // The old scene goes before the new one is built: nothing of it survives the load.
    scene_.reset();
    audioPaused_ = false;  // whatever held the sound belonged to the old scene
    scene_ = std::make_unique<Scene>(*this, name);
    builders_.at(name)(*scene_);
    StartPending(*scene_);
    ++sceneGeneration_;
    if (onSceneStarted) {
        onSceneStarted(*scene_);
    }
}

void Engine::StartPending(Scene& scene) {
    // Index loop: a Start() may ask for a load, but never adds components to this scene.
    const auto& components = scene.components();
    for (std::size_t i = 0; i < components.size(); ++i) {
        Component* component = components[i];
        if (!component->Started() && component->gameObject().activeInHierarchy()) {
            component->MarkStarted();
            component->Start();
        }
    }
}

void Engine::Frame(float realDeltaSeconds) {
    time_.unscaledDeltaTime = realDeltaSeconds;
    time_.deltaTime = realDeltaSeconds * time_.timeScale;
    time_.time += static_cast<double>(time_.deltaTime);
    time_.realtimeSinceStartup += static_cast<double>(realDeltaSeconds);
    ++time_.frameCount;

    if (platform_.ads != nullptr) {
        platform_.ads->Poll(realDeltaSeconds);
    }

    if (scene_) {
        Scene& scene = *scene_;
        StartPending(scene);
        const float dt = time_.deltaTime;
        // Index loops over the components there at the start of each walk: an Update or a
        // sequence that adds an object grows the list, and the newcomer starts next frame.
        const auto& components = scene.components();
        const std::size_t updating = components.size();
        for (std::size_t i = 0; i < updating; ++i) {
            Component* component = components[i];
            if (component->Started() && component->enabled && component->gameObject().activeInHierarchy()) {
                component->Update(dt);
            }
        }
        const std::size_t resuming = components.size();
        for (std::size_t i = 0; i < resuming; ++i) {
            components[i]->ResumeCoroutines(time_.time);
        }
    }

    if (!pendingScene_.empty()) {
        SwapScene(pendingScene_);
    }
}

void Engine::Log(std::string_view line) const {
    if (platform_.log != nullptr) {
        platform_.log->Write(line);
    }
}

NetworkReachability Engine::Reachability() const {
    return platform_.network != nullptr ? platform_.network->Reachability() : NetworkReachability::NotReachable;
}

}  // namespace qr
