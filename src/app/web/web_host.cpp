#include "app/web/web_host.h"

#include <emscripten.h>
#include <emscripten/html5.h>
#include <imgui.h>
#include <sys/stat.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <deque>
#include <iomanip>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/desktop/frame_stats.h"
#include "app/desktop/gl_api.h"
#include "app/desktop/input_routing.h"
#include "app/desktop/rewarded_video.h"
#include "app/desktop/room_renderer.h"
#include "app/desktop/screen_layout.h"
#include "app/desktop/sound_mixer.h"
#include "app/desktop/tap_tracker.h"
#include "app/desktop/ui_renderer.h"
#include "app/web/draw_list_renderer.h"
#if defined(QR_WEB_IMGUI_GL3_BACKEND)
#include <backends/imgui_impl_opengl3.h>
#endif
#include "app/web/web_audio.h"
#include "app/web/web_platform.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/scene_query.h"
#include "engine/ui.h"
#include "game/names.h"
#include "scenes/game.h"
#include "state/save_path.h"
#include "state/save_system.h"

namespace qr::web {

namespace {

using desktop::ScreenLayout;

constexpr const char* kCanvas = "#canvas";
// A real frame longer than this (the tab was in the background, a stall) counts as this much
// game time, so the level does not jump ahead while nobody could see it.
constexpr float kLongestFrame = 0.1f;
// Frame-work times kept for qr_web_frame_stats(): the last minute or so at 60 Hz.
constexpr std::size_t kFrameTimesKept = 4096;

// clang-format off
EM_JS(void, qr_js_sync_saves, (), { Module.qrSyncSaves(); });
EM_JS(double, qr_js_canvas_left, (), { return Module.canvas.getBoundingClientRect().left; });
EM_JS(double, qr_js_canvas_top, (), { return Module.canvas.getBoundingClientRect().top; });
EM_JS(double, qr_js_seed, (), {
    const s = new URLSearchParams(location.search).get('seed');
    return s !== null && /^[0-9]{1,9}\x24/.test(s) ? Number(s) : -1;
});
EM_JS(void, qr_js_first_frame, (), { Module.qrFirstFrame(); });
EM_JS(void, qr_js_startup_mark, (const char* step), { window.quietroom.startup[UTF8ToString(step)] = performance.now(); });
EM_JS(void, qr_js_failed, (const char* message), { Module.qrFailed(UTF8ToString(message)); });
// clang-format on

struct PointerEvent {
    enum class Kind { Down, Move, Up } kind = Kind::Move;
    Vec2 at;             // CSS pixels from the canvas's top left
    bool touch = false;  // a finger: once lifted, nothing hovers
};

class WebGame {
public:
    WebGame()
        : urls_(log_),
          ads_(network_),
          context_{record_, GameSettings{}},
          engine_(MakePlatform()) {
        if (const double seed = qr_js_seed(); seed >= 0.0) {
            engine_.random().Seed(static_cast<std::uint32_t>(seed));
        }
        RegisterGameScenes(engine_, context_);
        auto chained = engine_.onSceneStarted;
        engine_.onSceneStarted = [this, chained](Scene& scene) {
            // A press held across a scene change belongs to the old scene's button.
            tracker_.SceneStarted();
            std::printf("web: scene %s\n", scene.name().c_str());
            std::fflush(stdout);
            if (chained) {
                chained(scene);
            }
        };
        savePath_ = SavePath(engine_.platform(), context_.settings.folder);
    }

    bool Start(std::string& error);
    void Frame();

    void QueuePointer(PointerEvent::Kind kind, Vec2 at, bool touch) { pointer_.push_back(PointerEvent{kind, at, touch}); }
    void KeyDown(const char* key);
    bool Escape();
    void Hidden();
    void Resized() { resized_ = true; }
    void ContextLost();
    void ContextRestored();
    [[nodiscard]] std::string Probe(const std::string& operation, const std::string& arg) const;
    [[nodiscard]] std::string ObjectState(const std::string& name) const;
    [[nodiscard]] std::string SceneName() const { return scene() != nullptr ? scene()->name() : std::string(); }
    [[nodiscard]] std::string FrameStatsText() const;
    void ResetFrameStats() {
        workMs_.clear();
        workNext_ = 0;
    }
    WebAudio& audio() { return audio_; }

    // The touch being followed (the first finger down); -1 for none.
    int touchId = -1;

private:
    Platform MakePlatform() {
        Platform p;
        p.persistentDataPath = kDataDirectory;
        p.log = &log_;
        p.network = &network_;
        p.urlOpener = &urls_;
        p.ads = &ads_;
        return p;
    }
    [[nodiscard]] Scene* scene() const { return engine_.currentScene(); }
    bool MakeRenderers(std::string& error);
    void UpdateCanvasSize();
    void ApplyPointerEvents();
    [[nodiscard]] desktop::TapContext TapContextNow() const;
    desktop::TapOutcome Apply(const desktop::TapOutcome& outcome);
    void FlushIfSaved();
    void Draw(float gameDt);

    ConsoleLog log_;
    BrowserNetwork network_;
    TabUrlOpener urls_;
    desktop::DesktopRewardedVideo ads_;
    WebAudio audio_;
    desktop::SoundTracker sound_;
    SaveSystem record_;
    GameContext context_;
    Engine engine_;

    desktop::UiRenderer ui_;
    // Made again when the browser gives back a lost context (ContextRestored()).
    std::unique_ptr<desktop::RoomRenderer> room_;
    std::unique_ptr<DrawListRenderer> drawLists_;
    bool contextLost_ = false;

    // The canvas: CSS pixels (the layout's points) and its drawing buffer in device pixels.
    double cssWidth_ = 0.0;
    double cssHeight_ = 0.0;
    int pixelWidth_ = 0;
    int pixelHeight_ = 0;
    double pixelRatio_ = 0.0;
    bool resized_ = true;
    ScreenLayout layout_;

    std::deque<PointerEvent> pointer_;
    bool pointerGone_ = false;  // a touch ended: nothing hovers any more
    // The window's own rules for taps, drags and keys (double taps, panels, the video, the bars).
    desktop::TapTracker tracker_;
    bool held_ = false;

    std::string savePath_;
    struct FileStamp {
        bool exists = false;
        ino_t inode = 0;
        off_t size = 0;
        long long mtimeNs = 0;
        bool operator==(const FileStamp&) const = default;
    };
    FileStamp saved_;

    double lastFrameMs_ = -1.0;
    bool firstFrameDone_ = false;
    std::vector<double> workMs_;
    std::size_t workNext_ = 0;
};

bool WebGame::Start(std::string& error) {
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.majorVersion = 2;
    attributes.minorVersion = 0;
    attributes.alpha = EM_FALSE;
    attributes.depth = EM_TRUE;
    attributes.stencil = EM_FALSE;
    // No multisampling: at a phone's pixel ratio the edges hardly show, and without a GPU (Chromium
    // drawing in software) it cost more than half the frame rate.
    attributes.antialias = EM_FALSE;
    attributes.premultipliedAlpha = EM_FALSE;
    attributes.powerPreference = EM_WEBGL_POWER_PREFERENCE_LOW_POWER;
    qr_js_startup_mark("constructed");
    const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE gl = emscripten_webgl_create_context(kCanvas, &attributes);
    if (gl <= 0) {
        error = "this browser cannot give the page WebGL2";
        return false;
    }
    emscripten_webgl_make_context_current(gl);

    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // nothing of the UI is the player's to arrange
    io.LogFilename = nullptr;
    io.BackendPlatformName = "quietroom_web";
    io.BackendRendererName = "quietroom_draw_lists";
    ImGui::StyleColorsLight();
    qr_js_startup_mark("context");
    if (!ui_.LoadFonts()) {
        log_.Write("web: the page carries no font; using the built-in one");
    }
    if (!MakeRenderers(error)) {
        return false;
    }
#if defined(QR_WEB_IMGUI_GL3_BACKEND)
    if (!ImGui_ImplOpenGL3_Init("#version 300 es")) {
        error = "Dear ImGui's GL3 backend did not start";
        return false;
    }
#endif
    qr_js_startup_mark("renderers");
    UpdateCanvasSize();
    workMs_.reserve(kFrameTimesKept);
    engine_.LoadSceneNow(kLaunchScene);
    qr_js_startup_mark("launched");
    return true;
}

bool WebGame::MakeRenderers(std::string& error) {
    room_ = std::make_unique<desktop::RoomRenderer>();
    if (!room_->Init(error)) {
        error = "cannot draw the room: " + error;
        return false;
    }
    drawLists_ = std::make_unique<DrawListRenderer>();
    return drawLists_->Init(error);
}

// A phone may take the GPU from a page in the background. Everything made on the lost context is
// gone with it: the renderers are dropped without deleting their objects (that context is no
// more), and a running level waits on its pause panel, as when the tab is hidden.
void WebGame::ContextLost() {
    if (contextLost_) {
        return;
    }
    contextLost_ = true;
    (void)room_.release();
    (void)drawLists_.release();
    log_.Write("web: the drawing context was lost");
    Hidden();
}

void WebGame::ContextRestored() {
    if (!contextLost_) {
        return;
    }
    std::string error;
    if (!MakeRenderers(error)) {
        log_.Write("web: the drawing context came back, but " + error);
        qr_js_failed(error.c_str());
        return;
    }
    contextLost_ = false;
    resized_ = true;
    log_.Write("web: the drawing context is back");
}

void WebGame::UpdateCanvasSize() {
    const double ratio = emscripten_get_device_pixel_ratio();
    if (!resized_ && ratio == pixelRatio_) {
        return;
    }
    resized_ = false;
    pixelRatio_ = ratio > 0.0 ? ratio : 1.0;
    emscripten_get_element_css_size(kCanvas, &cssWidth_, &cssHeight_);
    const int w = std::max(1, static_cast<int>(std::lround(cssWidth_ * pixelRatio_)));
    const int h = std::max(1, static_cast<int>(std::lround(cssHeight_ * pixelRatio_)));
    if (w != pixelWidth_ || h != pixelHeight_) {
        emscripten_set_canvas_element_size(kCanvas, w, h);
        pixelWidth_ = w;
        pixelHeight_ = h;
    }
    layout_ = desktop::ComputeLayout(static_cast<int>(std::lround(cssWidth_)), static_cast<int>(std::lround(cssHeight_)),
                                     pixelWidth_, pixelHeight_);
}

desktop::TapContext WebGame::TapContextNow() const {
    desktop::TapContext context;
    context.scene = engine_.currentScene();
    context.sceneGeneration = engine_.sceneGeneration();
    context.layout = layout_;
    const desktop::DesktopRewardedVideo::Screen video = ads_.screen();
    context.videoShowing = video.showing;
    context.videoClosable = video.closable;
    context.hitsVideoClose = &desktop::UiRenderer::HitsVideoClose;
    context.now = engine_.time().realtimeSinceStartup;
    context.scrollsAt = [](const Scene& s, Vec2 p) { return ScrollViewAt(s, p) != nullptr; };
    return context;
}

desktop::TapOutcome WebGame::Apply(const desktop::TapOutcome& outcome) {
    if (outcome.kind == desktop::TapOutcome::Kind::CloseVideo) {
        ads_.PressClose();
    } else if (outcome.kind == desktop::TapOutcome::Kind::Scroll) {
        if (const Scene* s = scene()) {
            if (ScrollView* view = ScrollViewAt(*s, outcome.at)) {
                view->ScrollBy(outcome.scroll);
            }
        }
    }
    return outcome;
}

// Dear ImGui (1.86) reads the pointer once a frame: a touch that goes down and up between two
// frames would never reach a slider. So the queue is applied up to and including one change of
// the button; the rest waits for the next frame.
void WebGame::ApplyPointerEvents() {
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

void WebGame::KeyDown(const char* key) {
    const std::string k = key;
    if (k.size() == 1 && k[0] >= '1' && k[0] <= '9') {
        Apply(tracker_.Key(TapContextNow(), desktop::TapKey::Digit, k[0] - '0'));
    } else if (k == "Escape") {
        Apply(tracker_.Key(TapContextNow(), desktop::TapKey::Escape));
    }
}

bool WebGame::Escape() {
    const desktop::TapOutcome outcome = Apply(tracker_.Key(TapContextNow(), desktop::TapKey::Escape));
    return outcome.kind == desktop::TapOutcome::Kind::Pressed || outcome.kind == desktop::TapOutcome::Kind::CloseVideo;
}

void WebGame::Hidden() {
    // A finger on the glass when the tab went away will not be seen lifting.
    tracker_.SceneStarted();
    held_ = false;
    // Nobody sees the room any more: a running level waits on its pause panel. A paused one, the
    // menu and the end panel stay as they are.
    if (const Scene* s = scene()) {
        if (Button* pause = FindButton(*s, op::kPauseGame, arg::kTrue); pause != nullptr && pause->IsPressable()) {
            pause->Press();
            log_.Write("web: the tab was hidden: level paused");
        }
    }
    FlushIfSaved();
    // The tab may be closing: whatever is in the folder goes to the browser's storage now.
    qr_js_sync_saves();
}

// Every save writes a temporary file and renames it over the save file (save_file.h); the new
// file is a new inode. A changed stamp means a save happened this frame: the folder goes to
// IndexedDB after it, so the browser's copy is always a whole save.
void WebGame::FlushIfSaved() {
    FileStamp now;
    struct stat st {};
    if (::stat(savePath_.c_str(), &st) == 0) {
        now.exists = true;
        now.inode = st.st_ino;
        now.size = st.st_size;
        now.mtimeNs = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    }
    if (now == saved_) {
        return;
    }
    saved_ = now;
    qr_js_sync_saves();
}

void WebGame::Draw(float gameDt) {
    if (contextLost_) {
        return;
    }
    room_->Draw(scene(), layout_, engine_.time().time, gameDt, engine_.sceneGeneration());
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(static_cast<float>(cssWidth_), static_cast<float>(cssHeight_));
    io.DisplayFramebufferScale = ImVec2(layout_.pixelsPerPointX, layout_.pixelsPerPointY);
#if defined(QR_WEB_IMGUI_GL3_BACKEND)
    ImGui_ImplOpenGL3_NewFrame();
#endif
    ImGui::NewFrame();
    const desktop::DesktopRewardedVideo::Screen video = ads_.screen();
    if (const Scene* s = scene()) {
        ui_.Draw(*s, layout_, video.showing);
    }
    ui_.DrawVideo(video, layout_, engine_.time().realtimeSinceStartup);
    ImGui::Render();
#if defined(QR_WEB_IMGUI_GL3_BACKEND)
    glViewport(0, 0, pixelWidth_, pixelHeight_);
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
#else
    drawLists_->Render(ImGui::GetDrawData(), pixelWidth_, pixelHeight_);
#endif
}

void WebGame::Frame() {
    const double start = emscripten_get_now();
    const float real = lastFrameMs_ < 0.0 ? 0.0f : static_cast<float>((start - lastFrameMs_) / 1000.0);
    lastFrameMs_ = start;
    const float dt = std::clamp(real, 0.0f, kLongestFrame);

    UpdateCanvasSize();
    ImGui::GetIO().DeltaTime = std::max(dt, 1.0e-4f);
    ApplyPointerEvents();
    engine_.Frame(dt);
    sound_.Sync(scene(), engine_.sceneGeneration(), audio_);
    FlushIfSaved();
    Draw(engine_.time().deltaTime);
    if (firstFrameDone_) {
        audio_.MakeClips();  // after the first frame is up: it need not wait for the sounds
    }

    const double work = emscripten_get_now() - start;
    if (workMs_.size() < kFrameTimesKept) {
        workMs_.push_back(work);
    } else {
        workMs_[workNext_] = work;
        workNext_ = (workNext_ + 1) % kFrameTimesKept;
    }
    if (!firstFrameDone_) {
        firstFrameDone_ = true;
        qr_js_first_frame();
    }
}

std::string WebGame::Probe(const std::string& operation, const std::string& arg) const {
    const Scene* s = scene();
    Button* button = s != nullptr ? FindButton(*s, operation, arg) : nullptr;
    if (button == nullptr) {
        return "none";
    }
    const Vec2 at = layout_.ToWindow(button->gameObject().rect.center);
    std::ostringstream out;
    out << (button->gameObject().activeInHierarchy() ? "shown" : "hidden") << ' '
        << (button->IsPressable() ? "pressable" : "blocked") << ' ' << std::fixed << std::setprecision(1)
        << at.x + qr_js_canvas_left() << ' ' << at.y + qr_js_canvas_top();
    return out.str();
}

std::string WebGame::ObjectState(const std::string& name) const {
    const Scene* s = scene();
    const GameObject* object = s != nullptr ? s->Find(name) : nullptr;
    if (object == nullptr) {
        return "none";
    }
    // "shown|hidden X Y W H VALUE TEXT": its rectangle in CSS pixels of the page, a slider's value
    // (else -1) and its label's text (may be empty).
    const Rect& r = object->rect;
    const Vec2 topLeft = layout_.ToWindow(r.center - Vec2{r.size.x * 0.5f, r.size.y * 0.5f});
    const Slider* slider = object->GetComponent<Slider>();
    const Text* text = object->GetComponent<Text>();
    std::ostringstream out;
    out << (object->activeInHierarchy() ? "shown" : "hidden") << std::fixed << std::setprecision(1) << ' '
        << topLeft.x + qr_js_canvas_left() << ' ' << topLeft.y + qr_js_canvas_top() << ' ' << r.size.x * layout_.scale << ' '
        << r.size.y * layout_.scale << ' ' << std::setprecision(4) << (slider != nullptr ? slider->value() : -1.0f) << ' '
        << (text != nullptr ? text->text : std::string());
    return out.str();
}

std::string WebGame::FrameStatsText() const {
    const desktop::FrameStats stats = desktop::SummarizeFrames(workMs_);
    std::ostringstream out;
    out << std::fixed << std::setprecision(3) << "frames " << workMs_.size() << " median " << stats.medianMs << " p99 "
        << stats.p99Ms << " max " << stats.maxMs << " canvas " << pixelWidth_ << "x" << pixelHeight_;
    return out.str();
}

WebGame* game = nullptr;

void RunFrame() { game->Frame(); }

EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* e, void* /*unused*/) {
    if (e->button != 0 && type != EMSCRIPTEN_EVENT_MOUSEMOVE) {
        return EM_FALSE;
    }
    const Vec2 at{static_cast<float>(e->targetX), static_cast<float>(e->targetY)};
    switch (type) {
    case EMSCRIPTEN_EVENT_MOUSEDOWN:
        game->QueuePointer(PointerEvent::Kind::Down, at, false);
        return EM_TRUE;
    case EMSCRIPTEN_EVENT_MOUSEUP:
        game->QueuePointer(PointerEvent::Kind::Up, at, false);
        return EM_TRUE;
    default:
        game->QueuePointer(PointerEvent::Kind::Move, at, false);
        return EM_FALSE;
    }
}

EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* e, void* /*unused*/) {
    for (int i = 0; i < e->numTouches; ++i) {
        const EmscriptenTouchPoint& t = e->touches[i];
        if (!t.isChanged) {
            continue;
        }
        const Vec2 at{static_cast<float>(t.targetX), static_cast<float>(t.targetY)};
        if (type == EMSCRIPTEN_EVENT_TOUCHSTART) {
            if (game->touchId < 0) {  // one finger plays; a second one is ignored
                game->touchId = static_cast<int>(t.identifier);
                game->QueuePointer(PointerEvent::Kind::Down, at, true);
            }
        } else if (static_cast<int>(t.identifier) == game->touchId) {
            if (type == EMSCRIPTEN_EVENT_TOUCHMOVE) {
                game->QueuePointer(PointerEvent::Kind::Move, at, true);
            } else {
                // A cancelled touch (the system took it) ends where it was, like a release.
                game->touchId = -1;
                game->QueuePointer(PointerEvent::Kind::Up, at, true);
            }
        }
    }
    return EM_TRUE;  // no scrolling, zooming or mouse events made up from the touch
}

EM_BOOL OnKey(int /*type*/, const EmscriptenKeyboardEvent* e, void* /*unused*/) {
    if (e->repeat || e->ctrlKey || e->altKey || e->metaKey) {
        return EM_FALSE;
    }
    game->KeyDown(e->key);
    return EM_FALSE;
}

EM_BOOL OnResize(int /*type*/, const EmscriptenUiEvent* /*e*/, void* /*unused*/) {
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

EMSCRIPTEN_KEEPALIVE int qr_web_escape() { return game != nullptr && game->Escape() ? 1 : 0; }

EMSCRIPTEN_KEEPALIVE void qr_web_hidden() {
    if (game != nullptr) {
        game->Hidden();
    }
}

EMSCRIPTEN_KEEPALIVE const float* qr_web_audio_render(int count, double sampleRate) {
    static float silence[1] = {0.0f};
    if (game == nullptr || count <= 0) {
        return silence;
    }
    return game->audio().Render(static_cast<std::size_t>(count), sampleRate);
}

EMSCRIPTEN_KEEPALIVE const char* qr_web_probe(const char* operation, const char* arg) {
    static std::string answer;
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

int main() {
    using namespace qr::web;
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
    game = owner.get();
    emscripten_set_mousedown_callback(kCanvas, nullptr, EM_TRUE, OnMouse);
    emscripten_set_mouseup_callback(kCanvas, nullptr, EM_TRUE, OnMouse);
    emscripten_set_mousemove_callback(kCanvas, nullptr, EM_TRUE, OnMouse);
    emscripten_set_touchstart_callback(kCanvas, nullptr, EM_TRUE, OnTouch);
    emscripten_set_touchmove_callback(kCanvas, nullptr, EM_TRUE, OnTouch);
    emscripten_set_touchend_callback(kCanvas, nullptr, EM_TRUE, OnTouch);
    emscripten_set_touchcancel_callback(kCanvas, nullptr, EM_TRUE, OnTouch);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, OnKey);
    emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, OnResize);
    emscripten_set_webglcontextlost_callback(kCanvas, nullptr, EM_TRUE, OnContextLost);
    emscripten_set_webglcontextrestored_callback(kCanvas, nullptr, EM_TRUE, OnContextRestored);
    emscripten_set_main_loop(RunFrame, 0, EM_FALSE);
    return 0;
}
