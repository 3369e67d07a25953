// The bot in the menu: it closes whatever notice is up (the rate prompt, no internet, the rules,
// a reset question), sometimes shops (buys furniture and colours it can afford and switches them
// on, sometimes tries one it cannot afford, picks a custom colour), sometimes opens the settings
// (a theme, a slider, close), and presses Play. It reads the purse and the prices off the labels,
// as a player would.
//
// Who calls it: the autoplay driver (players/autoplay.cpp): Enter() when the menu scene has
// started, Step() once between every two frames while it is the scene.
#pragma once

#include "app/players/bot_dice.h"
#include "engine/engine.h"
#include "engine/scene.h"
#include "engine/scene_query.h"
#include "engine/ui.h"

namespace qr::players {

class MenuVisitor {
public:
    MenuVisitor(const Engine& engine, const ButtonIndex& buttons, BotDice& dice);

    // A new visit: decide what to do in it.
    void Enter();

    // Look and maybe tap, at a player's pace.
    void Step(const Scene& scene);

private:
    struct Visit {
        double nextActionAt = 0.0;
        bool wantShop = false;
        bool shopVisited = false;
        int shopActionsLeft = 0;
        bool shopPressed = false;      // the shop's own coin label is up to date after a press
        Button* pressAgain = nullptr;  // a good just bought, to switch on or select
        bool pickCustomColour = false;
        bool wantSettings = false;
        bool settingsVisited = false;
        int settingsActionsLeft = 0;
    };

    [[nodiscard]] double RealNow() const { return engine_.time().realtimeSinceStartup; }
    [[nodiscard]] int Purse(const Scene& scene) const;
    void ShopPress(Button& button);
    void ShopStep(const Scene& scene, Button& close);
    void SettingsStep(const Scene& scene, Button& close);

    const Engine& engine_;
    const ButtonIndex& buttons_;
    BotDice& dice_;
    Visit visit_;
};

}  // namespace qr::players
