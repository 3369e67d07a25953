#include "app/view/host_input.h"

#include "engine/scene_query.h"
#include "game/names.h"

namespace qr::view {

namespace {

bool Scrolls(const Scene& scene, Vec2 reference) { return ScrollViewAt(scene, reference) != nullptr; }

}  // namespace

TapContext TapContextOf(const Engine& engine, const ScreenLayout& layout, const DrawnRewardedVideo& ads, double realNow,
                        const PanelFades* fades) {
    TapContext context;
    context.scene = engine.currentScene();
    context.sceneGeneration = engine.sceneGeneration();
    context.layout = layout;
    const DrawnRewardedVideo::Screen video = ads.screen();
    context.videoShowing = video.showing;
    context.videoClosable = video.closable;
    context.hitsVideoClose = &HitsVideoClose;
    context.now = realNow >= 0.0 ? realNow : engine.time().realtimeSinceStartup;
    context.scrollsAt = &Scrolls;
    // The fades are noted on the engine's real time, whatever clock the host's events come on.
    context.sight = Sight{fades, engine.time().realtimeSinceStartup};
    return context;
}

bool ScrollAt(const Engine& engine, const DrawnRewardedVideo& ads, Vec2 reference, float dy) {
    Scene* scene = engine.currentScene();
    if (scene == nullptr || ads.screen().showing) {
        return false;
    }
    ScrollView* view = ScrollViewAt(*scene, reference);
    if (view == nullptr) {
        return false;
    }
    view->ScrollBy(dy);
    return true;
}

TapContext HostInput::Context(const ScreenLayout& layout, double now) const { return TapContextOf(engine_, layout, ads_, now, fades_); }

TapOutcome HostInput::Apply(const TapOutcome& outcome) {
    if (outcome.kind == TapOutcome::Kind::Pressed && outcome.button != nullptr &&
        outcome.button->binding.operation == op::kDecoy) {
        slipped_ = true;
    }
    if (outcome.kind == TapOutcome::Kind::CloseVideo) {
        ads_.PressClose();
    } else if (outcome.kind == TapOutcome::Kind::Scroll) {
        ScrollAt(engine_, ads_, outcome.at, outcome.scroll);
    }
    return outcome;
}

TapOutcome HostInput::PointerDown(const ScreenLayout& layout, Vec2 windowPoint, double now) {
    return Apply(tracker_.PointerDown(Context(layout, now), windowPoint));
}

TapOutcome HostInput::PointerMove(const ScreenLayout& layout, Vec2 windowPoint, double now) {
    return Apply(tracker_.PointerMove(Context(layout, now), windowPoint));
}

TapOutcome HostInput::PointerUp(const ScreenLayout& layout, Vec2 windowPoint, double now) {
    return Apply(tracker_.PointerUp(Context(layout, now), windowPoint));
}

void HostInput::CancelPress() { tracker_.CancelPress(); }

TapOutcome HostInput::Key(const ScreenLayout& layout, TapKey key, int digit, double now) {
    return Apply(tracker_.Key(Context(layout, now), key, digit));
}

}  // namespace qr::view
