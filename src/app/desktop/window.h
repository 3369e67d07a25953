// The SDL window with its OpenGL 3.3 context and Dear ImGui on it: opened first, closed last (the
// destructor shuts down what Open() started, in the reverse order). It also tells where the game's
// reference screen lies in the window (Layout()), swaps the frame to the screen and sets vsync.
//
// Who calls it: RunDesktop() (desktop.cpp) opens it before anything draws; the loop
// (desktop_game.cpp) presents through it every frame; input handling and the script commands ask
// it for the layout.
#pragma once

#include <string>
#include <vector>

#include "app/view/screen_layout.h"

struct SDL_Window;
union SDL_Event;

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

    // Nobody can see the window: it is minimised, unmapped (hidden), or on X11 covered all over
    // by other windows (a compositing window manager never says so; then it is never "covered").
    [[nodiscard]] bool Hidden() const;
    // Takes the window system's own events (SDL_SYSWMEVENT) that say whether the window is covered.
    void Watch(const SDL_Event& event);
    // Maps another window over the whole screen, above the game's, or takes it away again: for the
    // script's window-cover and window-uncover, another program's window standing in the way.
    void Cover(bool on);
    // Unmaps the window or maps it again (the script's window-hide and window-show).
    void Hide();
    void Show();

    // Whether a frame can go on screen a rectangle at a time (GLX_MESA_copy_sub_buffer, on X11):
    // the back buffer then keeps what is on screen, so a frame that changes one part of the
    // picture draws and sends only that part. Elsewhere every presented frame is drawn whole.
    [[nodiscard]] bool CanPresentPart() const { return copySubBuffer_ != nullptr; }
    // Puts the back buffer's rectangle (window pixels, from the bottom left as GL counts them) on
    // screen and leaves the back buffer as it was; only when CanPresentPart().
    void PresentPart(int x, int y, int w, int h);

    // What the window shows on the screen, read back from the X server (not the back buffer), as
    // RGB rows from the top: what a player sees, whatever was drawn and presented how. False with
    // `error` where the window is not an X11 one.
    bool ReadScreen(int& width, int& height, std::vector<unsigned char>& rgbTopDown, std::string& error) const;

private:
    bool sdl_ = false;
    SDL_Window* window_ = nullptr;
    void* gl_ = nullptr;  // the SDL_GLContext
    bool imguiSdl_ = false;
    bool imguiGl_ = false;
    unsigned fontTexture_ = 0;  // the font atlas, as UploadFonts() made it
    // glXCopySubBufferMESA and the X display and window it works on; null where there is none.
    using CopySubBuffer = void (*)(void* display, unsigned long drawable, int x, int y, int width, int height);
    CopySubBuffer copySubBuffer_ = nullptr;
    void* xDisplay_ = nullptr;
    unsigned long xWindow_ = 0;
    bool covered_ = false;           // the X server said the window is fully obscured
    unsigned long coverWindow_ = 0;  // Cover()'s window, 0 when none
    void FindPartialPresent();
    void WatchVisibility();
};

}  // namespace qr::desktop
