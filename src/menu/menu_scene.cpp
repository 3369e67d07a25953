// The menu scene "Menu" as data: the room seen from the menu, the main screen (coins, play, shop,
// settings, rules, reset), the shop panel (shop_panel.cpp), the settings panel, the rules panel,
// the no-internet notice, the reset confirmation, the rate prompt and the copy panels (the
// settings' share, settings/settings_panel.cpp), plus the menu music.
//
// One controller object carries Menu, Shop, Settings and Copies; Settings' Start() is the scene's
// start. Scene order is drawing order and the order taps are tried in.
//
// Layout is for the 540x960 reference screen, origin top left. Every tappable target is at least
// kFingerTarget square and every text at least kSmallestText (blocks/widgets.h). On a phone taller
// than the reference screen the top bar and the reset button keep to the top edge, Play and Shop
// to the bottom.
#include "menu/menu_scene.h"

#include <array>
#include <cstddef>
#include <functional>
#include <string>

#include "blocks/widgets.h"
#include "engine/audio_source.h"
#include "engine/game_object.h"
#include "engine/scene.h"
#include "engine/ui.h"
#include "game/names.h"
#include "menu/menu.h"
#include "menu/shop.h"
#include "menu/shop_panel.h"
#include "room/room.h"

namespace qr {

namespace {

using namespace widgets;

void BuildMainScreen(Scene& scene, const MenuController& c) {
    GameObject& screen = MakeObject(scene, "MainScreen", nullptr, Rect{{270.0f, 480.0f}, {540.0f, 960.0f}});

    GameObject& bar = MakePanel(
        scene, {.name = "TopBar", .parent = &screen, .rect = Rect{{270.0f, 50.0f}, {540.0f, 100.0f}}, .fill = kBarColor});
    bar.anchor = Anchor::Top;
    GameObject& coin = MakeObject(scene, "CoinIcon", &bar, Rect{{215.0f, 50.0f}, {36.0f, 36.0f}});
    coin.AddComponent<Image>(kWhite).sprite = sprites::kCoin;
    c.menu->Coins = &MakeLabel(scene, {.name = objects::kMenuCoins,
                                       .parent = &bar,
                                       .rect = Rect{{290.0f, 50.0f}, {120.0f, 48.0f}},
                                       .text = "0",
                                       .size = 32.0f,
                                       .color = kWhite,
                                       .align = TextAlign::Left});

    Menu* menu = c.menu;
    MakeButton(scene, {.name = "RulesButton",
                       .parent = &bar,
                       .rect = Rect{{66.0f, 50.0f}, {112.0f, kFingerTarget}},
                       .label = "Rules",
                       .size = 24.0f,
                       .bind = {op::kShowRulesAgain, "", [menu] { menu->ShowRulesAgain(); }}});
    MakeButton(scene, {.name = "SettingsButton",
                       .parent = &bar,
                       .rect = Rect{{470.0f, 50.0f}, {128.0f, kFingerTarget}},
                       .label = "Settings",
                       .size = 24.0f,
                       .bind = {op::kSettings, "", [menu] { menu->Settings(); }}});
    Button& play = MakeButton(scene, {.name = "PlayButton",
                                      .parent = &screen,
                                      .rect = Rect{{270.0f, 770.0f}, {320.0f, 96.0f}},
                                      .fill = kPlayColor,
                                      .label = "Play",
                                      .size = 44.0f,
                                      .bind = {op::kPlay, "", [menu] { menu->Play(); }}});
    play.gameObject().anchor = Anchor::Bottom;
    Button& shop = MakeButton(scene, {.name = "ShopButton",
                                      .parent = &screen,
                                      .rect = Rect{{270.0f, 880.0f}, {240.0f, 76.0f}},
                                      .label = "Shop",
                                      .size = 32.0f,
                                      .bind = {op::kShop, "", [menu] { menu->Shop(); }}});
    shop.gameObject().anchor = Anchor::Bottom;
    // Far from Shop and Play, under the rules: a slip of the thumb there only opens the question.
    Button& reset = MakeButton(scene, {.name = "ResetButton",
                                       .parent = &screen,
                                       .rect = Rect{{90.0f, 148.0f}, {164.0f, kFingerTarget}},
                                       .fill = kQuietColor,
                                       .label = "Reset progress",
                                       .size = kSmallestText,
                                       .bind = {op::kResetProgress, "", [menu] { menu->ResetProgress(); }}});
    reset.gameObject().anchor = Anchor::Top;
}

void BuildRulesPanel(Scene& scene, const MenuController& c) {
    GameObject& panel = MakePanel(scene, {.name = "RulesPan", .rect = Rect{{270.0f, 480.0f}, {490.0f, 640.0f}}});
    panel.SetActive(false);
    c.menu->RulesPan = &panel;

    MakeLabel(scene, {.name = "RulesTitle",
                      .parent = &panel,
                      .rect = Rect{{270.0f, 210.0f}, {440.0f, 50.0f}},
                      .text = "How to play",
                      .size = 34.0f});
    // What the player sees and hears: most of the trouble is silent, and the television's is
    // going quiet.
    constexpr std::array<const char*, 11> kLines = {
        "The boss is napping. Keep the room quiet.",    "Now and then something goes wrong: a lamp",
        "swings, a light goes out, the curtain shuts,", "the fan stops, the phone rings, the armchair",
        "tips over, the TV goes quiet, or the food or", "the pills want seeing to. A button shows over",
        "it: tap it before its ring runs out (3 s).",   "Every fix earns a coin. Tapping something that",
        "is fine disturbs the boss and costs a heart;", "the third slip ends the level. Spend coins",
        "in the shop on furniture and colours.",
    };
    for (std::size_t i = 0; i < kLines.size(); ++i) {
        MakeLabel(scene, {.name = "RulesLine" + std::to_string(i),
                          .parent = &panel,
                          .rect = Rect{{270.0f, 258.0f + 37.0f * static_cast<float>(i)}, {460.0f, 34.0f}},
                          .text = kLines[i],
                          .size = 19.0f});
    }
    Menu* menu = c.menu;
    MakeButton(scene, {.name = "RulesOk",
                       .parent = &panel,
                       .rect = Rect{{270.0f, 730.0f}, {220.0f, kFingerTarget}},
                       .fill = kPlayColor,
                       .label = "Got it",
                       .size = 30.0f,
                       .bind = {op::kExitRulesPan, "", [menu] { menu->ExitRulesPan(); }}});
}

void BuildNoInternetTab(Scene& scene, const MenuController& c) {
    GameObject& tab = MakePanel(scene, {.name = "NoInternetTab", .rect = Rect{{270.0f, 480.0f}, {450.0f, 270.0f}}});
    tab.SetActive(false);
    c.menu->NoInternetTab = &tab;

    MakeLabel(scene, {.name = "NoInternetTitle",
                      .parent = &tab,
                      .rect = Rect{{270.0f, 395.0f}, {420.0f, 44.0f}},
                      .text = "No internet connection",
                      .size = 28.0f});
    MakeLabel(scene, {.name = "NoInternetLine0",
                      .parent = &tab,
                      .rect = Rect{{270.0f, 445.0f}, {420.0f, 34.0f}},
                      .text = "Coins from a level are cut",
                      .size = 20.0f});
    MakeLabel(scene, {.name = "NoInternetLine1",
                      .parent = &tab,
                      .rect = Rect{{270.0f, 478.0f}, {420.0f, 34.0f}},
                      .text = "to a quarter while offline.",
                      .size = 20.0f});
    Menu* menu = c.menu;
    MakeButton(scene, {.name = "NoInternetOk",
                       .parent = &tab,
                       .rect = Rect{{270.0f, 560.0f}, {160.0f, kFingerTarget}},
                       .label = "OK",
                       .size = 28.0f,
                       .bind = {op::kCloseInternetTab, "", [menu] { menu->CloseInternetTab(); }}});
}

void BuildResetConfirmation(Scene& scene, const MenuController& c) {
    GameObject& panel = MakePanel(scene, {.name = "ResetConfirmPan", .rect = Rect{{270.0f, 480.0f}, {450.0f, 290.0f}}});
    panel.SetActive(false);
    c.menu->ResetConfirmPan = &panel;

    MakeLabel(scene, {.name = "ResetTitle",
                      .parent = &panel,
                      .rect = Rect{{270.0f, 390.0f}, {420.0f, 44.0f}},
                      .text = "Reset all progress?",
                      .size = 28.0f});
    MakeLabel(scene, {.name = "ResetLine0",
                      .parent = &panel,
                      .rect = Rect{{270.0f, 440.0f}, {420.0f, 32.0f}},
                      .text = "Coins, furniture and colours",
                      .size = 20.0f});
    MakeLabel(scene, {.name = "ResetLine1",
                      .parent = &panel,
                      .rect = Rect{{270.0f, 472.0f}, {420.0f, 32.0f}},
                      .text = "bought so far will be lost.",
                      .size = 20.0f});
    Menu* menu = c.menu;
    MakeButton(scene, {.name = "ResetYes",
                       .parent = &panel,
                       .rect = Rect{{170.0f, 560.0f}, {170.0f, kFingerTarget}},
                       .fill = kDangerColor,
                       .label = "Reset",
                       .size = 26.0f,
                       .bind = {op::kRestartSavings, "", [menu] { menu->ConfirmReset(); }}});
    MakeButton(scene, {.name = "ResetNo",
                       .parent = &panel,
                       .rect = Rect{{370.0f, 560.0f}, {170.0f, kFingerTarget}},
                       .label = "Cancel",
                       .size = 26.0f,
                       .bind = {op::kCancelReset, "", [menu] { menu->CancelReset(); }}});
}

}  // namespace

void BuildMenuScene(Scene& scene, GameContext& context, MenuSceneSettings& settings) {
    const Room room = BuildRoom(scene);

    // The controller first: its components are wired as the panels are made, and it must be
    // attached before RateTheApp so that the scene start runs first.
    GameObject& controllerObject = scene.CreateObject("MenuController");
    MenuController c;
    c.object = &controllerObject;
    c.menu = &controllerObject.AddComponent<Menu>();
    c.shop = &controllerObject.AddComponent<Shop>();
    settings.Attach(context, c);

    c.menu->saveData = &context.record;
    c.menu->shop = c.shop;
    c.menu->additiveFurniture = room.furniture;
    c.menu->OldTV = room.oldTV;
    c.menu->OldLamp = room.oldLamp;
    c.shop->saveData = &context.record;
    c.shop->folder = context.settings.folder;
    c.shop->save = &context.save;

    BuildMainScreen(scene, c);
    BuildShopPanel(scene, *c.menu, *c.shop, room);
    settings.BuildPanel(scene);
    BuildRulesPanel(scene, c);
    BuildNoInternetTab(scene, c);
    BuildResetConfirmation(scene, c);
    settings.BuildPrompts(scene, context);
    AddSaveNotice(scene, context.save);

    GameObject& music = scene.CreateObject("MenuMusic");
    AudioSource& source = music.AddComponent<AudioSource>("menu_music", true);
    source.isMusic = true;
    source.Play();
    AddUiClicks(scene);

    // Every other sound of the menu follows the sound volume: the room's and the clicks.
    std::vector<AudioSource*> effects;
    for (AudioSource* effect : scene.FindComponents<AudioSource>()) {
        if (effect != &source) {
            effects.push_back(effect);
        }
    }
    settings.TakeSounds(source, effects);
}

}  // namespace qr
