// The settings' share of the menu scene as data. The settings panel: eight theme buttons, the music
// and sound sliders, the copy buttons and Close. Over every panel of the menu: the rate prompt, on
// its own always-active object made after the controller so that its Start() sees the record the
// scene start has just reloaded, and the copy's question and note.
//
// Layout is for the 540x960 reference screen, origin top left; targets and texts are sized for
// fingers (blocks/widgets.h).
#include "settings/settings_panel.h"

#include <array>
#include <cstddef>
#include <functional>
#include <string>

#include "blocks/widgets.h"
#include "engine/game_object.h"
#include "engine/ui.h"
#include "game/names.h"
#include "menu/menu.h"
#include "settings/copies.h"
#include "settings/rate_the_app.h"
#include "settings/settings.h"

namespace qr {

namespace {

using namespace widgets;
using Controller = SettingsPanels::Wiring;

constexpr Color kOutlineColor{1.0f, 0.80f, 0.10f, 1.0f};

void BuildSettingsPanel(Scene& scene, const Controller& c) {
    Settings* settings = c.settings;
    GameObject& panel = MakePanel(scene, {.name = "SettingsPan", .rect = Rect{{270.0f, 480.0f}, {480.0f, 760.0f}}});
    panel.SetActive(false);
    settings->SettingsPan = &panel;
    c.menu->SettingsPan = &panel;

    MakeLabel(scene, {.name = "SettingsTitle",
                      .parent = &panel,
                      .rect = Rect{{270.0f, 200.0f}, {420.0f, 50.0f}},
                      .text = "Settings",
                      .size = 34.0f});
    MakeLabel(scene, {.name = "ThemeLabel",
                      .parent = &panel,
                      .rect = Rect{{270.0f, 255.0f}, {420.0f, 36.0f}},
                      .text = "Button colour",
                      .size = 22.0f});

    struct Theme {
        const char* operation;
        void (Settings::*choose)();
    };
    constexpr std::array<Theme, kThemeCount> kThemes = {{
        {"Red", &Settings::Red},
        {"Yellow", &Settings::Yellow},
        {"Blue", &Settings::Blue},
        {"Green", &Settings::Green},
        {"Pink", &Settings::Pink},
        {"Purple", &Settings::Purple},
        {"White", &Settings::White},
        {"Black", &Settings::Black},
    }};
    for (std::size_t i = 0; i < kThemes.size(); ++i) {
        const float x = 120.0f + 100.0f * static_cast<float>(i % 4);
        const float y = 316.0f + 82.0f * static_cast<float>(i / 4);
        GameObject& button =
            MakeObject(scene, std::string(kThemes[i].operation) + "Button", &panel, Rect{{x, y}, {86.0f, kFingerTarget}});
        button.AddComponent<Image>(settings->ColorsAvailable[i], ImageShape::Rounded);
        Outline& outline = button.AddComponent<Outline>();
        outline.effectColor = kOutlineColor;
        outline.width = 5.0f;
        outline.enabled = false;
        settings->Buttons[i] = &outline;
        const auto choose = kThemes[i].choose;
        button.AddComponent<Button>().Bind(kThemes[i].operation, "", [settings, choose] { (settings->*choose)(); });
    }

    // Music and sound: a label, the value and the slider below them.
    struct VolumeRow {
        const char* name;
        const char* label;
        float y;
    };
    constexpr std::array<VolumeRow, 2> kRows = {{{"Music", "Music", 462.0f}, {"Sound", "Sound", 584.0f}}};
    for (const VolumeRow& row : kRows) {
        const std::string name(row.name);
        MakeLabel(scene, {.name = name + "Label",
                          .parent = &panel,
                          .rect = Rect{{130.0f, row.y}, {160.0f, 36.0f}},
                          .text = row.label,
                          .size = 24.0f,
                          .align = TextAlign::Left});
        Text& value = MakeLabel(scene, {.name = name + "Value",
                                        .parent = &panel,
                                        .rect = Rect{{430.0f, row.y}, {90.0f, 36.0f}},
                                        .text = "1.00",
                                        .size = 24.0f,
                                        .align = TextAlign::Right});
        GameObject& sliderObject =
            MakeObject(scene, name + "Slider", &panel, Rect{{270.0f, row.y + 54.0f}, {400.0f, kFingerTarget}});
        Slider& slider = sliderObject.AddComponent<Slider>();
        slider.minValue = 0.0f;
        slider.maxValue = 1.0f;
        if (name == "Music") {
            settings->MusicSlider = &slider;
            settings->MusicValue = &value;
            slider.onValueChanged.Subscribe([settings](float) { settings->OnEditSliderMusic(); });
        } else {
            settings->SoundSlider = &slider;
            settings->SoundValue = &value;
            slider.onValueChanged.Subscribe([settings](float) { settings->OnEditSliderSound(); });
        }
    }

    // A copy of the room the player keeps: side by side under the volumes.
    Copies* copies = c.copies;
    MakeButton(scene, {.name = "SaveCopyButton",
                       .parent = &panel,
                       .rect = Rect{{150.0f, 716.0f}, {210.0f, kFingerTarget}},
                       .label = "Save a copy",
                       .size = 24.0f,
                       .bind = {op::kSaveACopy, "", [copies] { copies->SaveACopy(); }}});
    MakeButton(scene, {.name = "LoadCopyButton",
                       .parent = &panel,
                       .rect = Rect{{390.0f, 716.0f}, {210.0f, kFingerTarget}},
                       .label = "Load a copy",
                       .size = 24.0f,
                       .bind = {op::kLoadACopy, "", [copies] { copies->LoadACopy(); }}});

    MakeButton(scene, {.name = "SettingsClose",
                       .parent = &panel,
                       .rect = Rect{{270.0f, 810.0f}, {220.0f, kFingerTarget}},
                       .label = "Close",
                       .size = 28.0f,
                       .bind = {op::kCloseSettings, "", [settings] { settings->CloseSettings(); }}});
}

// The copy's question and the copy's note, above every other panel: a copy handed over at the
// menu's start (--load-copy, a drop) comes up over the rules or the rate prompt.
void BuildCopyPanels(Scene& scene, const Controller& c) {
    Copies* copies = c.copies;
    GameObject& ask = MakePanel(scene, {.name = objects::kCopyAskPan, .rect = Rect{{270.0f, 480.0f}, {500.0f, 330.0f}}});
    ask.SetActive(false);
    copies->AskPan = &ask;
    MakeLabel(scene, {.name = "CopyAskTitle",
                      .parent = &ask,
                      .rect = Rect{{270.0f, 375.0f}, {470.0f, 70.0f}},
                      .text = "Replace this room's progress with the copy?",
                      .size = 24.0f});
    copies->AskDetail = &MakeLabel(
        scene,
        {.name = "CopyAskDetail", .parent = &ask, .rect = Rect{{270.0f, 455.0f}, {470.0f, 70.0f}}, .text = "", .size = 20.0f});
    MakeButton(scene, {.name = "CopyAskYes",
                       .parent = &ask,
                       .rect = Rect{{170.0f, 570.0f}, {170.0f, kFingerTarget}},
                       .fill = kDangerColor,
                       .label = "Yes",
                       .size = 26.0f,
                       .bind = {op::kConfirmLoadCopy, "", [copies] { copies->ConfirmLoadCopy(); }}});
    MakeButton(scene, {.name = "CopyAskNo",
                       .parent = &ask,
                       .rect = Rect{{370.0f, 570.0f}, {170.0f, kFingerTarget}},
                       .label = "No",
                       .size = 26.0f,
                       .bind = {op::kCancelLoadCopy, "", [copies] { copies->CancelLoadCopy(); }}});

    GameObject& note = MakePanel(scene, {.name = objects::kCopyNotePan, .rect = Rect{{270.0f, 480.0f}, {500.0f, 330.0f}}});
    note.SetActive(false);
    copies->NotePan = &note;
    copies->NoteText = &MakeLabel(scene, {.name = objects::kCopyNoteText,
                                          .parent = &note,
                                          .rect = Rect{{270.0f, 430.0f}, {460.0f, 170.0f}},
                                          .text = "",
                                          .size = 20.0f});
    MakeButton(scene, {.name = "CopyNoteOk",
                       .parent = &note,
                       .rect = Rect{{270.0f, 575.0f}, {160.0f, kFingerTarget}},
                       .label = "OK",
                       .size = 28.0f,
                       .bind = {op::kCloseCopyNote, "", [copies] { copies->CloseCopyNote(); }}});
}

void BuildRatePrompt(Scene& scene, GameContext& context, const Controller& c) {
    GameObject& holder = scene.CreateObject("RateTheApp");
    RateTheApp& rate = holder.AddComponent<RateTheApp>();
    rate.saveData = &context.record;
    rate.storePageUrl = context.settings.storePageUrl;
    rate.shop = c.shop;

    GameObject& panel =
        MakePanel(scene, {.name = "RatePan", .parent = &holder, .rect = Rect{{270.0f, 480.0f}, {460.0f, 380.0f}}});
    panel.SetActive(false);
    rate.RatePan = &panel;

    MakeLabel(scene, {.name = "RateTitle",
                      .parent = &panel,
                      .rect = Rect{{270.0f, 355.0f}, {430.0f, 44.0f}},
                      .text = "Enjoying Quiet Room?",
                      .size = 28.0f});
    MakeLabel(scene, {.name = "RateLine0",
                      .parent = &panel,
                      .rect = Rect{{270.0f, 405.0f}, {430.0f, 32.0f}},
                      .text = "Rate it in the store",
                      .size = 20.0f});
    MakeLabel(scene, {.name = "RateLine1",
                      .parent = &panel,
                      .rect = Rect{{270.0f, 437.0f}, {430.0f, 32.0f}},
                      .text = "and get 2000 coins.",
                      .size = 20.0f});
    RateTheApp* prompt = &rate;
    MakeButton(scene, {.name = "RateNow",
                       .parent = &panel,
                       .rect = Rect{{270.0f, 515.0f}, {260.0f, kFingerTarget}},
                       .fill = kPlayColor,
                       .label = "Rate now",
                       .size = 28.0f,
                       .bind = {op::kRateIt, "", [prompt] { prompt->RateIt(); }}});
    MakeButton(scene, {.name = "RateLaterButton",
                       .parent = &panel,
                       .rect = Rect{{270.0f, 605.0f}, {200.0f, kFingerTarget}},
                       .fill = kQuietColor,
                       .label = "Later",
                       .size = 24.0f,
                       .bind = {op::kRateLater, "", [prompt] { prompt->RateLater(); }}});
}

}  // namespace

void SettingsPanels::Attach(GameContext& context, const MenuController& controller) {
    c_.menu = controller.menu;
    c_.shop = controller.shop;
    c_.settings = &controller.object->AddComponent<Settings>();
    c_.copies = &controller.object->AddComponent<Copies>();

    c_.settings->saveData = &context.record;
    c_.settings->folder = context.settings.folder;
    c_.settings->save = &context.save;
    c_.settings->ColorsAvailable = kThemeColors;
    c_.settings->menu = c_.menu;
    c_.copies->saveData = &context.record;
    c_.copies->folder = context.settings.folder;
    c_.copies->save = &context.save;
    Settings* settings = c_.settings;
    c_.menu->fillSettings = [settings] { settings->UpdateSettings(); };
}

void SettingsPanels::BuildPanel(Scene& scene) { BuildSettingsPanel(scene, c_); }

void SettingsPanels::BuildPrompts(Scene& scene, GameContext& context) {
    BuildRatePrompt(scene, context, c_);
    BuildCopyPanels(scene, c_);
}

void SettingsPanels::TakeSounds(AudioSource& music, const std::vector<AudioSource*>& others) {
    c_.settings->MusicSource = &music;
    c_.settings->SoundSources = others;
}

}  // namespace qr
