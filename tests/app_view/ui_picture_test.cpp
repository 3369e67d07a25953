// The UI's draw data narrowed to a rectangle of the window (ClipDrawData), which a frame drawn a
// part at a time draws the UI over: each command keeps only what lies inside the rectangle, at the
// pixels a whole drawing gives them; where that cannot be exact the frame must be drawn whole.
#include <gtest/gtest.h>

#include <imgui.h>

#include <ostream>
#include <vector>

#include "app/view/ui_picture.h"

namespace qr::view {
namespace {

struct Clip {
    float x0, y0, x1, y1;
};

// One list of commands with these clip rectangles over a window of 540x960 points at `scale`
// pixels a point.
struct Frame {
    explicit Frame(const std::vector<Clip>& clips, float scale = 1.0f) : list(nullptr) {
        for (const Clip& c : clips) {
            ImDrawCmd cmd;
            cmd.ClipRect = ImVec4(c.x0, c.y0, c.x1, c.y1);
            cmd.ElemCount = 3;
            list.CmdBuffer.push_back(cmd);
        }
        lists[0] = &list;
        data.Valid = true;
        data.CmdLists = lists;
        data.CmdListsCount = 1;
        data.DisplayPos = ImVec2(0.0f, 0.0f);
        data.DisplaySize = ImVec2(540.0f, 960.0f);
        data.FramebufferScale = ImVec2(scale, scale);
    }
    [[nodiscard]] Clip At(int i) const {
        const ImVec4& c = list.CmdBuffer[i].ClipRect;
        return Clip{c.x, c.y, c.z, c.w};
    }
    ImDrawList list;
    ImDrawList* lists[1] = {nullptr};
    ImDrawData data;
};

bool Empty(const Clip& c) { return c.x1 <= c.x0 || c.y1 <= c.y0; }

TEST(UiClip, CommandsKeepOnlyWhatLiesInTheRectangleCountedFromTheBottom) {
    // The whole screen, a scroll view's clip and a command wholly above the rectangle.
    Frame f({{0, 0, 540, 960}, {0, 300, 540, 900}, {0, 0, 540, 100}});
    // Pixels x 100..200, y 160..260 from the bottom: rows 700..800 from the top.
    const PixelRect rect{100, 160, 100, 100};
    ASSERT_TRUE(ClipDrawData(f.data, ClipRectsOf(f.data), rect));
    const Clip a = f.At(0);
    EXPECT_EQ(a.x0, 100.0f);
    EXPECT_EQ(a.x1, 200.0f);
    EXPECT_EQ(a.y0, 700.0f);
    EXPECT_EQ(a.y1, 800.0f);
    const Clip b = f.At(1);
    EXPECT_EQ(b.y0, 700.0f);
    EXPECT_EQ(b.y1, 800.0f);
    EXPECT_TRUE(Empty(f.At(2)));
}

TEST(UiClip, GivesEveryCommandItsOwnClipBack) {
    Frame f({{0, 0, 540, 960}, {10, 20, 300, 400}});
    const std::vector<float> own = ClipRectsOf(f.data);
    ASSERT_TRUE(ClipDrawData(f.data, own, PixelRect{0, 0, 50, 50}));
    RestoreClipRects(f.data, own);
    EXPECT_EQ(f.At(1).x0, 10.0f);
    EXPECT_EQ(f.At(1).y1, 400.0f);
    EXPECT_EQ(f.At(0).x1, 540.0f);
}

// Where a clip edge would be cut to whole pixels from another side than the whole drawing cuts
// it from, a part drawn on its own would leave a seam a pixel wide: the frame is drawn whole.
struct Refusal {
    const char* name;
    std::vector<Clip> clips;
    float scale;
    PixelRect rect;
    bool exact;
};

void PrintTo(const Refusal& r, std::ostream* out) { *out << r.name; }

class UiClipRefusal : public testing::TestWithParam<Refusal> {};

TEST_P(UiClipRefusal, RefusesWhatCannotBeExactAndLeavesTheDataAsItWas) {
    const Refusal& r = GetParam();
    Frame f(r.clips, r.scale);
    const std::vector<float> own = ClipRectsOf(f.data);
    EXPECT_EQ(ClipDrawData(f.data, own, r.rect), r.exact);
    if (!r.exact) {
        EXPECT_EQ(ClipRectsOf(f.data), own);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, UiClipRefusal,
                         testing::Values(
                             // Two pixels a point: every pixel edge is a half point, exactly.
                             Refusal{"HighDpiIsExact", {{0, 0, 540, 960}}, 2.0f, PixelRect{101, 333, 57, 91}, true},
                             // 1.75 pixels a point: pixel 31 is no point value that comes back to 31 exactly.
                             Refusal{"EdgeBetweenPointValues", {{0, 0, 540, 960}}, 1.75f, PixelRect{31, 0, 10, 10}, false},
                             // A scroll view clipped between two pixels, cut across by the rectangle.
                             Refusal{"OwnEdgeBetweenPixels", {{0, 300.5f, 540, 900}}, 1.0f, PixelRect{0, 0, 540, 500}, false},
                             // The same clip wholly inside the rectangle keeps its own edges: exact.
                             Refusal{"OwnEdgeInsideIsKept", {{0, 300.5f, 540, 900}}, 1.0f, PixelRect{0, 0, 540, 960}, true}),
                         [](const testing::TestParamInfo<Refusal>& p) { return p.param.name; });

}  // namespace
}  // namespace qr::view
