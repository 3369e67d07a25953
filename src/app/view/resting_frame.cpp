#include "app/view/resting_frame.h"

#include "app/view/input_routing.h"
#include "app/view/ui_picture.h"

namespace qr::view {

bool IsCalm(const Scene* scene, double secondsSinceTouch, bool uiMoving) {
    return scene != nullptr && !uiMoving && secondsSinceTouch >= kCalmAfterSeconds && AnyOpenPanel(*scene);
}

bool CalmPace::Due(double nowSeconds, bool calm) {
    // A quarter of a calm frame's time early still draws: at 60 animation frames a second every
    // other one does, however they jitter, and none waits a whole display frame more.
    constexpr double kCalmFrameSeconds = 1.0 / kCalmFrameRate;
    if (calm && drawnOnce_ && nowSeconds >= lastDrawn_ && nowSeconds - lastDrawn_ < kCalmFrameSeconds * 0.75) {
        return false;
    }
    drawnOnce_ = true;
    lastDrawn_ = nowSeconds;
    return true;
}

std::optional<std::vector<PixelRect>> DrawChangedPart(RoomRenderer& room, ImDrawData& ui, const std::function<void()>& renderUi) {
    std::optional<std::vector<PixelRect>> parts = room.ChangedRects();
    if (!parts || parts->empty()) {
        return std::nullopt;
    }
    const std::vector<float> own = ClipRectsOf(ui);
    for (const PixelRect& part : *parts) {
        if (!ClipDrawData(ui, own, part)) {
            RestoreClipRects(ui, own);
            return std::nullopt;
        }
    }
    // The buffer holds the frame drawn last: the room is drawn again only where its live parts
    // were and are, and the UI over those rectangles only.
    room.DrawPreparedParts(*parts);
    for (const PixelRect& part : *parts) {
        ClipDrawData(ui, own, part);
        renderUi();
    }
    RestoreClipRects(ui, own);
    return parts;
}

}  // namespace qr::view
