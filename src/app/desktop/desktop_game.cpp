#include "app/desktop/desktop_game.h"

#include <SDL.h>
#include <imgui.h>
#include <imgui_impl_opengl3.h>
#include <imgui_impl_sdl.h>

#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cmath>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <utility>

#include "app/desktop/window_bench.h"
#include "app/desktop/window_commands.h"
#include "app/view/frame_stats.h"
#include "app/view/input_routing.h"
#include "app/view/resting_frame.h"
#include "engine/game_object.h"
#include "engine/scene_query.h"
#include "engine/time.h"
#include "engine/ui.h"
#include "game/names.h"
#include "state/save_copy.h"

namespace qr::desktop {

namespace {

// The pace of a frame left out when the game asks for no frame rate.
constexpr int kDefaultFrameRate = 60;
// The pace of the game's frames while the window is minimised or unmapped.
constexpr int kHiddenFrameRate = 12;

Platform WithCopies(Platform platform, CopyShelf& copies) {
    platform.copies = &copies;
    return platform;
}

void Complain(const std::string& what) { std::cerr << "quietroom: " << what << std::endl; }

}  // namespace

DesktopGame::DesktopGame(const CliOptions& options, GameSession& session, Window& window, view::RoomRenderer& room,
                         view::UiRenderer& ui, view::ClipLibrary& clips)
    : options_(options),
      window_(window),
      room_(room),
      ui_(ui),
      urls_(log_),
      ads_(network_),
      copies_([](const char* name) { return std::getenv(name); }),
      audio_(clips),
      session_(session),
      engine_(WithCopies(MakePlatform(options.dataDir, log_, network_, urls_, ads_), copies_)),
      input_(window_, engine_, ads_),
      frame_(*this, ui_, ads_) {
    if (options.networkGiven) {
        network_.Override(options.network);
    }
    session_.Attach(engine_, options.seed);
    input_.SeeFades(ui_.panelFades());
    // Nothing plays while the window is away; the level it paused stays paused when it is back.
    input_.onFocusChanged = [this](bool focused) { audio_.SetSuspended(!focused); };
    // A press held across a scene change belongs to the old scene's button.
    session_.OnSceneStarted([this](Scene&) { input_.ForgetPress(); });
    // A copy of a save dropped onto the window is offered to the menu, as --load-copy's is.
    SDL_EventState(SDL_DROPFILE, SDL_ENABLE);
    if (!options.loadCopy.empty()) {
        copies_.Offer(ReadCopyFile(options.loadCopy));
    }
}

bool DesktopGame::Launched() const {
    const Scene* s = scene();
    return s != nullptr && s->name() == kMenuScene && !engine_.SceneLoadPending();
}

view::FrameMoment DesktopGame::Moment(float gameDt) const {
    view::FrameMoment moment;
    moment.scene = scene();
    moment.layout = window_.Layout();
    moment.gameTime = engine_.time().time;
    moment.gameDt = gameDt;
    moment.sceneGeneration = engine_.sceneGeneration();
    moment.realTime = engine_.time().realtimeSinceStartup;
    moment.held = input_.held();
    return moment;
}

void DesktopGame::DrawFrame(float gameDt) { frame_.DrawUnpresented(room_, Moment(gameDt)); }

void DesktopGame::BeginUi() {
    if (!ui_.fontsLoaded()) {
        if (!ui_.LoadFonts(window_.PixelsPerPoint())) {
            Complain(std::string("no DejaVu font at ") + view::UiRenderer::kFontPath + "; using the built-in font");
        }
        window_.UploadFonts();
    }
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    input_.FeedImGui();
    // A screenshot draws a second time between two frames; ImGui wants time to have passed.
    ImGuiIO& io = ImGui::GetIO();
    io.DeltaTime = std::max(io.DeltaTime, 1.0e-4f);
}

void DesktopGame::RenderUi() {
    int dw = 0;
    int dh = 0;
    window_.DrawableSize(dw, dh);
    glViewport(0, 0, dw, dh);
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

bool DesktopGame::CanPresentPart() const { return window_.CanPresentPart(); }

void DesktopGame::PresentPart(const std::vector<view::PixelRect>& parts) {
    // The back buffer holds the frame on screen: only the rectangles mended there go on screen.
    for (const view::PixelRect& part : parts) {
        window_.PresentPart(part.x, part.y, part.width, part.height);
    }
}

bool DesktopGame::PresentWhole(bool resting) {
    if (window_.CanPresentPart() && resting) {
        // Sent as a rectangle the size of the window, so the back buffer keeps the frame and the
        // next ones can mend it where the room moves.
        int w = 0;
        int h = 0;
        window_.DrawableSize(w, h);
        window_.PresentPart(0, 0, w, h);
        return true;
    }
    // A swap leaves the back buffer undefined; frames that change everywhere (a running level,
    // a fade) go through it and its vsync.
    window_.Present();
    return false;
}

void DesktopGame::HandleEvents(bool& quit) {
    // SDL ends a round of polling at a marker it queues when it gathers events; a wait that timed
    // out (SleepUntil) leaves one behind, and whatever arrives after it would stay queued until the
    // round after, a frame late. A second round takes all of it.
    for (int round = 0; round < 2; ++round) {
        SDL_Event event;
        while (SDL_PollEvent(&event) != 0) {
            // Exposed, resized, shown again: what is on screen may be gone, so the next frame is drawn.
            if (event.type == SDL_WINDOWEVENT) {
                frame_.AskWhole();
            }
            window_.Watch(event);  // covered by other windows, or not
            switch (event.type) {
            case SDL_MOUSEMOTION:
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
            case SDL_MOUSEWHEEL:
            case SDL_FINGERDOWN:
            case SDL_FINGERUP:
            case SDL_FINGERMOTION:
            case SDL_KEYDOWN:
                lastTouch_ = Clock::now();
                break;
            default:
                break;
            }
            if (event.type == SDL_DROPFILE) {
                if (event.drop.file != nullptr) {
                    copies_.Offer(ReadCopyFile(event.drop.file));
                    SDL_free(event.drop.file);
                }
                continue;
            }
            input_.HandleEvent(event, quit);
        }
    }
}

bool DesktopGame::RunFrame(float dt) {
    engine_.Frame(dt);
    sound_.Sync(scene(), engine_.sceneGeneration(), audio_);
    if (window_.Hidden()) {
        // Nobody can see it: nothing is prepared or drawn, and it is drawn whole once it shows.
        frame_.AskWhole();
        return false;
    }
    return frame_.Draw(room_, Moment(engine_.time().deltaTime)) != view::FrameShown::Nothing;
}

void DesktopGame::SleepUntil(Clock::time_point due, bool& quit) {
    lastWaitTimedOut_ = false;
    sleeping_ = true;
    while (!quit) {
        const Clock::time_point now = Clock::now();
        if (now >= due) {
            break;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(due - now) + std::chrono::milliseconds(1);
        // Input wakes the loop at once and is handled now (a tap acts before the next frame);
        // the frame itself keeps to its time.
        lastWaitTimedOut_ = SDL_WaitEventTimeout(nullptr, static_cast<int>(left.count())) == 0;
        if (!lastWaitTimedOut_) {
            HandleEvents(quit);
        }
    }
    sleeping_ = false;
}

bool DesktopGame::Calm() const {
    // A frame drawn whole is the UI changing (or the window asking): the full pace goes on.
    return view::IsCalm(scene(), std::chrono::duration<double>(Clock::now() - lastTouch_).count(),
                        frame_.shown() == view::FrameShown::Whole);
}

float DesktopGame::PlayerFrameSeconds() {
    const Clock::time_point now = Clock::now();
    const float real = std::chrono::duration<float>(now - lastFrame_).count();
    lastFrame_ = now;
    return std::clamp(real, 0.0f, kLongestFrame);
}

DesktopGame::Clock::duration DesktopGame::FrameBudget(bool presented) const {
    const auto frameAt = [](double rate) {
        return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / rate));
    };
    if (window_.Hidden()) {
        // Nothing is drawn: the game's time goes on in longer frames, short enough that none
        // loses time (kLongestFrame), and input still wakes the loop at once.
        return frameAt(kHiddenFrameRate);
    }
    if (Calm()) {
        return frameAt(view::kCalmFrameRate);
    }
    const int target = engine_.time().targetFrameRate;
    if (target > 0) {
        return frameAt(target);
    }
    // No cap asked for: vsync paces a swapped frame; one sent to the screen as rectangles (which
    // vsync does not pace) or left out waits a display frame anyway.
    return presented && !frame_.bufferHolds() ? Clock::duration::zero() : frameAt(kDefaultFrameRate);
}

void DesktopGame::QueueClick(const Button& button) {
    // A click at the button's centre, down and up, through the window's own queue.
    const Vec2 at = window_.Layout().ToWindow(button.gameObject().rect.center);
    SDL_Window* sdlWindow = SDL_GL_GetCurrentWindow();
    for (const Uint32 type : {static_cast<Uint32>(SDL_MOUSEBUTTONDOWN), static_cast<Uint32>(SDL_MOUSEBUTTONUP)}) {
        SDL_Event click{};
        click.type = type;
        click.button.windowID = sdlWindow != nullptr ? SDL_GetWindowID(sdlWindow) : 0;
        click.button.button = SDL_BUTTON_LEFT;
        click.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        click.button.clicks = 1;
        click.button.x = static_cast<Sint32>(std::lround(at.x));
        click.button.y = static_cast<Sint32>(std::lround(at.y));
        SDL_PushEvent(&click);
    }
}

IdleReport DesktopGame::RunIdle(double seconds, Button* tap, ClickMoment moment) {
    IdleReport report;
    const Clock::time_point start = Clock::now();
    const double cpuStart = view::ProcessCpuSeconds();
    lastFrame_ = start;  // the frames before ran in script time
    const auto length = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(std::max(0.0, seconds)));
    const Clock::time_point tapTime = start + length / 2;
    bool tapPending = tap != nullptr;
    int framesAtTap = -1;

    // The button tells when it acts, and whether that was inside the wait it was queued before;
    // its own action runs as before.
    const std::uint64_t generation = engine_.sceneGeneration();
    std::function<void()> original;
    if (tap != nullptr) {
        original = tap->onClick;
        tap->onClick = [this, &report, &framesAtTap, &original] {
            if (report.tapHandledFrame < 0 && framesAtTap >= 0) {
                report.tapHandledFrame = report.frames - framesAtTap;
                report.tapActedInWait = sleeping_ && report.tapHandledFrame == 0;
            }
            if (original) {
                original();
            }
        };
    }
    const auto queue = [&] {
        QueueClick(*tap);
        tapPending = false;
        report.tapQueued = true;
        framesAtTap = report.frames;
    };

    bool quit = false;
    while (!quit && Clock::now() - start < length) {
        const Clock::time_point frameStart = Clock::now();
        HandleEvents(quit);
        const bool presented = RunFrame(PlayerFrameSeconds());
        ++report.frames;
        if (presented) {
            ++report.presented;
            report.presentedInPart += frame_.shown() == view::FrameShown::Part ? 1 : 0;
            if (framesAtTap >= 0 && report.tapShownFrame < 0) {
                report.tapShownFrame = report.frames - framesAtTap;
            }
        }
        const Clock::time_point due = frameStart + FrameBudget(presented);
        // As the wait begins, with time left to wait: a loop that sleeps through input would act
        // on the click only at the next frame.
        if (tapPending && moment == ClickMoment::WaitBegins && Clock::now() >= tapTime && Clock::now() < due) {
            queue();
        }
        SleepUntil(due, quit);
        // Right after a wait that timed out: SDL has left its marker in the queue, and the click
        // lies behind it.
        if (tapPending && moment == ClickMoment::AfterTimedOutWait && Clock::now() >= tapTime && lastWaitTimedOut_) {
            queue();
        }
    }
    if (tap != nullptr && engine_.sceneGeneration() == generation) {
        tap->onClick = original;
    }
    report.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    report.cpuSeconds = view::ProcessCpuSeconds() - cpuStart;
    return report;
}

bool DesktopGame::PrepareScript() {
    ScriptHooks hooks;
    hooks.engine = &engine_;
    hooks.setNetwork = [this](NetworkReachability r) { network_.Override(r); };
    hooks.setNextAdLoad = [this](bool ok, const std::string& message) { ads_.SetNextLoad(ok, message); };
    hooks.setNextAdShow = [this](bool ok, const std::string& message) { ads_.SetNextShow(ok, message); };
    hooks.setAdLoadDelay = [this](float seconds) { ads_.SetLoadDelay(seconds); };
    hooks.out = &std::cout;
    hooks.err = &std::cerr;
    runner_.emplace(std::move(hooks));
    input_.report = &std::cout;
    AddGameScriptCommands(*runner_, session_.context(), options_.dataDir, std::cout);
    AddCopyScriptCommands(*runner_, copies_);

    WindowCommandTargets targets;
    targets.engine = &engine_;
    targets.window = &window_;
    targets.ads = &ads_;
    targets.input = &input_;
    targets.resizable = &window_;
    targets.drawBetweenFrames = [this] { DrawFrame(0.0f); };
    targets.pumpBetweenFrames = [this] {
        bool quit = false;
        HandleEvents(quit);
        DrawFrame(0.0f);
        window_.Present();
        SDL_Delay(4);
        return !quit;
    };
    targets.idle = [this](double seconds, Button* click, ClickMoment moment) { return RunIdle(seconds, click, moment); };
    targets.out = &std::cout;
    targets.err = &std::cerr;
    AddWindowCommands(*runner_, targets);
    return runner_->LoadText(options_.scriptText);  // read by main() before the folder was locked
}

void DesktopGame::Launch() {
    launchRun_ = true;
    if (!options_.script.empty() && options_.benchFrames == 0 && !PrepareScript()) {
        scriptRead_ = false;
        return;
    }
    fixedStep_ = runner_.has_value() || options_.benchFrames > 0;
    input_.FollowRealTime(!fixedStep_);
    engine_.LoadSceneNow(kLaunchScene);
    // The launch scene's first frame: it reads the save, counts the launch, writes it and loads
    // the menu, which the loop's first frame then shows.
    engine_.Frame(fixedStep_ ? kFixedFrameSeconds : 0.0f);
}

bool DesktopGame::FollowLaunch() {
    if (launch_ == LaunchState::Waiting) {
        if (Launched()) {
            launch_ = LaunchState::Done;
        } else if (fixedStep_ && ++launchFrames_ > kLaunchFrameLimit) {
            Complain(std::string("the launch did not reach \"") + kMenuScene + "\" within " + std::to_string(kLaunchFrameLimit) +
                     " frames");
            return false;
        }
    }
    return true;
}

std::optional<int> DesktopGame::ScriptStep(WindowBench& bench) {
    if (launch_ != LaunchState::Done) {
        return std::nullopt;
    }
    if (runner_ && runner_->BeforeFrame() != ScriptState::RunFrame) {
        return runner_->exitStatus();
    }
    bench.BeforeFrame();
    return std::nullopt;
}

int DesktopGame::Run() {
    if (!launchRun_) {
        Launch();
    }
    if (!scriptRead_) {
        return kExitUsage;
    }
    if (!audio_.Open()) {
        Complain(audio_.status() + "; playing without sound");
    }
    WindowBench bench(options_.benchFrames, engine_);
    Window::SetVsync(!fixedStep_);
    lastFrame_ = Clock::now();

    bool quit = false;
    while (!quit) {
        const Clock::time_point frameStart = Clock::now();
        HandleEvents(quit);
        if (quit) {
            break;
        }
        if (!FollowLaunch()) {
            return kExitFailure;
        }
        if (const std::optional<int> ended = ScriptStep(bench)) {
            return *ended;
        }
        const bool presented = RunFrame(fixedStep_ ? kFixedFrameSeconds : PlayerFrameSeconds());
        if (bench.AfterFrame(std::chrono::duration<double, std::milli>(Clock::now() - frameStart).count(), presented)) {
            int w = 0;
            int h = 0;
            window_.DrawableSize(w, h);
            bench.Finish([this](double seconds) { return RunIdle(seconds, nullptr, ClickMoment::WaitBegins); }, w, h, std::cout);
            return kExitOk;
        }
        // Vsync paces the presented frames on a real display; the wait keeps to the game's rate
        // where vsync does nothing (a virtual display, a driver that ignores it, a frame left out)
        // and sleeps until then unless input comes.
        if (!fixedStep_) {
            SleepUntil(frameStart + FrameBudget(presented), quit);
        }
    }
    return kExitOk;
}

}  // namespace qr::desktop
