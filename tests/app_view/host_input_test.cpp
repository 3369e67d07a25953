// The hosts' input layer: what it carries out of the tap tracker's answers (the video closed by a
// tap on its close button where the UI draws it, in any window shape; a drag scrolled; a decoy's
// press noted as a slip) and a host's key table read through it.
#include "app/view/host_input.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

#include "app/view/drawn_rewarded_video.h"
#include "app/view/screen_layout.h"
#include "engine/engine_fixture.h"
#include "engine/game_object.h"
#include "engine/headless/headless_platform.h"
#include "engine/ui.h"
#include "game/names.h"

namespace qr::view {
namespace {

// A rewarded video shown to its end, its close button up.
class ShownVideo {
public:
    ShownVideo() : ad_(video.CreateRewardedAd("unit")) {
        ad_->LoadAd(AdRequest{});
        Seconds(DrawnRewardedVideo::kLoadSeconds + 0.1f);
        ad_->Show();
        Seconds(DrawnRewardedVideo::kVideoSeconds + 0.5f);
    }
    void Seconds(float s) {
        for (float t = 0.0f; t < s; t += kFixedFrameSeconds) {
            video.Poll(kFixedFrameSeconds);
        }
    }

    HeadlessNetwork network;
    DrawnRewardedVideo video{network};

private:
    std::unique_ptr<RewardedAd> ad_;
};

struct WindowShape {
    const char* name;
    int width, height, drawableWidth, drawableHeight;
};

void PrintTo(const WindowShape& shape, std::ostream* os) { *os << shape.name; }

class HostInputTest : public test::EngineTest {
protected:
    HostInputTest() {
        Load([this](Scene& s) {
            GameObject& decoy = s.CreateObject("Decoy");
            decoy.rect = Rect{{270, 700}, {96, 96}};
            decoy.AddComponent<Button>().Bind(op::kDecoy, "6", [] {});
            GameObject& area = s.CreateObject("Goods");
            ScrollView& view = area.AddComponent<ScrollView>();
            view.viewport = Rect{{270, 300}, {400, 400}};
            s.CreateObject("Item", &area).rect = Rect{{270, 800}, {50, 50}};
            view.Adopt();
            scroll = &view;
        });
    }

    ScrollView* scroll = nullptr;
};

class VideoCloseTest : public HostInputTest, public ::testing::WithParamInterface<WindowShape> {};

// The tap lands on the close button the UI draws (kVideoCloseCenter) whatever the window's shape:
// the layout maps the window's point, and the video closes; a tap just beside it does not.
TEST_P(VideoCloseTest, ATapOnTheDrawnCloseButtonClosesTheVideo) {
    const WindowShape& shape = GetParam();
    const ScreenLayout layout = ComputeLayout(shape.width, shape.height, shape.drawableWidth, shape.drawableHeight);
    ShownVideo shown;
    ASSERT_TRUE(shown.video.screen().closable);
    HostInput input(engine, shown.video);

    const Vec2 beside = layout.ToWindow(kVideoCloseCenter - Vec2{kVideoCloseRadius + 4.0f, 0.0f});
    input.PointerDown(layout, beside, 1.0);
    input.PointerUp(layout, beside, 1.1);
    EXPECT_TRUE(shown.video.screen().showing) << "a tap beside the close button closed the video";

    const Vec2 close = layout.ToWindow(kVideoCloseCenter);
    input.PointerDown(layout, close, 2.0);
    EXPECT_EQ(input.PointerUp(layout, close, 2.1).kind, TapOutcome::Kind::CloseVideo);
    EXPECT_FALSE(shown.video.screen().showing);
}

INSTANTIATE_TEST_SUITE_P(Shapes, VideoCloseTest,
                         ::testing::Values(WindowShape{"Reference", 540, 960, 540, 960},
                                           WindowShape{"WideWithBars", 1200, 900, 1200, 900},
                                           WindowShape{"TallPhone", 360, 780, 1080, 2340},
                                           WindowShape{"HighDensity", 360, 640, 1080, 1920}),
                         [](const ::testing::TestParamInfo<WindowShape>& info) { return std::string(info.param.name); });

// A host's table turns its own key codes into the game's words: Escape closes the video, a code
// the table does not hold does nothing.
TEST_F(HostInputTest, AKeyOfTheHostsTableActsAndOneOutsideItDoesNothing) {
    constexpr KeyRow<int> kKeys[] = {{27, TapKey::Escape}, {49, TapKey::Digit, 1}};
    ShownVideo shown;
    HostInput input(engine, shown.video);
    const ScreenLayout layout = ComputeLayout(540, 960, 540, 960);

    EXPECT_EQ(input.KeyOf(kKeys, 13, layout, 1.0).kind, TapOutcome::Kind::None);
    EXPECT_TRUE(shown.video.screen().showing);
    EXPECT_EQ(input.KeyOf(kKeys, 27, layout, 1.5).kind, TapOutcome::Kind::CloseVideo);
    EXPECT_FALSE(shown.video.screen().showing);

    ASSERT_NE(FindKey(kKeys, 49), nullptr);
    EXPECT_EQ(FindKey(kKeys, 49)->digit, 1);
    EXPECT_EQ(FindKey(kKeys, 50), nullptr);
}

// A drag over a scrolling area scrolls it by what the finger moved, and taps nothing.
TEST_F(HostInputTest, ADragScrollsTheAreaBeneathIt) {
    HeadlessNetwork network;
    DrawnRewardedVideo video{network};
    HostInput input(engine, video);
    const ScreenLayout layout = ComputeLayout(540, 960, 540, 960);

    input.PointerDown(layout, layout.ToWindow({270, 400}), 1.0);
    input.PointerMove(layout, layout.ToWindow({270, 340}), 1.1);
    EXPECT_EQ(input.PointerUp(layout, layout.ToWindow({270, 340}), 1.2).kind, TapOutcome::Kind::None);
    EXPECT_FLOAT_EQ(scroll->offset(), 60.0f);
    EXPECT_FLOAT_EQ(scene().Find("Item")->rect.center.y, 740.0f);
}

// A tap on a decoy is a slip, told once (the page buzzes for it).
TEST_F(HostInputTest, ADecoysPressIsASlipToldOnce) {
    HeadlessNetwork network;
    DrawnRewardedVideo video{network};
    HostInput input(engine, video);
    const ScreenLayout layout = ComputeLayout(540, 960, 540, 960);

    EXPECT_FALSE(input.TakeSlip());
    input.PointerDown(layout, layout.ToWindow({270, 700}), 1.0);
    EXPECT_EQ(input.PointerUp(layout, layout.ToWindow({270, 700}), 1.1).kind, TapOutcome::Kind::Pressed);
    EXPECT_TRUE(input.TakeSlip());
    EXPECT_FALSE(input.TakeSlip());
}

}  // namespace
}  // namespace qr::view
