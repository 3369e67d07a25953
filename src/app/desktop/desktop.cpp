#include "app/desktop/desktop.h"

#include <SDL.h>
#include <imgui.h>
#include <imgui_impl_opengl3.h>
#include <imgui_impl_sdl.h>

#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <iomanip>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/desktop/audio_device.h"
#include "app/desktop/desktop_platform.h"
#include "app/desktop/frame_stats.h"
#include "app/desktop/input_routing.h"
#include "app/desktop/rewarded_video.h"
#include "app/desktop/room_renderer.h"
#include "app/desktop/screen_layout.h"
#include "app/desktop/screenshot.h"
#include "app/desktop/sound_mixer.h"
#include "app/desktop/ui_renderer.h"
#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/script/script_runner.h"
#include "engine/mesh.h"
#include "engine/scene_query.h"
#include "engine/ui.h"
#include "scenes/game.h"
#include "state/save_system.h"

namespace qr {

namespace desktop {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kDefaultWidth = 540;
constexpr int kDefaultHeight = 960;
// A real frame longer than this (a window dragged, a stall) counts as this much game time, so
// the level does not jump ahead while nobody could see it.
constexpr float kLongestFrame = 0.1f;

void Complain(const std::string& what) { std::cerr << "quietroom: " << what << std::endl; }

// The SDL window with its GL context and Dear ImGui on it. Opened first, closed last.
class Window {
public:
    Window() = default;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    ~Window() {
        if (imguiGl_) {
            ImGui_ImplOpenGL3_Shutdown();
        }
        if (imguiSdl_) {
            ImGui_ImplSDL2_Shutdown();
        }
        if (ImGui::GetCurrentContext() != nullptr) {
            ImGui::DestroyContext();
        }
        if (gl_ != nullptr) {
            SDL_GL_DeleteContext(gl_);
        }
        if (window_ != nullptr) {
            SDL_DestroyWindow(window_);
        }
        if (sdl_) {
            SDL_Quit();
        }
    }

    // `forPlayer`: a person is to play in the window (no script, no benchmark), so a screen is needed.
    bool Open(bool forPlayer, std::string& error) {
        if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
            error = std::string("cannot start the window: ") + SDL_GetError();
            return false;
        }
        sdl_ = true;
        // Without a display SDL falls back to drawing off screen: fine for a script, but a player
        // would wait in front of nothing.
        const std::string driver = SDL_GetCurrentVideoDriver() != nullptr ? SDL_GetCurrentVideoDriver() : "";
        if (forPlayer && (driver == "offscreen" || driver == "dummy")) {
            error = "no display to open the window on (set DISPLAY, or run with --headless)";
            return false;
        }
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, 0);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
        window_ = SDL_CreateWindow("Quiet Room", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kDefaultWidth, kDefaultHeight,
                                   SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        if (window_ == nullptr) {
            error = std::string("cannot open the window: ") + SDL_GetError();
            return false;
        }
        SDL_SetWindowMinimumSize(window_, kDefaultWidth / 4, kDefaultHeight / 4);
        gl_ = SDL_GL_CreateContext(window_);
        if (gl_ == nullptr) {
            error = std::string("cannot get OpenGL 3.3: ") + SDL_GetError();
            return false;
        }
        SDL_GL_MakeCurrent(window_, gl_);

        IMGUI_CHECKVERSION();
        ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;  // nothing of the UI is the player's to arrange
        io.LogFilename = nullptr;
        ImGui::StyleColorsLight();
        imguiSdl_ = ImGui_ImplSDL2_InitForOpenGL(window_, gl_);
        imguiGl_ = ImGui_ImplOpenGL3_Init("#version 330 core");
        if (!imguiSdl_ || !imguiGl_) {
            error = "cannot start Dear ImGui on the window";
            return false;
        }
        return true;
    }

    // Vsync on for play; off for a benchmark or a script, which run as fast as they can.
    static void SetVsync(bool on) {
        if (!on) {
            SDL_GL_SetSwapInterval(0);
        } else if (SDL_GL_SetSwapInterval(-1) != 0) {  // adaptive where the driver has it
            SDL_GL_SetSwapInterval(1);
        }
    }

    [[nodiscard]] ScreenLayout Layout() const {
        int w = 0;
        int h = 0;
        int dw = 0;
        int dh = 0;
        SDL_GetWindowSize(window_, &w, &h);
        SDL_GL_GetDrawableSize(window_, &dw, &dh);
        return ComputeLayout(w, h, dw, dh);
    }
    void DrawableSize(int& w, int& h) const { SDL_GL_GetDrawableSize(window_, &w, &h); }
    void Present() { SDL_GL_SwapWindow(window_); }

private:
    bool sdl_ = false;
    SDL_Window* window_ = nullptr;
    SDL_GLContext gl_ = nullptr;
    bool imguiSdl_ = false;
    bool imguiGl_ = false;
};

std::string Rgb255(Color c) {
    const auto ch = [](float v) { return std::to_string(static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f))); };
    return ch(c.r) + " " + ch(c.g) + " " + ch(c.b);
}

// Everything the window runs, in start-up order; destroyed in the reverse order.
class DesktopGame {
public:
    DesktopGame(const CliOptions& options, Window& window, RoomRenderer& room, UiRenderer& ui)
        : options_(options),
          window_(window),
          room_(room),
          ui_(ui),
          urls_(log_),
          ads_(network_),
          context_{record_, GameSettings{}},
          engine_(MakePlatform()) {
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
            downButton_ = nullptr;
            if (chained) {
                chained(scene);
            }
        };
    }

    int Run();

private:
    Platform MakePlatform() {
        Platform p;
        p.persistentDataPath = options_.dataDir.empty() ? ResolveDataDirectory("") : options_.dataDir;
        p.log = &log_;
        p.network = &network_;
        p.urlOpener = &urls_;
        p.ads = &ads_;
        return p;
    }

    bool PrepareScript();
    void HandleEvent(const SDL_Event& event, bool& quit);
    // `imguiMayOwn`: a real pointer, which ImGui's sliders and picker may have under them.
    void PointerDown(Vec2 windowPoint, bool imguiMayOwn);
    void PointerUp(Vec2 windowPoint);
    void KeyDown(SDL_Keycode key);
    void DrawFrame(float gameDt);
    [[nodiscard]] bool Launched() const;
    void BenchBot();
    void PrintBench(const std::vector<double>& frameMs, double firstFrameSeconds);

    [[nodiscard]] Scene* scene() const { return engine_.currentScene(); }

    const CliOptions& options_;
    Window& window_;
    RoomRenderer& room_;
    UiRenderer& ui_;

    StdoutLog log_;
    SystemNetwork network_;
    SdlUrlOpener urls_;
    DesktopRewardedVideo ads_;
    AudioDevice audio_;
    SoundTracker sound_;
    SaveSystem record_;
    GameContext context_;
    Engine engine_;
    std::optional<ScriptRunner> runner_;

    // The button a press started on; the tap happens when it ends on the same one.
    Button* downButton_ = nullptr;
    std::uint64_t downGeneration_ = 0;
    bool downOnVideoClose_ = false;
};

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

void DesktopGame::PointerDown(Vec2 windowPoint, bool imguiMayOwn) {
    const ScreenLayout layout = window_.Layout();
    const Vec2 ref = layout.ToReference(windowPoint);
    downButton_ = nullptr;
    downOnVideoClose_ = false;
    if (ads_.screen().showing) {
        downOnVideoClose_ = ads_.screen().closable && UiRenderer::HitsVideoClose(ref);
        return;  // the video covers the game: nothing of it takes taps
    }
    const Scene* s = scene();
    if (s == nullptr || !layout.InsideScreen(ref) || (imguiMayOwn && (ui_.PointerOnControl() || OnImGuiControl(*s, ref)))) {
        return;
    }
    downButton_ = ButtonUnderPoint(*s, ref);
    downGeneration_ = engine_.sceneGeneration();
}

void DesktopGame::PointerUp(Vec2 windowPoint) {
    const ScreenLayout layout = window_.Layout();
    const Vec2 ref = layout.ToReference(windowPoint);
    if (downOnVideoClose_) {
        downOnVideoClose_ = false;
        if (UiRenderer::HitsVideoClose(ref)) {
            ads_.PressClose();
        }
        return;
    }
    Button* pressed = std::exchange(downButton_, nullptr);
    const Scene* s = scene();
    if (pressed == nullptr || s == nullptr || downGeneration_ != engine_.sceneGeneration() || ads_.screen().showing) {
        return;
    }
    // A tap: pressed and released on the same button. Sliding off cancels, as on a phone.
    if (ButtonUnderPoint(*s, ref) == pressed) {
        pressed->Press();
    }
}

void DesktopGame::KeyDown(SDL_Keycode key) {
    if (ads_.screen().showing) {
        if (key == SDLK_ESCAPE) {
            ads_.PressClose();
        }
        return;
    }
    const Scene* s = scene();
    if (s == nullptr) {
        return;
    }
    if (key >= SDLK_1 && key <= SDLK_9) {
        PressRoomObject(*s, static_cast<int>(key - SDLK_1));
    } else if (key >= SDLK_KP_1 && key <= SDLK_KP_9) {
        PressRoomObject(*s, static_cast<int>(key - SDLK_KP_1));
    } else if (key == SDLK_ESCAPE) {
        PressEscape(*s);
    }
}

void DesktopGame::HandleEvent(const SDL_Event& event, bool& quit) {
    ImGui_ImplSDL2_ProcessEvent(&event);
    switch (event.type) {
    case SDL_QUIT:
        quit = true;
        break;
    case SDL_MOUSEBUTTONDOWN:
        // Touches arrive here too: SDL turns a finger into the left button.
        if (event.button.button == SDL_BUTTON_LEFT) {
            PointerDown({static_cast<float>(event.button.x), static_cast<float>(event.button.y)}, true);
        }
        break;
    case SDL_MOUSEBUTTONUP:
        if (event.button.button == SDL_BUTTON_LEFT) {
            PointerUp({static_cast<float>(event.button.x), static_cast<float>(event.button.y)});
        }
        break;
    case SDL_KEYDOWN:
        if (event.key.repeat == 0) {
            KeyDown(event.key.keysym.sym);
        }
        break;
    default:
        break;
    }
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

    runner_->AddCommand("screenshot", "screenshot FILE          save the window as it looks now as a PNG file",
                        [this](const std::vector<std::string>& args) {
                            if (args.size() != 1) {
                                return CommandResult::Error("screenshot takes one file name");
                            }
                            // Draw the game as it stands between frames, and read that back.
                            DrawFrame(0.0f);
                            int w = 0;
                            int h = 0;
                            window_.DrawableSize(w, h);
                            std::string error;
                            if (!SaveFramebufferPng(args[0], w, h, error)) {
                                return CommandResult::Error(error);
                            }
                            std::cout << "screenshot: " << args[0] << std::endl;
                            return CommandResult::Ok();
                        });

    runner_->AddCommand(
        "probe-button", "probe-button OPERATION [ARG]  print where the button bound to it is drawn, in window pixels",
        [this](const std::vector<std::string>& args) {
            if (args.empty() || args.size() > 2) {
                return CommandResult::Error("probe-button takes an operation and an optional argument");
            }
            const Scene* s = scene();
            Button* button = s != nullptr ? FindButton(*s, args[0], args.size() > 1 ? args[1] : "") : nullptr;
            if (button == nullptr) {
                return CommandResult::Error("no button bound to " + args[0] + (args.size() > 1 ? " " + args[1] : ""));
            }
            const Vec2 p = window_.Layout().ToPixels(button->gameObject().rect.center);
            const Image* image = button->gameObject().GetComponent<Image>();
            std::cout << "probe-button: " << button->binding.ToString() << " at " << std::lround(p.x) << " "
                      << std::lround(p.y) << " " << (button->gameObject().activeInHierarchy() ? "shown" : "hidden")
                      << " colour " << Rgb255(image != nullptr ? image->color : Color{}) << std::endl;
            return CommandResult::Ok();
        });

    runner_->AddCommand(
        "probe-material", "probe-material NAME      print a room material's colour and where its largest part is drawn",
        [this](const std::vector<std::string>& args) {
            if (args.size() != 1) {
                return CommandResult::Error("probe-material takes a material name");
            }
            const Material* material = engine_.materials().Find(args[0]);
            if (material == nullptr) {
                return CommandResult::Error("no material named " + args[0]);
            }
            // The biggest shown part drawn with it whose centre the scene's camera has on screen.
            const Scene* s = scene();
            const Camera* camera = s != nullptr ? s->FindComponent<Camera>() : nullptr;
            std::optional<Vec2> where;
            float biggestArea = 0.0f;
            for (const MeshRenderer* mesh : s != nullptr ? s->FindComponents<MeshRenderer>() : std::vector<MeshRenderer*>{}) {
                if (camera == nullptr || mesh->material != material || !mesh->gameObject().activeInHierarchy()) {
                    continue;
                }
                const Vec3 screen = camera->WorldToScreenPoint(mesh->gameObject().worldPosition() + mesh->offset);
                const bool onScreen = screen.z > 0.0f && screen.x >= 0.0f && screen.x <= kScreenWidth && screen.y >= 0.0f &&
                                      screen.y <= kScreenHeight;
                const Vec3 sz = mesh->size;
                const float area = std::max({sz.x * sz.y, sz.y * sz.z, sz.x * sz.z});
                if (onScreen && area > biggestArea) {
                    biggestArea = area;
                    where = window_.Layout().ToPixels({screen.x, screen.y});
                }
            }
            std::cout << "probe-material: " << material->name << " colour " << Rgb255(material->color);
            if (where) {
                std::cout << " at " << std::lround(where->x) << " " << std::lround(where->y);
            }
            std::cout << std::endl;
            return CommandResult::Ok();
        });

    runner_->AddCommand(
        "tap", "tap OPERATION [ARG]      tap the window where the button bound to it is drawn, as a player would",
        [this](const std::vector<std::string>& args) {
            if (args.empty() || args.size() > 2) {
                return CommandResult::Error("tap takes an operation and an optional argument");
            }
            const Scene* s = scene();
            Button* button = s != nullptr ? FindButton(*s, args[0], args.size() > 1 ? args[1] : "") : nullptr;
            if (button == nullptr) {
                return CommandResult::Error("no button bound to " + args[0] + (args.size() > 1 ? " " + args[1] : ""));
            }
            // Down and up at the button's centre, through the same routing as the mouse.
            const Vec2 at = window_.Layout().ToWindow(button->gameObject().rect.center);
            Button* reached = ads_.screen().showing ? nullptr : ButtonUnderPoint(*s, window_.Layout().ToReference(at));
            std::cout << "tap: " << button->binding.ToString() << " reached "
                      << (reached != nullptr ? reached->binding.ToString() : std::string("nothing")) << std::endl;
            PointerDown(at, false);
            PointerUp(at);
            return CommandResult::Ok();
        });

    runner_->AddCommand("close-video", "close-video              press the rewarded video's close button",
                        [this](const std::vector<std::string>& args) {
                            if (!args.empty()) {
                                return CommandResult::Error("close-video takes no argument");
                            }
                            if (!ads_.PressClose()) {
                                std::cerr << "script: not pressable: the video's close button" << std::endl;
                            }
                            return CommandResult::Ok();
                        });

    return runner_->LoadFile(options_.script);
}

void DesktopGame::BenchBot() {
    // A perfect player: answers every disturbance at once, so the level runs for ever, and
    // starts a new one should it end all the same.
    const Scene* s = scene();
    if (s == nullptr) {
        return;
    }
    if (s->name() == kMenuScene) {
        if (Button* play = FindButton(*s, op::kPlay, ""); play != nullptr) {
            play->Press();
        }
        return;
    }
    for (const RoomObjectName& object : kRoomObjects) {
        if (Button* b = FindButton(*s, object.response, ""); b != nullptr && b->IsPressable()) {
            b->Press();
        }
    }
    for (const char* operation : {op::kRestartLevel, op::kRestartLevelLower}) {
        if (Button* b = FindButton(*s, operation, ""); b != nullptr && b->IsPressable()) {
            b->Press();
            break;
        }
    }
}

void DesktopGame::PrintBench(const std::vector<double>& frameMs, double firstFrameSeconds) {
    const FrameStats stats = SummarizeFrames(frameMs);
    int w = 0;
    int h = 0;
    window_.DrawableSize(w, h);
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    std::ostringstream out;
    out << std::fixed << std::setprecision(2);
    out << "bench: " << frameMs.size() << " frames of a running level at " << w << "x" << h << " on "
        << (renderer != nullptr ? renderer : "an unknown renderer") << "\n";
    out << "bench: frame time median " << stats.medianMs << " ms, p99 " << stats.p99Ms << " ms, max " << stats.maxMs << " ms\n";
    out << "bench: first frame presented " << firstFrameSeconds * 1000.0 << " ms after the process started\n";
    out << "bench: peak resident memory " << PeakResidentKiB() << " KiB\n";
    std::cout << out.str() << std::flush;
}

int DesktopGame::Run() {
    if (!options_.script.empty() && options_.benchFrames == 0 && !PrepareScript()) {
        return kExitUsage;
    }
    if (!audio_.Open()) {
        Complain(audio_.status() + "; playing without sound");
    }
    const bool fixedStep = runner_.has_value() || options_.benchFrames > 0;
    Window::SetVsync(!fixedStep);

    engine_.LoadSceneNow(kLaunchScene);

    bool quit = false;
    bool launched = false;
    int launchFrames = 0;
    bool firstPresented = false;
    double firstFrameSeconds = 0.0;
    std::vector<double> benchMs;
    if (options_.benchFrames > 0) {
        benchMs.reserve(static_cast<std::size_t>(options_.benchFrames));
    }
    Clock::time_point last = Clock::now();

    while (!quit) {
        const Clock::time_point frameStart = Clock::now();
        SDL_Event event;
        while (SDL_PollEvent(&event) != 0) {
            HandleEvent(event, quit);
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
        const bool measuring = options_.benchFrames > 0 && launched && scene() != nullptr && scene()->name() == kMainScene;
        if (launched && runner_) {
            if (runner_->BeforeFrame() != ScriptState::RunFrame) {
                return runner_->exitStatus();
            }
        }
        if (options_.benchFrames > 0 && launched) {
            BenchBot();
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
            firstFrameSeconds = SecondsSinceProcessStart();
        }
        if (measuring) {
            benchMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - frameStart).count());
            if (static_cast<long long>(benchMs.size()) >= options_.benchFrames) {
                PrintBench(benchMs, firstFrameSeconds);
                return kExitOk;
            }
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

}  // namespace
}  // namespace desktop

int RunDesktop(const CliOptions& options) {
    using namespace desktop;
    Window window;
    std::string error;
    const bool forPlayer = options.script.empty() && options.benchFrames == 0;
    if (!window.Open(forPlayer, error)) {
        Complain(error);
        return kExitFailure;
    }
    UiRenderer ui;
    if (!ui.LoadFonts()) {
        Complain(std::string("no DejaVu font at ") + UiRenderer::kFontPath + "; using the built-in font");
    }
    RoomRenderer room;
    if (!room.Init(error)) {
        Complain("cannot draw the room: " + error);
        return kExitFailure;
    }
    try {
        DesktopGame game(options, window, room, ui);
        return game.Run();
    } catch (const std::exception& e) {
        Complain(e.what());
        return kExitFailure;
    }
}

}  // namespace qr
