// Settings: the menu scene's settings panel (button colour theme, music and sound volumes), and
// the start of the whole menu scene.
//
// Lives on the menu controller object beside Menu and Shop. Its Start() is the menu scene's start:
// resolve the save path, reload the record (MenuLoad), let the menu and then the shop set
// themselves up, and finally fill its own controls; Menu and Shop have no Start() so this runs
// once. Menu::Settings() opens the panel and calls UpdateSettings(); the panel's buttons call the
// eight theme operations and CloseSettings(); the sliders call OnEditSliderMusic/Sound on change.
//
// The sliders and the panel's colorResult hold the player's choices until CloseSettings() stores
// them; the theme colour itself goes into the record at once, for the level to draw with. The
// sound volume reaches every other source of the menu (the room's hum, the clicks) when the
// controls are set up and when the panel closes, as the music volume reaches MusicSource.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/audio_source.h"
#include "engine/component.h"
#include "engine/timed_coroutine.h"
#include "engine/text_format.h"
#include "engine/ui.h"
#include "state/save_file.h"
#include "state/save_system.h"

namespace qr {

class GameObject;
class Menu;

class Settings : public Component {
public:
    // ---- Set by the scene.
    SaveSystem* saveData = nullptr;
    std::array<Outline*, kThemeCount> Buttons{};  // one outline per colour button, by theme index
    std::array<Color, kThemeCount> ColorsAvailable = kThemeColors;
    Slider* MusicSlider = nullptr;
    Text* MusicValue = nullptr;
    Slider* SoundSlider = nullptr;
    Text* SoundValue = nullptr;
    GameObject* SettingsPan = nullptr;
    AudioSource* MusicSource = nullptr;
    std::vector<AudioSource*> SoundSources;  // every source of the menu but the music
    Menu* menu = nullptr;
    SaveFile* save = nullptr;  // the run's save (the game context's)
    std::string folder{kSaveFileName};

    // ---- The panel's own.
    std::string path;                 // set at the menu scene's start
    int colorResult = kDefaultTheme;  // the theme chosen on the open panel, not yet stored

    // The menu scene's start (see the header comment).
    void Start() override;

    // Fills the controls from the record; the menu calls it right after showing the panel.
    void UpdateSettings();

    // The eight theme operations, by theme index 0..7.
    void Red();
    void Yellow();
    void Blue();
    void Green();
    void Pink();
    void Purple();
    void White();
    void Black();
    // What all eight do: the record's buttonsColor at once, the outline, the panel's colorResult.
    void ChooseTheme(int index);

    void OnEditSliderMusic();
    void OnEditSliderSound();

    // Stores the sliders and the chosen theme, saves (retrying every 5 s while the file is
    // missing), sets the music volume and hides the panel.
    void CloseSettings();
    // The retry: waits 5 seconds of game time, then closes again.
    Coroutine delay();

private:
    void SetUpControls();
    void FillSlidersAndLabels();
    void EnableOutline(int index);
    void DisableOutlines();
    void ApplyVolumes();
};

// A volume as the panel shows it: at least one digit before the point and exactly two after.
[[nodiscard]] inline std::string FormatVolume(float value) { return FormatTwoDecimals(static_cast<double>(value)); }

}  // namespace qr
