#include "app/web/web_input.h"

#include <imgui.h>

#include <cfloat>
#include <string>

#include "app/view/tap_tracker.h"

namespace qr::web {

void WebInput::TouchStart(int id, Vec2 at) {
    if (touchId_ < 0) {  // one finger plays; a second one is ignored
        touchId_ = id;
        pointer_.push_back(PointerEvent{PointerEvent::Kind::Down, at, true});
    }
}

void WebInput::TouchMove(int id, Vec2 at) {
    if (id == touchId_) {
        pointer_.push_back(PointerEvent{PointerEvent::Kind::Move, at, true});
    }
}

void WebInput::TouchEnd(int id, Vec2 at) {
    // A cancelled touch (the system took it) ends where it was, like a release.
    if (id == touchId_) {
        touchId_ = -1;
        pointer_.push_back(PointerEvent{PointerEvent::Kind::Up, at, true});
    }
}

view::TapContext WebInput::TapContextNow() const { return view::TapContextOf(engine_, layout_, ads_); }

view::TapOutcome WebInput::Apply(const view::TapOutcome& outcome) { return view::CarryOut(outcome, engine_, ads_); }

// Dear ImGui (1.86) reads the pointer once a frame: a touch that goes down and up between two
// frames would never reach a slider. So the queue is applied up to and including one change of
// the button; the rest waits for the next frame.
void WebInput::ApplyPointerEvents() {
    ImGuiIO& io = ImGui::GetIO();
    if (pointerGone_ && pointer_.empty()) {
        io.MousePos = ImVec2(-FLT_MAX, -FLT_MAX);
        pointerGone_ = false;
    }
    while (!pointer_.empty()) {
        const PointerEvent e = pointer_.front();
        pointer_.pop_front();
        io.MousePos = ImVec2(e.at.x, e.at.y);
        if (e.kind == PointerEvent::Kind::Down) {
            io.MouseDown[0] = true;
            held_ = true;
            Apply(tracker_.PointerDown(TapContextNow(), e.at));
            break;
        }
        if (e.kind == PointerEvent::Kind::Move && held_) {
            Apply(tracker_.PointerMove(TapContextNow(), e.at));
        }
        if (e.kind == PointerEvent::Kind::Up) {
            io.MouseDown[0] = false;
            held_ = false;
            Apply(tracker_.PointerUp(TapContextNow(), e.at));
            pointerGone_ = e.touch;
            break;
        }
    }
}

void WebInput::KeyDown(const std::string& k) {
    if (k.size() == 1 && k[0] >= '1' && k[0] <= '9') {
        Apply(tracker_.Key(TapContextNow(), view::TapKey::Digit, k[0] - '0'));
    } else if (k == "Escape") {
        Apply(tracker_.Key(TapContextNow(), view::TapKey::Escape));
    } else if (k == "Enter" || k == " ") {
        Apply(tracker_.Key(TapContextNow(), view::TapKey::Confirm));
    }
}

bool WebInput::Escape() {
    const view::TapOutcome outcome = Apply(tracker_.Key(TapContextNow(), view::TapKey::Escape));
    return outcome.kind == view::TapOutcome::Kind::Pressed || outcome.kind == view::TapOutcome::Kind::CloseVideo;
}

}  // namespace qr::web
