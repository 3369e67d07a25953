#include "menu/menu.h"

#include <string>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "menu/shop.h"
#include "scenes/game.h"
#include "settings/settings.h"

namespace qr {

namespace {

void SetShown(GameObject* object, bool shown) {
    if (object != nullptr) {
        object->SetActive(shown);
    }
}

}  // namespace

void Menu::StartRepeat() {
    engine().Log("menu scene loaded");
    time().targetFrameRate = 60;
    if (Coins != nullptr) {
        Coins->text = std::to_string(saveData->coins);
    }
    if (saveData->FirstTimeInGame) {
        SetShown(RulesPan, true);
    }
    const bool reachable = engine().Reachability() != NetworkReachability::NotReachable;
    SetShown(NoInternetTab, !reachable);
    saveData->internetConnection = reachable;
    FurnitureRefresh();
}

void Menu::FurnitureRefresh() {
    // Six slots whatever the record's arrays hold; an entry the record lacks counts as not in use.
    const auto inUse = [this](std::size_t i) {
        return i < saveData->furnitureInUse.size() && saveData->furnitureInUse[i];
    };
    for (std::size_t i = 0; i < kFurnitureCount; ++i) {
        SetShown(additiveFurniture[i], inUse(i));
    }
    if (inUse(1)) {
        SetShown(OldTV, false);
    }
    if (inUse(4)) {
        SetShown(OldLamp, false);
    }
}

void Menu::CloseInternetTab() { SetShown(NoInternetTab, false); }

void Menu::ShowRulesAgain() { SetShown(RulesPan, true); }

void Menu::ExitRulesPan() {
    SetShown(RulesPan, false);
    saveData->FirstTimeInGame = false;
    shop->SaveToFile();
}

void Menu::Play() { engine().LoadScene(kMainScene); }

void Menu::RestartSavings() {
    qr::RestartSavings(*saveData);
    shop->SaveToFile();
}

void Menu::Shop() {
    SetShown(ShopPan, true);
    shop->UpdateShop();
}

void Menu::Settings() {
    SetShown(SettingsPan, true);
    if (auto* settings = gameObject().GetComponent<qr::Settings>()) {
        settings->UpdateSettings();
    }
}

void Menu::ResetProgress() { SetShown(ResetConfirmPan, true); }

void Menu::ConfirmReset() {
    SetShown(ResetConfirmPan, false);
    RestartSavings();
}

void Menu::CancelReset() { SetShown(ResetConfirmPan, false); }

}  // namespace qr
