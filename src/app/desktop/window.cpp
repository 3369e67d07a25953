#include "app/desktop/window.h"

#include <algorithm>

#include <SDL.h>
#include <imgui.h>
#include <imgui_impl_opengl3.h>
#include <imgui_impl_sdl.h>

#include <cstdint>

#include "app/view/gl_api.h"

namespace qr::desktop {

namespace {
constexpr int kDefaultWidth = 540;
constexpr int kDefaultHeight = 960;
}  // namespace

Window::~Window() {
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

bool Window::Start(bool forPlayer, std::string& error) {
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
        error = std::string("cannot start the window: ") + SDL_GetError();
        return false;
    }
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

bool Window::Open(bool forPlayer, std::string& error) {
    if (!sdl_ && !Start(forPlayer, error)) {
        return false;
    }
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
    imguiGl_ = ImGui_ImplOpenGL3_Init("#version 330 core");
    if (!imguiSdl_ || !imguiGl_) {
        error = "cannot start Dear ImGui on the window";
        return false;
    }
    return true;
}

void Window::SetVsync(bool on) {
    if (!on) {
        SDL_GL_SetSwapInterval(0);
    } else if (SDL_GL_SetSwapInterval(-1) != 0) {  // adaptive where the driver has it
        SDL_GL_SetSwapInterval(1);
    }
}

view::ScreenLayout Window::Layout() const {
    int w = 0;
    int h = 0;
    int dw = 0;
    int dh = 0;
    SDL_GetWindowSize(window_, &w, &h);
    SDL_GL_GetDrawableSize(window_, &dw, &dh);
    return view::ComputeLayout(w, h, dw, dh);
}

float Window::PixelsPerPoint() const { return window_ != nullptr ? std::max(1.0f, Layout().pixelsPerPointY) : 1.0f; }

void Window::DrawableSize(int& w, int& h) const { SDL_GL_GetDrawableSize(window_, &w, &h); }

void Window::Size(int& w, int& h) const { SDL_GetWindowSize(window_, &w, &h); }

void Window::SetSize(int w, int h) { SDL_SetWindowSize(window_, w, h); }

void Window::Present() { SDL_GL_SwapWindow(window_); }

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
    glGenTextures(1, &fontTexture_);
    glBindTexture(GL_TEXTURE_2D, fontTexture_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    const GLint swizzle[4] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
    glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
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
    standIn.TexPixelsRGBA32 = static_cast<unsigned int*>(IM_ALLOC(sizeof(unsigned int)));
    *standIn.TexPixelsRGBA32 = 0xFFFFFFFFu;
    io.Fonts = &standIn;
    ImGui_ImplOpenGL3_CreateDeviceObjects();
    io.Fonts = &atlas;
    atlas.SetTexID(reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(fontTexture_)));

    // The glyphs' metrics stay in the fonts; the pixels live on in the texture only.
    atlas.ClearTexData();
}

}  // namespace qr::desktop
