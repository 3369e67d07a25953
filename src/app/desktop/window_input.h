// The window's input events: SDL's mouse, finger and key events turned into taps and key presses
// on the game (through input_routing.h, whose routes all end in Button::Press()). A tap is a press
// and a release on the same button within one scene; sliding off cancels, as on a phone. While the
// rewarded video covers the game, only its close button (and Escape) take input.
//
// Who calls it: the loop (desktop_game.cpp) hands it every SDL event between frames, and tells it
// when a scene starts (a press held across a scene change belongs to the old scene's button); the
// script's `tap` command (window_commands.cpp) presses and releases through it.
#pragma once

#include <SDL.h>

#include <cstdint>

#include "app/desktop/rewarded_video.h"
#include "app/desktop/ui_renderer.h"
#include "app/desktop/window.h"
#include "engine/engine.h"
#include "engine/types.h"
#include "engine/ui.h"

namespace qr::desktop {

class WindowInput {
public:
    WindowInput(const Window& window, const Engine& engine, DesktopRewardedVideo& ads, const UiRenderer& ui)
        : window_(window), engine_(engine), ads_(ads), ui_(ui) {}

    // Sets `quit` when the window is closed.
    void HandleEvent(const SDL_Event& event, bool& quit);

    // A press at a point of the window. `imguiMayOwn`: a real pointer, which ImGui's sliders and
    // picker may have under them.
    void PointerDown(Vec2 windowPoint, bool imguiMayOwn);
    void PointerUp(Vec2 windowPoint);
    void KeyDown(SDL_Keycode key);

    // A new scene has started: the press in progress is void.
    void ForgetPress() { downButton_ = nullptr; }

private:
    const Window& window_;
    const Engine& engine_;
    DesktopRewardedVideo& ads_;
    const UiRenderer& ui_;

    // The button a press started on; the tap happens when it ends on the same one.
    Button* downButton_ = nullptr;
    std::uint64_t downGeneration_ = 0;
    bool downOnVideoClose_ = false;
};

}  // namespace qr::desktop
