// The settings' share of the menu scene (settings_panel.cpp): the Settings and Copies components on
// the menu controller, the settings panel (button colour theme, music and sound volumes, a copy of
// the room saved or loaded), the rate prompt and the copy's question and note.
#pragma once

#include <vector>

#include "blocks/scene_context.h"
#include "engine/audio_source.h"
#include "engine/scene.h"
#include "menu/menu_scene.h"

namespace qr {

class Copies;
class Settings;

class SettingsPanels final : public MenuSceneSettings {
public:
    // The controller's components the settings' panels are wired to.
    struct Wiring {
        Menu* menu = nullptr;
        Shop* shop = nullptr;
        Settings* settings = nullptr;
        Copies* copies = nullptr;
    };

    void Attach(GameContext& context, const MenuController& controller) override;
    void BuildPanel(Scene& scene) override;
    void BuildPrompts(Scene& scene, GameContext& context) override;
    void TakeSounds(AudioSource& music, const std::vector<AudioSource*>& others) override;

private:
    Wiring c_;
};

}  // namespace qr
