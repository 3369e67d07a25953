// UiPicture: what one frame of Dear ImGui would draw, kept so the next frame can be told apart
// from it. It holds the draw data itself (every vertex, index and command of every list, and the
// display's size and scale), not a summary of the scene, so whatever the UI draws (a label that
// changes, a panel that fades, a slider under the pointer) counts, and nothing else does.
//
// Who calls it: the frame (frame_drawer.cpp), once a frame after the UI is built: Differs() says
// whether the frame differs from the last one Keep() kept, i.e. the one on screen.
#pragma once

#include <vector>

#include "app/view/screen_layout.h"

struct ImDrawData;

namespace qr::view {

// Every command's clip rectangle of `data`, in order, four numbers each: what ClipDrawData
// narrows from.
std::vector<float> ClipRectsOf(const ImDrawData& data);

// Narrows every command of `data` from its own clip rectangle (`own`, from ClipRectsOf) to
// `rect` (window pixels from the bottom left, as GL counts them), so that drawing it changes only
// that rectangle of the window and, inside it, exactly the pixels a whole drawing would; commands
// wholly outside it are left with nothing to draw. False (and `data` untouched) when that cannot
// be exact: an edge of `rect` that no point value gives back exactly (at some pixels-a-point
// ratios, 1.75 say), or a command's own clip edge between two pixels that `rect` cuts across,
// would be cut to whole pixels another way than when the frame is drawn whole; it is then drawn
// whole.
bool ClipDrawData(ImDrawData& data, const std::vector<float>& own, const PixelRect& rect);

// Gives every command its own clip rectangle back (`own`, from ClipRectsOf).
void RestoreClipRects(ImDrawData& data, const std::vector<float>& own);

class UiPicture {
public:
    // Reads `data` as this frame's picture; true when it differs from the kept one (or none is).
    bool Differs(const ImDrawData& data);
    // The frame read last goes on screen: it is the one later frames are held against.
    void Keep();

private:
    std::vector<unsigned char> kept_;
    std::vector<unsigned char> next_;
    bool haveKept_ = false;
};

}  // namespace qr::view
