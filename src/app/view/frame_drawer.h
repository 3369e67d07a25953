// FrameDrawer: one frame of the picture, the same in the window and on the page. In order: the
// scene fitted to the screen's shape, the room prepared (RoomRenderer::Prepare), the UI built
// (UiRenderer::BuildFrame), then the choice -- nothing at all when the screen already shows this
// frame (the room and the UI's picture, UiPicture, the same and no whole frame asked for); only
// where the room's live parts moved when the UI is the same and the buffer still holds the frame
// on screen (DrawChangedPart, resting_frame.h); else whole -- and the frame drawn and presented.
//
// The host gives only what differs (FrameHost): its UI's platform frame, its UI renderer and how
// it presents a part or the whole. Pacing stays the host's: when a frame comes (the window's
// waits, the page's animation frames and its calm pace), and whether one is run while nobody can
// see it.
//
// Who calls it: the window's loop (desktop_game.cpp: RunFrame, and DrawFrame for a screenshot
// between frames) and the page's (web_game.cpp: Draw, and RedrawWhole for the browser test).
#pragma once

#include <cstdint>
#include <vector>

#include "app/view/drawn_rewarded_video.h"
#include "app/view/room_renderer.h"
#include "app/view/screen_layout.h"
#include "app/view/ui_picture.h"
#include "app/view/ui_renderer.h"
#include "engine/scene.h"
#include "engine/ui.h"

namespace qr::view {

// What a host does for a frame.
class FrameHost {
public:
    virtual ~FrameHost() = default;
    // Begins the UI's frame: the host's own Dear ImGui backends, the display's size and scale.
    virtual void BeginUi() = 0;
    // Draws Dear ImGui's draw data over the whole drawable (or, cut by DrawChangedPart, a part).
    virtual void RenderUi() = 0;
    // Whether a frame drawn in part can go on screen over the one shown.
    [[nodiscard]] virtual bool CanPresentPart() const = 0;
    // The rectangles drawn over the frame shown go on screen.
    virtual void PresentPart(const std::vector<PixelRect>& parts) = 0;
    // The frame drawn whole goes on screen; `resting`: its UI is the same as the frame's before.
    // True when the buffer then still holds it, so the frames after may be drawn in part over it.
    virtual bool PresentWhole(bool resting) = 0;
};

// The moment a frame shows.
struct FrameMoment {
    Scene* scene = nullptr;  // may be null before the first scene
    ScreenLayout layout;
    double gameTime = 0.0;
    float gameDt = 0.0f;  // what the room's motions move on by
    std::uint64_t sceneGeneration = 0;
    double realTime = 0.0;         // the UI's fades and the video's animation
    const Button* held = nullptr;  // the button a press is held on, drawn pressed
};

// What a frame put on screen.
enum class FrameShown { Nothing, Part, Whole };

class FrameDrawer {
public:
    FrameDrawer(FrameHost& host, UiRenderer& ui, const DrawnRewardedVideo& ads) : host_(host), ui_(ui), ads_(ads) {}

    // One frame: prepared, built, and drawn and presented whole, in part or not at all.
    FrameShown Draw(RoomRenderer& room, const FrameMoment& moment);
    // The frame prepared and drawn whole but not presented (a screenshot between two frames);
    // the next frame goes on screen whole.
    void DrawUnpresented(RoomRenderer& room, const FrameMoment& moment);
    // The frame prepared last drawn again whole, at once, not presented by the host; the next
    // frame goes on screen whole too, as the room now counts this one as drawn.
    void DrawAgain(RoomRenderer& room);

    // What is on screen may be gone (exposed, resized, shown again, a lost context back, a frame
    // left out while nobody could see it): the next frame is drawn whole whatever it shows.
    void AskWhole() { wholeAsked_ = true; }
    [[nodiscard]] bool wholeAsked() const { return wholeAsked_; }
    // What the last frame put on screen (a frame the host left out is none).
    [[nodiscard]] FrameShown shown() const { return shown_; }
    // The UI differed in the last frame built from the one on screen.
    [[nodiscard]] bool uiChanged() const { return uiChanged_; }
    // The buffer holds the frame on screen (presented a part at a time).
    [[nodiscard]] bool bufferHolds() const { return bufferHolds_; }

private:
    bool Build(RoomRenderer& room, const FrameMoment& moment);

    FrameHost& host_;
    UiRenderer& ui_;
    const DrawnRewardedVideo& ads_;
    UiPicture picture_;
    bool wholeAsked_ = true;
    bool bufferHolds_ = false;
    bool uiChanged_ = true;
    FrameShown shown_ = FrameShown::Whole;
};

}  // namespace qr::view
