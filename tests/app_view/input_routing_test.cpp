// Taps, number keys and Escape reach the same buttons a script presses.
#include "app/view/input_routing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine_fixture.h"
#include "engine/scene_query.h"
#include "engine/ui.h"

namespace qr::view {
namespace {

// Builds small scenes and checks which button a point, a number key or Escape resolves to. Each
// test fills its scene inside Load, where AddButton binds every button to a callback that appends
// its name to `pressed`. The point tests only look a button up with ButtonUnderPoint and read its
// binding, while the key tests go through PressRoomObject or PressEscape and read what landed in
// `pressed`. Objects created later lie on top, so the order of creation inside Load is part of
// what a test expects.
class InputRoutingTest : public test::EngineTest {
protected:
    // A button at `center` of `size`, bound to `operation`, counting its presses in `pressed`.
    Button& AddButton(Scene& s, const std::string& operation, const std::string& argument, Vec2 center, Vec2 size,
                      ButtonStyle style = ButtonStyle::Normal, GameObject* parent = nullptr) {
        GameObject& o = s.CreateObject(operation + argument, parent);
        o.rect = Rect{center, size};
        o.AddComponent<Image>(Color{0.5f, 0.5f, 0.5f, 1.0f});
        Button& b = o.AddComponent<Button>();
        b.style = style;
        // The logged name has a space before the argument ("PauseGame true"), while the object's
        // own name joins the two without one ("PauseGametrue"). Lookups with Find need the second
        // form.
        const std::string name = argument.empty() ? operation : operation + " " + argument;
        // `name` is captured by copy because the callback runs long after this function has
        // returned.
        b.Bind(operation, argument, [this, name] { pressed.push_back(name); });
        return b;
    }
    // Presses in order, kept for the whole test. A test that presses more than once either clears
    // it first or reads only back().
    std::vector<std::string> pressed;
};

TEST_F(InputRoutingTest, TapReachesTheTopmostShownButton) {
    Load([this](Scene& s) {
        AddButton(s, "Below", "", {270, 480}, {200, 100});
        AddButton(s, "Above", "", {270, 480}, {100, 50});
        s.Find("Above")->SetActive(false);
        // Last created and largest, so it would win at every point tested near the centre if
        // inactive objects were considered.
        AddButton(s, "Hidden", "", {270, 480}, {300, 300});
        s.Find("Hidden")->SetActive(false);
    });
    ASSERT_NE(ButtonUnderPoint(scene(), {270, 480}), nullptr);
    EXPECT_EQ(ButtonUnderPoint(scene(), {270, 480})->binding.operation, "Below");
    scene().Find("Above")->SetActive(true);
    EXPECT_EQ(ButtonUnderPoint(scene(), {270, 480})->binding.operation, "Above");
    // x = 360 is 90 right of the centre: inside the half width of 100 of the lower button, outside
    // the 50 of the upper one.
    EXPECT_EQ(ButtonUnderPoint(scene(), {360, 480})->binding.operation, "Below");  // beside the smaller one
    EXPECT_EQ(ButtonUnderPoint(scene(), {10, 10}), nullptr);
}

TEST_F(InputRoutingTest, PanelBackgroundKeepsTapsFromTheButtonsBeneath) {
    Load([this](Scene& s) {
        AddButton(s, "fakeButClick", "3", {270, 480}, {80, 80}, ButtonStyle::Invisible);
        GameObject& panel = s.CreateObject("PausePan");
        panel.rect = Rect{{270, 480}, {540, 960}};
        // The panel has no button of its own, so the null result below means that its visible
        // image alone stops the tap.
        panel.AddComponent<Image>(Color{0, 0, 0, 0.6f});
        GameObject& glass = s.CreateObject("Glass");  // a see-through overlay does not block
        glass.rect = Rect{{270, 480}, {540, 960}};
        glass.AddComponent<Image>(Color{1, 1, 1, 0.0f});
    });
    EXPECT_EQ(ButtonUnderPoint(scene(), {270, 480}), nullptr);
    // Only the panel goes. Glass still covers the point, so finding the decoy shows that an image
    // with zero alpha lets taps through.
    scene().Find("PausePan")->SetActive(false);
    ASSERT_NE(ButtonUnderPoint(scene(), {270, 480}), nullptr);
    EXPECT_EQ(ButtonUnderPoint(scene(), {270, 480})->binding.argument, "3");
}

TEST_F(InputRoutingTest, ButtonThatCannotBePressedSwallowsTheTap) {
    Button* upper = nullptr;
    Load([&](Scene& s) {
        AddButton(s, "Below", "", {270, 480}, {200, 200});
        upper = &AddButton(s, "x3But", "", {270, 480}, {100, 100});
    });
    upper->interactable = false;
    // Null rather than "Below": a disabled button still takes up its place and does not pass the
    // tap down.
    EXPECT_EQ(ButtonUnderPoint(scene(), {270, 480}), nullptr);
    upper->interactable = true;
    EXPECT_EQ(ButtonUnderPoint(scene(), {270, 480}), upper);
}

TEST_F(InputRoutingTest, RoundButtonTakesTapsInsideItsCircleOnly) {
    Load([this](Scene& s) {
        AddButton(s, "fakeButClick", "0", {100, 100}, {100, 100}, ButtonStyle::Invisible);
        AddButton(s, "OnClickLightN1", "", {100, 100}, {100, 100}, ButtonStyle::Round);
    });
    // 40 from the centre, within the radius of 50.
    EXPECT_EQ(ButtonUnderPoint(scene(), {100, 140})->binding.operation, "OnClickLightN1");
    // The rectangle's corner lies outside the circle: the decoy's square gets it.
    EXPECT_EQ(ButtonUnderPoint(scene(), {146, 146})->binding.operation, "fakeButClick");
}

TEST_F(InputRoutingTest, LabelAndPictureOnAButtonPressTheButton) {
    Load([this](Scene& s) {
        Button& play = AddButton(s, "Play", "", {270, 600}, {240, 90});
        GameObject& label = s.CreateObject("PlayLabel", &play.gameObject());
        label.rect = Rect{{270, 600}, {200, 60}};
        label.AddComponent<Text>("Play");
        GameObject& picture = s.CreateObject("PlayIcon", &play.gameObject());
        picture.rect = Rect{{350, 600}, {40, 40}};
        // Opaque like a panel's background, but a child of the button, so a tap on it must go to
        // the button instead of being swallowed.
        picture.AddComponent<Image>(Color{1, 1, 1, 1});
    });
    ASSERT_NE(ButtonUnderPoint(scene(), {270, 600}), nullptr);
    EXPECT_EQ(ButtonUnderPoint(scene(), {270, 600})->binding.operation, "Play");
    EXPECT_EQ(ButtonUnderPoint(scene(), {350, 600})->binding.operation, "Play");
}

TEST_F(InputRoutingTest, NumberKeyPressesTheResponseWhenShownElseTheDecoy) {
    Load([this](Scene& s) {
        for (int i = 0; i < 9; ++i) {
            // Centres run from 30 to 510 in steps of 60, so the 50 wide buttons of neighbouring
            // indices never overlap.
            const Vec2 at{60.0f * static_cast<float>(i) + 30.0f, 400.0f};
            AddButton(s, op::kDecoy, std::to_string(i), at, {50, 50}, ButtonStyle::Invisible);
            AddButton(s, kRoomObjects[static_cast<std::size_t>(i)].response, "", at, {50, 50}, ButtonStyle::Round)
                .gameObject()
                .SetActive(false);
        }
    });
    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE(i);
        pressed.clear();
        EXPECT_TRUE(PressRoomObject(scene(), i));
        EXPECT_EQ(pressed, std::vector<std::string>{"fakeButClick " + std::to_string(i)});

        pressed.clear();
        // FindButton must return the button while its object is still inactive. The decoy stays
        // shown, so the single entry expected below proves that the response replaces it and is
        // not pressed along with it.
        FindButton(scene(), kRoomObjects[static_cast<std::size_t>(i)].response, "")->gameObject().SetActive(true);
        EXPECT_TRUE(PressRoomObject(scene(), i));
        EXPECT_EQ(pressed, std::vector<std::string>{kRoomObjects[static_cast<std::size_t>(i)].response});
    }
    // Indices run from 0 to 8; one past either end reports that nothing was pressed.
    EXPECT_FALSE(PressRoomObject(scene(), 9));
    EXPECT_FALSE(PressRoomObject(scene(), -1));
}

TEST_F(InputRoutingTest, EscapeResumesAPausedLevelAndPausesARunningOne) {
    Load([this](Scene& s) {
        AddButton(s, "PauseGame", "true", {500, 40}, {60, 60});
        GameObject& panel = s.CreateObject("PausePan");
        panel.rect = Rect{{270, 480}, {400, 400}};
        AddButton(s, "PauseGame", "false", {270, 480}, {200, 80}, ButtonStyle::Normal, &panel);
        // Hiding the panel takes its child button out of reach as well, which leaves only the
        // pause button for the first Escape.
        panel.SetActive(false);
    });
    EXPECT_TRUE(PressEscape(scene()));
    EXPECT_EQ(pressed.back(), "PauseGame true");
    scene().Find("PausePan")->SetActive(true);
    // The "true" button is still active here, so the resume button has to win over it.
    EXPECT_TRUE(PressEscape(scene()));
    EXPECT_EQ(pressed.back(), "PauseGame false");
}

TEST_F(InputRoutingTest, EscapeClosesTheTopmostOpenPanelOfTheMenu) {
    Load([this](Scene& s) {
        for (const char* op : kMenuCloseOperations) {
            GameObject& panel = s.CreateObject(std::string(op) + "Panel");
            panel.rect = Rect{{270, 480}, {400, 400}};
            AddButton(s, op, "", {270, 700}, {200, 80}, ButtonStyle::Normal, &panel);
            panel.SetActive(false);
        }
    });
    EXPECT_FALSE(PressEscape(scene()));  // nothing open
    scene().Find("CloseShopPanel")->SetActive(true);
    scene().Find("CloseInternetTabPanel")->SetActive(true);
    EXPECT_TRUE(PressEscape(scene()));
    // Comparing the whole list also shows that one Escape closes one panel, and that the earlier
    // Escape, with nothing open, pressed nothing.
    EXPECT_EQ(pressed, std::vector<std::string>{"CloseInternetTab"});  // the later one lies on top
}

}  // namespace
}  // namespace qr::view

namespace qr::view {
namespace {

TEST_F(InputRoutingTest, SlidersAndTheColourPickerBelongToImGui) {
    Load([](Scene& s) {
        GameObject& slider = s.CreateObject("MusicSlider");
        slider.rect = Rect{{270, 470}, {300, 30}};
        slider.AddComponent<Slider>();
        GameObject& picker = s.CreateObject("ColorPicker");
        picker.rect = Rect{{270, 125}, {510, 230}};
        picker.AddComponent<ColorPicker>();
        picker.SetActive(false);
    });
    // The slider covers x 120 to 420 and y 455 to 485, so y = 470 hits it and y = 520 misses.
    EXPECT_TRUE(OnImGuiControl(scene(), {200, 470}));
    EXPECT_FALSE(OnImGuiControl(scene(), {200, 520}));
    EXPECT_FALSE(OnImGuiControl(scene(), {270, 125}));  // hidden
    scene().Find("ColorPicker")->SetActive(true);
    EXPECT_TRUE(OnImGuiControl(scene(), {270, 125}));
}

}  // namespace
}  // namespace qr::view
