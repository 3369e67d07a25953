// The web host: the game in a browser tab. main() (web_host.cpp) makes a WebGL2 context on the
// page's canvas, Dear ImGui with the game's fonts, the room renderer and UI drawing it shares
// with the window (src/app/view, compiled for WebGL2) and the draw-list renderer, the web
// platform services and the engine with the game's scenes, then hands a frame function to the browser's animation frames
// (emscripten_set_main_loop) and returns; the page keeps running it.
//
// Where each part lives: web_host.cpp is the page glue (the JS it calls, the html5 event
// callbacks, the exports below and main()); web_game.h the game, its frame, drawing and save
// flush; web_input.h the pointer queue and the page's key table; web_page.h what the game
// asks of the page.
//
// One frame: queued pointer events (at most one press or release per frame, so Dear ImGui sees
// every touch go down and up) -> one engine.Frame() of the real time passed (at most 0.1 s) ->
// the sound follows the audio sources -> a changed save file is flushed to the browser's storage
// -> the room and the UI are drawn.
//
// Input follows the window's rules (src/app/view/input_routing.h): a tap is a press and a
// release on the same button, panels shield what lies beneath them, sliders and the colour picker
// are Dear ImGui's. Escape, and the browser's back gesture, are the Escape key.
//
// What the page calls (web_glue.js, and the browser tests through it), all exported to JS, is
// listed once, with what each does, in web_exports.def, which the build and web_host.cpp read.
#pragma once
