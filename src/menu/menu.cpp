/*
 * Drives the menu screen from the shared save record. StartRepeat sets labels, panels and
 * furniture from it, Update keeps the coin labels in step, and the button operations switch panels
 * or scenes. Lasting changes go through the shop's SaveToFile, so saveData must be set first.
 */
#include "menu/menu.h"

#include <string>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "game/names.h"
#include "menu/shop.h"
#include "room/room.h"

namespace qr {

void Menu::StartRepeat() {
    engine().Log("menu scene loaded");
    time().targetFrameRate = 60;
    if (Coins != nullptr) {
        Coins->text = std::to_string(saveData->coins);
    }
    // Must precede the rulesOpen test below, which reads the panel's real state.
    if (saveData->FirstTimeInGame) {
        SetShown(RulesPan, true);
    }
    const bool reachable = engine().Reachability() != NetworkReachability::NotReachable;
    // Two panels at once would talk over each other: the notice waits for the rules to close.
    const bool rulesOpen = RulesPan != nullptr && RulesPan->activeSelf();
    // Offline with the rules open: waiting is true and the tab stays hidden. Offline without them:
    // the reverse.
    noticeWaiting_ = !reachable && rulesOpen;
    SetShown(NoInternetTab, !reachable && !rulesOpen);
    saveData->internetConnection = reachable;
    FurnitureRefresh();
}

void Menu::Update(float /*dt*/) { ShowPurse(); }

void Menu::ShowPurse() {
    const std::string purse = std::to_string(saveData->coins);
    // Runs every frame, so the text is assigned only when the number differs.
    if (Coins != nullptr && Coins->text != purse) {
        Coins->text = purse;
    }
    if (shop != nullptr && shop->CoinsText != nullptr && shop->CoinsText->text != purse) {
        shop->CoinsText->text = purse;
    }
}

void Menu::FurnitureRefresh() { ShowInUse(saveData->furnitureInUse); }

void Menu::CloseInternetTab() { SetShown(NoInternetTab, false); }

void Menu::ShowRulesAgain() { SetShown(RulesPan, true); }

void Menu::ExitRulesPan() {
    SetShown(RulesPan, false);
    // Cleared before the save, which writes the record as it stands.
    saveData->FirstTimeInGame = false;
    shop->SaveToFile();
    if (noticeWaiting_) {
        // Cleared so that reopening and closing the rules later doesn't bring the notice back.
        noticeWaiting_ = false;
        SetShown(NoInternetTab, true);
    }
}

void Menu::Play() {
    // A colour picked in the shop and not saved yet would be painted over by the next menu start.
    if (shop != nullptr) {
        shop->SavePickedColour();
    }
    engine().LoadScene(kMainScene);
}

void Menu::RestartSavings() {
    // Unqualified, the name would find this method, which takes no argument.
    qr::RestartSavings(*saveData);
    shop->SaveToFile();
    ShowPurse();
}

void Menu::Shop() {
    SetShown(ShopPan, true);
    shop->UpdateShop();
}

void Menu::Settings() {
    SetShown(SettingsPan, true);
    // Calling an empty std::function would throw.
    if (fillSettings) {
        fillSettings();
    }
}

void Menu::ResetProgress() { SetShown(ResetConfirmPan, true); }

void Menu::ConfirmReset() {
    SetShown(ResetConfirmPan, false);
    RestartSavings();
}

void Menu::CancelReset() { SetShown(ResetConfirmPan, false); }

}  // namespace qr
