#include "app/view/screen_layout.h"

#include <algorithm>
#include <cmath>

namespace qr::view {

bool HitsVideoClose(Vec2 reference) {
    const float dx = reference.x - kVideoCloseCenter.x;
    const float dy = reference.y - kVideoCloseCenter.y;
    return dx * dx + dy * dy <= kVideoCloseRadius * kVideoCloseRadius;
}

PixelRect ScreenLayout::Viewport() const {
    const float left = offsetX * pixelsPerPointX;
    const float width = kScreenWidth * scale * pixelsPerPointX;
    const float height = ScreenHeight() * scale * pixelsPerPointY;
    const float drawableHeight = windowHeight * pixelsPerPointY;
    // offsetY leads to the reference screen, so the extent above it is taken off. In a 540x1260
    // window with one pixel per point, both are 150: top is 0, height 1260 and bottom 0.
    const float top = (offsetY - extent * scale) * pixelsPerPointY;
    const float bottom = drawableHeight - (top + height);
    return PixelRect{static_cast<int>(std::lround(left)), static_cast<int>(std::lround(bottom)),
                     static_cast<int>(std::lround(width)), static_cast<int>(std::lround(height))};
}

ScreenLayout ComputeLayout(int windowWidth, int windowHeight, int drawableWidth, int drawableHeight) {
    ScreenLayout layout;
    // Returns before the divisions by the window's size.
    if (windowWidth <= 0 || windowHeight <= 0) {
        return layout;
    }
    layout.windowWidth = static_cast<float>(windowWidth);
    layout.windowHeight = static_cast<float>(windowHeight);
    // An empty drawable keeps one pixel per point.
    if (drawableWidth > 0 && drawableHeight > 0) {
        layout.pixelsPerPointX = static_cast<float>(drawableWidth) / layout.windowWidth;
        layout.pixelsPerPointY = static_cast<float>(drawableHeight) / layout.windowHeight;
    }
    layout.scale = std::min(layout.windowWidth / kScreenWidth, layout.windowHeight / kScreenHeight);
    layout.offsetX = (layout.windowWidth - kScreenWidth * layout.scale) * 0.5f;
    // Taller than the reference shape: the screen goes on above and below, up to 9:21; beyond
    // that the bars come back above and below.
    const float referenceTall = layout.windowHeight / layout.scale;
    layout.extent = std::clamp((referenceTall - kScreenHeight) * 0.5f, 0.0f, kMaxExtent);
    layout.offsetY = (layout.windowHeight - kScreenHeight * layout.scale) * 0.5f;
    return layout;
}

}  // namespace qr::view
