// The UI renderer's drawing basics, shared by its parts: what is drawn into and how opaque (a
// Paint), the colour a control is drawn in (dimmed when it cannot be used, faded with the panel it
// is on), a reference-screen rectangle in window
// pixels, the corner rounding, and the game's pictures (the coin piles, the tick, the heart, one
// coin) drawn as shapes.
//
// Who calls it: the UiRenderer's own files only (ui_renderer.cpp, ui_objects.cpp, ui_video.cpp).
#pragma once

#include <imgui.h>

#include <string_view>

#include "app/view/screen_layout.h"
#include "engine/scene.h"

namespace qr::view::ui_paint {

// How a control that cannot be used looks: greyer and fainter.
Color Dimmed(Color c, float dim);

// `c` as ImGui's colour, its alpha times `opacity`.
ImU32 ToImU32(Color c, float opacity);

// Where an object is drawn and how opaque it is (a fading panel and everything on it): every
// colour of it goes through Of(), which applies the opacity.
struct Paint {
    ImDrawList* dl = nullptr;
    float opacity = 1.0f;
    [[nodiscard]] ImU32 Of(Color c) const { return ToImU32(c, opacity); }
};

Color Tint(Color base, Color tint);

inline ImVec2 ToIm(Vec2 v) { return ImVec2(v.x, v.y); }

struct Box {
    ImVec2 min;
    ImVec2 max;
    [[nodiscard]] float Width() const { return max.x - min.x; }
    [[nodiscard]] float Height() const { return max.y - min.y; }
    [[nodiscard]] ImVec2 Center() const { return ImVec2((min.x + max.x) * 0.5f, (min.y + max.y) * 0.5f); }
};

Box BoxOf(const Rect& r, const ScreenLayout& layout);

float Rounding(const Box& b);

// One coin: a gold disc with a rim and a shine.
void DrawCoin(const Paint& paint, ImVec2 c, float r, Color tint);

// The game's pictures, drawn into `b`: the three coin piles, a tick and one coin.
void DrawSprite(const Paint& paint, std::string_view sprite, const Box& b, Color tint);

}  // namespace qr::view::ui_paint
