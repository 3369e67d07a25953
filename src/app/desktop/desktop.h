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
// given, with options whose data directory is already resolved.
#pragma once

#include "app/cli.h"

namespace qr {

int RunDesktop(const CliOptions& options);

}  // namespace qr
