/*
 * Opens an SDL window with an OpenGL 3.3 core context, attaches Dear ImGui to it, and puts frames
 * on screen whole or, where GLX allows, in part. Start brings up SDL alone. Open calls it if
 * needed, then creates the window, the context and ImGui, and last looks up the X11 extras. Those
 * extras fill the display and window handles that Watch, Cover and PresentPart depend on; without
 * X11 these three do nothing. UploadFonts needs a successful Open first, and the destructor undoes
 * whatever part of the setup was reached.
 */
#include "app/desktop/window.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include <SDL.h>
#include <SDL_syswm.h>
#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xutil.h>  // XGetPixel, XDestroyImage
#endif
#include <imgui.h>
#include <imgui_impl_opengl3.h>
#include <imgui_impl_sdl.h>

#include <cstdint>

#include "app/view/gl_api.h"
#include "app/view/gl_program.h"

namespace qr::desktop {

namespace {
constexpr int kDefaultWidth = 540;
constexpr int kDefaultHeight = 960;
}  // namespace

// Takes things down in reverse order of need. The cover goes while the X display is still open,
// and the font texture while its GL context still exists. The two ImGui backends go before the
// ImGui context, because they keep their state in it. Each step tests its own handle or flag, so a
// window whose Open failed halfway is cleaned up too.
Window::~Window() {
    Cover(false);
    if (fontTexture_ != 0) {
        glDeleteTextures(1, &fontTexture_);
    }
    if (imguiGl_) {
        ImGui_ImplOpenGL3_Shutdown();
    }
    if (imguiSdl_) {
        ImGui_ImplSDL2_Shutdown();
    }
    if (ImGui::GetCurrentContext() != nullptr) {
        ImGui::DestroyContext();
    }
    if (gl_ != nullptr) {
        SDL_GL_DeleteContext(gl_);
    }
    if (window_ != nullptr) {
        SDL_DestroyWindow(window_);
    }
    if (sdl_) {
        SDL_Quit();
    }
}

// Can be called ahead of Open, which then skips it, so forPlayer has an effect only in the call
// that starts SDL.
bool Window::Start(bool forPlayer, std::string& error) {
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
        error = std::string("cannot start the window: ") + SDL_GetError();
        return false;
    }
    // Set before the driver is checked, so that the destructor also shuts SDL down when the check
    // fails.
    sdl_ = true;
    // Without a display SDL falls back to drawing off screen: fine for a script, but a player
    // would wait in front of nothing.
    const std::string driver = SDL_GetCurrentVideoDriver() != nullptr ? SDL_GetCurrentVideoDriver() : "";
    if (forPlayer && (driver == "offscreen" || driver == "dummy")) {
        error = "no display to open the window on (set DISPLAY, or run with --headless)";
        return false;
    }
    return true;
}

// On failure it returns false with the reason in error and leaves what was already made to the
// destructor.
bool Window::Open(bool forPlayer, std::string& error) {
    if (!sdl_ && !Start(forPlayer, error)) {
        return false;
    }
    // SDL reads these attributes when it creates the window and the context, so they have to be
    // set before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, 0);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    window_ = SDL_CreateWindow("Quiet Room", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kDefaultWidth, kDefaultHeight,
                               SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (window_ == nullptr) {
        error = std::string("cannot open the window: ") + SDL_GetError();
        return false;
    }
    // A quarter of the default size, 135 by 240, keeps the layout from being asked to fit an empty
    // window.
    SDL_SetWindowMinimumSize(window_, kDefaultWidth / 4, kDefaultHeight / 4);
    gl_ = SDL_GL_CreateContext(window_);
    if (gl_ == nullptr) {
        error = std::string("cannot get OpenGL 3.3: ") + SDL_GetError();
        return false;
    }
    SDL_GL_MakeCurrent(window_, gl_);

    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // nothing of the UI is the player's to arrange
    io.LogFilename = nullptr;
    ImGui::StyleColorsLight();
    imguiSdl_ = ImGui_ImplSDL2_InitForOpenGL(window_, gl_);
    // The shader version has to match the 3.3 core context requested above.
    imguiGl_ = ImGui_ImplOpenGL3_Init("#version 330 core");
    if (!imguiSdl_ || !imguiGl_) {
        error = "cannot start Dear ImGui on the window";
        return false;
    }
    WatchVisibility();
    // Must come after the context is made current, since it asks GLX for the current context.
    FindPartialPresent();
    return true;
}

// Sets copySubBuffer_ only when every condition holds: an X11 window, a current GLX context and
// the extension in the display's list. On each early return the pointer is left alone, and
// PresentPart does nothing while it is null.
void Window::FindPartialPresent() {
    // QR_PARTIAL_PRESENT=off draws every presented frame whole: the window test compares the two.
    if (const char* partial = std::getenv("QR_PARTIAL_PRESENT"); partial != nullptr && std::string_view(partial) == "off") {
        return;
    }
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    // SDL wants its version filled in before the call, to know which layout of the struct the
    // caller was built with.
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window_, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
        return;
    }
    // Only a GLX context can copy a part of its back buffer (SDL may have made an EGL one).
    using CurrentContext = void* (*)();
    using Extensions = const char* (*)(void* display, int screen);
    const auto current = reinterpret_cast<CurrentContext>(SDL_GL_GetProcAddress("glXGetCurrentContext"));
    const auto extensions = reinterpret_cast<Extensions>(SDL_GL_GetProcAddress("glXQueryExtensionsString"));
    if (current == nullptr || extensions == nullptr || current() == nullptr) {
        return;
    }
    const char* list = extensions(info.info.x11.display, DefaultScreen(info.info.x11.display));
    if (list == nullptr || std::strstr(list, "GLX_MESA_copy_sub_buffer") == nullptr) {
        return;
    }
    copySubBuffer_ = reinterpret_cast<CopySubBuffer>(SDL_GL_GetProcAddress("glXCopySubBufferMESA"));
#endif
}

void Window::WatchVisibility() {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window_, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
        return;
    }
    xDisplay_ = info.info.x11.display;
    xWindow_ = info.info.x11.window;
    // SDL does not ask the X server whether its window is obscured; the game does, beside what SDL
    // asks, and hears of it through SDL's window-system events.
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes) != 0) {
        // XSelectInput replaces this client's whole event mask for the window. The mask already in
        // force is therefore merged in; with VisibilityChangeMask alone, SDL would stop receiving
        // keys, pointer and resize events.
        XSelectInput(info.info.x11.display, info.info.x11.window, attributes.your_event_mask | VisibilityChangeMask);
        // SDL leaves these raw window-system events off by default, and without them Watch would
        // see nothing.
        SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    }
#endif
}

// Has to be given the events from SDL's queue, as it is the only place here that updates covered_.
// A partly obscured window counts as not covered.
void Window::Watch(const SDL_Event& event) {
#if defined(SDL_VIDEO_DRIVER_X11)
    if (event.type != SDL_SYSWMEVENT || event.syswm.msg == nullptr || event.syswm.msg->subsystem != SDL_SYSWM_X11) {
        return;
    }
    const XEvent& x = event.syswm.msg->msg.x11.event;
    if (x.type == VisibilityNotify && x.xvisibility.window == xWindow_) {
        covered_ = x.xvisibility.state == VisibilityFullyObscured;
    }
#else
    (void)event;
#endif
}

// Puts a black window the size of the X screen above everything, or removes it. Asking for the
// state already in force does nothing, so there is at most one cover and the destructor can call
// this freely.
void Window::Cover(bool on) {
#if defined(SDL_VIDEO_DRIVER_X11)
    auto* display = static_cast<Display*>(xDisplay_);
    if (display == nullptr || on == (coverWindow_ != 0)) {
        return;
    }
    if (on) {
        const int screen = DefaultScreen(display);
        XSetWindowAttributes attributes{};
        attributes.override_redirect = True;  // no window manager places it
        attributes.background_pixel = BlackPixel(display, screen);
        coverWindow_ =
            XCreateWindow(display, RootWindow(display, screen), 0, 0, static_cast<unsigned>(DisplayWidth(display, screen)),
                          static_cast<unsigned>(DisplayHeight(display, screen)), 0, CopyFromParent, InputOutput, CopyFromParent,
                          CWOverrideRedirect | CWBackPixel, &attributes);
        XMapRaised(display, coverWindow_);
    } else {
        XDestroyWindow(display, coverWindow_);
        coverWindow_ = 0;
    }
    // Xlib buffers requests; the flush sends them now instead of at some later X call.
    XFlush(display);
#else
    (void)on;
#endif
}

// Copies a rectangle of the back buffer to the window without swapping. As GLX defines it, x and y
// are in pixels from the lower left corner.
void Window::PresentPart(int x, int y, int w, int h) {
    if (copySubBuffer_ != nullptr && w > 0 && h > 0) {
        copySubBuffer_(xDisplay_, xWindow_, x, y, w, h);
    }
}

// Reads the picture from the X server, not from OpenGL, as three bytes a pixel with the top row
// first. The first two failures leave the output arguments untouched and the last one empties
// them, so go by the return value.
bool Window::ReadScreen(int& width, int& height, std::vector<unsigned char>& rgbTopDown, std::string& error) const {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window_, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11) {
        Display* display = info.info.x11.display;
        XWindowAttributes attributes{};
        if (XGetWindowAttributes(display, info.info.x11.window, &attributes) == 0 || attributes.width <= 0 ||
            attributes.height <= 0) {
            error = "the window has no size on the screen";
            return false;
        }
        XImage* image = XGetImage(display, info.info.x11.window, 0, 0, static_cast<unsigned>(attributes.width),
                                  static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
        if (image == nullptr) {
            error = "the X server gave no picture of the window";
            return false;
        }
        width = attributes.width;
        height = attributes.height;
        rgbTopDown.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3, 0);
        // Counts the zero bits below a colour mask: 0xFF00 gives 8, so pixel 0x336699 yields
        // 0x6600 >> 8 = 0x66. The test for zero keeps an empty mask from looping forever.
        const auto shiftOf = [](unsigned long mask) {
            int shift = 0;
            while (mask != 0 && (mask & 1ul) == 0) {
                mask >>= 1;
                ++shift;
            }
            return shift;
        };
        const int rs = shiftOf(image->red_mask);
        const int gs = shiftOf(image->green_mask);
        const int bs = shiftOf(image->blue_mask);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const unsigned long pixel = XGetPixel(image, x, y);
                unsigned char* out =
                    rgbTopDown.data() +
                    (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 3;
                out[0] = static_cast<unsigned char>((pixel & image->red_mask) >> rs);
                out[1] = static_cast<unsigned char>((pixel & image->green_mask) >> gs);
                out[2] = static_cast<unsigned char>((pixel & image->blue_mask) >> bs);
            }
        }
        // The image belongs to the caller of XGetImage and is freed here, after the last
        // XGetPixel.
        XDestroyImage(image);
        return true;
    }
#endif
    width = 0;
    height = 0;
    rgbTopDown.clear();
    error = "the screen's picture of the window can be read on X11 only";
    return false;
}

// True when minimized, hidden, or reported fully obscured through Watch; false before the window
// exists.
bool Window::Hidden() const {
    return window_ != nullptr && (covered_ || (SDL_GetWindowFlags(window_) & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED)) != 0);
}

void Window::Hide() { SDL_HideWindow(window_); }

void Window::Show() { SDL_ShowWindow(window_); }

void Window::SetVsync(bool on) {
    if (!on) {
        SDL_GL_SetSwapInterval(0);
    } else if (SDL_GL_SetSwapInterval(-1) != 0) {  // adaptive where the driver has it
        SDL_GL_SetSwapInterval(1);
    }
}

// Passes both the window size and the drawable size, which differ on high-density screens: a 540
// by 960 window may have 1080 by 1920 pixels.
view::ScreenLayout Window::Layout() const {
    int w = 0;
    int h = 0;
    int dw = 0;
    int dh = 0;
    SDL_GetWindowSize(window_, &w, &h);
    SDL_GL_GetDrawableSize(window_, &dw, &dh);
    return view::ComputeLayout(w, h, dw, dh);
}

// Never below 1, and exactly 1 before the window exists, so it can be asked before Open.
float Window::PixelsPerPoint() const { return window_ != nullptr ? std::max(1.0f, Layout().pixelsPerPointY) : 1.0f; }

void Window::DrawableSize(int& w, int& h) const { SDL_GL_GetDrawableSize(window_, &w, &h); }

void Window::Size(int& w, int& h) const { SDL_GetWindowSize(window_, &w, &h); }

void Window::SetSize(int w, int h) { SDL_SetWindowSize(window_, w, h); }

void Window::Present() { SDL_GL_SwapWindow(window_); }

// Needs the GL context current and the fonts already added to ImGui's atlas.
void Window::UploadFonts() {
    ImGuiIO& io = ImGui::GetIO();
    ImFontAtlas& atlas = *io.Fonts;
    unsigned char* pixels = nullptr;
    int width = 0;
    int height = 0;
    atlas.GetTexDataAsAlpha8(&pixels, &width, &height);

    // One byte a texel; the sampler reads it as white with that coverage, which is what ImGui's
    // shader multiplies the text colour by.
    GLint previous = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    fontTexture_ = view::NewLinearTexture();
    const GLint swizzle[4] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
    glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
    // Rows are packed without padding. With the usual alignment of 4, a row 6 texels wide would be
    // read as 8 bytes and the glyphs would come out skewed.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, width, height, 0, GL_RED, GL_UNSIGNED_BYTE, pixels);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));

    // ImGui's OpenGL backend makes its own RGBA copy of whatever atlas it finds when it sets up.
    // Let it set up now on a one-texel stand-in, so the real atlas is never widened to four bytes
    // a texel, then hand it the real one.
    ImFontAtlas standIn;
    standIn.TexWidth = 1;
    standIn.TexHeight = 1;
    // Taken from ImGui's allocator because the atlas's destructor frees it with ImGui's own
    // function.
    standIn.TexPixelsRGBA32 = static_cast<unsigned int*>(IM_ALLOC(sizeof(unsigned int)));
    *standIn.TexPixelsRGBA32 = 0xFFFFFFFFu;
    io.Fonts = &standIn;
    ImGui_ImplOpenGL3_CreateDeviceObjects();
    // The real atlas must be back before standIn goes out of scope, or ImGui would keep a dangling
    // pointer.
    io.Fonts = &atlas;
    atlas.SetTexID(reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(fontTexture_)));

    // The glyphs' metrics stay in the fonts; the pixels live on in the texture only.
    atlas.ClearTexData();
}

}  // namespace qr::desktop
