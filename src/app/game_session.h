// GameSession: the game as every host holds it, once: the one save record, the save file and what
// the run holds about it (state/save_file.h), the game context the scenes are built with, the
// game's scenes registered on the host's engine, its random numbers seeded, and who hears of a
// scene start or a save. The headless host, the window and the page each keep one beside their
// own platform services and engine.
//
// The scenes refer to the record, the save and the context for as long as the engine holds them,
// so the session is made before the engine and goes after it: the host makes it, then its engine,
// then calls Attach() once. The headless host and the window take theirs from main.cpp's Run(),
// which asks it after the run whether the run stopped saving.
//
// Who calls it: Run and RunHeadless (main.cpp), DesktopGame (app/desktop) and WebGame (app/web), at
// set-up; the listeners run from the engine's frame (scene starts) and the save code (saves).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "engine/engine.h"
#include "scenes/game.h"
#include "state/save_file.h"
#include "state/save_system.h"

namespace qr {

// A real frame longer than this (a window dragged, a tab in the background, a stall) counts as
// this much game time in the window and the page, so the level does not jump ahead while nobody
// could see it.
inline constexpr float kLongestFrame = 0.1f;

class GameSession {
public:
    GameSession() = default;
    GameSession(const GameSession&) = delete;
    GameSession& operator=(const GameSession&) = delete;

    // Registers the game's scenes on `engine`, seeds its random numbers when `seed` is given and
    // takes over its scene starts for the listeners below; the save is the data directory of the
    // engine's platform + settings.folder from then on. Once, before the launch scene loads.
    void Attach(Engine& engine, std::optional<std::uint64_t> seed);

    // `listener` runs at every scene start from now on, after those added before it.
    void OnSceneStarted(std::function<void(Scene&)> listener);
    // `listener` runs whenever the game has changed its save file on disk (written, created
    // empty, a damaged one moved aside), right after the change. One listener.
    void OnSaved(std::function<void()> listener);

    [[nodiscard]] SaveSystem& record() { return record_; }
    [[nodiscard]] SaveFile& save() { return save_; }
    [[nodiscard]] const SaveFile& save() const { return save_; }
    [[nodiscard]] GameContext& context() { return context_; }
    [[nodiscard]] const GameContext& context() const { return context_; }

private:
    SaveSystem record_;
    SaveFile save_;
    GameContext context_{record_, GameSettings{}, save_};
    std::vector<std::function<void(Scene&)>> sceneStarted_;
};

}  // namespace qr
