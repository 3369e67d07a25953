// The shop panel of the menu scene as data: six furniture buttons and sixteen rows of nine colour
// slots scrolling under a fixed header (title, purse, close), the refusal notice and the colour
// picker. Prices are the texts of the price tags and slot colours the Image colours of the slot
// buttons: the shop reads both from here at run time.
//
// Layout is for the 540x960 reference screen, origin top left. The panel leaves the top of the
// screen to the room, so a colour being chosen can be seen on it; the colour picker sits at its
// left, beside the row it edits. Every tappable target is at least kFingerTarget square and every
// text at least kSmallestText (blocks/widgets.h). On a phone taller than the reference screen the
// panel keeps to the bottom edge.
#include "menu/shop_panel.h"

#include <array>
#include <cstddef>
#include <string>

#include "blocks/widgets.h"
#include "engine/game_object.h"
#include "engine/scene.h"
#include "engine/ui.h"
#include "game/names.h"
#include "menu/menu.h"
#include "menu/shop.h"
#include "menu/shop_categories.h"

namespace qr {

namespace {

using namespace widgets;

// ---- Look

// Opaque: the menu's buttons beneath must not read through the goods.
constexpr Color kShopPanelColor{0.96f, 0.94f, 0.90f, 1.0f};
constexpr Color kFurnitureButtonColor{0.86f, 0.80f, 0.70f, 1.0f};
constexpr Color kPriceTagColor{0.10f, 0.10f, 0.12f, 0.62f};
constexpr Color kNoticeColor{0.82f, 0.30f, 0.27f, 0.96f};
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

// A swatch this light would melt into the panel without an edge.
[[nodiscard]] bool IsLight(Color c) { return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b > 0.78f; }

}  // namespace

void BuildShopPanel(Scene& scene, Menu& menu, Shop& shopComponent, const Room& room) {
    Shop* shop = &shopComponent;
    // The panel covers the lower three quarters; the room stays in sight above it. Its goods
    // scroll under a fixed header: sixteen rows of thumb-sized swatches do not fit one screen.
    GameObject& panel =
        MakePanel(scene, {.name = "ShopPan", .rect = Rect{{270.0f, 600.0f}, {540.0f, 720.0f}}, .fill = kShopPanelColor});
    panel.anchor = Anchor::Bottom;
    panel.SetActive(false);
    shop->ShopPan = &panel;
    menu.ShopPan = &panel;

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
        MakeLabel(scene, {.name = button.name() + "Label",
                          .parent = &button,
                          .rect = Rect{{x, y - 18.0f}, {156.0f, 30.0f}},
                          .text = kFurnitureGoods[i].label,
                          .size = 22.0f});
        shop->furnitureTick[i] = &MakeTick(scene, button, Rect{{x + 58.0f, y + 18.0f}, {26.0f, 26.0f}});
        shop->furniturePrice[i] =
            &MakePriceTag(scene, button, Rect{{x, y + 20.0f}, {80.0f, 30.0f}}, kFurnitureGoods[i].price, 20.0f);
        // Where the price was, once bought: the item is used only at the next press.
        GameObject& mark = MakePanel(scene, {.name = button.name() + "UseMark",
                                             .parent = &button,
                                             .rect = Rect{{x, y + 20.0f}, {120.0f, 30.0f}},
                                             .fill = kPlayColor});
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
        Text& rowLabel = MakeLabel(scene, {.name = operation + "Label",
                                           .parent = &content,
                                           .rect = Rect{{210.0f, top + 14.0f}, {360.0f, 28.0f}},
                                           .text = std::string(category.label),
                                           .size = 20.0f,
                                           .align = TextAlign::Left});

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
                MakeLabel(scene, {.name = swatch.name() + "Mark",
                                  .parent = &swatch,
                                  .rect = Rect{{x, y}, {kSwatchSide, kSwatchSide}},
                                  .text = "+",
                                  .size = 24.0f});
            }
            const Rect under{{x, lineTop + kSwatchSide + 14.0f}, {kSwatchSide, 24.0f}};
            shopRow.ticks.push_back(&MakeTick(scene, swatch, under));
            shopRow.prices.push_back(&MakePriceTag(scene, swatch, under, kSlotPrices[slot], kSmallestText));
            // Once bought: a green edge round the swatch and a word on the row's name line, until
            // it is pressed. Under the swatch a word at a finger's text size would run into its
            // neighbours'; two slots waiting at once say it in the same place.
            GameObject& mark = MakeLabel(scene, {.name = swatch.name() + "UseMark",
                                                 .parent = &swatch,
                                                 .rect = Rect{{465.0f, top + 14.0f}, {130.0f, 28.0f}},
                                                 .text = "Tap to use",
                                                 .size = kSmallestText,
                                                 .color = kUseMarkColor})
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
    MakePanel(scene, {.name = "ShopHeader",
                      .parent = &panel,
                      .rect = Rect{{270.0f, 278.0f}, {540.0f, 76.0f}},
                      .fill = kShopHeaderColor,
                      .shape = ImageShape::Rect});
    MakeLabel(
        scene,
        {.name = "ShopTitle", .parent = &panel, .rect = Rect{{70.0f, 278.0f}, {120.0f, 40.0f}}, .text = "Shop", .size = 30.0f});
    GameObject& coin = MakeObject(scene, "ShopCoinIcon", &panel, Rect{{222.0f, 278.0f}, {28.0f, 28.0f}});
    coin.AddComponent<Image>(kWhite).sprite = sprites::kCoin;
    shop->CoinsText = &MakeLabel(scene, {.name = objects::kShopCoins,
                                         .parent = &panel,
                                         .rect = Rect{{292.0f, 278.0f}, {110.0f, 40.0f}},
                                         .text = "0",
                                         .size = 26.0f,
                                         .align = TextAlign::Left});
    MakeButton(scene, {.name = "ShopClose",
                       .parent = &panel,
                       .rect = Rect{{470.0f, 278.0f}, {120.0f, kFingerTarget}},
                       .label = "Close",
                       .size = 24.0f,
                       .bind = {op::kCloseShop, "", [shop] { shop->CloseShop(); }}});

    // The refusal notice, over the furniture row.
    GameObject& notice = MakePanel(
        scene, {.name = "CantBuyItem", .parent = &panel, .rect = Rect{{270.0f, 418.0f}, {420.0f, 74.0f}}, .fill = kNoticeColor});
    MakeLabel(scene, {.name = "CantBuyText",
                      .parent = &notice,
                      .rect = Rect{{270.0f, 418.0f}, {400.0f, 50.0f}},
                      .text = "Not enough coins",
                      .size = 28.0f,
                      .color = kWhite});
    notice.SetActive(false);
    shop->CantBuyItem = &notice;

    // The colour picker: a sheet on the left, beside the row it edits (the shop keeps it there
    // as the goods scroll), with the row's name on top and Done under it. Every row's slot 8 (on
    // the right of its second line, showing the colour being picked), the top bar and the header's
    // close button stay in sight and in reach. The wheel takes the top of the picker itself; the
    // picked colour shows in the strip beneath. Hidden until a slot 8 is chosen. The sheet is no
    // taller than a row's two lines leave of the goods' view, Done a finger's size included.
    GameObject& picker = MakePanel(scene, {.name = "ColorPicker",
                                           .parent = &panel,
                                           .rect = Rect{{134.0f, 454.0f}, {234.0f, 268.0f}},
                                           .fill = kPickerColor,
                                           .shape = ImageShape::Rect});
    ColorPicker& colorPicker = picker.AddComponent<ColorPicker>();
    colorPicker.color = kCustomSlotColor;
    colorPicker.onColorPicked.Subscribe([shop](Color) { shop->ClickPalette(); });
    GameObject& preview = MakeObject(scene, "PalettePreview", &picker, Rect{{134.0f, 567.0f}, {194.0f, 30.0f}});
    shop->palettePreview = &preview.AddComponent<Image>(kCustomSlotColor, ImageShape::Rounded);
    Outline& previewEdge = preview.AddComponent<Outline>();
    previewEdge.effectColor = kSwatchEdgeColor;
    previewEdge.width = 2.0f;
    GameObject& titleStrip = MakePanel(scene, {.name = "PaletteTitleStrip",
                                               .parent = &picker,
                                               .rect = Rect{{134.0f, 301.0f}, {234.0f, 40.0f}},
                                               .fill = kPickerColor,
                                               .shape = ImageShape::Rect});
    shop->paletteTitle = &MakeLabel(scene, {.name = "PaletteTitle",
                                            .parent = &titleStrip,
                                            .rect = Rect{{134.0f, 301.0f}, {214.0f, 36.0f}},
                                            .text = "Colour",
                                            .size = 20.0f});
    GameObject& doneStrip = MakePanel(scene, {.name = "PaletteDoneStrip",
                                              .parent = &picker,
                                              .rect = Rect{{134.0f, 628.0f}, {234.0f, 80.0f}},
                                              .fill = kPickerColor,
                                              .shape = ImageShape::Rect});
    MakeButton(scene, {.name = "PaletteDone",
                       .parent = &doneStrip,
                       .rect = Rect{{134.0f, 628.0f}, {140.0f, kFingerTarget}},
                       .fill = kPlayColor,
                       .label = "Done",
                       .size = 24.0f,
                       .bind = {op::kPaletteDone, "", [shop] { shop->PaletteDone(); }}});
    picker.SetActive(false);
    shop->palette = &colorPicker;
}

}  // namespace qr
