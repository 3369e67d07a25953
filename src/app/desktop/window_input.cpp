#include "app/desktop/window_input.h"

#include <imgui.h>
#include <imgui_impl_sdl.h>

#include <ostream>

#include "app/view/host_input.h"
#include "app/view/input_routing.h"
#include "engine/game_object.h"
#include "engine/scene.h"
#include "engine/scene_query.h"
#include "game/names.h"

namespace qr::desktop {

namespace {

// The window's keys and what each means to the game: the digits of the number row and of the
// keypad tap the room objects, Escape is Escape, Enter (either one) and Space press the open
// panel's main button, as they do on the page.
constexpr view::KeyRow<SDL_Keycode> kWindowKeys[] = {
    {SDLK_1, view::TapKey::Digit, 1},    {SDLK_2, view::TapKey::Digit, 2},    {SDLK_3, view::TapKey::Digit, 3},
    {SDLK_4, view::TapKey::Digit, 4},    {SDLK_5, view::TapKey::Digit, 5},    {SDLK_6, view::TapKey::Digit, 6},
    {SDLK_7, view::TapKey::Digit, 7},    {SDLK_8, view::TapKey::Digit, 8},    {SDLK_9, view::TapKey::Digit, 9},
    {SDLK_KP_1, view::TapKey::Digit, 1}, {SDLK_KP_2, view::TapKey::Digit, 2}, {SDLK_KP_3, view::TapKey::Digit, 3},
    {SDLK_KP_4, view::TapKey::Digit, 4}, {SDLK_KP_5, view::TapKey::Digit, 5}, {SDLK_KP_6, view::TapKey::Digit, 6},
    {SDLK_KP_7, view::TapKey::Digit, 7}, {SDLK_KP_8, view::TapKey::Digit, 8}, {SDLK_KP_9, view::TapKey::Digit, 9},
    {SDLK_ESCAPE, view::TapKey::Escape}, {SDLK_RETURN, view::TapKey::Confirm}, {SDLK_KP_ENTER, view::TapKey::Confirm},
    {SDLK_SPACE, view::TapKey::Confirm},
};

}  // namespace

double WindowInput::ClockAt(Uint32 ticks) const {
    if (realTime_) {
        return static_cast<double>(ticks) / 1000.0;
    }
    double now = engine_.time().realtimeSinceStartup + stoodStill_;
    if (standing_ && ticks >= standingSince_) {
        now += static_cast<double>(ticks - standingSince_) / 1000.0;
    }
    return now;
}

double WindowInput::Now() const {
    // An event carries its own moment; a script's tap (no event) happens now.
    return ClockAt(eventTicks_ != 0 ? eventTicks_ : SDL_GetTicks());
}

void WindowInput::StandStill(bool still) {
    if (still == standing_) {
        return;
    }
    const Uint32 now = SDL_GetTicks();
    if (!still) {
        stoodStill_ += static_cast<double>(now - standingSince_) / 1000.0;
    }
    standing_ = still;
    standingSince_ = now;
}

void WindowInput::Report(const view::TapOutcome& outcome) {
    if (report != nullptr) {
        *report << "pointer: " << outcome.Describe() << std::endl;
    }
}

view::TapOutcome WindowInput::PointerDown(Vec2 windowPoint) { return taps_.PointerDown(window_.Layout(), windowPoint, Now()); }

view::TapOutcome WindowInput::PointerUp(Vec2 windowPoint) { return taps_.PointerUp(window_.Layout(), windowPoint, Now()); }

view::TapOutcome WindowInput::KeyDown(SDL_Keycode key) { return taps_.KeyOf(kWindowKeys, key, window_.Layout(), Now()); }

void WindowInput::FocusChanged(bool focused) {
    if (focused == focused_) {
        return;
    }
    focused_ = focused;
    if (!focused) {
        ++focusLosses_;
        if (const Scene* s = engine_.currentScene()) {
            view::PauseWhileNobodyLooks(*s, ads_.screen().showing);
        }
        // The press in progress will not see its release.
        held_ = false;
        taps_.SceneStarted();
    } else {
        ++focusGains_;
    }
    if (onFocusChanged) {
        onFocusChanged(focused);
    }
}

void WindowInput::FeedImGui() {
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = ImVec2(pointer_.x, pointer_.y);
    io.MouseDown[0] = held_ || pressedThisFrame_;
    pressedThisFrame_ = false;
}

void WindowInput::HandleEvent(const SDL_Event& event, bool& quit) {
    // The backend keeps the keyboard, text and the wheel; the pointer it would read from SDL's
    // global mouse state, which lags behind a held button on some displays, is set in FeedImGui.
    ImGui_ImplSDL2_ProcessEvent(&event);
    // SDL stamps every event as it queues it; 0 would read as "no event" below.
    eventTicks_ = event.common.timestamp != 0 ? event.common.timestamp : 1;
    switch (event.type) {
    case SDL_QUIT:
        quit = true;
        break;
    case SDL_MOUSEMOTION:
        pointer_ = {static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)};
        if (held_) {
            taps_.PointerMove(window_.Layout(), pointer_, Now());
        }
        break;
    case SDL_MOUSEWHEEL: {
        // A notch away from the player shows what lies above.
        constexpr float kWheelStep = 48.0f;
        view::ScrollAt(engine_, ads_, window_.Layout().ToReference(pointer_), -static_cast<float>(event.wheel.y) * kWheelStep);
    } break;
    case SDL_MOUSEBUTTONDOWN:
        // Touches arrive here too: SDL turns a finger into the left button.
        if (event.button.button == SDL_BUTTON_LEFT) {
            pointer_ = {static_cast<float>(event.button.x), static_cast<float>(event.button.y)};
            held_ = true;
            pressedThisFrame_ = true;
            PointerDown(pointer_);
        }
        break;
    case SDL_MOUSEBUTTONUP:
        if (event.button.button == SDL_BUTTON_LEFT) {
            pointer_ = {static_cast<float>(event.button.x), static_cast<float>(event.button.y)};
            held_ = false;
            const view::TapOutcome outcome = PointerUp(pointer_);
            ++pointerTaps_;
            Report(outcome);
        }
        break;
    case SDL_KEYDOWN:
        if (event.key.repeat == 0) {
            KeyDown(event.key.keysym.sym);
            ++keyPresses_;
        }
        break;
    case SDL_WINDOWEVENT:
        switch (event.window.event) {
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN:
            ads_.SetSeen(false);  // the video waits for someone to watch it
            FocusChanged(false);
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            FocusChanged(false);
            break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SHOWN:
            ads_.SetSeen(true);
            FocusChanged(true);
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            FocusChanged(true);
            break;
        case SDL_WINDOWEVENT_LEAVE:
            if (!held_) {
                pointer_ = {-1.0e6f, -1.0e6f};  // nothing is hovered once the pointer has gone
            }
            break;
        default:
            break;
        }
        break;
    default:
        break;
    }
    eventTicks_ = 0;
}

}  // namespace qr::desktop
