// The UiRenderer's fades: how much of an object shows while its panels fade (PanelFades), and the
// old scene's last frame replayed fainter and fainter over the new one after a scene change.
#include "app/view/ui_renderer.h"

#include <imgui.h>

#include <algorithm>
#include <utility>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/ui.h"

namespace qr::view {

namespace {

// A scene change cross-fades over this much real time (a panel's fades: panel_fades.h).
constexpr double kSceneFadeSeconds = 0.3;

}  // namespace

void UiRenderer::TrackFades(const Scene& scene) {
    const double now = scene.engine().time().realtimeSinceStartup;
    now_ = now;
    if (panelFades_.Track(scene, now)) {
        generation_ = scene.engine().sceneGeneration();
        sceneStart_ = now;
        outgoing_ = std::move(lastFrame_);  // what the old scene last showed, to fade out
    }
}

float UiRenderer::OpacityOf(const GameObject& object) const { return panelFades_.OpacityOf(object, now_); }

void UiRenderer::DrawListDeleter::operator()(ImDrawList* list) const { IM_DELETE(list); }

void UiRenderer::ReplayFading(const DrawListCopy& list, float opacity) const {
    if (!list || opacity <= 0.0f) {
        return;
    }
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const auto fade = [opacity](ImU32 col) {
        const auto a = static_cast<float>((col >> IM_COL32_A_SHIFT) & 0xFFu) * opacity;
        return (col & ~IM_COL32_A_MASK) | (static_cast<ImU32>(a + 0.5f) << IM_COL32_A_SHIFT);
    };
    for (const ImDrawCmd& cmd : list->CmdBuffer) {
        if (cmd.UserCallback != nullptr || cmd.ElemCount == 0) {
            continue;
        }
        dl->PushClipRect(ImVec2(cmd.ClipRect.x, cmd.ClipRect.y), ImVec2(cmd.ClipRect.z, cmd.ClipRect.w), false);
        dl->PushTextureID(cmd.TextureId);
        // Vertex by vertex, in chunks a 16-bit index can reach: the copy's own indices and
        // offsets do not carry over into this frame's list.
        constexpr unsigned int kChunk = 30000;  // whole triangles
        for (unsigned int done = 0; done < cmd.ElemCount; done += kChunk) {
            const unsigned int count = std::min(kChunk, cmd.ElemCount - done);
            dl->PrimReserve(static_cast<int>(count), static_cast<int>(count));
            for (unsigned int i = 0; i < count; ++i) {
                const ImDrawIdx index = list->IdxBuffer[static_cast<int>(cmd.IdxOffset + done + i)];
                const ImDrawVert& v = list->VtxBuffer[static_cast<int>(cmd.VtxOffset + index)];
                dl->PrimVtx(v.pos, v.uv, fade(v.col));
            }
        }
        dl->PopTextureID();
        dl->PopClipRect();
    }
}

float UiRenderer::SceneFade() const {
    return std::clamp(1.0f - static_cast<float>((now_ - sceneStart_) / kSceneFadeSeconds), 0.0f, 1.0f);
}

}  // namespace qr::view
