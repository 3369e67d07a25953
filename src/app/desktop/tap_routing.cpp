/*
 * Gathers the game's present state into a TapContext for the tracker, then acts on the outcomes
 * that close the video or scroll a view. Drags come through CarryOut into ScrollAt, which hosts
 * can also call directly.
 */
#include "app/desktop/tap_routing.h"

#include "app/desktop/ui_renderer.h"
#include "engine/scene.h"
#include "engine/ui.h"

namespace qr::desktop {

namespace {

bool Scrolls(const Scene& scene, Vec2 reference) { return ScrollViewAt(scene, reference) != nullptr; }

}  // namespace

TapContext TapContextOf(const Engine& engine, const ScreenLayout& layout, const DesktopRewardedVideo& ads) {
    TapContext context;
    context.scene = engine.currentScene();
    context.sceneGeneration = engine.sceneGeneration();
    context.layout = layout;
    // One snapshot, so both video flags describe the same moment.
    const DesktopRewardedVideo::Screen video = ads.screen();
    context.videoShowing = video.showing;
    context.videoClosable = video.closable;
    context.hitsVideoClose = &UiRenderer::HitsVideoClose;
    context.now = engine.time().realtimeSinceStartup;
    context.scrollsAt = &Scrolls;
    return context;
}

// Other kinds pass through with no action. The result is the argument itself, so it must not
// outlive the caller's outcome.
const TapOutcome& CarryOut(const TapOutcome& outcome, const Engine& engine, DesktopRewardedVideo& ads) {
    if (outcome.kind == TapOutcome::Kind::CloseVideo) {
        ads.PressClose();
    } else if (outcome.kind == TapOutcome::Kind::Scroll) {
        ScrollAt(engine, ads, outcome.at, outcome.scroll);
    }
    return outcome;
}

bool ScrollAt(const Engine& engine, const DesktopRewardedVideo& ads, Vec2 reference, float dy) {
    Scene* scene = engine.currentScene();
    // The video is checked again here because direct callers do not pass through the tracker.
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

}  // namespace qr::desktop
