// The desktop host: the game in a real window. RunDesktop() starts SDL2 (video, then sound), an
// OpenGL 3.3 context and Dear ImGui, the desktop platform services and the engine with the game's
// scenes, runs the frame loop until the window closes (or the script or the benchmark ends), and
// shuts everything down in the reverse order.
//
// One frame: input events (taps, keys 1-9, Escape) -> the script's commands, if any -> one
// engine.Frame() -> the sound follows the audio sources -> the room and the UI are drawn ->
// the frame is presented, capped to the engine's target frame rate. With --script or
// --bench-frames every frame is exactly 1/60 s of game time, as in the headless host, so a script
// means the same in both hosts; otherwise frames take the real time they took.
//
// The pieces: window.h (SDL, GL context, ImGui), desktop_game.h (the services and the loop),
// window_input.h (events), window_commands.h (the window's script commands), window_bench.h.
//
// Who calls it: main() (src/app/main.cpp), when the build has the window and --headless is not
// given, with options whose data directory is already resolved; app/cli.h declares it.

#include <exception>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <future>
#include <iostream>
#include <string>

#include "app/cli.h"
#include "app/desktop/desktop_game.h"
#include "app/desktop/window.h"
#include "app/view/room_renderer.h"
#include "app/view/sound_clips.h"
#include "app/view/ui_renderer.h"

namespace qr {

int RunDesktop(const CliOptions& options, GameSession& session) {
    using namespace desktop;
#if defined(__GLIBC__)
    // Every thread allocates from one heap. The set-up's workers (the sounds, the launch, the
    // fonts) each free megabytes of working memory as they finish; in arenas of their own that
    // memory would stay resident for the rest of the run, since glibc never gives back the top
    // of a thread's arena, and the driver's threads, which take over a finished worker's arena,
    // rarely allocate. In the one heap the frames reuse it. The measured difference was up to
    // 6 MiB of the window's peak memory, depending on which worker finished first.
    mallopt(M_ARENA_MAX, 1);
#endif
    const auto complain = [](const std::string& what) { std::cerr << "quietroom: " << what << std::endl; };
    // The sounds are made on a thread of their own while the window opens and draws.
    view::ClipLibrary clips;
    Window window;
    std::string error;
    const bool forPlayer = options.script.empty() && options.benchFrames == 0;
    if (!window.Start(forPlayer, error)) {
        complain(error);
        return kExitFailure;
    }
    view::UiRenderer ui;
    view::RoomRenderer room;
    try {
        DesktopGame game(options, session, window, room, ui, clips);
        // The launch (the save read and written, the menu built) runs beside the opening of the
        // window and its renderers, which is mostly the driver loading; the fonts are baked
        // beside the rest of the set-up, and the first frame takes them (DesktopGame::BeginUi).
        std::future<void> launching = std::async(std::launch::async, [&game] { game.Launch(); });
        const bool opened = window.Open(forPlayer, error);
        if (opened) {
            ui.StartBakingFonts(window.PixelsPerPoint());
        }
        const bool drawing = opened && room.Init(error);
        launching.get();  // waits, and throws what the launch threw
        if (!opened) {
            complain(error);
            return kExitFailure;
        }
        if (!drawing) {
            complain("cannot draw the room: " + error);
            return kExitFailure;
        }
        return game.Run();
    } catch (const std::exception& e) {
        complain(e.what());
        return kExitFailure;
    }
}

}  // namespace qr
