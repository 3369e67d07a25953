// The UiRenderer's frame: one ImGui window over the reference screen, the scene's objects drawn in
// order at their fades' opacity (scrolled parts clipped to their views), then the old scene fading
// out over them, or the dark the first scene comes up out of. Fonts are in ui_fonts.cpp, the fades'
// bookkeeping in ui_fades.cpp, one object's drawing in ui_objects.cpp, the video in ui_video.cpp.
#include "app/view/ui_renderer.h"

#include <imgui.h>

#include <cmath>

#include "app/view/ui_paint.h"
#include "engine/game_object.h"
#include "engine/ui.h"

namespace qr::view {

using namespace ui_paint;

namespace {

constexpr Color kSceneFadeColor{0.04f, 0.04f, 0.06f, 1.0f};

Vec2 WholePoints(Vec2 v) { return Vec2{std::round(v.x), std::round(v.y)}; }

}  // namespace

void UiRenderer::BuildFrame(const Scene* scene, const ScreenLayout& layout, const DrawnRewardedVideo& ads, double realTime) {
    ImGui::NewFrame();
    const DrawnRewardedVideo::Screen video = ads.screen();
    if (scene != nullptr) {
        Draw(*scene, layout, video.showing);
    }
    DrawVideo(video, layout, realTime);
    ImGui::Render();
}

void UiRenderer::Draw(const Scene& scene, const ScreenLayout& layout, bool blocked) {
    ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
    ImGui::SetNextWindowSize(ImVec2(layout.windowWidth, layout.windowHeight));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0.0f, 0.0f));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    constexpr ImGuiWindowFlags kFlags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoBackground |
                                        ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus |
                                        ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav |
                                        ImGuiWindowFlags_NoScrollWithMouse;
    ImGui::Begin("##game", nullptr, kFlags);
    ImGui::BeginDisabled(blocked);
    // Nothing of the UI spills onto the bars beside the reference screen.
    // Clipped at whole points, so a frame drawn a part at a time (ClipDrawData) cuts where a
    // whole one does; a tall screen's extent above and below the reference screen is the game's too.
    const Vec2 topLeft = WholePoints(layout.ToWindow({0.0f, -layout.extent}));
    const Vec2 bottomRight = WholePoints(layout.ToWindow({kScreenWidth, kScreenHeight + layout.extent}));
    ImGui::PushClipRect(ToIm(topLeft), ToIm(bottomRight), false);
    TrackFades(scene);
    const float outgoing = outgoing_ ? SceneFade() : 0.0f;
    if (outgoing <= 0.0f) {
        outgoing_.reset();
    }
    const auto& objects = scene.objects();
    for (std::size_t i = 0; i < objects.size(); ++i) {
        const GameObject& object = *objects[i];
        const float opacity = OpacityOf(object) * (1.0f - outgoing);
        if (opacity <= 0.0f) {
            continue;
        }
        // A scrolled part shows only inside its view.
        const ScrollView* view = EnclosingScrollView(object);
        if (view != nullptr) {
            const Box clip = BoxOf(view->viewport, layout);
            ImGui::PushClipRect(ToIm(WholePoints({clip.min.x, clip.min.y})), ToIm(WholePoints({clip.max.x, clip.max.y})), true);
        }
        DrawObject(scene, i, layout, object.activeInHierarchy(), opacity);
        if (view != nullptr) {
            ImGui::PopClipRect();
        }
    }
    // This frame's drawing is what a scene change would fade out; the old scene's goes on top.
    lastFrame_.reset(ImGui::GetWindowDrawList()->CloneOutput());
    if (outgoing > 0.0f) {
        ReplayFading(outgoing_, outgoing);
    } else if (const float veil = SceneFade(); veil > 0.0f && generation_ <= 1) {
        // The first scene has nothing before it to cross-fade from: it comes up out of the dark.
        ImGui::GetWindowDrawList()->AddRectFilled(
            ToIm(topLeft), ToIm(bottomRight),
            ToImU32(Color{kSceneFadeColor.r, kSceneFadeColor.g, kSceneFadeColor.b, veil}, 1.0f));
    }
    ImGui::PopClipRect();
    ImGui::EndDisabled();
    ImGui::End();
    ImGui::PopStyleVar(2);
}

}  // namespace qr::view
