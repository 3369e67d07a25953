// UiPicture: what one frame of Dear ImGui would draw, kept so the next frame can be told apart
// from it. It holds the draw data itself (every vertex, index and command of every list, and the
// display's size and scale), not a summary of the scene, so whatever the UI draws (a label that
// changes, a panel that fades, a slider under the pointer) counts, and nothing else does.
//
// Who calls it: the loop (desktop_game.cpp), once a frame after ImGui::Render(): Differs() says
// whether the frame differs from the last one Keep() kept, i.e. the one on screen.
#pragma once

#include <vector>

struct ImDrawData;

namespace qr::view {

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
