// The menu scene "Menu" as data: the room seen from the menu, the main screen (coins, play, shop,
// settings, rules, reset), the rules panel, the no-internet notice, the shop panel with its six
// furniture buttons and sixteen rows of nine colour slots, the settings panel, the reset
// confirmation and the rate prompt, plus the menu music.
//
// One controller object carries Menu, Shop and Settings; Settings' Start() is the scene's start.
// The rate prompt has its own always-active object, made after the controller so that its Start()
// sees the record the scene start has just reloaded. Prices are the texts of the price tags and
// slot colours the Image colours of the slot buttons: the shop reads both from here at run time.
//
// Layout is for the 540x960 reference screen, origin top left. The shop panel leaves the top of
// the screen to the room, so a colour being chosen can be seen on it; the colour picker sits at
// its left, beside the row it edits. Every tappable target is at least kFingerTarget square and
// every text at least kSmallestText (widgets.h). On a phone taller than the reference screen the
// top bar and the reset button keep to the top edge, Play, Shop and the shop panel to the bottom.
#include <array>
#include <cstddef>
#include <functional>
#include <string>

#include "engine/audio_source.h"
#include "engine/game_object.h"
#include "engine/scene.h"
#include "engine/ui.h"
#include "game/names.h"
#include "menu/menu.h"
#include "menu/shop.h"
#include "menu/shop_categories.h"
#include "room/room.h"
#include "scenes/game.h"
#include "scenes/widgets.h"
#include "settings/copies.h"
#include "settings/rate_the_app.h"
#include "settings/settings.h"

namespace qr {

namespace {

using namespace widgets;

// ---- Look

// Opaque: the menu's buttons beneath must not read through the goods.
constexpr Color kShopPanelColor{0.96f, 0.94f, 0.90f, 1.0f};
constexpr Color kDangerColor{0.82f, 0.30f, 0.27f, 1.0f};
constexpr Color kFurnitureButtonColor{0.86f, 0.80f, 0.70f, 1.0f};
constexpr Color kPriceTagColor{0.10f, 0.10f, 0.12f, 0.62f};
constexpr Color kNoticeColor{0.82f, 0.30f, 0.27f, 0.96f};
constexpr Color kOutlineColor{1.0f, 0.80f, 0.10f, 1.0f};
constexpr Color kShopHeaderColor{0.96f, 0.94f, 0.90f, 1.0f};
constexpr Color kSwatchEdgeColor{0.35f, 0.35f, 0.38f, 1.0f};
constexpr Color kUseMarkColor{0.16f, 0.56f, 0.30f, 1.0f};
// A shade darker than the shop, so the picker's sheet stands apart from the rows it lies over.
constexpr Color kPickerColor{0.88f, 0.86f, 0.82f, 1.0f};

// ---- Shop layout: every swatch a finger's width; a category's nine slots in two lines, five
// and four, each swatch with its price or tick beneath.
constexpr Rect kShopViewport{{270.0f, 638.0f}, {540.0f, 644.0f}};  // under the header, to the bottom
constexpr float kSwatchSide = kFingerTarget;
constexpr float kSwatchPitch = 84.0f;
constexpr std::size_t kSwatchesPerLine = 5;
constexpr float kSwatchLinePitch = 104.0f;  // a swatch and its price tag
constexpr float kFurnitureTop = 372.0f;
constexpr float kFurniturePitchY = 94.0f;
constexpr float kFirstColorRowTop = kFurnitureTop + kFurniturePitchY + 56.0f;
constexpr float kColorRowPitch = 40.0f + 2.0f * kSwatchLinePitch + 14.0f;

// ---- Goods

struct FurnitureGood {
    const char* label;
    const char* price;
};
// Item 1 replaces the standard television, item 4 the standard lamp.
constexpr std::array<FurnitureGood, kFurnitureCount> kFurnitureGoods = {{
    {"Bookcase", "150"},
    {"Flat TV", "400"},
    {"Plant", "200"},
    {"Painting", "250"},
    {"Floor lamp", "450"},
    {"Aquarium", "600"},
}};

// Slot 0 is free (every category owns it from the start); the others rise with the slot.
constexpr std::array<const char*, kColorSlotCount> kSlotPrices = {"0", "20", "30", "40", "55", "70", "85", "100", "120"};

// The starting colour of each category, in shop order: a calm, warm room.
constexpr std::array<Color, kCategoryCount> kStartingColors = {{
    {0.87f, 0.82f, 0.74f, 1.0f},  // walls: warm beige
    {0.55f, 0.38f, 0.24f, 1.0f},  // floor: oak
    {0.95f, 0.94f, 0.90f, 1.0f},  // ceiling: off-white
    {0.92f, 0.90f, 0.86f, 1.0f},  // plinth: chalk
    {0.45f, 0.30f, 0.20f, 1.0f},  // table: walnut
    {0.20f, 0.45f, 0.50f, 1.0f},  // curtains: deep teal
    {0.80f, 0.80f, 0.82f, 1.0f},  // fan: light grey
    {0.96f, 0.90f, 0.75f, 1.0f},  // top lamp: cream
    {0.72f, 0.58f, 0.32f, 1.0f},  // low lamp: brass
    {0.55f, 0.18f, 0.22f, 1.0f},  // armchair: burgundy
    {0.35f, 0.22f, 0.15f, 1.0f},  // armrest: dark wood
    {0.15f, 0.15f, 0.17f, 1.0f},  // clock: soft black
    {0.70f, 0.55f, 0.38f, 1.0f},  // shelf: pine
    {0.78f, 0.68f, 0.55f, 1.0f},  // door: white oak
    {0.20f, 0.25f, 0.45f, 1.0f},  // carpet: navy
    {0.50f, 0.56f, 0.50f, 1.0f},  // locker: grey-green
}};

// Slots 1 to 7 of every category: one palette that sits well with the starting colours.
constexpr std::array<Color, 7> kPalette = {{
    {0.56f, 0.66f, 0.54f, 1.0f},  // sage
    {0.45f, 0.58f, 0.72f, 1.0f},  // dusty blue
    {0.76f, 0.45f, 0.33f, 1.0f},  // terracotta
    {0.86f, 0.70f, 0.32f, 1.0f},  // mustard
    {0.66f, 0.58f, 0.76f, 1.0f},  // lavender
    {0.30f, 0.31f, 0.34f, 1.0f},  // charcoal
    {0.80f, 0.52f, 0.56f, 1.0f},  // rose
}};

// Slot 8, the custom slot, starts silver; the colour picker takes it anywhere from there.
constexpr Color kCustomSlotColor{0.82f, 0.82f, 0.84f, 1.0f};

[[nodiscard]] Color SlotColorOf(std::size_t row, std::size_t slot) {
    if (slot == 0) {
        return kStartingColors[row];
    }
    if (slot == kCustomColorSlot) {
        return kCustomSlotColor;
    }
    return kPalette[slot - 1];
}

GameObject& MakeTick(Scene& scene, GameObject& owner, Rect rect) {
    GameObject& tick = MakeObject(scene, owner.name() + "Tick", &owner, rect);
    Image& image = tick.AddComponent<Image>(kWhite);
    image.sprite = sprites::kTick;
    tick.SetActive(false);
    return tick;
}

GameObject& MakePriceTag(Scene& scene, GameObject& owner, Rect rect, const char* price, float size) {
    GameObject& tag = MakeObject(scene, owner.name() + "Price", &owner, rect);
    tag.AddComponent<Image>(kPriceTagColor, ImageShape::Rounded);
    Text& text = tag.AddComponent<Text>(price, size);
    text.color = kWhite;
    return tag;
}

// ---- The parts of the scene

struct Controller {
    Menu* menu = nullptr;
    Shop* shop = nullptr;
    Settings* settings = nullptr;
    Copies* copies = nullptr;
};

void BuildMainScreen(Scene& scene, const Controller& c) {
    GameObject& screen = MakeObject(scene, "MainScreen", nullptr, Rect{{270.0f, 480.0f}, {540.0f, 960.0f}});

    GameObject& bar = MakePanel(scene, "TopBar", &screen, Rect{{270.0f, 50.0f}, {540.0f, 100.0f}}, kBarColor);
    bar.anchor = Anchor::Top;
    GameObject& coin = MakeObject(scene, "CoinIcon", &bar, Rect{{215.0f, 50.0f}, {36.0f, 36.0f}});
    coin.AddComponent<Image>(kWhite).sprite = sprites::kCoin;
    c.menu->Coins =
        &MakeLabel(scene, objects::kMenuCoins, &bar, Rect{{290.0f, 50.0f}, {120.0f, 48.0f}}, "0", 32.0f, kWhite, TextAlign::Left);

    Menu* menu = c.menu;
    MakeButton(scene, "RulesButton", &bar, Rect{{66.0f, 50.0f}, {112.0f, kFingerTarget}}, kButtonColor, "Rules", 24.0f,
               op::kShowRulesAgain, "", [menu] { menu->ShowRulesAgain(); });
    MakeButton(scene, "SettingsButton", &bar, Rect{{470.0f, 50.0f}, {128.0f, kFingerTarget}}, kButtonColor, "Settings", 24.0f,
               op::kSettings, "", [menu] { menu->Settings(); });
    Button& play = MakeButton(scene, "PlayButton", &screen, Rect{{270.0f, 770.0f}, {320.0f, 96.0f}}, kPlayColor, "Play", 44.0f,
                              op::kPlay, "", [menu] { menu->Play(); });
    play.gameObject().anchor = Anchor::Bottom;
    Button& shop = MakeButton(scene, "ShopButton", &screen, Rect{{270.0f, 880.0f}, {240.0f, 76.0f}}, kButtonColor, "Shop", 32.0f,
                              op::kShop, "", [menu] { menu->Shop(); });
    shop.gameObject().anchor = Anchor::Bottom;
    // Far from Shop and Play, under the rules: a slip of the thumb there only opens the question.
    Button& reset = MakeButton(scene, "ResetButton", &screen, Rect{{90.0f, 148.0f}, {164.0f, kFingerTarget}}, kQuietColor,
                               "Reset progress", kSmallestText, op::kResetProgress, "", [menu] { menu->ResetProgress(); });
    reset.gameObject().anchor = Anchor::Top;
}

void BuildRulesPanel(Scene& scene, const Controller& c) {
    GameObject& panel = MakePanel(scene, "RulesPan", nullptr, Rect{{270.0f, 480.0f}, {490.0f, 640.0f}}, kPanelColor);
    panel.SetActive(false);
    c.menu->RulesPan = &panel;

    MakeLabel(scene, "RulesTitle", &panel, Rect{{270.0f, 210.0f}, {440.0f, 50.0f}}, "How to play", 34.0f);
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
        MakeLabel(scene, "RulesLine" + std::to_string(i), &panel,
                  Rect{{270.0f, 258.0f + 37.0f * static_cast<float>(i)}, {460.0f, 34.0f}}, kLines[i], 19.0f);
    }
    Menu* menu = c.menu;
    MakeButton(scene, "RulesOk", &panel, Rect{{270.0f, 730.0f}, {220.0f, kFingerTarget}}, kPlayColor, "Got it", 30.0f,
               op::kExitRulesPan, "", [menu] { menu->ExitRulesPan(); });
}

void BuildNoInternetTab(Scene& scene, const Controller& c) {
    GameObject& tab = MakePanel(scene, "NoInternetTab", nullptr, Rect{{270.0f, 480.0f}, {450.0f, 270.0f}}, kPanelColor);
    tab.SetActive(false);
    c.menu->NoInternetTab = &tab;

    MakeLabel(scene, "NoInternetTitle", &tab, Rect{{270.0f, 395.0f}, {420.0f, 44.0f}}, "No internet connection", 28.0f);
    MakeLabel(scene, "NoInternetLine0", &tab, Rect{{270.0f, 445.0f}, {420.0f, 34.0f}}, "Coins from a level are cut", 20.0f);
    MakeLabel(scene, "NoInternetLine1", &tab, Rect{{270.0f, 478.0f}, {420.0f, 34.0f}}, "to a quarter while offline.", 20.0f);
    Menu* menu = c.menu;
    MakeButton(scene, "NoInternetOk", &tab, Rect{{270.0f, 560.0f}, {160.0f, kFingerTarget}}, kButtonColor, "OK", 28.0f,
               op::kCloseInternetTab, "", [menu] { menu->CloseInternetTab(); });
}

// A swatch this light would melt into the panel without an edge.
[[nodiscard]] bool IsLight(Color c) { return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b > 0.78f; }

void BuildShopPanel(Scene& scene, const Controller& c, const Room& room) {
    Shop* shop = c.shop;
    // The panel covers the lower three quarters; the room stays in sight above it. Its goods
    // scroll under a fixed header: sixteen rows of thumb-sized swatches do not fit one screen.
    GameObject& panel = MakePanel(scene, "ShopPan", nullptr, Rect{{270.0f, 600.0f}, {540.0f, 720.0f}}, kShopPanelColor);
    panel.anchor = Anchor::Bottom;
    panel.SetActive(false);
    shop->ShopPan = &panel;
    c.menu->ShopPan = &panel;

    GameObject& content = MakeObject(scene, "ShopContent", &panel, kShopViewport);
    ScrollView& scroll = content.AddComponent<ScrollView>();
    scroll.viewport = kShopViewport;

    // Furniture: two rows of three buttons, label on top, price tag below; the tick in the corner.
    for (std::size_t i = 0; i < kFurnitureCount; ++i) {
        const float x = 94.0f + 176.0f * static_cast<float>(i % 3);
        const float y = kFurnitureTop + kFurniturePitchY * static_cast<float>(i / 3);
        GameObject& button = MakeObject(scene, "Furniture" + std::to_string(i), &content, Rect{{x, y}, {164.0f, 84.0f}});
        button.AddComponent<Image>(kFurnitureButtonColor, ImageShape::Rounded);
        const int id = static_cast<int>(i);
        button.AddComponent<Button>().Bind(op::kFurniture, std::to_string(i), [shop, id] { shop->Furniture(id); });
        MakeLabel(scene, button.name() + "Label", &button, Rect{{x, y - 18.0f}, {156.0f, 30.0f}}, kFurnitureGoods[i].label,
                  22.0f);
        shop->furnitureTick[i] = &MakeTick(scene, button, Rect{{x + 58.0f, y + 18.0f}, {26.0f, 26.0f}});
        shop->furniturePrice[i] =
            &MakePriceTag(scene, button, Rect{{x, y + 20.0f}, {80.0f, 30.0f}}, kFurnitureGoods[i].price, 20.0f);
        // Where the price was, once bought: the item is used only at the next press.
        GameObject& mark =
            MakePanel(scene, button.name() + "UseMark", &button, Rect{{x, y + 20.0f}, {120.0f, 30.0f}}, kPlayColor);
        mark.AddComponent<Text>("Tap to use", kSmallestText).color = kWhite;
        mark.SetActive(false);
        shop->furnitureUseMark[i] = &mark;
    }
    shop->additiveFurniture = room.furniture;
    shop->OldTV = room.oldTV;
    shop->OldLamp = room.oldLamp;

    // Colours: a row per category, its name above nine swatches. A swatch's own Image colour is
    // its slot's colour; under it sits its price tag or, once chosen, its tick (never both), so
    // the colour itself is never hidden.
    for (std::size_t row = 0; row < kShopCategories.size(); ++row) {
        const ShopCategory& category = kShopCategories[row];
        const std::string operation(category.operation);
        const float top = kFirstColorRowTop + kColorRowPitch * static_cast<float>(row);
        Text& rowLabel = MakeLabel(scene, operation + "Label", &content, Rect{{210.0f, top + 14.0f}, {360.0f, 28.0f}},
                                   std::string(category.label), 20.0f, kInk, TextAlign::Left);

        Shop::ColorRow& shopRow = shop->colorRows[row];
        shopRow.label = &rowLabel.gameObject();
        shopRow.material = &RoomMaterial(scene.engine(), category.category);
        const auto operationOfRow = kShopColorOperations[row];
        for (std::size_t slot = 0; slot < kColorSlotCount; ++slot) {
            const float x = 102.0f + kSwatchPitch * static_cast<float>(slot % kSwatchesPerLine);
            const float lineTop = top + 40.0f + kSwatchLinePitch * static_cast<float>(slot / kSwatchesPerLine);
            const float y = lineTop + kSwatchSide * 0.5f;
            const Color colour = SlotColorOf(row, slot);
            GameObject& swatch =
                MakeObject(scene, operation + "Slot" + std::to_string(slot), &content, Rect{{x, y}, {kSwatchSide, kSwatchSide}});
            swatch.AddComponent<Image>(colour, ImageShape::Rounded);
            if (IsLight(colour)) {
                Outline& edge = swatch.AddComponent<Outline>();
                edge.effectColor = kSwatchEdgeColor;
                edge.width = 2.0f;
            }
            const int id = static_cast<int>(slot);
            swatch.AddComponent<Button>().Bind(operation, std::to_string(slot),
                                               [shop, operationOfRow, id] { (shop->*operationOfRow)(id); });
            if (slot == kCustomColorSlot) {
                MakeLabel(scene, swatch.name() + "Mark", &swatch, Rect{{x, y}, {kSwatchSide, kSwatchSide}}, "+", 24.0f);
            }
            const Rect under{{x, lineTop + kSwatchSide + 14.0f}, {kSwatchSide, 24.0f}};
            shopRow.ticks.push_back(&MakeTick(scene, swatch, under));
            shopRow.prices.push_back(&MakePriceTag(scene, swatch, under, kSlotPrices[slot], kSmallestText));
            // Once bought: a green edge round the swatch and a word on the row's name line, until
            // it is pressed. Under the swatch a word at a finger's text size would run into its
            // neighbours'; two slots waiting at once say it in the same place.
            GameObject& mark = MakeLabel(scene, swatch.name() + "UseMark", &swatch, Rect{{465.0f, top + 14.0f}, {130.0f, 28.0f}},
                                         "Tap to use", kSmallestText, kUseMarkColor)
                                   .gameObject();
            Outline& edge = MakeObject(scene, swatch.name() + "UseEdge", &mark, Rect{{x, y}, {kSwatchSide, kSwatchSide}})
                                .AddComponent<Outline>();
            edge.effectColor = kUseMarkColor;
            edge.width = 3.0f;
            mark.SetActive(false);
            shopRow.useMarks.push_back(&mark);
        }
    }
    scroll.Adopt();
    shop->goods = &scroll;

    // The header stays put over the scrolling goods, and covers whatever of them slides under it;
    // its title, purse and close button come after it, on top.
    MakePanel(scene, "ShopHeader", &panel, Rect{{270.0f, 278.0f}, {540.0f, 76.0f}}, kShopHeaderColor, ImageShape::Rect);
    MakeLabel(scene, "ShopTitle", &panel, Rect{{70.0f, 278.0f}, {120.0f, 40.0f}}, "Shop", 30.0f);
    GameObject& coin = MakeObject(scene, "ShopCoinIcon", &panel, Rect{{222.0f, 278.0f}, {28.0f, 28.0f}});
    coin.AddComponent<Image>(kWhite).sprite = sprites::kCoin;
    shop->CoinsText = &MakeLabel(scene, objects::kShopCoins, &panel, Rect{{292.0f, 278.0f}, {110.0f, 40.0f}}, "0", 26.0f, kInk,
                                 TextAlign::Left);
    MakeButton(scene, "ShopClose", &panel, Rect{{470.0f, 278.0f}, {120.0f, kFingerTarget}}, kButtonColor, "Close", 24.0f,
               op::kCloseShop, "", [shop] { shop->CloseShop(); });

    // The refusal notice, over the furniture row.
    GameObject& notice = MakePanel(scene, "CantBuyItem", &panel, Rect{{270.0f, 418.0f}, {420.0f, 74.0f}}, kNoticeColor);
    MakeLabel(scene, "CantBuyText", &notice, Rect{{270.0f, 418.0f}, {400.0f, 50.0f}}, "Not enough coins", 28.0f, kWhite);
    notice.SetActive(false);
    shop->CantBuyItem = &notice;

    // The colour picker: a sheet on the left, beside the row it edits (the shop keeps it there
    // as the goods scroll), with the row's name on top and Done under it. Every row's slot 8 (on
    // the right of its second line, showing the colour being picked), the top bar and the header's
    // close button stay in sight and in reach. The wheel takes the top of the picker itself; the
    // picked colour shows in the strip beneath. Hidden until a slot 8 is chosen. The sheet is no
    // taller than a row's two lines leave of the goods' view, Done a finger's size included.
    GameObject& picker =
        MakePanel(scene, "ColorPicker", &panel, Rect{{134.0f, 454.0f}, {234.0f, 268.0f}}, kPickerColor, ImageShape::Rect);
    ColorPicker& colorPicker = picker.AddComponent<ColorPicker>();
    colorPicker.color = kCustomSlotColor;
    colorPicker.onColorPicked.Subscribe([shop](Color) { shop->ClickPalette(); });
    GameObject& preview = MakeObject(scene, "PalettePreview", &picker, Rect{{134.0f, 567.0f}, {194.0f, 30.0f}});
    shop->palettePreview = &preview.AddComponent<Image>(kCustomSlotColor, ImageShape::Rounded);
    Outline& previewEdge = preview.AddComponent<Outline>();
    previewEdge.effectColor = kSwatchEdgeColor;
    previewEdge.width = 2.0f;
    GameObject& titleStrip =
        MakePanel(scene, "PaletteTitleStrip", &picker, Rect{{134.0f, 301.0f}, {234.0f, 40.0f}}, kPickerColor, ImageShape::Rect);
    shop->paletteTitle = &MakeLabel(scene, "PaletteTitle", &titleStrip, Rect{{134.0f, 301.0f}, {214.0f, 36.0f}}, "Colour", 20.0f);
    GameObject& doneStrip =
        MakePanel(scene, "PaletteDoneStrip", &picker, Rect{{134.0f, 628.0f}, {234.0f, 80.0f}}, kPickerColor, ImageShape::Rect);
    MakeButton(scene, "PaletteDone", &doneStrip, Rect{{134.0f, 628.0f}, {140.0f, kFingerTarget}}, kPlayColor, "Done", 24.0f,
               op::kPaletteDone, "", [shop] { shop->PaletteDone(); });
    picker.SetActive(false);
    shop->palette = &colorPicker;
}

void BuildSettingsPanel(Scene& scene, const Controller& c) {
    Settings* settings = c.settings;
    GameObject& panel = MakePanel(scene, "SettingsPan", nullptr, Rect{{270.0f, 480.0f}, {480.0f, 760.0f}}, kPanelColor);
    panel.SetActive(false);
    settings->SettingsPan = &panel;
    c.menu->SettingsPan = &panel;

    MakeLabel(scene, "SettingsTitle", &panel, Rect{{270.0f, 200.0f}, {420.0f, 50.0f}}, "Settings", 34.0f);
    MakeLabel(scene, "ThemeLabel", &panel, Rect{{270.0f, 255.0f}, {420.0f, 36.0f}}, "Button colour", 22.0f);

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
        MakeLabel(scene, name + "Label", &panel, Rect{{130.0f, row.y}, {160.0f, 36.0f}}, row.label, 24.0f, kInk, TextAlign::Left);
        Text& value = MakeLabel(scene, name + "Value", &panel, Rect{{430.0f, row.y}, {90.0f, 36.0f}}, "1.00", 24.0f, kInk,
                                TextAlign::Right);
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
    MakeButton(scene, "SaveCopyButton", &panel, Rect{{150.0f, 716.0f}, {210.0f, kFingerTarget}}, kButtonColor, "Save a copy",
               24.0f, op::kSaveACopy, "", [copies] { copies->SaveACopy(); });
    MakeButton(scene, "LoadCopyButton", &panel, Rect{{390.0f, 716.0f}, {210.0f, kFingerTarget}}, kButtonColor, "Load a copy",
               24.0f, op::kLoadACopy, "", [copies] { copies->LoadACopy(); });

    MakeButton(scene, "SettingsClose", &panel, Rect{{270.0f, 810.0f}, {220.0f, kFingerTarget}}, kButtonColor, "Close", 28.0f,
               op::kCloseSettings, "", [settings] { settings->CloseSettings(); });
}

// The copy's question and the copy's note, above every other panel: a copy handed over at the
// menu's start (--load-copy, a drop) comes up over the rules or the rate prompt.
void BuildCopyPanels(Scene& scene, const Controller& c) {
    Copies* copies = c.copies;
    GameObject& ask = MakePanel(scene, objects::kCopyAskPan, nullptr, Rect{{270.0f, 480.0f}, {500.0f, 330.0f}}, kPanelColor);
    ask.SetActive(false);
    copies->AskPan = &ask;
    MakeLabel(scene, "CopyAskTitle", &ask, Rect{{270.0f, 375.0f}, {470.0f, 70.0f}}, "Replace this room's progress with the copy?",
              24.0f);
    copies->AskDetail = &MakeLabel(scene, "CopyAskDetail", &ask, Rect{{270.0f, 455.0f}, {470.0f, 70.0f}}, "", 20.0f);
    MakeButton(scene, "CopyAskYes", &ask, Rect{{170.0f, 570.0f}, {170.0f, kFingerTarget}}, kDangerColor, "Yes", 26.0f,
               op::kConfirmLoadCopy, "", [copies] { copies->ConfirmLoadCopy(); });
    MakeButton(scene, "CopyAskNo", &ask, Rect{{370.0f, 570.0f}, {170.0f, kFingerTarget}}, kButtonColor, "No", 26.0f,
               op::kCancelLoadCopy, "", [copies] { copies->CancelLoadCopy(); });

    GameObject& note = MakePanel(scene, objects::kCopyNotePan, nullptr, Rect{{270.0f, 480.0f}, {500.0f, 330.0f}}, kPanelColor);
    note.SetActive(false);
    copies->NotePan = &note;
    copies->NoteText = &MakeLabel(scene, objects::kCopyNoteText, &note, Rect{{270.0f, 430.0f}, {460.0f, 170.0f}}, "", 20.0f);
    MakeButton(scene, "CopyNoteOk", &note, Rect{{270.0f, 575.0f}, {160.0f, kFingerTarget}}, kButtonColor, "OK", 28.0f,
               op::kCloseCopyNote, "", [copies] { copies->CloseCopyNote(); });
}

void BuildResetConfirmation(Scene& scene, const Controller& c) {
    GameObject& panel = MakePanel(scene, "ResetConfirmPan", nullptr, Rect{{270.0f, 480.0f}, {450.0f, 290.0f}}, kPanelColor);
    panel.SetActive(false);
    c.menu->ResetConfirmPan = &panel;

    MakeLabel(scene, "ResetTitle", &panel, Rect{{270.0f, 390.0f}, {420.0f, 44.0f}}, "Reset all progress?", 28.0f);
    MakeLabel(scene, "ResetLine0", &panel, Rect{{270.0f, 440.0f}, {420.0f, 32.0f}}, "Coins, furniture and colours", 20.0f);
    MakeLabel(scene, "ResetLine1", &panel, Rect{{270.0f, 472.0f}, {420.0f, 32.0f}}, "bought so far will be lost.", 20.0f);
    Menu* menu = c.menu;
    MakeButton(scene, "ResetYes", &panel, Rect{{170.0f, 560.0f}, {170.0f, kFingerTarget}}, kDangerColor, "Reset", 26.0f,
               op::kRestartSavings, "", [menu] { menu->ConfirmReset(); });
    MakeButton(scene, "ResetNo", &panel, Rect{{370.0f, 560.0f}, {170.0f, kFingerTarget}}, kButtonColor, "Cancel", 26.0f,
               op::kCancelReset, "", [menu] { menu->CancelReset(); });
}

void BuildRatePrompt(Scene& scene, GameContext& context, const Controller& c) {
    GameObject& holder = scene.CreateObject("RateTheApp");
    RateTheApp& rate = holder.AddComponent<RateTheApp>();
    rate.saveData = &context.record;
    rate.storePageUrl = context.settings.storePageUrl;
    rate.shop = c.shop;

    GameObject& panel = MakePanel(scene, "RatePan", &holder, Rect{{270.0f, 480.0f}, {460.0f, 380.0f}}, kPanelColor);
    panel.SetActive(false);
    rate.RatePan = &panel;

    MakeLabel(scene, "RateTitle", &panel, Rect{{270.0f, 355.0f}, {430.0f, 44.0f}}, "Enjoying Quiet Room?", 28.0f);
    MakeLabel(scene, "RateLine0", &panel, Rect{{270.0f, 405.0f}, {430.0f, 32.0f}}, "Rate it in the store", 20.0f);
    MakeLabel(scene, "RateLine1", &panel, Rect{{270.0f, 437.0f}, {430.0f, 32.0f}}, "and get 2000 coins.", 20.0f);
    RateTheApp* prompt = &rate;
    MakeButton(scene, "RateNow", &panel, Rect{{270.0f, 515.0f}, {260.0f, kFingerTarget}}, kPlayColor, "Rate now", 28.0f,
               op::kRateIt, "", [prompt] { prompt->RateIt(); });
    MakeButton(scene, "RateLaterButton", &panel, Rect{{270.0f, 605.0f}, {200.0f, kFingerTarget}}, kQuietColor, "Later", 24.0f,
               op::kRateLater, "", [prompt] { prompt->RateLater(); });
}

}  // namespace

void BuildMenuScene(Scene& scene, GameContext& context) {
    const Room room = BuildRoom(scene);

    // The controller first: its components are wired as the panels are made, and it must be
    // attached before RateTheApp so that the scene start runs first.
    GameObject& controllerObject = scene.CreateObject("MenuController");
    Controller c;
    c.menu = &controllerObject.AddComponent<Menu>();
    c.shop = &controllerObject.AddComponent<Shop>();
    c.settings = &controllerObject.AddComponent<Settings>();
    c.copies = &controllerObject.AddComponent<Copies>();

    c.menu->saveData = &context.record;
    c.menu->shop = c.shop;
    c.menu->additiveFurniture = room.furniture;
    c.menu->OldTV = room.oldTV;
    c.menu->OldLamp = room.oldLamp;
    c.shop->saveData = &context.record;
    c.shop->folder = context.settings.folder;
    c.shop->save = &context.save;
    c.settings->saveData = &context.record;
    c.settings->folder = context.settings.folder;
    c.settings->save = &context.save;
    c.settings->ColorsAvailable = kThemeColors;
    c.settings->menu = c.menu;
    c.copies->saveData = &context.record;
    c.copies->folder = context.settings.folder;
    c.copies->save = &context.save;
    Settings* settings = c.settings;
    c.menu->fillSettings = [settings] { settings->UpdateSettings(); };

    BuildMainScreen(scene, c);
    BuildShopPanel(scene, c, room);
    BuildSettingsPanel(scene, c);
    BuildRulesPanel(scene, c);
    BuildNoInternetTab(scene, c);
    BuildResetConfirmation(scene, c);
    BuildRatePrompt(scene, context, c);
    BuildCopyPanels(scene, c);
    AddSaveNotice(scene, context.save);

    GameObject& music = scene.CreateObject("MenuMusic");
    AudioSource& source = music.AddComponent<AudioSource>("menu_music", true);
    source.isMusic = true;
    source.Play();
    c.settings->MusicSource = &source;
    AddUiClicks(scene);

    // Every other sound of the menu follows the sound volume: the room's and the clicks.
    for (AudioSource* effect : scene.FindComponents<AudioSource>()) {
        if (effect != &source) {
            c.settings->SoundSources.push_back(effect);
        }
    }
}

}  // namespace qr
