// UI controls: which presses reach a button, how a slider clamps and reports, finding buttons
// by binding.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "engine/scene_query.h"
#include "engine/ui.h"
#include "engine_fixture.h"

namespace qr::test {
namespace {

// Exercises buttons, sliders and the colour picker in small scenes that each test builds inside
// the callback it gives to Load. The callback leaves raw pointers, counters or lists in the test's
// locals, and the test then drives the controls and compares what they return with what their
// handlers recorded. Buttons are looked up by a pair of strings, by scanning the scene or through
// a prebuilt index, and both routes have to agree.
struct PressCase {
    const char* name;
    bool panelShown;
    bool interactable;
    bool enabled;
    bool reaches;
};

class ButtonPress : public EngineTest, public ::testing::WithParamInterface<PressCase> {};

// Each failing row turns off one flag of the all-true row, so a broken case points at a single
// condition.
TEST_P(ButtonPress, ReachesOnlyAShownEnabledInteractableButton) {
    const PressCase c = GetParam();
    int clicks = 0;
    Button* button = nullptr;
    Load([&](Scene& s) {
        GameObject& panel = s.CreateObject("panel");
        panel.SetActive(c.panelShown);
        // The button is a child of the panel and is never deactivated itself, so the hidden-panel
        // row passes only if the parent's state counts.
        button = &s.CreateObject("button", &panel).AddComponent<Button>();
        button->Bind("Play", "", [&clicks] { ++clicks; });
        button->interactable = c.interactable;
        button->enabled = c.enabled;
    });

    EXPECT_EQ(button->IsPressable(), c.reaches);
    EXPECT_EQ(button->Press(), c.reaches);
    // A refused press must not run the handler, and an accepted one runs it exactly once.
    EXPECT_EQ(clicks, c.reaches ? 1 : 0);
}

// GoogleTest builds test names from the last argument, so row names must be unique and hold only
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Buttons, ButtonPress,
                         ::testing::Values(PressCase{"Shown", true, true, true, true},
                                           PressCase{"OnHiddenPanel", false, true, true, false},
                                           PressCase{"NotInteractable", true, false, true, false},
                                           PressCase{"Disabled", true, true, false, false}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(EngineTest, FindButtonPicksTheTopmostPressableOneOfABinding) {
    std::vector<int> pressed;
    Load([&](Scene& s) {
        const auto add = [&](int id, bool shown, const char* argument) {
            GameObject& o = s.CreateObject("b" + std::to_string(id));
            o.SetActive(shown);
            // The id is captured by value because the handler runs long after this call's
            // parameter is gone.
            o.AddComponent<Button>().Bind("Furniture", argument, [&pressed, id] { pressed.push_back(id); });
        };
        add(1, true, "3");
        add(2, true, "3");   // drawn over 1
        add(3, false, "3");  // on top but hidden
        add(4, true, "4");
    });

    Button* button = FindButton(scene(), "Furniture", "3");
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->Press());
    EXPECT_EQ(pressed, std::vector<int>{2});
    // Hidden buttons count here: b1, b2 and b3 share the binding, while b4 differs in its
    // argument.
    EXPECT_EQ(FindButtons(scene(), "Furniture", "3").size(), 3u);
    EXPECT_EQ(FindButton(scene(), "Furniture", ""), nullptr);
    EXPECT_EQ(FindButton(scene(), "Shop", "3"), nullptr);

    // Nothing pressable: the first bound one comes back so a caller can say why it failed.
    scene().Find("b1")->SetActive(false);
    // b3 has been hidden since creation, so hiding b1 and b2 leaves no pressable match.
    scene().Find("b2")->SetActive(false);
    button = FindButton(scene(), "Furniture", "3");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(&button->gameObject(), scene().Find("b1"));
    // A non-null result from FindButton is therefore no promise that the press works; callers must
    // check what Press returns.
    EXPECT_FALSE(button->Press());
}

// The bot's and the benchmark player's index, built once when they enter a scene, must reach
// what a scan reaches as buttons come and go: the topmost pressable one, or nothing.
TEST_F(EngineTest, ButtonIndexReachesWhatTheScanReachesAsButtonsComeAndGo) {
    Load([&](Scene& s) {
        for (int id = 1; id <= 4; ++id) {
            s.CreateObject("b" + std::to_string(id)).AddComponent<Button>().Bind("Furniture", id == 4 ? "4" : "3", [] {});
        }
    });
    ButtonIndex index;
    // Built while all four are shown and not rebuilt in the loop, so Pressable has to judge
    // visibility at the time of each call.
    index.Build(scene());
    struct Case {
        const char* shown;    // which of b1..b4 are shown, as '1'/'0'
        const char* reached;  // the object a "Furniture 3" tap reaches, or ""
    };
    // In "1101" b3 is hidden and b2 is next below it; in "0001" only b4 is shown, whose argument
    // is "4". The later "0111" proves that buttons hidden earlier can be reached again.
    const Case cases[] = {
        {"1111", "b3"}, {"1101", "b2"}, {"1001", "b1"}, {"0001", ""}, {"0111", "b3"}, {"0000", ""},
    };
    for (const Case& c : cases) {
        for (int id = 1; id <= 4; ++id) {
            scene().Find("b" + std::to_string(id))->SetActive(c.shown[id - 1] == '1');
        }
        Button* fromIndex = index.Pressable("Furniture", "3");
        EXPECT_EQ(fromIndex, FindPressableButton(scene(), "Furniture", "3")) << c.shown;
        // The expected name is written by hand, so an error shared by the index and the scan still
        // fails.
        EXPECT_EQ(fromIndex != nullptr ? fromIndex->gameObject().name() : std::string(), c.reached) << c.shown;
    }
    EXPECT_EQ(index.Pressable("Furniture", ""), nullptr);
    EXPECT_TRUE(index.Bound("Shop").empty());
}

TEST_F(EngineTest, SliderClampsToItsRangeAndReportsOnlyChanges) {
    Slider* slider = nullptr;
    std::vector<float> reported;
    Load([&](Scene& s) {
        slider = &s.CreateObject("MusicSlider").AddComponent<Slider>();
        slider->onValueChanged.Subscribe([&reported](float v) { reported.push_back(v); });
    });

    struct Step {
        float set;
        float value;
    };
    // Change is judged after clamping: 2.0 becomes 1.0 and is reported, then 3.0 also becomes 1.0
    // and stays silent. With the repeated 0.5 silent too, six calls give four reports.
    const Step steps[] = {{0.5f, 0.5f}, {0.5f, 0.5f}, {2.0f, 1.0f}, {3.0f, 1.0f}, {-1.0f, 0.0f}, {0.25f, 0.25f}};
    for (const Step& step : steps) {
        slider->SetValue(step.set);
        EXPECT_EQ(slider->value(), step.value) << "after SetValue(" << step.set << ")";
    }
    EXPECT_EQ(reported, (std::vector<float>{0.5f, 1.0f, 0.0f, 0.25f}));
}

TEST_F(EngineTest, SliderIgnoresAValueThatIsNotANumber) {
    // A NaN volume would reach the save file as JSON null.
    Slider* slider = nullptr;
    int reports = 0;
    Load([&](Scene& s) {
        slider = &s.CreateObject("SoundSlider").AddComponent<Slider>();
        slider->onValueChanged.Subscribe([&reports](float) { ++reports; });
    });
    slider->SetValue(0.75f);
    // NaN compares unequal to everything, itself included, so a plain test for a changed value
    // would let it through; the earlier 0.75 must survive, with its single report.
    slider->SetValue(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(slider->value(), 0.75f);
    EXPECT_EQ(reports, 1);
}

TEST_F(EngineTest, ColorPickerPickRaisesTheColourAndKeepsIt) {
    ColorPicker* picker = nullptr;
    std::vector<Color> picked;
    Load([&](Scene& s) {
        picker = &s.CreateObject("ColorPicker").AddComponent<ColorPicker>();
        picker->onColorPicked.Subscribe([&picked](Color c) { picked.push_back(c); });
    });
    const Color teal{0.0f, 0.5f, 0.5f, 1.0f};
    picker->Pick(teal);
    EXPECT_EQ(picker->color, teal);
    // One pick gives one event, carrying the same colour the picker stores.
    EXPECT_EQ(picked, std::vector<Color>{teal});
}

}  // namespace
}  // namespace qr::test
