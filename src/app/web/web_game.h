// The page host: the game in a browser tab, WebGL2 through emscripten.
//
// Implemented:
//  [X] The frame (app/view/frame_drawer.h), with the draw-list renderer for the UI (no Dear ImGui
//      backend); the canvas keeps its buffer, so a frame drawn in part is presented as it stands
//      (`?frames=whole`: every frame whole into a buffer the browser drops).
//  [X] Pacing: the browser's animation frames; the calm pace behind a panel left alone draws every
//      other one; nothing at all while the tab is hidden.
//  [X] Mouse and touch (the last finger down followed, a resting one dropped), the page's keys
//      (web_input.cpp's one table: the digits, Escape, Enter and Space), the back gesture as
//      Escape; the tab hidden (a level paused, the video held, the save stored), a lost context.
//  [X] Saves to IndexedDB as they are made; copies of the save downloaded and chosen.
//  [X] What a phone does: the sound silenced under the video, the screen kept awake in a level,
//      a buzz on a slip and at the level end.
// Left out:
//  [ ] The mouse wheel (the panels scroll by a drag).
//  [ ] Scripts, screenshots and the benchmark's player (the browser tests drive the page).
//
// The game running in the page: owns the web platform services, the engine with the game's
// scenes and the save system, the page's input (web_input.h), the sound, the WebGL2 context's
// renderers (room, UI, draw lists) and the canvas's size, and runs one frame at a time: the
// queued pointer events, one engine frame of the real time passed (at most kLongestFrame), the
// sound following the audio sources, the room and the UI drawn -- and put on screen
// only when the picture changed (a frame that would look the same touches no GL), nothing at all
// while the tab is hidden. The canvas keeps its buffer, so a frame where only the room's live
// parts moved is drawn in their rectangles alone, in the frame the window draws too
// (frame_drawer.h); behind a panel nobody touches, the room moves at the calm pace and the
// frames between draw nothing.
// Each save the game makes goes to the browser's storage at once (the session tells of it; the
// page writes it and retries while that fails), and whatever is unsaved when the tab is hidden.
// It tells the page what a phone does about the game: the sound silenced while the video shows,
// the screen kept awake while a level runs, a buzz on a slip and at the level end. It also
// answers what the browser tests ask (where a button is drawn, an object's state, the
// frame-work figures).
//
// Who calls it: main() (web_host.cpp) makes the one WebGame and starts it; the browser's
// animation frames run Frame(); the page's callbacks and exports (web_host.cpp) pass on the
// tab being hidden, resizes, a lost or restored context, input and the tests' questions.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "app/game_session.h"
#include "app/view/drawn_rewarded_video.h"
#include "app/view/frame_drawer.h"
#include "app/view/resting_frame.h"
#include "app/view/room_renderer.h"
#include "app/view/screen_layout.h"
#include "app/view/sound_mixer.h"
#include "app/view/ui_renderer.h"
#include "app/web/draw_list_renderer.h"
#include "app/web/web_audio.h"
#include "app/web/web_copy.h"
#include "app/web/web_input.h"
#include "app/web/web_platform.h"
#include "engine/engine.h"

namespace qr::web {

class WebGame : private view::FrameHost {
public:
    WebGame();

    bool Start(std::string& error);
    void Frame();

    void Hidden();
    // The tab shows again (after Hidden()): the rewarded video goes on from where it stood and
    // the next frame is drawn whatever it shows.
    void Shown();
    void Resized() { resized_ = true; }
    // The frame drawn last drawn again, whole (the room and all of the UI), at once.
    void RedrawWhole();
    void ContextLost();
    void ContextRestored();
    [[nodiscard]] std::string Probe(const std::string& operation, const std::string& arg) const;
    [[nodiscard]] std::string ObjectState(const std::string& name) const;
    [[nodiscard]] std::string SceneName() const { return scene() != nullptr ? scene()->name() : std::string(); }
    [[nodiscard]] std::string FrameStatsText() const;
    // Every shown target a finger can hit (a drawn button, a slider, the colour picker), one a
    // line: "NAME WIDTH HEIGHT" in CSS pixels, as laid out now.
    [[nodiscard]] std::string TargetsText() const;
    void ResetFrameStats() {
        workMs_.clear();
        workNext_ = 0;
    }
    // Frames put on screen, frames run that showed nothing new, and of the frames put on screen
    // those drawn only where the room moved (for the tests and the bench).
    [[nodiscard]] long long presentedFrames() const { return presented_; }
    [[nodiscard]] long long restingFrames() const { return resting_; }
    [[nodiscard]] long long partialFrames() const { return presentedInPart_; }
    WebAudio& audio() { return audio_; }
    WebInput& input() { return input_; }

private:
    [[nodiscard]] Scene* scene() const { return engine_.currentScene(); }
    bool MakeRenderers(std::string& error);
    void UpdateCanvasSize();
    void FitScene();
    void Saved();
    // The calm pace, then the frame (frame_drawer.h) and its count.
    void Draw(float gameDt);
    void BeginUi() override;
    void RenderUi() override;
    [[nodiscard]] bool CanPresentPart() const override { return keepsBuffer_; }
    void PresentPart(const std::vector<view::PixelRect>& /*parts*/) override {}
    bool PresentWhole(bool resting) override;
    void TellThePage();
    void Away();

    ConsoleLog log_;
    BrowserNetwork network_;
    TabUrlOpener urls_;
    view::DrawnRewardedVideo ads_;
    PageCopyShelf copies_;
    WebAudio audio_;
    view::SoundTracker sound_;
    GameSession session_;
    Engine engine_;

    view::UiRenderer ui_;
    // Made again when the browser gives back a lost context (ContextRestored()).
    std::unique_ptr<view::RoomRenderer> room_;
    std::unique_ptr<DrawListRenderer> drawLists_;
    bool contextLost_ = false;

    // The canvas: CSS pixels (the layout's points) and its drawing buffer in device pixels.
    double cssWidth_ = 0.0;
    double cssHeight_ = 0.0;
    int pixelWidth_ = 0;
    int pixelHeight_ = 0;
    double pixelRatio_ = 0.0;
    bool resized_ = true;
    view::ScreenLayout layout_;

    WebInput input_{engine_, ads_, layout_};

    // Goods bought and coins at the last save (-1 before the first): a purchase asks to keep the storage.
    int lastBought_ = -1;
    int lastCoins_ = 0;

    view::FrameDrawer frame_{*this, ui_, ads_};
    bool hidden_ = false;
    long long presented_ = 0;
    long long resting_ = 0;
    long long presentedInPart_ = 0;
    // The canvas keeps its buffer between frames (false: `?frames=whole`, every frame whole).
    bool keepsBuffer_ = true;
    view::CalmPace calmPace_;
    float calmDt_ = 0.0f;  // game time of the frames the calm pace left out, for the next drawn
    // What the page was last told.
    bool videoTold_ = false;
    bool awakeTold_ = false;
    bool endSeen_ = false;

    double lastFrameMs_ = -1.0;
    bool firstFrameDone_ = false;
    std::vector<double> workMs_;
    std::size_t workNext_ = 0;
};

}  // namespace qr::web
