// ScreenLayout: where the 540x960 reference screen sits in the window. The game is portrait. A
// window taller than 9:16, up to 9:21 (every phone held upright), is filled edge to edge: the
// reference screen spans its width and the screen goes on above and below it by `extent`
// reference units (FitToScreen moves the scene's top bars and bottom panels out there, the room's
// camera sees more above and below). A window of any other shape shows that as large as fits,
// centred, with bars beside or above it.
// Window coordinates are SDL's (points: mouse events and Dear ImGui use them); the drawable is
// the GL framebuffer in pixels, larger than the window on a high-DPI screen.
//
// The host's loop computes one every frame from the window (or canvas) and drawable sizes; the room
// renderer takes its GL viewport from it, the UI drawing and the tap routing their mapping.
#pragma once

#include "engine/types.h"

namespace qr::view {

struct PixelRect {
    int x = 0;  // from the left
    int y = 0;  // from the bottom, as glViewport takes it
    int width = 0;
    int height = 0;
};

// The tallest screen filled: 9:21 portrait, 150 reference units above and below the 540x960 one.
inline constexpr float kTallestScreenHeight = kScreenWidth * 21.0f / 9.0f;
inline constexpr float kMaxExtent = (kTallestScreenHeight - kScreenHeight) * 0.5f;

struct ScreenLayout {
    float windowWidth = kScreenWidth;  // points
    float windowHeight = kScreenHeight;
    float scale = 1.0f;    // points per reference unit
    float offsetX = 0.0f;  // points from the window's left to the reference screen's
    float offsetY = 0.0f;  // points from the window's top to the reference screen's
    float extent = 0.0f;   // reference units of screen above the reference screen, and below it
    float pixelsPerPointX = 1.0f;
    float pixelsPerPointY = 1.0f;

    // Reference screen -> window points.
    [[nodiscard]] Vec2 ToWindow(Vec2 reference) const { return {offsetX + reference.x * scale, offsetY + reference.y * scale}; }
    // Window points -> reference screen (outside 0..540 x -extent..960+extent over the bars).
    [[nodiscard]] Vec2 ToReference(Vec2 window) const { return {(window.x - offsetX) / scale, (window.y - offsetY) / scale}; }
    // Reference screen -> drawable pixels, origin top left (as a screenshot is read).
    [[nodiscard]] Vec2 ToPixels(Vec2 reference) const {
        const Vec2 w = ToWindow(reference);
        return {w.x * pixelsPerPointX, w.y * pixelsPerPointY};
    }
    [[nodiscard]] bool InsideScreen(Vec2 reference) const {
        return reference.x >= 0.0f && reference.x <= kScreenWidth && reference.y >= -extent &&
               reference.y <= kScreenHeight + extent;
    }
    // The screen's height in reference units: the reference screen and what lies above and below.
    [[nodiscard]] float ScreenHeight() const { return kScreenHeight + 2.0f * extent; }
    // The whole screen (reference screen and extent) as a GL viewport of the drawable.
    [[nodiscard]] PixelRect Viewport() const;
};

// The rewarded video's close button, in the reference screen, where the UI draws it and a tap
// closes the video: 72 units across, a finger's 48 CSS px on the narrowest phone (360 wide).
inline constexpr Vec2 kVideoCloseCenter{492.0f, 52.0f};
inline constexpr float kVideoCloseRadius = 36.0f;
// Whether a point of the reference screen lies on it.
[[nodiscard]] bool HitsVideoClose(Vec2 reference);

// The layout for a window of that size in points whose drawable has that size in pixels.
// Degenerate sizes (a minimised window) give a layout of scale 1 at the origin.
[[nodiscard]] ScreenLayout ComputeLayout(int windowWidth, int windowHeight, int drawableWidth, int drawableHeight);

}  // namespace qr::view
