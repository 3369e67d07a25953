#include "app/web/web_host.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <cstddef>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>

#include "app/web/web_copy.h"
#include "app/web/web_game.h"
#include "app/web/web_page.h"
#include "engine/types.h"

namespace qr::web {

namespace {

// clang-format off
EM_JS(void, qr_js_store_saves, (), { Module.qrStoreSaves(); });
EM_JS(void, qr_js_store_unsaved, (), { Module.qrStoreUnsaved(); });
EM_JS(void, qr_js_ask_to_keep_storage, (), { Module.qrAskToKeepStorage(); });
EM_JS(double, qr_js_canvas_left, (), { return Module.canvas.getBoundingClientRect().left; });
EM_JS(double, qr_js_canvas_top, (), { return Module.canvas.getBoundingClientRect().top; });
EM_JS(double, qr_js_seed, (), {
    const s = new URLSearchParams(location.search).get('seed');
    return s !== null && /^[0-9]{1,9}\x24/.test(s) ? Number(s) : -1;
});
EM_JS(void, qr_js_first_frame, (), { Module.qrFirstFrame(); });
EM_JS(void, qr_js_startup_mark, (const char* step), { window.quietroom.startup[UTF8ToString(step)] = performance.now(); });
EM_JS(void, qr_js_failed, (const char* message), { Module.qrFailed(UTF8ToString(message)); });
EM_JS(void, qr_js_video_showing, (int showing), { Module.qrVideoShowing(showing !== 0); });
EM_JS(void, qr_js_keep_awake, (int awake), { Module.qrKeepAwake(awake !== 0); });
EM_JS(void, qr_js_vibrate, (int ms), { Module.qrVibrate(ms); });
// clang-format on

}  // namespace

namespace page {

void StoreSaves() { qr_js_store_saves(); }
void StoreUnsaved() { qr_js_store_unsaved(); }
void AskToKeepStorage() { qr_js_ask_to_keep_storage(); }
double CanvasLeft() { return qr_js_canvas_left(); }
double CanvasTop() { return qr_js_canvas_top(); }
double SeedFromAddress() { return qr_js_seed(); }
void FirstFrameShown() { qr_js_first_frame(); }
void StartupMark(const char* step) { qr_js_startup_mark(step); }
void Failed(const char* message) { qr_js_failed(message); }
void VideoShowing(bool showing) { qr_js_video_showing(showing ? 1 : 0); }
void KeepAwake(bool awake) { qr_js_keep_awake(awake ? 1 : 0); }
void Vibrate(int ms) { qr_js_vibrate(ms); }

}  // namespace page

namespace {

using page::kCanvas;

// Null until main() has started the game, and still null if that failed. The exports check it
// because the page can call them at any time; the event callbacks and RunFrame() don't, as they
// are registered only after it is set.
WebGame* game = nullptr;

void RunFrame() { game->Frame(); }

// Only the left button presses and releases, but moves pass whatever the button field says.
// Returning EM_TRUE stops the browser's default action for the event.
EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* e, void* /*unused*/) {
    if (e->button != 0 && type != EMSCRIPTEN_EVENT_MOUSEMOVE) {
        return EM_FALSE;
    }
    const Vec2 at{static_cast<float>(e->targetX), static_cast<float>(e->targetY)};
    switch (type) {
    case EMSCRIPTEN_EVENT_MOUSEDOWN:
        game->input().QueueMouse(PointerEvent::Kind::Down, at);
        return EM_TRUE;
    case EMSCRIPTEN_EVENT_MOUSEUP:
        game->input().QueueMouse(PointerEvent::Kind::Up, at);
        return EM_TRUE;
    default:
        game->input().QueueMouse(PointerEvent::Kind::Move, at);
        return EM_FALSE;
    }
}

EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* e, void* /*unused*/) {
    for (int i = 0; i < e->numTouches; ++i) {
        const EmscriptenTouchPoint& t = e->touches[i];
        // The list also holds fingers that did not change: with two down and only the second
        // moving, the first is skipped here.
        if (!t.isChanged) {
            continue;
        }
        const Vec2 at{static_cast<float>(t.targetX), static_cast<float>(t.targetY)};
        const int id = static_cast<int>(t.identifier);
        if (type == EMSCRIPTEN_EVENT_TOUCHSTART) {
            game->input().TouchStart(id, at);
        } else if (type == EMSCRIPTEN_EVENT_TOUCHMOVE) {
            game->input().TouchMove(id, at);
        } else {
            // Touchend and touchcancel both come this way.
            game->input().TouchEnd(id, at);
        }
    }
    return EM_TRUE;  // no scrolling, zooming or mouse events made up from the touch
}

EM_BOOL OnKey(int /*type*/, const EmscriptenKeyboardEvent* e, void* /*unused*/) {
    // A held key acts once, and browser shortcuts such as Ctrl+1 don't reach the game as a digit.
    if (e->repeat || e->ctrlKey || e->altKey || e->metaKey) {
        return EM_FALSE;
    }
    game->input().KeyDown(e->key);
    return EM_FALSE;
}

EM_BOOL OnResize(int /*type*/, const EmscriptenUiEvent* /*e*/, void* /*unused*/) {
    // Only sets a flag, so several resizes between two frames count as one.
    game->Resized();
    return EM_FALSE;
}

EM_BOOL OnContextLost(int /*type*/, const void* /*reserved*/, void* /*unused*/) {
    game->ContextLost();
    return EM_TRUE;  // the browser may give the context back (webglcontextrestored)
}

EM_BOOL OnContextRestored(int /*type*/, const void* /*reserved*/, void* /*unused*/) {
    game->ContextRestored();
    return EM_FALSE;
}

}  // namespace

}  // namespace qr::web

using qr::web::game;

extern "C" {

// Gives 1 only when the key pressed a button or closed the video, and 0 before the game has
// started.
EMSCRIPTEN_KEEPALIVE int qr_web_escape() { return game != nullptr && game->input().Escape() ? 1 : 0; }

EMSCRIPTEN_KEEPALIVE void qr_web_hidden() {
    if (game != nullptr) {
        game->Hidden();
    }
}

EMSCRIPTEN_KEEPALIVE void qr_web_shown() {
    if (game != nullptr) {
        game->Shown();
    }
}

// "PRESENTED RESTING PARTIAL": frames put on screen, frames that showed nothing new, and of the
// first those drawn only where the room moved.
EMSCRIPTEN_KEEPALIVE const char* qr_web_presented() {
    // Static so the characters outlive the return; the next call of this export overwrites them,
    // so the caller must copy the text before then. The other text exports work alike, each with
    // its own string.
    static std::string answer;
    answer = game != nullptr ? std::to_string(game->presentedFrames()) + " " + std::to_string(game->restingFrames()) + " " +
                                   std::to_string(game->partialFrames())
                             : "0 0 0";
    return answer.c_str();
}

EMSCRIPTEN_KEEPALIVE const float* qr_web_audio_render(int count, double sampleRate) {
    static float silence[1] = {0.0f};
    // A negative count must stop here: the cast to size_t below would turn -1 into a huge number.
    if (game == nullptr || count <= 0) {
        return silence;
    }
    return game->audio().Render(static_cast<std::size_t>(count), sampleRate);
}

EMSCRIPTEN_KEEPALIVE const char* qr_web_probe(const char* operation, const char* arg) {
    static std::string answer;
    // A null argument becomes an empty string, since a std::string can't be built from a null
    // pointer.
    answer = game != nullptr ? game->Probe(operation != nullptr ? operation : "", arg != nullptr ? arg : "") : "none";
    return answer.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* qr_web_object(const char* name) {
    static std::string answer;
    answer = game != nullptr ? game->ObjectState(name != nullptr ? name : "") : "none";
    return answer.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* qr_web_scene() {
    static std::string answer;
    answer = game != nullptr ? game->SceneName() : "";
    return answer.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* qr_web_targets() {
    static std::string answer;
    answer = game != nullptr ? game->TargetsText() : "";
    return answer.c_str();
}

// The frame on the canvas drawn again whole, at once (the browser test holds it against what
// the frames drawn in part left there).
EMSCRIPTEN_KEEPALIVE void qr_web_redraw_whole() {
    if (game != nullptr) {
        game->RedrawWhole();
    }
}

EMSCRIPTEN_KEEPALIVE void qr_web_frame_stats_reset() {
    if (game != nullptr) {
        game->ResetFrameStats();
    }
}

EMSCRIPTEN_KEEPALIVE const char* qr_web_frame_stats() {
    static std::string answer;
    answer = game != nullptr ? game->FrameStatsText() : "";
    return answer.c_str();
}

}  // extern "C"

// Each name the build exports (web_exports.def) is a function of the page's code (defined above,
// or in web_copy.cpp): a name listed without one stops the build here, not the page later.
#define QR_WEB_EXPORT(name) static_assert(sizeof(&name) != 0, #name " is exported but is no function");
#include "app/web/web_exports.def"
#undef QR_WEB_EXPORT

int main() {
    using namespace qr::web;
    // Static because main() returns while the page still runs frames on the game; a local owner
    // would destroy it at that point.
    static std::unique_ptr<WebGame> owner;
    try {
        owner = std::make_unique<WebGame>();
        std::string error;
        if (!owner->Start(error)) {
            std::fprintf(stderr, "quietroom: %s\n", error.c_str());
            qr_js_failed(error.c_str());
            return 1;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "quietroom: %s\n", e.what());
        qr_js_failed(e.what());
        return 1;
    }
    // Must come before the registrations below, whose callbacks use the pointer unchecked.
    game = owner.get();
    emscripten_set_mousedown_callback(kCanvas, nullptr, EM_TRUE, OnMouse);
    emscripten_set_mouseup_callback(kCanvas, nullptr, EM_TRUE, OnMouse);
    emscripten_set_mousemove_callback(kCanvas, nullptr, EM_TRUE, OnMouse);
    emscripten_set_touchstart_callback(kCanvas, nullptr, EM_TRUE, OnTouch);
    emscripten_set_touchmove_callback(kCanvas, nullptr, EM_TRUE, OnTouch);
    emscripten_set_touchend_callback(kCanvas, nullptr, EM_TRUE, OnTouch);
    emscripten_set_touchcancel_callback(kCanvas, nullptr, EM_TRUE, OnTouch);
    // Keys are heard on the window, so the canvas needs no keyboard focus; resize events fire
    // there too.
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, OnKey);
    emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, OnResize);
    emscripten_set_webglcontextlost_callback(kCanvas, nullptr, EM_TRUE, OnContextLost);
    emscripten_set_webglcontextrestored_callback(kCanvas, nullptr, EM_TRUE, OnContextRestored);
    // A rate of 0 runs RunFrame() on the browser's animation frames, and EM_FALSE lets this call
    // return so that main() can end normally.
    emscripten_set_main_loop(RunFrame, 0, EM_FALSE);
    return 0;
}
