// The settings panel: its controls as the menu start fills them, the theme colour chosen at once,
// the volumes stored on close, and the close's retry while the save file is missing.
#include <filesystem>

#include "menu/menu_fixture.h"

namespace qr::test {
namespace {

// The tests tell apart the panel's live controls, reached through settings(), the record in
// memory, h.record, and the file, read by Stored(). A value may reach each of them at a different
// moment.
class SettingsPanel : public MenuSceneTest {
protected:
    void SetUp() override { FirstLaunch(); }
    // Collects the index of each enabled outline rather than the first one found, so comparing
    // with a one-element list also proves that the others are off.
    [[nodiscard]] std::vector<int> OutlinesOn() const {
        std::vector<int> on;
        for (int i = 0; i < kThemeCount; ++i) {
            if (settings().Buttons[static_cast<std::size_t>(i)]->enabled) {
                on.push_back(i);
            }
        }
        return on;
    }
    [[nodiscard]] Slider& MusicSlider() const { return *Must(Object("MusicSlider").GetComponent<Slider>()); }
    [[nodiscard]] Slider& SoundSlider() const { return *Must(Object("SoundSlider").GetComponent<Slider>()); }
};

TEST_F(SettingsPanel, EmptySaveFileStartShowsTheDefaults) {
    h.Press("Settings");
    h.Press("Red");
    MusicSlider().SetValue(0.3f);
    SoundSlider().SetValue(0.4f);
    h.Press("CloseSettings");
    // Makes sure other values really were saved before the file is emptied; otherwise the defaults
    // below could show simply because nothing had changed.
    ASSERT_FLOAT_EQ(Stored().music, 0.3f);
    EmptySaveFile();

    RestartMenu();

    EXPECT_EQ(OutlinesOn(), std::vector<int>{kDefaultTheme});
    EXPECT_FLOAT_EQ(MusicSlider().value(), 1.0f);
    EXPECT_FLOAT_EQ(SoundSlider().value(), 1.0f);
    EXPECT_EQ(settings().MusicValue->text, "1.00");
    EXPECT_EQ(settings().SoundValue->text, "1.00");
    EXPECT_FLOAT_EQ(settings().MusicSource->volume, 1.0f);
    EXPECT_TRUE(settings().MusicSource->isPlaying());
    EXPECT_EQ(h.record.buttonsColor, kThemeColors[kDefaultTheme]);
}

TEST_F(SettingsPanel, MenuStartFillsTheControlsFromTheRecord) {
    h.record.music = 0.25f;
    h.record.sound = 0.5f;
    // Just the theme index is set here, not buttonsColor, so the outline at the menu start has to
    // follow the index.
    h.record.colorResult = 6;
    StoreRecord();

    RestartMenu();

    EXPECT_EQ(OutlinesOn(), std::vector<int>{6});
    EXPECT_EQ(settings().MusicValue->text, "0.25");
    EXPECT_EQ(settings().SoundValue->text, "0.50");
    EXPECT_FLOAT_EQ(settings().MusicSource->volume, 0.25f);
}

TEST_F(SettingsPanel, LastColourPressedWins) {
    h.Press("Settings");
    h.Press("Red");
    EXPECT_EQ(h.record.buttonsColor, kThemeColors[0]);  // at once, before the close
    h.Press("Purple");
    EXPECT_EQ(h.record.buttonsColor, kThemeColors[5]);
    // Until the close, the record holds the new colour beside the old index; the pending index
    // lives in the panel's own colorResult.
    EXPECT_EQ(h.record.colorResult, kDefaultTheme);  // the index waits for the close
    EXPECT_EQ(OutlinesOn(), std::vector<int>{5});

    h.Press("CloseSettings");

    EXPECT_FALSE(Shown("SettingsPan"));
    EXPECT_EQ(h.record.colorResult, 5);
    EXPECT_EQ(Stored().colorResult, 5);
    EXPECT_EQ(Stored().buttonsColor, kThemeColors[5]);
}

TEST_F(SettingsPanel, EveryThemeButtonChoosesItsColour) {
    // The order must match kThemeColors, since the position is the expected index. A missing name
    // would leave a null pointer at the end of the array.
    const std::array<const char*, kThemeCount> names = {"Red", "Yellow", "Blue", "Green", "Pink", "Purple", "White", "Black"};
    h.Press("Settings");
    for (int i = 0; i < kThemeCount; ++i) {
        h.Press(names[static_cast<std::size_t>(i)]);
        EXPECT_EQ(h.record.buttonsColor, kThemeColors[static_cast<std::size_t>(i)]) << names[static_cast<std::size_t>(i)];
        EXPECT_EQ(settings().colorResult, i);
        EXPECT_EQ(OutlinesOn(), std::vector<int>{i});
    }
}

TEST_F(SettingsPanel, MusicVolumeFollowsTheSliderOnlyOnClose) {
    h.Press("Settings");
    // The label rounds 0.256 to "0.26", but the close must store the unrounded slider value.
    MusicSlider().SetValue(0.256f);
    SoundSlider().SetValue(0.3f);

    EXPECT_EQ(settings().MusicValue->text, "0.26");
    EXPECT_EQ(settings().SoundValue->text, "0.30");
    // Moving the sliders changes the labels at once, while the playing volume and the record keep
    // 1.0 until the close.
    EXPECT_FLOAT_EQ(settings().MusicSource->volume, 1.0f);
    EXPECT_FLOAT_EQ(h.record.music, 1.0f);

    h.Press("CloseSettings");

    EXPECT_FLOAT_EQ(settings().MusicSource->volume, 0.256f);
    EXPECT_FLOAT_EQ(h.record.music, 0.256f);
    EXPECT_FLOAT_EQ(Stored().sound, 0.3f);
}

TEST_F(SettingsPanel, ReopeningShowsTheStoredValues) {
    h.Press("Settings");
    h.Press("Green");
    MusicSlider().SetValue(0.6f);
    h.Press("CloseSettings");

    h.Press("Settings");

    EXPECT_FLOAT_EQ(MusicSlider().value(), 0.6f);
    EXPECT_EQ(settings().MusicValue->text, "0.60");
    EXPECT_EQ(OutlinesOn(), std::vector<int>{3});
    EXPECT_EQ(settings().colorResult, 3);
}

// The first attempt finds no file, so it creates an empty one and writes nothing into it. The
// retry, 300 frames later at 60 a second, finds that file and saves the record.
TEST_F(SettingsPanel, CloseRetriesFiveSecondsLaterWhileTheSaveFileIsMissing) {
    h.Press("Settings");
    SoundSlider().SetValue(0.5f);
    std::filesystem::remove(h.savePath());
    h.log.Clear();

    h.Press("CloseSettings");

    EXPECT_FALSE(Shown("SettingsPan"));
    EXPECT_TRUE(h.Logged("file does not exist"));
    EXPECT_FALSE(h.Logged("exists"));
    ASSERT_TRUE(std::filesystem::exists(h.savePath()));
    EXPECT_EQ(std::filesystem::file_size(h.savePath()), 0u);
    // The new volume is already in the record, so the retry can still save it although the panel
    // has closed.
    EXPECT_FLOAT_EQ(h.record.sound, 0.5f);

    h.Frames(299);
    EXPECT_FALSE(h.Logged("exists"));
    h.Frames(1);
    EXPECT_EQ(CountLogged("exists"), 1);
    // The retry writes the whole record, not just the volume that changed.
    EXPECT_EQ(Stored(), h.record);
    EXPECT_FLOAT_EQ(Stored().sound, 0.5f);
}

// Needs no scene, so it is a plain test without the fixture. The values cover rounding up, where
// 0.999 becomes "1.00", and padding, where 0.5 becomes "0.50".
TEST(SettingsFormat, VolumesShowTwoDecimals) {
    struct Case {
        float value;
        const char* shown;
    };
    for (const Case& c : {Case{1.0f, "1.00"}, Case{0.0f, "0.00"}, Case{0.5f, "0.50"}, Case{0.256f, "0.26"}, Case{0.999f, "1.00"},
                          Case{0.07f, "0.07"}}) {
        EXPECT_EQ(FormatVolume(c.value), c.shown) << c.value;
    }
}

}  // namespace
}  // namespace qr::test
