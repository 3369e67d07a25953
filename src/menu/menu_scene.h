// The menu scene's builder (menu_scene.cpp): the room seen from the menu, the menu's own panels,
// the shop panel (shop_panel.h) and, in their places among them, the settings' share of the scene.
#pragma once

#include <vector>

#include "blocks/scene_context.h"
#include "engine/audio_source.h"
#include "engine/game_object.h"
#include "engine/scene.h"

namespace qr {

class Menu;
class Shop;

// The one controller object of the menu scene and the menu's components on it, which the panels
// are wired to as they are made.
struct MenuController {
    GameObject* object = nullptr;
    Menu* menu = nullptr;
    Shop* shop = nullptr;
};

// The settings' share of the menu scene: their components on the controller and their panels, each
// made at its place in the scene's order (which is drawing order and the order taps are tried in).
// The settings stand on the menu (their start is the menu scene's start), so the menu scene is
// handed this (settings/settings_panel.h's SettingsPanels) by the scene table instead of naming it.
class MenuSceneSettings {
public:
    virtual ~MenuSceneSettings() = default;
    // On the controller, after the menu's and the shop's components.
    virtual void Attach(GameContext& context, const MenuController& controller) = 0;
    // The settings panel, right after the shop panel.
    virtual void BuildPanel(Scene& scene) = 0;
    // Over every panel of the menu: the rate prompt and the copy panels.
    virtual void BuildPrompts(Scene& scene, GameContext& context) = 0;
    // The menu's music and every other sound source of the scene, once all are made.
    virtual void TakeSounds(AudioSource& music, const std::vector<AudioSource*>& others) = 0;
};

void BuildMenuScene(Scene& scene, GameContext& context, MenuSceneSettings& settings);

}  // namespace qr
