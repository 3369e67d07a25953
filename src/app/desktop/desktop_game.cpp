#include "app/desktop/desktop_game.h"

#include <SDL.h>
#include <imgui.h>
#include <imgui_impl_opengl3.h>
#include <imgui_impl_sdl.h>

#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <string>
#include <utility>

#include "app/desktop/frame_stats.h"
#include "app/desktop/window_bench.h"
#include "app/desktop/window_commands.h"
#include "app/players/perfect_player.h"
#include "engine/time.h"

namespace qr::desktop {

namespace {

using Clock = std::chrono::steady_clock;

// A real frame longer than this (a window dragged, a stall) counts as this much game time, so
// the level does not jump ahead while nobody could see it.
constexpr float kLongestFrame = 0.1f;

void Complain(const std::string& what) { std::cerr << "quietroom: " << what << std::endl; }

}  // namespace

DesktopGame::DesktopGame(const CliOptions& options, Window& window, RoomRenderer& room, UiRenderer& ui)
    : options_(options),
      window_(window),
      room_(room),
      ui_(ui),
      urls_(log_),
      ads_(network_),
      context_{record_, GameSettings{}},
      engine_(MakePlatform()),
      input_(window_, engine_, ads_, ui_) {
    if (options.networkGiven) {
        network_.Override(options.network);
    }
    if (options.seed) {
        engine_.random().Seed(*options.seed);
    }
    RegisterGameScenes(engine_, context_);
    // A press held across a scene change belongs to the old scene's button.
    auto chained = engine_.onSceneStarted;
    engine_.onSceneStarted = [this, chained](Scene& scene) {
        input_.ForgetPress();
        if (chained) {
            chained(scene);
        }
    };
}

Platform DesktopGame::MakePlatform() {
    Platform p;
    p.persistentDataPath = options_.dataDir.empty() ? ResolveDataDirectory("") : options_.dataDir;
    p.log = &log_;
    p.network = &network_;
    p.urlOpener = &urls_;
    p.ads = &ads_;
    return p;
}

bool DesktopGame::Launched() const {
    const Scene* s = scene();
    return s != nullptr && s->name() == kMenuScene && !engine_.SceneLoadPending();
}

void DesktopGame::DrawFrame(float gameDt) {
    const ScreenLayout layout = window_.Layout();
    room_.Draw(scene(), layout, engine_.time().time, gameDt, engine_.sceneGeneration());
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    // A screenshot draws a second time between two frames; ImGui wants time to have passed.
    ImGuiIO& io = ImGui::GetIO();
    io.DeltaTime = std::max(io.DeltaTime, 1.0e-4f);
    ImGui::NewFrame();
    const DesktopRewardedVideo::Screen video = ads_.screen();
    if (const Scene* s = scene()) {
        ui_.Draw(*s, layout, video.showing);
    }
    ui_.DrawVideo(video, layout, engine_.time().realtimeSinceStartup);
    ImGui::Render();
    int dw = 0;
    int dh = 0;
    window_.DrawableSize(dw, dh);
    glViewport(0, 0, dw, dh);
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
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
    AddGameScriptCommands(*runner_, context_, options_.dataDir, std::cout);

    WindowCommandTargets targets;
    targets.engine = &engine_;
    targets.window = &window_;
    targets.ads = &ads_;
    targets.input = &input_;
    targets.drawBetweenFrames = [this] { DrawFrame(0.0f); };
    targets.out = &std::cout;
    targets.err = &std::cerr;
    AddWindowCommands(*runner_, targets);
    return runner_->LoadFile(options_.script);
}

int DesktopGame::Run() {
    if (!options_.script.empty() && options_.benchFrames == 0 && !PrepareScript()) {
        return kExitUsage;
    }
    if (!audio_.Open()) {
        Complain(audio_.status() + "; playing without sound");
    }
    WindowBench bench(options_.benchFrames);
    std::optional<PerfectPlayer> benchPlayer;
    if (bench.wanted()) {
        benchPlayer.emplace(engine_);
    }
    const bool fixedStep = runner_.has_value() || bench.wanted();
    Window::SetVsync(!fixedStep);

    engine_.LoadSceneNow(kLaunchScene);

    bool quit = false;
    bool launched = false;
    int launchFrames = 0;
    bool firstPresented = false;
    Clock::time_point last = Clock::now();

    while (!quit) {
        const Clock::time_point frameStart = Clock::now();
        SDL_Event event;
        while (SDL_PollEvent(&event) != 0) {
            input_.HandleEvent(event, quit);
        }
        if (quit) {
            break;
        }

        if (!launched) {
            launched = Launched();
            if (!launched && fixedStep && ++launchFrames > kLaunchFrameLimit) {
                Complain(std::string("the launch did not reach \"") + kMenuScene + "\" within " +
                         std::to_string(kLaunchFrameLimit) + " frames");
                return kExitFailure;
            }
        }
        const bool measuring = bench.wanted() && launched && scene() != nullptr && scene()->name() == kMainScene;
        if (launched && runner_) {
            if (runner_->BeforeFrame() != ScriptState::RunFrame) {
                return runner_->exitStatus();
            }
        }
        if (benchPlayer && launched) {
            benchPlayer->Step();
        }

        const Clock::time_point now = Clock::now();
        const float real = std::chrono::duration<float>(now - last).count();
        last = now;
        const float dt = fixedStep ? kFixedFrameSeconds : std::clamp(real, 0.0f, kLongestFrame);
        engine_.Frame(dt);
        sound_.Sync(scene(), engine_.sceneGeneration(), audio_);
        DrawFrame(engine_.time().deltaTime);
        window_.Present();

        if (!firstPresented) {
            firstPresented = true;
            bench.FirstFramePresented(SecondsSinceProcessStart());
        }
        if (measuring && bench.Measure(std::chrono::duration<double, std::milli>(Clock::now() - frameStart).count())) {
            int w = 0;
            int h = 0;
            window_.DrawableSize(w, h);
            bench.Print(w, h, std::cout);
            return kExitOk;
        }

        // Vsync paces the frames on a real display; the cap keeps to the game's wish where vsync
        // does nothing (a virtual display, a driver that ignores it).
        const int target = engine_.time().targetFrameRate;
        if (!fixedStep && target > 0) {
            const auto budget = std::chrono::duration<double>(1.0 / target);
            const auto spent = Clock::now() - frameStart;
            if (spent < budget) {
                SDL_Delay(static_cast<Uint32>(std::chrono::duration<double, std::milli>(budget - spent).count()));
            }
        }
    }
    return kExitOk;
}

}  // namespace qr::desktop
