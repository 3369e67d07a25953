// The UiRenderer's rewarded-video screen: the stand-in "video" (shifting colours, a bouncing
// coin), its status line and progress bar, and the close button once the reward is earned.
#include "app/view/ui_renderer.h"

#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>

#include "app/view/ui_paint.h"

namespace qr::view {

using namespace ui_paint;

void UiRenderer::DrawVideo(const DrawnRewardedVideo::Screen& video, const ScreenLayout& layout, double realTime) {
    if (!video.showing) {
        return;
    }
    ImDrawList* dl = ImGui::GetForegroundDrawList();
    const auto t = static_cast<float>(realTime);
    // Black over the whole window first, since the gradient below spans only the reference
    // screen's width.
    dl->AddRectFilled(ImVec2(0.0f, 0.0f), ImVec2(layout.windowWidth, layout.windowHeight), IM_COL32(0, 0, 0, 255));

    // The "video": slowly shifting colours behind a coin that bounces.
    const auto at = [&](float x, float y) { return ToIm(layout.ToWindow({x, y})); };
    // One turn of the colour wheel takes 20 s (1 / 0.05); the second colour runs 0.35 of a turn
    // ahead, wrapped back under 1.
    const float hue = std::fmod(t * 0.05f, 1.0f);
    float r1 = 0.0f, g1 = 0.0f, b1 = 0.0f, r2 = 0.0f, g2 = 0.0f, b2 = 0.0f;
    ImGui::ColorConvertHSVtoRGB(hue, 0.55f, 0.55f, r1, g1, b1);
    ImGui::ColorConvertHSVtoRGB(std::fmod(hue + 0.35f, 1.0f), 0.6f, 0.35f, r2, g2, b2);
    const ImU32 top = ToImU32(Color{r1, g1, b1, 1.0f}, 1.0f);
    const ImU32 bottom = ToImU32(Color{r2, g2, b2, 1.0f}, 1.0f);
    dl->AddRectFilledMultiColor(at(0.0f, -layout.extent), at(kScreenWidth, kScreenHeight + layout.extent), top, top, bottom,
                                bottom);
    // The absolute value turns the sine into hops of about 1.2 s (pi / 2.6), with the coin's
    // centre moving between y = 470 and y = 330.
    const float bounce = std::fabs(std::sin(t * 2.6f));
    DrawCoin(Paint{dl, 1.0f}, at(270.0f, 470.0f - 140.0f * bounce), 70.0f * layout.scale, Color{1.0f, 1.0f, 1.0f, 1.0f});

    // FontFor gets physical pixels, while the text below is sized in window points, hence no
    // pixelsPerPointY there.
    ImFont* big = FontFor(40.0f * layout.scale * layout.pixelsPerPointY, true);
    ImFont* small = FontFor(26.0f * layout.scale * layout.pixelsPerPointY, false);
    const auto centred = [&](ImFont* font, float size, float y, const char* text) {
        const float s = size * layout.scale;
        const float w = font->CalcTextSizeA(s, FLT_MAX, 0.0f, text).x;
        const ImVec2 p = at(270.0f, y);
        dl->AddText(font, s, ImVec2(p.x - w * 0.5f, p.y), IM_COL32(255, 255, 255, 255), text);
    };
    centred(big, 40.0f, 200.0f, "Rewarded video");
    // The seconds left are rounded up, so 2.1 s reads as 3 s.
    const std::string status =
        video.closable
            ? std::string("Reward earned!")
            : "Reward in " + std::to_string(static_cast<int>(std::ceil(DrawnRewardedVideo::kVideoSeconds - video.elapsed))) +
                  " s";
    centred(small, 26.0f, 640.0f, status.c_str());

    // Progress along the bottom.
    const ImVec2 barMin = at(40.0f, 880.0f);
    const ImVec2 barMax = at(500.0f, 900.0f);
    dl->AddRectFilled(barMin, barMax, IM_COL32(255, 255, 255, 60), 10.0f * layout.scale);
    // Half done puts the right edge at 40 + 460 * 0.5 = 270 in reference units.
    const ImVec2 fillMax(barMin.x + (barMax.x - barMin.x) * video.progress, barMax.y);
    if (video.progress > 0.0f) {
        dl->AddRectFilled(barMin, fillMax, IM_COL32(255, 210, 60, 255), 10.0f * layout.scale);
    }

    if (video.closable) {
        const ImVec2 c = at(kVideoCloseCenter.x, kVideoCloseCenter.y);
        const float r = kVideoCloseRadius * layout.scale;
        dl->AddCircleFilled(c, r, IM_COL32(255, 255, 255, 230), 32);
        // Half the cross's extent: 14.4 of the disc's 36 units. Its strokes never get thinner than
        // 2 points, however small the window.
        const float k = r * 0.4f;
        dl->AddLine(ImVec2(c.x - k, c.y - k), ImVec2(c.x + k, c.y + k), IM_COL32(30, 30, 30, 255), std::max(2.0f, r * 0.15f));
        dl->AddLine(ImVec2(c.x - k, c.y + k), ImVec2(c.x + k, c.y - k), IM_COL32(30, 30, 30, 255), std::max(2.0f, r * 0.15f));
    }
}

}  // namespace qr::view
