#include "app/view/frame_drawer.h"

#include <imgui.h>

#include <optional>

#include "app/view/resting_frame.h"

namespace qr::view {

// The room posed and the UI built for the moment; whether the room's picture differs from the
// one drawn last.
bool FrameDrawer::Build(RoomRenderer& room, const FrameMoment& moment) {
    // A screen taller than the reference shape: the top bars and bottom panels go to its edges
    // before anything is drawn.
    if (moment.scene != nullptr) {
        FitToScreen(*moment.scene, moment.layout.extent);
    }
    const bool roomChanged = room.Prepare(moment.scene, moment.layout, moment.gameTime, moment.gameDt, moment.sceneGeneration);
    host_.BeginUi();
    ui_.SetPressed(moment.held);
    ui_.BuildFrame(moment.scene, moment.layout, ads_, moment.realTime);
    return roomChanged;
}

FrameShown FrameDrawer::Draw(RoomRenderer& room, const FrameMoment& moment) {
    const bool roomChanged = Build(room, moment);
    ImDrawData& ui = *ImGui::GetDrawData();
    uiChanged_ = picture_.Differs(ui);
    if (!wholeAsked_ && !roomChanged && !uiChanged_) {
        return shown_ = FrameShown::Nothing;  // the screen already shows this frame
    }
    picture_.Keep();
    // The buffer holds the frame shown last: where only the room's live parts moved, they are
    // drawn again in their rectangles with the UI over them, and the rest stays.
    if (!wholeAsked_ && !uiChanged_ && bufferHolds_ && host_.CanPresentPart()) {
        if (const std::optional<std::vector<PixelRect>> parts = DrawChangedPart(room, ui, [this] { host_.RenderUi(); })) {
            host_.PresentPart(*parts);
            return shown_ = FrameShown::Part;
        }
    }
    room.DrawPrepared();
    host_.RenderUi();
    wholeAsked_ = false;
    bufferHolds_ = host_.PresentWhole(!uiChanged_);
    return shown_ = FrameShown::Whole;
}

void FrameDrawer::DrawUnpresented(RoomRenderer& room, const FrameMoment& moment) {
    Build(room, moment);
    room.DrawPrepared();
    host_.RenderUi();
    // Drawn but not presented: the next frame goes on screen, whole.
    wholeAsked_ = true;
    bufferHolds_ = false;
}

void FrameDrawer::DrawAgain(RoomRenderer& room) {
    room.DrawPrepared();
    host_.RenderUi();
    wholeAsked_ = true;
}

}  // namespace qr::view
