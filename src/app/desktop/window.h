// The SDL window with its OpenGL 3.3 context and Dear ImGui on it: opened first, closed last (the
// destructor shuts down what Open() started, in the reverse order). It also tells where the game's
// reference screen lies in the window (Layout()), swaps the frame to the screen and sets vsync.
//
// Who calls it: RunDesktop() (desktop.cpp) opens it before anything draws; the loop
// (desktop_game.cpp) presents through it every frame; input handling and the script commands ask
// it for the layout.
#pragma once

#include <string>

#include "app/view/screen_layout.h"

struct SDL_Window;

namespace qr::desktop {

class Window {
public:
    Window() = default;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;
    ~Window();

    // `forPlayer`: a person is to play in the window (no script, no benchmark), so a screen is needed.
    // Start() brings up SDL and makes sure there is a screen; Open() (which starts first when
    // that was not done) makes the window, its GL context and ImGui on it.
    bool Start(bool forPlayer, std::string& error);
    bool Open(bool forPlayer, std::string& error);

    // Vsync on for play; off for a benchmark or a script, which run as fast as they can.
    static void SetVsync(bool on);

    [[nodiscard]] view::ScreenLayout Layout() const;
    void DrawableSize(int& w, int& h) const;
    // Pixels a point (2 on a high-DPI screen; 1 before the window opens), what the fonts are
    // rasterised for.
    [[nodiscard]] float PixelsPerPoint() const;
    // The window's size in points, and a new one (a script's window-size; the player drags it).
    void Size(int& w, int& h) const;
    void SetSize(int w, int h);
    void Present();
    // Uploads ImGui's font atlas (UiRenderer::LoadFonts made it) as one byte a texel, and sets
    // up Dear ImGui's OpenGL backend without the four-byte copy it would make of it; neither the
    // atlas's pixels nor a copy stay in memory after that. Once, before the first frame.
    void UploadFonts();

private:
    bool sdl_ = false;
    SDL_Window* window_ = nullptr;
    void* gl_ = nullptr;  // the SDL_GLContext
    bool imguiSdl_ = false;
    bool imguiGl_ = false;
    unsigned fontTexture_ = 0;  // the font atlas, as UploadFonts() made it
};

}  // namespace qr::desktop
