// The UiRenderer's fades: which panels were shown or hidden when (in real time), how much of an
// object shows while its panels fade, and the old scene's last frame replayed fainter and fainter
// over the new one after a scene change.
#include "app/view/ui_renderer.h"

#include <imgui.h>

#include <algorithm>
#include <iterator>
#include <utility>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/ui.h"
#include "game/names.h"

namespace qr::view {

namespace {

// A panel fades in and out over this much real time; a scene change cross-fades over
// kSceneFadeSeconds.
constexpr double kPanelFadeSeconds = 0.15;
constexpr double kSceneFadeSeconds = 0.3;
// A panel of panels::kSlowReveal waits this long once shown, then fades in over kRevealSeconds.
constexpr double kRevealDelaySeconds = 0.45;
constexpr double kRevealSeconds = 0.6;

bool RevealsSlowly(const GameObject& object) {
    return std::any_of(std::begin(panels::kSlowReveal), std::end(panels::kSlowReveal),
                       [&](const char* name) { return object.name() == name; });
}

// A panel that shows and hides as a whole (a plain object with a background and content, not a
// button): it fades rather than pops.
bool IsFadingPanel(const GameObject& object) {
    return !object.children().empty() && object.GetComponent<Image>() != nullptr && object.GetComponent<Button>() == nullptr;
}

}  // namespace

void UiRenderer::TrackFades(const Scene& scene) {
    const double now = scene.engine().time().realtimeSinceStartup;
    now_ = now;
    if (!tracking_ || scene.engine().sceneGeneration() != generation_) {
        fades_.clear();
        generation_ = scene.engine().sceneGeneration();
        sceneStart_ = now;
        tracking_ = true;
        outgoing_ = std::move(lastFrame_);  // what the old scene last showed, to fade out
    }
    for (const auto& object : scene.objects()) {
        if (!IsFadingPanel(*object)) {
            continue;
        }
        auto [it, added] = fades_.try_emplace(object.get(), Fade{object->activeSelf(), -1.0e9});
        if (!added && it->second.shown != object->activeSelf()) {
            it->second.shown = object->activeSelf();
            it->second.changedAt = now;
        }
    }
}

float UiRenderer::OpacityOf(const GameObject& object) const {
    float opacity = 1.0f;
    for (const GameObject* o = &object; o != nullptr; o = o->parent()) {
        const auto it = fades_.find(o);
        if (it == fades_.end()) {
            if (!o->activeSelf()) {
                return 0.0f;
            }
            continue;
        }
        const double since = now_ - it->second.changedAt;
        const auto t = static_cast<float>(since / kPanelFadeSeconds);
        if (it->second.shown && RevealsSlowly(*o)) {
            opacity *= std::clamp(static_cast<float>((since - kRevealDelaySeconds) / kRevealSeconds), 0.0f, 1.0f);
        } else {
            opacity *= it->second.shown ? std::clamp(t, 0.0f, 1.0f) : std::clamp(1.0f - t, 0.0f, 1.0f);
        }
        if (opacity <= 0.0f) {
            return 0.0f;
        }
    }
    return opacity;
}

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
