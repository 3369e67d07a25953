#include "app/players/menu_visitor.h"

#include <optional>
#include <vector>

#include "app/players/screen_reading.h"
#include "engine/game_object.h"
#include "game/names.h"

namespace qr::players {

namespace {

// ---- How this player behaves in the menu. Chances are per occasion.
constexpr double kShopChance = 0.6;  // per menu visit
constexpr double kSettingsChance = 0.15;
constexpr double kUnaffordableChance = 0.15;  // per shop action: taps a good it cannot pay for
constexpr double kRateNowChance = 0.2;

// A good in the shop as a player sees it: a button with a price tag on it (a child showing a plain
// number). The tag is shown while the good is not bought; the tick while it is in use.
struct Good {
    Button* button = nullptr;
    int price = 0;
    bool priceShown = false;
    bool tickShown = false;
};

[[nodiscard]] std::optional<Good> AsGood(Button* button) {
    Good good;
    good.button = button;
    bool hasTag = false;
    for (const GameObject* child : button->gameObject().children()) {
        if (const Text* text = child->GetComponent<Text>()) {
            if (const std::optional<int> price = ParseInt(text->text)) {
                hasTag = true;
                good.price = *price;
                good.priceShown = child->activeInHierarchy();
            }
        } else if (const Image* image = child->GetComponent<Image>(); image != nullptr && image->sprite == sprites::kTick) {
            good.tickShown = child->activeInHierarchy();
        }
    }
    return hasTag ? std::optional<Good>(good) : std::nullopt;
}

}  // namespace

MenuVisitor::MenuVisitor(const Engine& engine, const ButtonIndex& buttons, BotDice& dice)
    : engine_(engine), buttons_(buttons), dice_(dice) {}

void MenuVisitor::Enter() {
    visit_ = Visit{};
    visit_.nextActionAt = RealNow() + dice_.MenuPause();
    visit_.wantShop = dice_.Chance(kShopChance);
    visit_.wantSettings = dice_.Chance(kSettingsChance);
    visit_.shopActionsLeft = dice_.Between(1, 4);
}

void MenuVisitor::Step(const Scene& scene) {
    if (RealNow() < visit_.nextActionAt) {
        return;
    }
    visit_.nextActionAt = RealNow() + dice_.MenuPause();

    // Whatever notice is up comes first, as it would for a player.
    if (Button* rate = buttons_.Pressable(op::kRateIt)) {
        Button* later = buttons_.Pressable(op::kRateLater);
        (later == nullptr || dice_.Chance(kRateNowChance) ? rate : later)->Press();
        return;
    }
    for (const char* dismiss : {op::kCloseInternetTab, op::kExitRulesPan, op::kCancelReset}) {
        if (Button* button = buttons_.Pressable(dismiss)) {
            button->Press();
            return;
        }
    }
    if (Button* close = buttons_.Pressable(op::kCloseShop)) {
        ShopStep(scene, *close);
        return;
    }
    if (Button* close = buttons_.Pressable(op::kCloseSettings)) {
        SettingsStep(scene, *close);
        return;
    }
    if (visit_.wantShop && !visit_.shopVisited) {
        visit_.shopVisited = true;
        if (Button* shop = buttons_.Pressable(op::kShop)) {
            shop->Press();
            return;
        }
    }
    if (visit_.wantSettings && !visit_.settingsVisited) {
        visit_.settingsVisited = true;
        visit_.settingsActionsLeft = 2;
        if (Button* settings = buttons_.Pressable(op::kSettings)) {
            settings->Press();
            return;
        }
    }
    if (Button* play = buttons_.Pressable(op::kPlay)) {
        play->Press();
    }
}

int MenuVisitor::Purse(const Scene& scene) const {
    // The shop's label is refreshed by every press in the shop; until then the menu's is right.
    return LabelNumber(scene, visit_.shopPressed ? objects::kShopCoins : objects::kMenuCoins).value_or(0);
}

void MenuVisitor::ShopPress(Button& button) {
    button.Press();
    visit_.shopPressed = true;
}

void MenuVisitor::ShopStep(const Scene& scene, Button& close) {
    if (visit_.pickCustomColour) {
        visit_.pickCustomColour = false;
        for (ColorPicker* picker : scene.FindComponents<ColorPicker>()) {
            if (picker->gameObject().activeInHierarchy()) {
                picker->Pick(Color{static_cast<float>(dice_.Uniform(0.0, 1.0)), static_cast<float>(dice_.Uniform(0.0, 1.0)),
                                   static_cast<float>(dice_.Uniform(0.0, 1.0)), 1.0f});
                return;
            }
        }
    }
    if (visit_.pressAgain != nullptr) {
        Button* good = visit_.pressAgain;
        visit_.pressAgain = nullptr;
        if (good->IsPressable()) {
            ShopPress(*good);
            visit_.pickCustomColour = dice_.Chance(0.5);  // a picker that came up is worth a try
            return;
        }
    }
    if (visit_.shopActionsLeft <= 0) {
        close.Press();
        return;
    }
    --visit_.shopActionsLeft;

    const GameObject* panel = close.gameObject().parent();
    std::vector<Good> affordable;
    std::vector<Good> unaffordable;
    std::vector<Good> owned;
    const int purse = Purse(scene);
    for (Button* button : scene.FindComponents<Button>()) {
        if (!button->IsPressable() || (panel != nullptr && !IsUnder(button->gameObject(), *panel))) {
            continue;
        }
        if (const std::optional<Good> good = AsGood(button)) {
            if (!good->priceShown) {
                owned.push_back(*good);
            } else if (good->price <= purse) {
                affordable.push_back(*good);
            } else {
                unaffordable.push_back(*good);
            }
        }
    }
    if (!unaffordable.empty() && dice_.Chance(kUnaffordableChance)) {
        ShopPress(*dice_.Pick(unaffordable).button);  // the refusal notice, as a player finds it
        return;
    }
    if (!affordable.empty()) {
        Good& good = dice_.Pick(affordable);
        ShopPress(*good.button);
        visit_.pressAgain = good.button;  // bought: the next tap switches it on or selects it
        return;
    }
    if (!owned.empty()) {
        ShopPress(*dice_.Pick(owned).button);  // change the room with what it has
        return;
    }
    close.Press();
}

void MenuVisitor::SettingsStep(const Scene& scene, Button& close) {
    if (visit_.settingsActionsLeft <= 0) {
        close.Press();
        return;
    }
    --visit_.settingsActionsLeft;
    const GameObject* panel = close.gameObject().parent();
    if (visit_.settingsActionsLeft == 1) {
        std::vector<Button*> themes;
        for (Button* button : scene.FindComponents<Button>()) {
            // The copies leave the room: a player trying colours does not reach for them.
            const bool copy = button->binding.operation == op::kSaveACopy || button->binding.operation == op::kLoadACopy;
            if (button != &close && !copy && button->IsPressable() && panel != nullptr &&
                IsUnder(button->gameObject(), *panel)) {
                themes.push_back(button);
            }
        }
        if (!themes.empty()) {
            dice_.Pick(themes)->Press();
        }
        return;
    }
    std::vector<Slider*> sliders;
    for (Slider* slider : scene.FindComponents<Slider>()) {
        if (slider->gameObject().activeInHierarchy()) {
            sliders.push_back(slider);
        }
    }
    if (!sliders.empty()) {
        Slider* slider = dice_.Pick(sliders);
        slider->SetValue(static_cast<float>(dice_.Uniform(slider->minValue, slider->maxValue)));
    }
}

}  // namespace qr::players
