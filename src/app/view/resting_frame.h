// What the window and the page do alike when the player rests on a screen and only the room's
// ambient parts (the fan, the breathing boss) move:
// - the calm pace: behind an open panel nobody has touched for kCalmAfterSeconds, with nothing of
//   the UI moving, the room's motion goes on at kCalmFrameRate instead of the display's rate. The
//   fan behind the panel turns at the same speed, a little less smoothly; a touch, a key or any
//   change of the UI brings the full pace back at once.
// - the changed part: a frame in which only the room's live parts moved is drawn over the last
//   frame (which the host's buffer still holds) in the rectangles where they were and are, the
//   room there and the UI over it cut to those rectangles.
//
// Who calls it: the frame (frame_drawer.cpp) for the changed part; for the calm pace, the
// window's loop (desktop_game.cpp) and the page's (web_game.cpp), once a frame.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "app/view/room_renderer.h"
#include "app/view/screen_layout.h"
#include "engine/scene.h"

struct ImDrawData;

namespace qr::view {

inline constexpr int kCalmFrameRate = 30;
inline constexpr double kCalmAfterSeconds = 1.0;

// Whether the room may run at the calm pace: a panel of the open-panel kind shows in `scene`,
// nothing was touched for kCalmAfterSeconds and the UI did not change in the last frame drawn.
[[nodiscard]] bool IsCalm(const Scene* scene, double secondsSinceTouch, bool uiMoving);

// For a host whose frames come at the display's pace whatever it does (the page's animation
// frames): which of them do their drawing while the pace is calm.
class CalmPace {
public:
    // Whether the frame at `nowSeconds` draws: always at the full pace; at the calm pace when a
    // calm frame's time has passed since the last one that drew (a display frame early is
    // allowed, as frames come a little late or early). A frame that draws is counted from.
    bool Due(double nowSeconds, bool calm);

private:
    bool drawnOnce_ = false;
    double lastDrawn_ = 0.0;
};

// The changed part drawn over the last frame: the room's changed rectangles (RoomRenderer's
// ChangedRects), the UI in `ui` cut to each (ClipDrawData) and drawn by `renderUi` once a
// rectangle, the room's parts drawn in them first. Returns the rectangles drawn; nothing at all
// is drawn (and nothing returned) when the frame must be drawn whole: the cached room itself
// changed, nothing differs where a live part is, or the UI cannot be cut exactly. `ui` keeps its
// own clip rectangles either way.
[[nodiscard]] std::optional<std::vector<PixelRect>> DrawChangedPart(RoomRenderer& room, ImDrawData& ui,
                                                                    const std::function<void()>& renderUi);

}  // namespace qr::view
