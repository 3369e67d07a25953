#include "settings/settings.h"

#include "engine/engine.h"
#include "engine/game_object.h"
#include "menu/menu.h"
#include "menu/shop.h"
#include "state/save_load.h"
#include "state/save_path.h"

namespace qr {

void Settings::Start() {
    path = SavePath(engine().platform(), folder);
    MenuLoad(*saveData, *save, ColorsAvailable[kDefaultTheme], engine().LogLines());

    Menu* theMenu = menu != nullptr ? menu : gameObject().GetComponent<Menu>();
    if (theMenu != nullptr) {
        theMenu->StartRepeat();
    }
    if (Shop* shop = gameObject().GetComponent<Shop>()) {
        shop->StartRepeat();
    }
    if (theMenu != nullptr) {
        theMenu->ShowPurse();  // the first run has just emptied the purse the menu showed
    }
    SetUpControls();
}

// Volumes come from the sliders, not the record, so the sliders must be filled first, as
// SetUpControls() does.
void Settings::ApplyVolumes() {
    if (MusicSource != nullptr) {
        MusicSource->volume = MusicSlider->value();
    }
    for (AudioSource* source : SoundSources) {
        source->volume = SoundSlider->value();
    }
}

void Settings::FillSlidersAndLabels() {
    MusicSlider->SetValue(saveData->music);
    SoundSlider->SetValue(saveData->sound);
    // Called directly so that the labels match the sliders without relying on SetValue to report a
    // change.
    OnEditSliderMusic();
    OnEditSliderSound();
}

void Settings::SetUpControls() {
    FillSlidersAndLabels();
    // Only the stored theme's outline is switched on; the panel's colorResult waits for
    // UpdateSettings when the panel opens.
    EnableOutline(saveData->colorResult);
    ApplyVolumes();
}

void Settings::UpdateSettings() {
    FillSlidersAndLabels();
    // Clearing every outline first leaves only the stored theme's one on.
    DisableOutlines();
    colorResult = saveData->colorResult;
    EnableOutline(colorResult);
    if (MusicSource != nullptr) {
        MusicSource->volume = MusicSlider->value();
    }
}

void Settings::EnableOutline(int index) {
    // The index may come from the save record, so its range is checked before the cast, which
    // would turn -1 into a huge index.
    if (index >= 0 && index < kThemeCount && Buttons[static_cast<std::size_t>(index)] != nullptr) {
        Buttons[static_cast<std::size_t>(index)]->enabled = true;
    }
}

void Settings::DisableOutlines() {
    for (Outline* outline : Buttons) {
        if (outline != nullptr) {
            outline->enabled = false;
        }
    }
}

void Settings::ChooseTheme(int index) {
    if (index < 0 || index >= kThemeCount) {
        engine().Log("theme " + std::to_string(index) + " refused: themes are 0 to " + std::to_string(kThemeCount - 1));
        return;
    }
    // The colour enters the record at once, while the index waits in colorResult until
    // CloseSettings() copies it.
    saveData->buttonsColor = ColorsAvailable[static_cast<std::size_t>(index)];
    DisableOutlines();
    EnableOutline(index);
    colorResult = index;
}

void Settings::Red() { ChooseTheme(0); }
void Settings::Yellow() { ChooseTheme(1); }
void Settings::Blue() { ChooseTheme(2); }
void Settings::Green() { ChooseTheme(3); }
void Settings::Pink() { ChooseTheme(4); }
void Settings::Purple() { ChooseTheme(5); }
void Settings::White() { ChooseTheme(6); }
void Settings::Black() { ChooseTheme(7); }

void Settings::OnEditSliderMusic() {
    if (MusicValue != nullptr && MusicSlider != nullptr) {
        MusicValue->text = FormatVolume(MusicSlider->value());
    }
}

void Settings::OnEditSliderSound() {
    if (SoundValue != nullptr && SoundSlider != nullptr) {
        SoundValue->text = FormatVolume(SoundSlider->value());
    }
}

void Settings::CloseSettings() {
    saveData->music = MusicSlider->value();
    saveData->sound = SoundSlider->value();
    saveData->colorResult = colorResult;
    if (!SaveOrCreateEmpty(*saveData, *save, engine().LogLines())) {
        StartCoroutine(delay());
    }
    ApplyVolumes();
    if (SettingsPan != nullptr) {
        SettingsPan->SetActive(false);
    }
}

Coroutine Settings::delay() {
    co_await WaitForSeconds{5.0};
    // Runs the whole close step again, so another failure starts another five-second wait.
    CloseSettings();
}

}  // namespace qr
