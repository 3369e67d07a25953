// The reference screen fills as much of the window as its shape allows, centred; a tall phone's
// screen is filled edge to edge up to 9:21.
#include "app/view/screen_layout.h"

#include <gtest/gtest.h>

namespace qr::view {
namespace {

TEST(ScreenLayout, FillsTallPhonesAndFitsAnyOtherWindowWithBars) {
    struct Case {
        int w, h, dw, dh;
        float scale, offsetX, offsetY, extent;
        PixelRect viewport;
    };
    const Case cases[] = {
        {540, 960, 540, 960, 1.0f, 0.0f, 0.0f, 0.0f, {0, 0, 540, 960}},
        {1080, 1920, 1080, 1920, 2.0f, 0.0f, 0.0f, 0.0f, {0, 0, 1080, 1920}},
        {1000, 960, 1000, 960, 1.0f, 230.0f, 0.0f, 0.0f, {230, 0, 540, 960}},          // bars left and right
        {540, 1200, 540, 1200, 1.0f, 0.0f, 120.0f, 120.0f, {0, 0, 540, 1200}},         // 9:20, filled
        {360, 800, 1080, 2400, 2.0f / 3.0f, 0.0f, 80.0f, 120.0f, {0, 0, 1080, 2400}},  // a 9:20 phone at @3
        {540, 1260, 540, 1260, 1.0f, 0.0f, 150.0f, 150.0f, {0, 0, 540, 1260}},         // 9:21, the tallest filled
        {540, 1400, 540, 1400, 1.0f, 0.0f, 220.0f, 150.0f, {0, 70, 540, 1260}},        // taller: bars above and below
        {540, 480, 540, 480, 0.5f, 135.0f, 0.0f, 0.0f, {135, 0, 270, 480}},            // a small window
        {540, 960, 1080, 1920, 1.0f, 0.0f, 0.0f, 0.0f, {0, 0, 1080, 1920}},            // high DPI: twice the pixels
        {0, 0, 0, 0, 1.0f, 0.0f, 0.0f, 0.0f, {0, 0, 540, 960}},                        // minimised
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " drawable " + std::to_string(c.dw));
        const ScreenLayout l = ComputeLayout(c.w, c.h, c.dw, c.dh);
        EXPECT_FLOAT_EQ(l.scale, c.scale);
        EXPECT_FLOAT_EQ(l.offsetX, c.offsetX);
        EXPECT_FLOAT_EQ(l.offsetY, c.offsetY);
        EXPECT_NEAR(l.extent, c.extent, 1e-3f);
        const PixelRect v = l.Viewport();
        EXPECT_EQ(v.x, c.viewport.x);
        EXPECT_EQ(v.y, c.viewport.y);
        EXPECT_EQ(v.width, c.viewport.width);
        EXPECT_EQ(v.height, c.viewport.height);
    }
}

TEST(ScreenLayout, MapsPointsBothWaysAndToScreenshotPixels) {
    const ScreenLayout l = ComputeLayout(1000, 960, 2000, 1920);
    const Vec2 ref{100.0f, 200.0f};
    const Vec2 w = l.ToWindow(ref);
    EXPECT_FLOAT_EQ(w.x, 330.0f);
    EXPECT_FLOAT_EQ(w.y, 200.0f);
    const Vec2 back = l.ToReference(w);
    EXPECT_FLOAT_EQ(back.x, ref.x);
    EXPECT_FLOAT_EQ(back.y, ref.y);
    const Vec2 px = l.ToPixels(ref);
    EXPECT_FLOAT_EQ(px.x, 660.0f);
    EXPECT_FLOAT_EQ(px.y, 400.0f);
    EXPECT_FALSE(l.InsideScreen(l.ToReference({100.0f, 10.0f})));  // on the left bar
    EXPECT_TRUE(l.InsideScreen(l.ToReference({500.0f, 10.0f})));
}

TEST(ScreenLayout, ATallPhonesEdgesLieOnTheScreenAboveAndBelowTheReferenceScreen) {
    const ScreenLayout l = ComputeLayout(360, 800, 1080, 2400);
    EXPECT_TRUE(l.InsideScreen(l.ToReference({180.0f, 1.0f})));
    EXPECT_TRUE(l.InsideScreen(l.ToReference({180.0f, 799.0f})));
    EXPECT_NEAR(l.ToWindow({0.0f, -l.extent}).y, 0.0f, 1e-3f);
    EXPECT_NEAR(l.ToWindow({0.0f, kScreenHeight + l.extent}).y, 800.0f, 1e-3f);
}

}  // namespace
}  // namespace qr::view
