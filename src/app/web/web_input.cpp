#include "app/web/web_input.h"

#include <emscripten.h>
#include <imgui.h>

#include <cfloat>
#include <string>

#include "app/view/tap_tracker.h"
#include "engine/ui.h"
#include "game/names.h"

namespace qr::web {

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

view::TapContext WebInput::TapContextAt(double timeMs) const {
    return view::TapContextOf(engine_, layout_, ads_, timeMs / 1000.0);
}

view::TapOutcome WebInput::Apply(const view::TapOutcome& outcome) {
    if (outcome.kind == view::TapOutcome::Kind::Pressed && outcome.button != nullptr &&
        outcome.button->binding.operation == op::kDecoy) {
        slipped_ = true;
    }
    return view::CarryOut(outcome, engine_, ads_);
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
            Apply(tracker_.PointerDown(TapContextAt(e.timeMs), e.at));
            break;
        }
        if (e.kind == PointerEvent::Kind::Move && held_) {
            Apply(tracker_.PointerMove(TapContextAt(e.timeMs), e.at));
        }
        if (e.kind == PointerEvent::Kind::Up) {
            io.MouseDown[0] = false;
            held_ = false;
            if (e.cancel) {
                tracker_.CancelPress();
            } else {
                Apply(tracker_.PointerUp(TapContextAt(e.timeMs), e.at));
            }
            pointerGone_ = e.touch;
            break;
        }
    }
}

void WebInput::KeyDown(const std::string& k) {
    lastEventMs_ = emscripten_get_now();
    if (k.size() == 1 && k[0] >= '1' && k[0] <= '9') {
        Apply(tracker_.Key(TapContextAt(emscripten_get_now()), view::TapKey::Digit, k[0] - '0'));
    } else if (k == "Escape") {
        Apply(tracker_.Key(TapContextAt(emscripten_get_now()), view::TapKey::Escape));
    } else if (k == "Enter" || k == " ") {
        Apply(tracker_.Key(TapContextAt(emscripten_get_now()), view::TapKey::Confirm));
    }
}

bool WebInput::Escape() {
    lastEventMs_ = emscripten_get_now();
    const view::TapOutcome outcome = Apply(tracker_.Key(TapContextAt(emscripten_get_now()), view::TapKey::Escape));
    return outcome.kind == view::TapOutcome::Kind::Pressed || outcome.kind == view::TapOutcome::Kind::CloseVideo;
}

}  // namespace qr::web
