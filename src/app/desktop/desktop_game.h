// The window host: the game in an SDL2 window with OpenGL 3.3.
//
// Implemented:
//  [X] The frame (app/view/frame_drawer.h), with SDL's and OpenGL's Dear ImGui backends for the UI.
//  [X] A frame drawn in part presented as rectangles where the window can (Window::PresentPart);
//      else every frame drawn is swapped whole.
//  [X] Pacing: the engine's target rate, the calm pace behind a panel left alone (the loop
//      sleeps longer), a twelfth of a second while hidden (nothing drawn); input wakes it at once.
//  [X] Mouse and fingers (as SDL's mouse events), the wheel, the window's keys (window_input.cpp's
//      one table: the digits and Escape), the focus lost and back (a running level paused, the
//      sound silenced), copies of the save dropped onto the window.
//  [X] A script (--script) or the benchmark's player (--bench-frames) in fixed frames, screenshots
//      of the frame drawn between frames.
// Left out:
//  [ ] Enter and Space (the page has them).
//  [ ] A second finger: SDL's touch comes as the one mouse.
//
// Everything the window runs, in start-up order (destroyed in the reverse order): the desktop
// platform services, the sound, the save record, the engine with the game's scenes, the input
// handling, the script (--script) or the benchmark's player (--bench-frames), and the frame loop.
//
// One frame: input events -> the script's commands or the benchmark player's presses -> one
// engine.Frame() -> the sound follows the audio sources -> the frame (FrameDrawer::Draw): the room
// and the UI prepared, drawn and presented only when the picture differs from the one on screen
// or the window asks for it, only where the room's live parts moved when that is all and the
// window can present a part; a window nobody can see draws nothing
// -> for a player, the loop sleeps until the next frame is due at the engine's target frame rate
// (half of it behind a panel left alone, a twelfth of a second while hidden), waking for input,
// which is handled at once. Game time advances frame by frame
// exactly as when every frame was drawn, so a paused level or a panel that waits costs next to
// nothing and a tap still shows in the next frame. With --script or --bench-frames every frame is
// exactly one fixed frame of game time, as in the headless host, run as fast as it can be.
//
// Who calls it: RunDesktop() (desktop.cpp), once the window and the renderers are up; Run()
// returns the process's exit status.
#pragma once

#include <chrono>
#include <optional>
#include <vector>

#include "app/cli.h"
#include "app/desktop/documents_shelf.h"
#include "app/desktop/audio_device.h"
#include "app/desktop/desktop_platform.h"
#include "app/desktop/window.h"
#include "app/desktop/window_bench.h"
#include "app/desktop/window_commands.h"
#include "app/desktop/window_input.h"
#include "app/game_session.h"
#include "app/view/drawn_rewarded_video.h"
#include "app/view/frame_drawer.h"
#include "app/view/room_renderer.h"
#include "app/view/sound_mixer.h"
#include "app/view/ui_renderer.h"
#include "engine/engine.h"
#include "engine/script/script_runner.h"

namespace qr::desktop {

class DesktopGame : private view::FrameHost {
public:
    DesktopGame(const CliOptions& options, GameSession& session, Window& window, view::RoomRenderer& room, view::UiRenderer& ui,
                view::ClipLibrary& clips);

    // The launch up to the menu: the script read (when it does not parse, Run() exits with the
    // usage status), the launch scene's frame (the save read, the launch counted and written) and
    // the menu loaded. None of it needs the window, so RunDesktop runs it on a thread of its own
    // while the window opens. Then Run() (which launches first when this was not done) plays
    // from the menu on.
    void Launch();
    int Run();

    // Plays `seconds` of real time as for a player (frames paced to the target rate, drawn only
    // when something changed), with no script or benchmark step; with `tap`, a mouse click on that
    // button goes through the window's event queue at the first `moment` from halfway on. For the
    // `idle` script command and the benchmark's paused run.
    IdleReport RunIdle(double seconds, Button* tap, ClickMoment moment);

private:
    using Clock = std::chrono::steady_clock;

    bool PrepareScript();
    // The frame as it would show now, the room's motions moved on by `gameDt`.
    [[nodiscard]] view::FrameMoment Moment(float gameDt) const;
    // The frame drawn but not presented (a screenshot between frames).
    void DrawFrame(float gameDt);
    // Every SDL event waiting, to the input; sets `quit` when the window closes.
    void HandleEvents(bool& quit);
    // engine.Frame(dt), the sound, and the frame (frame_drawer.h) unless the window is hidden;
    // true when a frame was presented.
    bool RunFrame(float dt);
    // The window's part of a frame (view::FrameHost): SDL's and OpenGL's Dear ImGui backends, and
    // a part presented as rectangles where the window can (PresentPart), else a swap.
    void BeginUi() override;
    void RenderUi() override;
    [[nodiscard]] bool CanPresentPart() const override;
    void PresentPart(const std::vector<view::PixelRect>& parts) override;
    bool PresentWhole(bool resting) override;
    // Until `due`, handling input as it comes.
    void SleepUntil(Clock::time_point due, bool& quit);
    // A mouse click on the button, down and up, into SDL's event queue.
    void QueueClick(const Button& button);
    // The real time since the last frame, as game time for a player.
    float PlayerFrameSeconds();
    // Behind an open panel nobody has touched for a while, with only the room moving: the
    // frames may come at half the pace.
    [[nodiscard]] bool Calm() const;
    // How long a frame may take before the next is due.
    [[nodiscard]] Clock::duration FrameBudget(bool presented) const;
    [[nodiscard]] bool Launched() const;
    // Follows the launch to the menu; false when it is stuck (fixed frames only: a player's
    // launch may take its time).
    bool FollowLaunch();
    // Once the launch is done, the script's commands before this frame, or the benchmark
    // player's presses; the exit status once the script has ended.
    std::optional<int> ScriptStep(WindowBench& bench);
    [[nodiscard]] Scene* scene() const { return engine_.currentScene(); }

    const CliOptions& options_;
    Window& window_;
    view::RoomRenderer& room_;
    view::UiRenderer& ui_;

    StdoutLog log_;
    SystemNetwork network_;
    SdlUrlOpener urls_;
    view::DrawnRewardedVideo ads_;
    DocumentsShelf copies_;
    AudioDevice audio_;
    view::SoundTracker sound_;
    GameSession& session_;  // main's: it outlives the window, to say whether the run saved
    Engine engine_;
    WindowInput input_;
    std::optional<ScriptRunner> runner_;

    view::FrameDrawer frame_;
    Clock::time_point lastTouch_ = Clock::now();  // the pointer's or a key's last event
    bool sleeping_ = false;                       // inside SleepUntil
    bool lastWaitTimedOut_ = false;               // SleepUntil's last wait ended by its time, not by an event
    Clock::time_point lastFrame_ = Clock::now();
    // The launch: waiting for the menu (counting the frames it takes), then done.
    enum class LaunchState { Waiting, Done };
    LaunchState launch_ = LaunchState::Waiting;
    int launchFrames_ = 1;    // the launch's own
    bool launchRun_ = false;  // Launch() ran
    bool scriptRead_ = true;  // false once the script did not parse
    bool fixedStep_ = false;  // every frame one fixed frame of game time (a script, the benchmark)
};

}  // namespace qr::desktop
