#include "app/desktop/desktop.h"

#include <exception>
#include <future>
#include <iostream>
#include <string>

#include "app/desktop/desktop_game.h"
#include "app/view/room_renderer.h"
#include "app/view/sound_clips.h"
#include "app/view/ui_renderer.h"
#include "app/desktop/window.h"

namespace qr {

int RunDesktop(const CliOptions& options) {
    using namespace desktop;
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
        DesktopGame game(options, window, room, ui, clips);
        // The launch (the save read and written, the menu built) runs beside the opening of the
        // window and its renderers, which is mostly the driver loading; the fonts are baked
        // beside the rest of the set-up, and the first frame takes them (DesktopGame::BuildUi).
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
