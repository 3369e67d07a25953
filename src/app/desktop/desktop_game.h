// Everything the window runs, in start-up order (destroyed in the reverse order): the desktop
// platform services, the sound, the save record, the engine with the game's scenes, the input
// handling, the script (--script) or the benchmark's player (--bench-frames), and the frame loop.
//
// One frame: input events -> the script's commands or the benchmark player's presses -> one
// engine.Frame() -> the sound follows the audio sources -> the room and the UI are drawn -> the
// frame is presented, capped to the engine's target frame rate. With --script or --bench-frames
// every frame is exactly one fixed frame of game time, as in the headless host.
//
// Who calls it: RunDesktop() (desktop.cpp), once the window and the renderers are up; Run()
// returns the process's exit status.
#pragma once

#include <optional>

#include "app/cli.h"
#include "app/desktop/audio_device.h"
#include "app/desktop/desktop_platform.h"
#include "app/desktop/rewarded_video.h"
#include "app/desktop/room_renderer.h"
#include "app/desktop/sound_mixer.h"
#include "app/desktop/ui_renderer.h"
#include "app/desktop/window.h"
#include "app/desktop/window_input.h"
#include "engine/engine.h"
#include "engine/script/script_runner.h"
#include "scenes/game.h"
#include "state/save_system.h"

namespace qr::desktop {

class DesktopGame {
public:
    DesktopGame(const CliOptions& options, Window& window, RoomRenderer& room, UiRenderer& ui);

    int Run();

private:
    Platform MakePlatform();
    bool PrepareScript();
    void DrawFrame(float gameDt);
    [[nodiscard]] bool Launched() const;
    [[nodiscard]] Scene* scene() const { return engine_.currentScene(); }

    const CliOptions& options_;
    Window& window_;
    RoomRenderer& room_;
    UiRenderer& ui_;

    StdoutLog log_;
    SystemNetwork network_;
    SdlUrlOpener urls_;
    DesktopRewardedVideo ads_;
    AudioDevice audio_;
    SoundTracker sound_;
    SaveSystem record_;
    GameContext context_;
    Engine engine_;
    WindowInput input_;
    std::optional<ScriptRunner> runner_;
};

}  // namespace qr::desktop
