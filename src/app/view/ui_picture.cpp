#include "app/view/ui_picture.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace qr::view {

namespace {

template <typename T>
void Append(std::vector<unsigned char>& out, const T& value) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(&value);
    out.insert(out.end(), bytes, bytes + sizeof(T));
}

void AppendBytes(std::vector<unsigned char>& out, const void* data, std::size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    out.insert(out.end(), bytes, bytes + size);
}

}  // namespace

std::vector<float> ClipRectsOf(const ImDrawData& data) {
    std::vector<float> clips;
    for (int i = 0; i < data.CmdListsCount; ++i) {
        for (const ImDrawCmd& cmd : data.CmdLists[i]->CmdBuffer) {
            clips.insert(clips.end(), {cmd.ClipRect.x, cmd.ClipRect.y, cmd.ClipRect.z, cmd.ClipRect.w});
        }
    }
    return clips;
}

void RestoreClipRects(ImDrawData& data, const std::vector<float>& own) {
    std::size_t next = 0;
    for (int i = 0; i < data.CmdListsCount; ++i) {
        for (ImDrawCmd& cmd : data.CmdLists[i]->CmdBuffer) {
            if (next + 4 > own.size()) {
                return;
            }
            cmd.ClipRect = ImVec4(own[next], own[next + 1], own[next + 2], own[next + 3]);
            next += 4;
        }
    }
}

bool ClipDrawData(ImDrawData& data, const std::vector<float>& own, const PixelRect& rect) {
    const ImVec2 scale = data.FramebufferScale;
    const ImVec2 off = data.DisplayPos;
    if (!(scale.x > 0.0f) || !(scale.y > 0.0f)) {
        return false;
    }
    // The GL backend scissors each command to (ClipRect - DisplayPos) * FramebufferScale, counted
    // from the top and cut to whole pixels; a value that is a whole pixel already stays as it is.
    const auto whole = [](float v) { return std::floor(v) == v; };
    const auto pixelX = [&](float v) { return (v - off.x) * scale.x; };
    const auto pixelY = [&](float v) { return (v - off.y) * scale.y; };
    const float height = std::floor(data.DisplaySize.y * scale.y);
    const float x0 = static_cast<float>(rect.x) / scale.x + off.x;
    const float x1 = static_cast<float>(rect.x + rect.width) / scale.x + off.x;
    const float y0 = (height - static_cast<float>(rect.y + rect.height)) / scale.y + off.y;
    const float y1 = (height - static_cast<float>(rect.y)) / scale.y + off.y;
    if (!whole(pixelX(x0)) || !whole(pixelX(x1)) || !whole(pixelY(y0)) || !whole(pixelY(y1))) {
        return false;
    }
    std::vector<ImVec4> clipped;
    std::size_t next = 0;
    for (int i = 0; i < data.CmdListsCount; ++i) {
        for (int k = 0; k < data.CmdLists[i]->CmdBuffer.Size; ++k, next += 4) {
            if (next + 4 > own.size()) {
                return false;  // not this frame's clips
            }
            const ImVec4 mine(own[next], own[next + 1], own[next + 2], own[next + 3]);
            ImVec4 c(std::max(mine.x, x0), std::max(mine.y, y0), std::min(mine.z, x1), std::min(mine.w, y1));
            if (c.z <= c.x || c.w <= c.y) {
                c = ImVec4(x0, y0, x0, y0);  // outside: nothing
            } else if ((c.x != mine.x || c.y != mine.y || c.z != mine.z || c.w != mine.w) &&
                       (!whole(pixelX(mine.x)) || !whole(pixelX(mine.z)) || !whole(pixelY(mine.y)) || !whole(pixelY(mine.w)))) {
                return false;  // its own edge would be cut to whole pixels from another side
            }
            clipped.push_back(c);
        }
    }
    next = 0;
    for (int i = 0; i < data.CmdListsCount; ++i) {
        for (ImDrawCmd& cmd : data.CmdLists[i]->CmdBuffer) {
            cmd.ClipRect = clipped[next++];
        }
    }
    return true;
}

bool UiPicture::Differs(const ImDrawData& data) {
    next_.clear();
    Append(next_, data.DisplayPos);
    Append(next_, data.DisplaySize);
    Append(next_, data.FramebufferScale);
    Append(next_, data.CmdListsCount);
    for (int i = 0; i < data.CmdListsCount; ++i) {
        const ImDrawList& list = *data.CmdLists[i];
        Append(next_, list.VtxBuffer.Size);
        AppendBytes(next_, list.VtxBuffer.Data, static_cast<std::size_t>(list.VtxBuffer.Size) * sizeof(ImDrawVert));
        Append(next_, list.IdxBuffer.Size);
        AppendBytes(next_, list.IdxBuffer.Data, static_cast<std::size_t>(list.IdxBuffer.Size) * sizeof(ImDrawIdx));
        Append(next_, list.CmdBuffer.Size);
        for (const ImDrawCmd& cmd : list.CmdBuffer) {
            // Field by field: the struct has padding, and a callback's user data is not a picture.
            Append(next_, cmd.ClipRect);
            Append(next_, reinterpret_cast<std::uintptr_t>(cmd.TextureId));
            Append(next_, cmd.VtxOffset);
            Append(next_, cmd.IdxOffset);
            Append(next_, cmd.ElemCount);
            Append(next_, cmd.UserCallback != nullptr);
        }
    }
    return !haveKept_ || next_ != kept_;
}

void UiPicture::Keep() {
    kept_.swap(next_);
    haveKept_ = true;
}

}  // namespace qr::view
