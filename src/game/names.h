// The game's words, in one place: the scene names, the operations the buttons are bound to, the
// animator parameters and the sprites the hosts draw. The scenes bind with these, the components
// load scenes by them, and the bot, the benchmark's player, the window's input routing and the
// tests look buttons up by them, so a misspelt name fails to compile instead of failing a script.
//
// Depends on nothing. The nine room objects' own words (their response operations) are in
// game/room_object_names.h, beside the rest of each object's row.
#pragma once

namespace qr {

// ---- Scenes, loaded by name.
inline constexpr const char* kLaunchScene = "Launch";
inline constexpr const char* kMenuScene = "Menu";
inline constexpr const char* kMainScene = "Main";

// ---- Operations a button can be bound to (ButtonBinding::operation).
namespace op {
// The level ("Main").
inline constexpr const char* kDecoy = "fakeButClick";   // argument: room-object index
inline constexpr const char* kPauseGame = "PauseGame";  // argument: "true" pauses, "false" resumes
inline constexpr const char* kFinishLevel = "FinishLevel";
inline constexpr const char* kViewX3Ad = "ViewX3Ad";
inline constexpr const char* kRestartLevel = "RestartLevel";
inline constexpr const char* kGoToMenu = "GoToMenu";
inline constexpr const char* kCloseYouEarnedX3 = "CloseYouEarnedX3";
// The menu ("Menu").
inline constexpr const char* kPlay = "Play";
inline constexpr const char* kShop = "Shop";
inline constexpr const char* kSettings = "Settings";
inline constexpr const char* kShowRulesAgain = "ShowRulesAgain";
inline constexpr const char* kExitRulesPan = "ExitRulesPan";
inline constexpr const char* kCloseInternetTab = "CloseInternetTab";
inline constexpr const char* kResetProgress = "ResetProgress";
inline constexpr const char* kRestartSavings = "RestartSavings";
inline constexpr const char* kCancelReset = "CancelReset";
inline constexpr const char* kCloseShop = "CloseShop";
inline constexpr const char* kPaletteDone = "PaletteDone";  // the colour picker's Done
inline constexpr const char* kFurniture = "Furniture";      // argument: furniture slot 0..5
inline constexpr const char* kCloseSettings = "CloseSettings";
inline constexpr const char* kSaveACopy = "SaveACopy";
inline constexpr const char* kLoadACopy = "LoadACopy";
inline constexpr const char* kConfirmLoadCopy = "ConfirmLoadCopy";  // the copy question's yes
inline constexpr const char* kCancelLoadCopy = "CancelLoadCopy";    // and its no
inline constexpr const char* kCloseCopyNote = "CloseCopyNote";
inline constexpr const char* kRateIt = "RateIt";
inline constexpr const char* kRateLater = "RateLater";
}  // namespace op

// Arguments of PauseGame.
namespace arg {
inline constexpr const char* kTrue = "true";
inline constexpr const char* kFalse = "false";
}  // namespace arg

// ---- Animator parameters.
namespace anim {
inline constexpr const char* kUse = "Use";              // room objects, the chair, the camera
inline constexpr const char* kDisturbed = "Disturbed";  // the boss, at a decoy press
inline constexpr const char* kWakeUp = "WakeUp";        // the boss, at the level end
}  // namespace anim

// ---- Scene objects that someone besides their scene reads (the bot reads the coin labels).
namespace objects {
inline constexpr const char* kMenuCoins = "Coins";      // the menu's purse
inline constexpr const char* kShopCoins = "ShopCoins";  // the shop's purse
inline constexpr const char* kEndCoins = "CoinsText";   // the end panel's coins of the level
// The copy's question and note (headless --load-copy answers the one and reads the other).
inline constexpr const char* kCopyAskPan = "CopyAskPan";
inline constexpr const char* kCopyNotePan = "CopyNotePan";
inline constexpr const char* kCopyNoteText = "CopyNoteText";
}  // namespace objects

// ---- Pictures the hosts draw themselves (no files): the three coin heaps of the end panel, a
// tick and a coin.
namespace sprites {
inline constexpr const char* kSmallCoins = "small_coins";
inline constexpr const char* kMedCoins = "med_coins";
inline constexpr const char* kBigCoins = "big_coins";
inline constexpr const char* kTick = "tick";
inline constexpr const char* kCoin = "coin";
inline constexpr const char* kHeart = "heart";
}  // namespace sprites

// ---- Sounds the game asks for by name (the hosts map names to what they can play).
namespace clips {
inline constexpr const char* kWrong = "wrong";       // a decoy tap: a quiet object was disturbed
inline constexpr const char* kWakeUp = "wake_up";    // the level end: the boss gets up
inline constexpr const char* kUiClick = "ui_click";  // a tap on a panel's button
}  // namespace clips

// ---- Panels that, while shown, keep every control drawn beneath them from a tap, anywhere on the
// screen: a question or a notice the player answers first, a panel the player closes first. The
// hosts' input routing looks them up by these object names. The shop's "Not enough coins" goes
// away by itself and covers only the row it lies on, so it blocks only what it covers.
namespace panels {
inline constexpr const char* kModal[] = {
    // The menu.
    "RulesPan",
    "NoInternetTab",
    "ShopPan",
    "SettingsPan",
    "ResetConfirmPan",
    "RatePan",
    "CopyAskPan",
    "CopyNotePan",
    // The level.
    "PausePan",
    "LevelEndPanel",
    "YouGotx3Coins",
};
// Panels that come up slowly, so that what happens in the room as they show is seen first: the
// end panel fades in over the boss getting up.
inline constexpr const char* kSlowReveal[] = {"LevelEndPanel"};
}  // namespace panels

}  // namespace qr
