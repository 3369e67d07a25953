#include "app/web/web_game.h"

#include <emscripten.h>
#include <emscripten/html5.h>
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>

#include "app/view/frame_stats.h"
#include "app/view/gl_api.h"
#include "app/view/input_routing.h"
#include "app/view/resting_frame.h"
#include "app/web/web_page.h"
#include "engine/game_object.h"
#include "engine/scene_query.h"
#include "engine/ui.h"
#include "game/names.h"
#include "scenes/game.h"
#include "state/save_system.h"

namespace qr::web {

namespace {

using page::kCanvas;

// Frame-work times kept for qr_web_frame_stats(): the last minute or so at 60 Hz.
constexpr std::size_t kFrameTimesKept = 4096;
// How long the phone buzzes for a heart lost and at the level end.
constexpr int kSlipBuzzMs = 60;
constexpr int kLevelEndBuzzMs = 200;

// The page's answers are formatted with printf rather than a string stream: a stream alone links
// the whole of the C++ locale machinery into the wasm (some 70 KB, a tenth of it).
[[gnu::format(printf, 1, 2)]] std::string Printed(const char* format, ...) {
    char text[160];
    std::va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return std::string(text, n < 0 ? 0 : std::min<std::size_t>(static_cast<std::size_t>(n), sizeof text - 1));
}

// The page keeps copies of the save in the player's downloads and takes them back from the
// file chooser (web_copy.h).
Platform WithCopies(Platform platform, CopyShelf& copies) {
    platform.copies = &copies;
    return platform;
}

// `?frames=whole` in the page's address: every frame drawn whole into a buffer the browser
// drops after each frame, as the page did before it kept its buffer (to measure one against
// the other).
EM_JS(int, qr_js_frames_whole, (), { return new URLSearchParams(location.search).get('frames') == 'whole' ? 1 : 0; });

}  // namespace

WebGame::WebGame()
    : urls_(log_), ads_(network_), engine_(WithCopies(MakePlatform(kDataDirectory, log_, network_, urls_, ads_), copies_)) {
    std::optional<std::uint64_t> seed;
    if (const double fromAddress = page::SeedFromAddress(); fromAddress >= 0.0) {
        seed = static_cast<std::uint32_t>(fromAddress);
    }
    session_.Attach(engine_, seed);
    input_.SeeFades(ui_.panelFades());
    session_.OnSceneStarted([this](Scene& scene) {
        input_.SceneStarted();
        std::printf("web: scene %s\n", scene.name().c_str());
        std::fflush(stdout);
    });
    session_.OnSaved([this] { Saved(); });
}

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
    // The canvas keeps its buffer (colour and depth) from frame to frame, so a frame where only
    // the room's fan moved is drawn in the fan's rectangles alone over the last one. The browser
    // then copies the buffer for each frame it shows, which costs far less than drawing it whole.
    keepsBuffer_ = qr_js_frames_whole() == 0;
    attributes.preserveDrawingBuffer = keepsBuffer_ ? EM_TRUE : EM_FALSE;
    page::StartupMark("constructed");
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
    page::StartupMark("context");
    // The page sizes the UI in the canvas's own pixels already: one pixel a point.
    if (!ui_.LoadFonts(1.0f)) {
        log_.Write("web: the page carries no font; using the built-in one");
    }
    if (!MakeRenderers(error)) {
        return false;
    }
    page::StartupMark("renderers");
    UpdateCanvasSize();
    workMs_.reserve(kFrameTimesKept);
    engine_.LoadSceneNow(kLaunchScene);
    page::StartupMark("launched");
    return true;
}

bool WebGame::MakeRenderers(std::string& error) {
    room_ = std::make_unique<view::RoomRenderer>();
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
    if (!firstFrameDone_) {
        // Nothing was ever drawn: the loading bar would stay for good. A reload gets a new context.
        page::Failed("it lost the drawing context as the game started");
    }
    Away();
}

void WebGame::ContextRestored() {
    if (!contextLost_) {
        return;
    }
    std::string error;
    if (!MakeRenderers(error)) {
        log_.Write("web: the drawing context came back, but " + error);
        page::Failed(error.c_str());
        return;
    }
    contextLost_ = false;
    resized_ = true;
    frame_.AskWhole();
    if (!hidden_) {
        Shown();  // the video goes on once the page can draw it again
    }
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
        emscripten_set_canvas_element_size(kCanvas, w, h);  // which clears the canvas
        pixelWidth_ = w;
        pixelHeight_ = h;
    }
    frame_.AskWhole();
    layout_ = view::ComputeLayout(static_cast<int>(std::lround(cssWidth_)), static_cast<int>(std::lround(cssHeight_)),
                                  pixelWidth_, pixelHeight_);
}

// A phone taller than the reference shape: the top bars and bottom panels go to its edges.
void WebGame::FitScene() {
    if (Scene* s = scene()) {
        FitToScreen(*s, layout_.extent);
    }
}

void WebGame::Shown() {
    hidden_ = false;
    frame_.AskWhole();
    lastFrameMs_ = -1.0;  // the time away is no frame's
    ads_.SetSeen(true);
}

void WebGame::Hidden() {
    hidden_ = true;
    Away();
}

// Away from the game (the tab hidden, the phone turned, the context lost): the press in
// progress is let go and a running level paused.
void WebGame::Away() {
    input_.LetGo();
    ads_.SetSeen(false);  // the video waits for someone to watch it
    if (const Scene* s = scene(); s != nullptr && view::PauseWhileNobodyLooks(*s, ads_.screen().showing)) {
        log_.Write("web: the tab was hidden: level paused");
    }
    // The tab may be closing: a colour picked in the shop and not saved yet is saved (which stores
    // it), and whatever the browser's storage has not taken yet is written now.
    if (Scene* s = scene()) {
        SaveBeforeLeaving(*s);
    }
    page::StoreUnsaved();
}

namespace {

// Goods bought so far: furniture and colour slots (a slot given at the start counts as bought).
int BoughtCount(const SaveSystem& record) {
    const auto count = [](const std::vector<bool>& flags) { return static_cast<int>(std::count(flags.begin(), flags.end(), true)); };
    int n = count(record.furnitureBought);
    for (const CategoryRecord& c : record.categories) {
        n += count(c.colorBought);
    }
    return n;
}

}  // namespace

// A save is whole on disk once the save code tells of it (SaveFile::OnChanged, save_file.h): it
// goes to IndexedDB at once, in the same task, so a tab closed or killed a moment later has it. The first purchase
// (a save with more goods bought and fewer coins than the one before; the first run's starting
// colours cost nothing) asks the browser to keep the storage.
void WebGame::Saved() {
    page::StoreSaves();
    const SaveSystem& record = session_.record();
    const int bought = BoughtCount(record);
    if (lastBought_ >= 0 && bought > lastBought_ && record.coins < lastCoins_) {
        page::AskToKeepStorage();
    }
    lastBought_ = bought;
    lastCoins_ = record.coins;
}

void WebGame::Draw(float gameDt) {
    if (contextLost_) {
        return;
    }
    // Behind a panel nobody touches, only the room moving: every other animation frame is left
    // out whole (no GL, nothing to show), and the room's motion is moved on by the time of both.
    const double now = emscripten_get_now() / 1000.0;
    const bool calm = !frame_.wholeAsked() && view::IsCalm(scene(), now - input_.lastEventMs() / 1000.0, frame_.uiChanged());
    calmDt_ += gameDt;
    if (!calmPace_.Due(now, calm)) {
        ++resting_;
        return;
    }
    view::FrameMoment moment;
    moment.scene = scene();
    moment.layout = layout_;
    moment.gameTime = engine_.time().time;
    moment.gameDt = std::exchange(calmDt_, 0.0f);
    moment.sceneGeneration = engine_.sceneGeneration();
    moment.realTime = engine_.time().realtimeSinceStartup;
    moment.held = input_.held();
    const view::FrameShown shown = frame_.Draw(*room_, moment);
    // Nothing shown: the canvas already shows this frame, no GL touched, so the browser presents nothing.
    resting_ += shown == view::FrameShown::Nothing ? 1 : 0;
    presented_ += shown != view::FrameShown::Nothing ? 1 : 0;
    presentedInPart_ += shown == view::FrameShown::Part ? 1 : 0;
}

void WebGame::RedrawWhole() {
    if (contextLost_ || presented_ == 0) {
        return;
    }
    frame_.DrawAgain(*room_);
}

// The page's part of a frame (view::FrameHost): the display's size for Dear ImGui, the UI drawn
// by the draw-list renderer, and nothing to present -- the browser shows the canvas as the frame
// left it, a kept buffer mended in part or drawn whole.
void WebGame::BeginUi() {
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(static_cast<float>(cssWidth_), static_cast<float>(cssHeight_));
    io.DisplayFramebufferScale = ImVec2(layout_.pixelsPerPointX, layout_.pixelsPerPointY);
}

void WebGame::RenderUi() { drawLists_->Render(ImGui::GetDrawData(), pixelWidth_, pixelHeight_); }

bool WebGame::PresentWhole(bool /*resting*/) { return keepsBuffer_; }

// What a phone does about the game, told to the page when it changes: the sound silenced while
// the video shows; the screen kept awake while a level runs (not paused, not over); a short buzz
// for a heart lost and a longer one at the level end, unless the sound is off.
void WebGame::TellThePage() {
    const bool video = ads_.screen().showing;
    if (video != videoTold_) {
        videoTold_ = video;
        page::VideoShowing(video);
    }
    const Scene* s = scene();
    const bool level = s != nullptr && s->name() == kMainScene;
    const auto shown = [s](const char* name) {
        const GameObject* object = s != nullptr ? s->Find(name) : nullptr;
        return object != nullptr && object->activeInHierarchy();
    };
    const bool ended = level && shown("LevelEndPanel");
    const bool running = level && !ended && !shown("PausePan") && !video;
    if (running != awakeTold_) {
        awakeTold_ = running;
        page::KeepAwake(running);
    }
    const bool buzz = session_.record().sound > 0.0f;
    // A tap on a decoy is a slip: a heart lost (the response button lies over a disturbed
    // object's decoy, so a decoy reached is never an answer).
    if (input_.TakeSlip() && level && buzz) {
        page::Vibrate(kSlipBuzzMs);
    }
    if (ended && !endSeen_ && buzz) {
        page::Vibrate(kLevelEndBuzzMs);
    }
    endSeen_ = ended;
}

void WebGame::Frame() {
    if (hidden_) {
        return;  // nobody sees it; the level waits on its pause panel
    }
    const double start = emscripten_get_now();
    const float real = lastFrameMs_ < 0.0 ? 0.0f : static_cast<float>((start - lastFrameMs_) / 1000.0);
    lastFrameMs_ = start;
    const float dt = std::clamp(real, 0.0f, kLongestFrame);

    UpdateCanvasSize();
    ImGui::GetIO().DeltaTime = std::max(dt, 1.0e-4f);
    FitScene();
    input_.ApplyPointerEvents();
    engine_.Frame(dt);
    sound_.Sync(scene(), engine_.sceneGeneration(), audio_);
    FitScene();  // a scene loaded this frame
    TellThePage();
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
        page::FirstFrameShown();
    }
}

std::string WebGame::Probe(const std::string& operation, const std::string& arg) const {
    const Scene* s = scene();
    Button* button = s != nullptr ? FindButton(*s, operation, arg) : nullptr;
    if (button == nullptr) {
        return "none";
    }
    const Vec2 at = layout_.ToWindow(button->gameObject().rect.center);
    // Pressable as a finger finds it: not on a panel still fading in, whose taps are dropped.
    const view::Sight sight{&ui_.panelFades(), engine_.time().realtimeSinceStartup};
    const bool pressable = button->IsPressable() && sight.Sees(button->gameObject());
    return Printed("%s %s %.1f %.1f", button->gameObject().activeInHierarchy() ? "shown" : "hidden",
                   pressable ? "pressable" : "blocked", at.x + page::CanvasLeft(), at.y + page::CanvasTop());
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
    return Printed("%s %.1f %.1f %.1f %.1f %.4f ", object->activeInHierarchy() ? "shown" : "hidden",
                   topLeft.x + page::CanvasLeft(), topLeft.y + page::CanvasTop(), r.size.x * layout_.scale,
                   r.size.y * layout_.scale, slider != nullptr ? slider->value() : -1.0f) +
           (text != nullptr ? text->text : std::string());
}

std::string WebGame::TargetsText() const {
    const Scene* s = scene();
    std::string out;
    if (s == nullptr) {
        return out;
    }
    for (const auto& object : s->objects()) {
        const Button* button = object->GetComponent<Button>();
        const bool target = (button != nullptr && button->style != ButtonStyle::Invisible) ||
                            object->GetComponent<Slider>() != nullptr || object->GetComponent<ColorPicker>() != nullptr;
        const Rect& r = object->rect;
        if (!target || !object->activeInHierarchy() || r.size.x <= 0.0f || r.size.y <= 0.0f) {
            continue;  // hidden, or scrolled out of its view
        }
        out += object->name() + Printed(" %.1f %.1f\n", r.size.x * layout_.scale, r.size.y * layout_.scale);
    }
    return out;
}

std::string WebGame::FrameStatsText() const {
    const view::FrameStats stats = view::SummarizeFrames(workMs_);
    return Printed("frames %zu median %.3f p99 %.3f max %.3f canvas %dx%d", workMs_.size(), stats.medianMs, stats.p99Ms,
                   stats.maxMs, pixelWidth_, pixelHeight_);
}
}  // namespace qr::web
