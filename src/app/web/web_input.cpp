#include "app/web/web_input.h"

#include <emscripten.h>
#include <imgui.h>

#include <cfloat>
#include <string>
#include <string_view>

#include "app/view/host_input.h"

namespace qr::web {

namespace {

// The page's keys (the DOM's KeyboardEvent.key) and what each means to the game: the digits tap
// the room objects, Escape is Escape, Enter and Space press the open panel's main button.
constexpr view::KeyRow<std::string_view> kPageKeys[] = {
    {"1", view::TapKey::Digit, 1},    {"2", view::TapKey::Digit, 2},    {"3", view::TapKey::Digit, 3},
    {"4", view::TapKey::Digit, 4},    {"5", view::TapKey::Digit, 5},    {"6", view::TapKey::Digit, 6},
    {"7", view::TapKey::Digit, 7},    {"8", view::TapKey::Digit, 8},    {"9", view::TapKey::Digit, 9},
    {"Escape", view::TapKey::Escape}, {"Enter", view::TapKey::Confirm}, {" ", view::TapKey::Confirm},
};

}  // namespace

void WebInput::QueueMouse(PointerEvent::Kind kind, Vec2 at) {
    PointerEvent e{kind, at, false};
    e.timeMs = emscripten_get_now();
    pointer_.push_back(e);
}

void WebInput::TouchStart(int id, Vec2 at) {
    const double now = emscripten_get_now();
    if (touchId_ >= 0 && touchId_ != id) {
        // The finger followed so far rests: its press is dropped where it is, and Dear ImGui
        // sees it go up before the new one comes down.
        PointerEvent drop{PointerEvent::Kind::Up, lastTouchAt_, true};
        drop.cancel = true;
        drop.timeMs = now;
        pointer_.push_back(drop);
    }
    touchId_ = id;
    lastTouchAt_ = at;
    PointerEvent e{PointerEvent::Kind::Down, at, true};
    e.timeMs = now;
    pointer_.push_back(e);
}

void WebInput::TouchMove(int id, Vec2 at) {
    if (id == touchId_) {
        lastTouchAt_ = at;
        PointerEvent e{PointerEvent::Kind::Move, at, true};
        e.timeMs = emscripten_get_now();
        pointer_.push_back(e);
    }
}

void WebInput::TouchEnd(int id, Vec2 at) {
    // A cancelled touch (the system took it) ends where it was, like a release. A finger no
    // longer followed lifts unseen: its press was dropped when the next one came down.
    if (id == touchId_) {
        touchId_ = -1;
        PointerEvent e{PointerEvent::Kind::Up, at, true};
        e.timeMs = emscripten_get_now();
        pointer_.push_back(e);
    }
}

// Dear ImGui (1.86) reads the pointer once a frame: a touch that goes down and up between two
// frames would never reach a slider. So the queue is applied up to and including one change of
// the button; the rest waits for the next frame.
void WebInput::ApplyPointerEvents() {
    ImGuiIO& io = ImGui::GetIO();
    if (pointerGone_ && pointer_.empty()) {
        io.MousePos = ImVec2(-FLT_MAX, -FLT_MAX);
        pointerGone_ = false;
    }
    if (!pointer_.empty()) {
        lastEventMs_ = pointer_.back().timeMs;
    }
    while (!pointer_.empty()) {
        const PointerEvent e = pointer_.front();
        pointer_.pop_front();
        io.MousePos = ImVec2(e.at.x, e.at.y);
        if (e.kind == PointerEvent::Kind::Down) {
            io.MouseDown[0] = true;
            held_ = true;
            taps_.PointerDown(layout_, e.at, e.timeMs / 1000.0);
            break;
        }
        if (e.kind == PointerEvent::Kind::Move && held_) {
            taps_.PointerMove(layout_, e.at, e.timeMs / 1000.0);
        }
        if (e.kind == PointerEvent::Kind::Up) {
            io.MouseDown[0] = false;
            held_ = false;
            if (e.cancel) {
                taps_.CancelPress();
            } else {
                taps_.PointerUp(layout_, e.at, e.timeMs / 1000.0);
            }
            pointerGone_ = e.touch;
            break;
        }
    }
}

void WebInput::KeyDown(const std::string& k) {
    lastEventMs_ = emscripten_get_now();
    taps_.KeyOf(kPageKeys, std::string_view(k), layout_, emscripten_get_now() / 1000.0);
}

bool WebInput::Escape() {
    lastEventMs_ = emscripten_get_now();
    const view::TapOutcome outcome = taps_.Key(layout_, view::TapKey::Escape, 0, emscripten_get_now() / 1000.0);
    return outcome.kind == view::TapOutcome::Kind::Pressed || outcome.kind == view::TapOutcome::Kind::CloseVideo;
}

}  // namespace qr::web
