// What the game asks of the page around it (web_glue.js): keep the save folder in the browser's
// storage (each save at once, what is unsaved when the tab goes), ask the browser to keep that
// storage, where the canvas sits on the page, the seed a test put in the address, the startup
// marks and the first frame shown, and the message when the game cannot go on. Each is a line of
// JS in web_host.cpp, wrapped here so the rest of the host stays plain C++.
//
// Who calls it: the web game (web_game.cpp); main() (web_host.cpp) calls the JS itself.
#pragma once

namespace qr::web::page {

// The canvas the game draws on and takes its pointer events from.
inline constexpr const char* kCanvas = "#canvas";

// The game has just saved: the save folder goes to the browser's storage (IndexedDB) in one
// transaction started now; the page retries it while it fails.
void StoreSaves();
// Whatever of the save folder is not stored yet is written now (the tab is hidden or closing).
void StoreUnsaved();
// Asks the browser once to keep the site's storage rather than evict it under pressure.
void AskToKeepStorage();
// The canvas's top left on the page, in CSS pixels.
double CanvasLeft();
double CanvasTop();
// The address's ?seed=N (at most nine digits), or -1 when there is none or it is not a number.
double SeedFromAddress();
void FirstFrameShown();
// A startup step done, timed on the page (window.quietroom.startup).
void StartupMark(const char* step);
// Shows the page's "cannot start" message.
void Failed(const char* message);
// The rewarded video covers the game (the page silences the sound meanwhile) or is gone.
void VideoShowing(bool showing);
// A level runs: the page holds a screen wake lock while it does.
void KeepAwake(bool awake);
// A buzz of that many milliseconds, where the phone can.
void Vibrate(int ms);

}  // namespace qr::web::page
