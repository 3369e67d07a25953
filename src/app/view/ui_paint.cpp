/*
 * Turns colours and reference-screen rectangles into what ImGui's draw list takes, and builds the
 * game's pictures out of circles, lines and triangles, with no texture to load. Pictures are laid
 * out from the shorter side of their box, and their colours pass through Paint::Of, so a panel's
 * fade reaches each part. Nothing is kept between calls.
 */
#include "app/view/ui_paint.h"

#include <algorithm>

#include "game/names.h"

namespace qr::view::ui_paint {

// Each channel moves towards the colour's own average, then darkens, and the alpha drops. Pure red
// at 0.45 has an average of 0.33 and becomes about 0.54, 0.16, 0.16 at alpha 0.67.
Color Dimmed(Color c, float dim) {
    // Needed because the 0.85 below would darken a usable control too.
    if (dim >= 1.0f) {
        return c;
    }
    const float grey = (c.r + c.g + c.b) / 3.0f;
    const auto mix = [&](float v) { return v * dim + grey * (1.0f - dim); };
    return Color{mix(c.r) * 0.85f, mix(c.g) * 0.85f, mix(c.b) * 0.85f, c.a * (0.4f + 0.6f * dim)};
}

ImU32 ToImU32(Color c, float opacity) {
    return ImGui::ColorConvertFloat4ToU32(ImVec4(std::clamp(c.r, 0.0f, 1.0f), std::clamp(c.g, 0.0f, 1.0f),
                                                 std::clamp(c.b, 0.0f, 1.0f), std::clamp(c.a * opacity, 0.0f, 1.0f)));
}

// Channel by channel, so white leaves the base as it is and a tint's alpha fades it.
Color Tint(Color base, Color tint) { return Color{base.r * tint.r, base.g * tint.g, base.b * tint.b, base.a * tint.a}; }

// A rect of zero size becomes a box whose two corners are the same point, which DrawText relies on
// to place labels without an area.
Box BoxOf(const Rect& r, const ScreenLayout& layout) {
    const Vec2 half{r.size.x * 0.5f, r.size.y * 0.5f};
    return Box{ToIm(layout.ToWindow(r.center - half)), ToIm(layout.ToWindow(r.center + half))};
}

// 30 percent of the shorter side up to 18 points: 40 gives 12, and anything from 60 up gives 18.
float Rounding(const Box& b) { return std::min(std::min(b.Width(), b.Height()) * 0.3f, 18.0f); }

void DrawCoin(const Paint& paint, ImVec2 c, float r, Color tint) {
    ImDrawList* dl = paint.dl;
    dl->AddCircleFilled(c, r, paint.Of(Tint(Color{0.78f, 0.55f, 0.08f, 1.0f}, tint)));
    dl->AddCircleFilled(c, r * 0.84f, paint.Of(Tint(Color{0.98f, 0.78f, 0.2f, 1.0f}, tint)));
    dl->AddCircle(c, r * 0.6f, paint.Of(Tint(Color{0.85f, 0.62f, 0.12f, 1.0f}, tint)), 0, std::max(1.0f, r * 0.1f));
    dl->AddCircleFilled(ImVec2(c.x - r * 0.35f, c.y - r * 0.35f), r * 0.16f,
                        paint.Of(Tint(Color{1.0f, 0.95f, 0.7f, 1.0f}, tint)));
}

// A name that matches none of the pictures draws nothing.
void DrawSprite(const Paint& paint, std::string_view sprite, const Box& b, Color tint) {
    ImDrawList* dl = paint.dl;
    const float size = std::min(b.Width(), b.Height());
    const ImVec2 c = b.Center();
    if (sprite == sprites::kCoin) {
        DrawCoin(paint, c, size * 0.45f, tint);
    } else if (sprite == sprites::kTick) {
        const float s = size * 0.42f;
        const ImVec2 points[3] = {ImVec2(c.x - s, c.y), ImVec2(c.x - s * 0.3f, c.y + s * 0.65f), ImVec2(c.x + s, c.y - s * 0.7f)};
        dl->AddPolyline(points, 3, paint.Of(Tint(Color{0.15f, 0.7f, 0.25f, 1.0f}, tint)), ImDrawFlags_None,
                        std::max(2.0f, size * 0.16f));
    } else if (sprite == sprites::kHeart) {
        // Two lobes and a point, in the image's own colour.
        const float r = size * 0.26f;
        const ImU32 fill = paint.Of(tint);
        const float top = c.y - size * 0.12f;
        dl->AddCircleFilled(ImVec2(c.x - r * 0.95f, top), r, fill, 24);
        dl->AddCircleFilled(ImVec2(c.x + r * 0.95f, top), r, fill, 24);
        dl->AddTriangleFilled(ImVec2(c.x - r * 1.9f, top + r * 0.25f), ImVec2(c.x + r * 1.9f, top + r * 0.25f),
                              ImVec2(c.x, c.y + size * 0.42f), fill);
    } else if (sprite == sprites::kSmallCoins || sprite == sprites::kMedCoins || sprite == sprites::kBigCoins) {
        // A pile that grows with the level's haul: 3, 6 or 10 coins, bottom row first.
        const int rows = sprite == sprites::kSmallCoins ? 2 : (sprite == sprites::kMedCoins ? 3 : 4);
        // The bottom row has `rows` coins of two radii each, and the 0.4 leaves a small margin:
        // four rows in a size of 100 give a radius of 11.9 and a row 95 wide.
        const float r = size / (static_cast<float>(rows) * 2.0f + 0.4f);
        for (int row = 0; row < rows; ++row) {
            const int count = rows - row;
            // Rows rise by 1.7 radii, less than a coin's height, so each overlaps the one below.
            // The last term centres the pile in a box taller than it is wide.
            const float y = b.max.y - r * (1.2f + 1.7f * static_cast<float>(row)) - (b.Height() - size) * 0.5f;
            for (int i = 0; i < count; ++i) {
                const float x = c.x + (static_cast<float>(i) - static_cast<float>(count - 1) * 0.5f) * r * 2.0f;
                DrawCoin(paint, ImVec2(x, y), r, tint);
            }
        }
    }
}

}  // namespace qr::view::ui_paint
