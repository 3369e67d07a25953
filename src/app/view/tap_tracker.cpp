#include "app/view/tap_tracker.h"

#include <utility>

#include "app/view/input_routing.h"
#include "engine/game_object.h"
#include "engine/scene_query.h"
#include "engine/ui.h"
#include "game/names.h"
#include "game/room_object_names.h"

namespace qr::view {

namespace {

// The room object whose response button this is, or -1.
int ResponseIndexOf(const Button& button) {
    for (const RoomObjectName& object : kRoomObjects) {
        if (button.binding.operation == object.response) {
            return object.index;
        }
    }
    return -1;
}

// Decoys share one operation and differ only in their argument. The range check also turns away
// the -1 stored when the last tap was no response button.
bool IsDecoyOf(const Button* button, int roomObject) {
    return button != nullptr && roomObject >= 0 && roomObject < static_cast<int>(kRoomObjects.size()) &&
           button->binding.operation == op::kDecoy &&
           button->binding.argument == kRoomObjects[static_cast<std::size_t>(roomObject)].decoyArg;
}

}  // namespace

std::string TapOutcome::Describe() const {
    const std::string target = button != nullptr ? button->binding.ToString() : std::string("nothing");
    switch (kind) {
    case Kind::Pressed:
        return "reached " + target;
    case Kind::Refused:
        return "reached " + target + ", which refused";
    case Kind::CloseVideo:
        return "reached the video's close button";
    case Kind::Dropped:
        return "dropped a double tap on " + target;
    case Kind::Scroll:
        return "scrolled";
    case Kind::None:
        break;
    }
    return "reached nothing";
}

void TapTracker::SceneStarted() {
    CancelPress();
    lastValid_ = false;
}

// The position and generation of the press may stay stale: they are read only after downButton_ or
// downMayDrag_ was found set.
void TapTracker::CancelPress() {
    downButton_ = nullptr;
    downDropped_ = false;
    downOnVideoClose_ = false;
    downMayDrag_ = false;
    dragging_ = false;
}

bool TapTracker::DoubleTapOf(const TapContext& context, const Button* reached, Vec2 reference) const {
    // Quick repeated taps on the same button all count; only a different button can be the second
    // half of a double tap. lastButton_ is merely compared here, never followed.
    if (!lastValid_ || context.sceneGeneration != lastGeneration_ || reached == lastButton_ || reached == nullptr) {
        return false;
    }
    const double since = context.now - lastAt_;
    // The room object answered shows its decoy, whose square reaches a little beyond the round
    // button: a slip there costs a heart, so it is shielded longer.
    if (IsDecoyOf(reached, lastResponse_)) {
        // Where the tap lands does not matter here. With an answer at 10.0 s, its decoy is
        // shielded at 10.4 s, while another button at that time is past the 0.3 s limit and takes
        // the tap.
        return since <= kDecoyShieldSeconds;
    }
    // Where the first tap's button was, something else shows now.
    return since <= kDoubleTapSeconds && lastRect_.Contains(reference);
}

TapOutcome TapTracker::PointerDown(const TapContext& context, Vec2 windowPoint) {
    const Vec2 reference = context.layout.ToReference(windowPoint);
    downButton_ = nullptr;
    downDropped_ = false;
    downOnVideoClose_ = false;
    downMayDrag_ = false;
    dragging_ = false;
    if (context.videoShowing) {
        // The video covers the game: nothing of it takes taps.
        downOnVideoClose_ = context.videoClosable && context.hitsVideoClose != nullptr && context.hitsVideoClose(reference);
        return {};
    }
    if (context.scene == nullptr || !context.layout.InsideScreen(reference)) {
        return {};  // before the first scene, or on the bars beside the game
    }
    const PointTarget target = TargetUnderPoint(*context.scene, reference);
    if (target.imguiControl) {
        return {};  // Dear ImGui's: the slider or the picker follows the pointer itself
    }
    // A press on what the player cannot see yet is dropped; its release presses nothing.
    downButton_ = target.button != nullptr && context.sight.Sees(target.button->gameObject()) ? target.button : nullptr;
    downGeneration_ = context.sceneGeneration;
    downDropped_ = DoubleTapOf(context, target.button, reference);
    downAt_ = reference;
    dragY_ = reference.y;
    downMayDrag_ = context.scrollsAt != nullptr && context.scrollsAt(*context.scene, reference);
    return {};
}

TapOutcome TapTracker::PointerMove(const TapContext& context, Vec2 windowPoint) {
    if (!downMayDrag_ || context.scene == nullptr || downGeneration_ != context.sceneGeneration || context.videoShowing) {
        return {};
    }
    const Vec2 reference = context.layout.ToReference(windowPoint);
    if (!dragging_) {
        const float dx = reference.x - downAt_.x;
        const float dy = reference.y - downAt_.y;
        // Squared lengths avoid a root: a move of (6, 8) gives 100 against 144 and is still a tap,
        // while (9, 12) gives 225 and starts the drag.
        if (dx * dx + dy * dy <= kDragDistance * kDragDistance) {
            return {};
        }
        dragging_ = true;
        downButton_ = nullptr;  // a drag is no tap
    }
    TapOutcome outcome{TapOutcome::Kind::Scroll, nullptr};
    outcome.at = downAt_;
    // The first scroll covers the whole way since the press, because dragY_ still holds the
    // starting point: from 300 to 280 scrolls by 20, then on to 275 by 5. Sideways movement can
    // start a drag but scrolls nothing.
    outcome.scroll = dragY_ - reference.y;  // the finger goes up: what lies below comes up
    dragY_ = reference.y;
    return outcome;
}

TapOutcome TapTracker::PointerUp(const TapContext& context, Vec2 windowPoint) {
    const Vec2 reference = context.layout.ToReference(windowPoint);
    if (std::exchange(downOnVideoClose_, false)) {
        if (context.videoShowing && context.hitsVideoClose != nullptr && context.hitsVideoClose(reference)) {
            return TapOutcome{TapOutcome::Kind::CloseVideo, nullptr};
        }
        return {};
    }
    Button* pressed = std::exchange(downButton_, nullptr);
    const bool dropped = std::exchange(downDropped_, false);
    downMayDrag_ = false;
    dragging_ = false;
    if (pressed == nullptr || context.scene == nullptr || downGeneration_ != context.sceneGeneration || context.videoShowing ||
        !context.layout.InsideScreen(reference)) {
        return {};
    }
    // A tap: pressed and released on the same button. Sliding off cancels, as on a phone.
    if (ButtonUnderPoint(*context.scene, reference) != pressed || !context.sight.Sees(pressed->gameObject())) {
        return {};
    }
    if (dropped) {
        return TapOutcome{TapOutcome::Kind::Dropped, pressed};
    }
    return Tapped(context, *pressed);
}

TapOutcome TapTracker::Tapped(const TapContext& context, Button& button) {
    // Where it was and what it answers, before the press hides it.
    const Rect rect = button.gameObject().rect;
    const int response = ResponseIndexOf(button);
    if (!button.Press()) {
        return TapOutcome{TapOutcome::Kind::Refused, &button};
    }
    lastValid_ = true;
    lastAt_ = context.now;
    lastGeneration_ = context.sceneGeneration;
    lastButton_ = &button;
    lastRect_ = rect;
    lastResponse_ = response;
    return TapOutcome{TapOutcome::Kind::Pressed, &button};
}

TapOutcome TapTracker::Key(const TapContext& context, TapKey key, int digit) {
    if (context.videoShowing) {
        return key == TapKey::Escape ? TapOutcome{TapOutcome::Kind::CloseVideo, nullptr} : TapOutcome{};
    }
    if (context.scene == nullptr) {
        return {};
    }
    const Scene& scene = *context.scene;
    if (key == TapKey::Escape) {
        return PressEscape(scene, context.sight) ? TapOutcome{TapOutcome::Kind::Pressed, nullptr} : TapOutcome{};
    }
    if (key == TapKey::Confirm) {
        return PressMainButton(scene, context.sight) ? TapOutcome{TapOutcome::Kind::Pressed, nullptr} : TapOutcome{};
    }
    if (key != TapKey::Digit || digit < 1 || digit > static_cast<int>(kRoomObjects.size())) {
        return {};
    }
    const int index = digit - 1;
    const RoomObjectName& object = kRoomObjects[static_cast<std::size_t>(index)];
    Button* response = FindPressableButton(scene, object.response);
    const bool answers = response != nullptr && !BehindOpenPanel(scene, *response) && context.sight.Sees(response->gameObject());
    // The same key twice in a row: the second would reach the decoy of what the first answered.
    if (!answers && lastValid_ && lastResponse_ == index && context.sceneGeneration == lastGeneration_ &&
        context.now - lastAt_ <= kDecoyShieldSeconds) {
        return TapOutcome{TapOutcome::Kind::Dropped, FindPressableButton(scene, op::kDecoy, object.decoyArg)};
    }
    if (!PressRoomObject(scene, index, context.sight)) {
        return {};
    }
    if (answers) {
        lastValid_ = true;
        lastAt_ = context.now;
        lastGeneration_ = context.sceneGeneration;
        lastButton_ = response;
        lastRect_ = Rect{};  // a key has no place on the screen
        lastResponse_ = index;
    }
    return TapOutcome{TapOutcome::Kind::Pressed, answers ? response : nullptr};
}

}  // namespace qr::view
