/*
 * Connects a session to its host's engine and passes scene starts and save changes on to the
 * listeners.
 */
#include "app/game_session.h"

#include <utility>

#include "state/save_path.h"

namespace qr {

void GameSession::Attach(Engine& engine, std::optional<std::uint64_t> seed) {
    engine_ = &engine;
    if (seed) {
        engine.random().Seed(*seed);
    }
    RegisterGameScenes(engine, context_);
    // The list is read at each scene start, so listeners added after Attach() are called too.
    engine.onSceneStarted = [this](Scene& scene) {
        for (const auto& listener : sceneStarted_) {
            listener(scene);
        }
    };
}

void GameSession::OnSceneStarted(std::function<void(Scene&)> listener) { sceneStarted_.push_back(std::move(listener)); }

void GameSession::OnSaved(std::function<void()> listener) {
    saved_.reset();  // the path takes one listener: the old one goes first
    // Dereferences engine_, which is null until Attach() has run.
    saved_ = std::make_unique<SaveListener>(SavePath(engine_->platform(), context_.settings.folder), std::move(listener));
}

}  // namespace qr
