/*
 * Flattens a frame's draw data into one run of bytes and compares it with the run kept before.
 * Differs() fills the new run and Keep() makes it the one to compare with, so Differs() must come
 * first for each frame kept.
 */
#include "app/view/ui_picture.h"

#include <imgui.h>

#include <cstdint>
#include <cstring>

namespace qr::view {

namespace {

// Copies raw bytes, so it suits only plain values without padding, whose stray bytes could make
// equal frames look different.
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

bool UiPicture::Differs(const ImDrawData& data) {
    next_.clear();
    Append(next_, data.DisplayPos);
    Append(next_, data.DisplaySize);
    Append(next_, data.FramebufferScale);
    Append(next_, data.CmdListsCount);
    for (int i = 0; i < data.CmdListsCount; ++i) {
        const ImDrawList& list = *data.CmdLists[i];
        // Sizes go in ahead of the contents, so bytes cannot pass from one buffer to the next
        // unnoticed.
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
    // Swapping reuses both buffers' memory; the older frame left in next_ is cleared by the next
    // Differs().
    kept_.swap(next_);
    haveKept_ = true;
}

}  // namespace qr::view
