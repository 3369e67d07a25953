#include "app/desktop/desktop.h"

#include <exception>
#include <iostream>
#include <string>

#include "app/desktop/desktop_game.h"
#include "app/desktop/room_renderer.h"
#include "app/desktop/sound_clips.h"
#include "app/desktop/ui_renderer.h"
#include "app/desktop/window.h"

namespace qr {

int RunDesktop(const CliOptions& options) {
    using namespace desktop;
    const auto complain = [](const std::string& what) { std::cerr << "quietroom: " << what << std::endl; };
    // The sounds are made on a thread of their own while the window opens and draws.
    ClipLibrary clips;
    Window window;
    std::string error;
    const bool forPlayer = options.script.empty() && options.benchFrames == 0;
    if (!window.Open(forPlayer, error)) {
        complain(error);
        return kExitFailure;
    }
    // The fonts are baked while the room and the game set up and the first scene loads; the
    // first frame takes them (DesktopGame::BuildUi).
    UiRenderer ui;
    ui.StartBakingFonts();
    RoomRenderer room;
    if (!room.Init(error)) {
        complain("cannot draw the room: " + error);
        return kExitFailure;
    }
    try {
        DesktopGame game(options, window, room, ui, clips);
        return game.Run();
    } catch (const std::exception& e) {
        complain(e.what());
        return kExitFailure;
    }
}

}  // namespace qr
