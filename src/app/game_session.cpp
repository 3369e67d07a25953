#include "app/game_session.h"

#include <utility>

#include "state/save_path.h"

namespace qr {

void GameSession::Attach(Engine& engine, std::optional<std::uint64_t> seed) {
    save_.SetPath(SavePath(engine.platform(), context_.settings.folder));
    if (seed) {
        engine.random().Seed(*seed);
    }
    RegisterGameScenes(engine, context_);
    engine.onSceneStarted = [this](Scene& scene) {
        for (const auto& listener : sceneStarted_) {
            listener(scene);
        }
    };
}

void GameSession::OnSceneStarted(std::function<void(Scene&)> listener) { sceneStarted_.push_back(std::move(listener)); }

void GameSession::OnSaved(std::function<void()> listener) { save_.OnChanged(std::move(listener)); }

}  // namespace qr
