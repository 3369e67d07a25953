// Menu: the menu scene's main screen: the coin label, the furniture in use in the menu's room,
// the rules panel on the first visit, the no-internet notice, the way into the level, the shop and
// the settings panel, and the progress reset behind its confirmation.
//
// Lives on the menu controller object beside Shop and Settings and has no Start() of its own:
// Settings' scene start reloads the record and then calls StartRepeat() once per menu start. The
// engine calls Update() every frame, which keeps both coin labels (the menu's and the shop's) on
// the purse: the first-run reset, a purchase, the rating reward and a progress reset all change
// the purse without a menu start, and a label that shows another number than the shop spends
// is worse than none. The
// menu's buttons call the other operations; the shop's first-run set-up calls RestartSavings() and
// Shop(). The menu saves through the shop's save step (Shop::SaveToFile).
#pragma once

#include <array>
#include <functional>

#include "engine/component.h"
#include "engine/ui.h"
#include "room/room.h"
#include "state/save_system.h"

namespace qr {

class GameObject;
class Shop;

class Menu : public Component, public SceneFurniture {
public:
    // ---- Set by the scene.
    Text* Coins = nullptr;
    GameObject* SettingsPan = nullptr;
    GameObject* ShopPan = nullptr;
    SaveSystem* saveData = nullptr;
    GameObject* NoInternetTab = nullptr;
    GameObject* RulesPan = nullptr;
    GameObject* ResetConfirmPan = nullptr;  // "really reset?" in front of RestartSavings
    qr::Shop* shop = nullptr;
    // Fills the settings panel from the record as it opens (Settings::UpdateSettings). The scene
    // wires it, so the menu needs to know nothing of the settings panel.
    std::function<void()> fillSettings;

    // Each menu start, after the record is reloaded. Saves nothing.
    void StartRepeat();
    // Every frame: the coin labels follow the purse.
    void Update(float dt) override;
    // Writes the purse into the menu's and the shop's coin labels.
    void ShowPurse();
    // Shows the furniture items in use; hides the standard TV and lamp they replace.
    void FurnitureRefresh();

    void CloseInternetTab();
    void ShowRulesAgain();
    // Closes the rules, marks the first visit as passed and saves; then shows the no-internet
    // notice if it was waiting for the rules.
    void ExitRulesPan();
    // Loads the level. Saves only a colour picked in the shop since its last save.
    void Play();
    // Resets all progress and saves.
    void RestartSavings();

    // Opens the shop panel and refreshes it.
    void Shop();
    // Opens the settings panel and fills it from the record.
    void Settings();

    // The reset button only asks; the confirmation's yes resets, its no just closes it.
    void ResetProgress();
    void ConfirmReset();
    void CancelReset();

private:
    // The menu start found no network while the rules were open: the notice shows when they close.
    bool noticeWaiting_ = false;
};

}  // namespace qr
