#include "app/desktop/window_input.h"

#include <imgui_impl_sdl.h>

#include <utility>

#include "app/desktop/input_routing.h"
#include "engine/game_object.h"
#include "engine/scene.h"

namespace qr::desktop {

void WindowInput::HandleEvent(const SDL_Event& event, bool& quit) {
    ImGui_ImplSDL2_ProcessEvent(&event);
    switch (event.type) {
    case SDL_QUIT:
        quit = true;
        break;
    case SDL_MOUSEBUTTONDOWN:
        // Touches arrive here too: SDL turns a finger into the left button.
        if (event.button.button == SDL_BUTTON_LEFT) {
            PointerDown({static_cast<float>(event.button.x), static_cast<float>(event.button.y)}, true);
        }
        break;
    case SDL_MOUSEBUTTONUP:
        if (event.button.button == SDL_BUTTON_LEFT) {
            PointerUp({static_cast<float>(event.button.x), static_cast<float>(event.button.y)});
        }
        break;
    case SDL_KEYDOWN:
        if (event.key.repeat == 0) {
            KeyDown(event.key.keysym.sym);
        }
        break;
    default:
        break;
    }
}

void WindowInput::PointerDown(Vec2 windowPoint, bool imguiMayOwn) {
    const ScreenLayout layout = window_.Layout();
    const Vec2 ref = layout.ToReference(windowPoint);
    downButton_ = nullptr;
    downOnVideoClose_ = false;
    if (ads_.screen().showing) {
        downOnVideoClose_ = ads_.screen().closable && UiRenderer::HitsVideoClose(ref);
        return;  // the video covers the game: nothing of it takes taps
    }
    const Scene* s = engine_.currentScene();
    if (s == nullptr || !layout.InsideScreen(ref) || (imguiMayOwn && (ui_.PointerOnControl() || OnImGuiControl(*s, ref)))) {
        return;
    }
    downButton_ = ButtonUnderPoint(*s, ref);
    downGeneration_ = engine_.sceneGeneration();
}

void WindowInput::PointerUp(Vec2 windowPoint) {
    const ScreenLayout layout = window_.Layout();
    const Vec2 ref = layout.ToReference(windowPoint);
    if (downOnVideoClose_) {
        downOnVideoClose_ = false;
        if (UiRenderer::HitsVideoClose(ref)) {
            ads_.PressClose();
        }
        return;
    }
    Button* pressed = std::exchange(downButton_, nullptr);
    const Scene* s = engine_.currentScene();
    if (pressed == nullptr || s == nullptr || downGeneration_ != engine_.sceneGeneration() || ads_.screen().showing) {
        return;
    }
    // A tap: pressed and released on the same button. Sliding off cancels, as on a phone.
    if (ButtonUnderPoint(*s, ref) == pressed) {
        pressed->Press();
    }
}

void WindowInput::KeyDown(SDL_Keycode key) {
    if (ads_.screen().showing) {
        if (key == SDLK_ESCAPE) {
            ads_.PressClose();
        }
        return;
    }
    const Scene* s = engine_.currentScene();
    if (s == nullptr) {
        return;
    }
    if (key >= SDLK_1 && key <= SDLK_9) {
        PressRoomObject(*s, static_cast<int>(key - SDLK_1));
    } else if (key >= SDLK_KP_1 && key <= SDLK_KP_9) {
        PressRoomObject(*s, static_cast<int>(key - SDLK_KP_1));
    } else if (key == SDLK_ESCAPE) {
        PressEscape(*s);
    }
}

}  // namespace qr::desktop
