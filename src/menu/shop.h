// Shop: the menu scene's shop panel. It sells the six furniture items and the colour slots of the
// sixteen colour categories, keeps the room materials and the record's category colours in step,
// and puts a first run into its starting state.
//
// Lives on the menu controller object beside Menu and Settings, and has no Start() of its own:
// Settings' scene start calls StartRepeat() once per menu start, after the record is reloaded and
// the menu has set itself up. Menu::Shop() opens the panel and calls UpdateShop(); the panel's
// buttons call Furniture(ID), the sixteen colour operations Walls(ID) ... Locker(ID), the
// picker's PaletteDone() and CloseShop(); the colour picker calls ClickPalette() when the player
// picks a colour; Menu and RateTheApp save through SaveToFile(), and Menu::Play() asks for
// SavePickedColour() on the way out. The picker opens beside the row it edits, and the goods hold
// still until it is gone, so it never drifts off the row it names.
//
// A colour picked with the picker is saved as soon as the player is done with it: when the picker
// is hidden (a colour press, Done), when the shop closes and when the menu is left for a level.
// Waiting for the next press in the shop lost it whenever there was none.
//
// Prices live only in the scene: every good's price tag holds a Text whose whole text is the
// price, read at the moment of the press. Slot colours live only in the scene too: the colour of
// slot i is the Image colour of the button that encloses the slot's tick.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/timed_coroutine.h"
#include "engine/material.h"
#include "engine/ui.h"
#include "menu/shop_categories.h"
#include "room/room.h"
#include "state/save_file.h"
#include "state/save_system.h"

namespace qr {

class GameObject;

class Shop : public Component, public SceneFurniture {
public:
    // One colour category's part of the shop panel, by slot: the tick shown on the selected slot
    // and the price tag shown while the slot is not bought. `material` is the category's shared
    // room material (_Walls, _Floor, ...).
    struct ColorRow {
        Material* material = nullptr;
        std::vector<GameObject*> ticks;
        std::vector<GameObject*> prices;
        // Shown on a slot just bought until it is pressed again: buying does not select it, and
        // without a word the purchase looks like nothing happened.
        std::vector<GameObject*> useMarks;
        GameObject* label = nullptr;  // the row's name over its swatches: where the picker goes
    };

    // ---- Set by the scene.
    SaveSystem* saveData = nullptr;
    Text* CoinsText = nullptr;
    GameObject* ShopPan = nullptr;
    GameObject* CantBuyItem = nullptr;
    SaveFile* save = nullptr;  // the run's save (the game context's)
    std::string folder{kSaveFileName};
    std::array<GameObject*, kFurnitureCount> furnitureTick{};
    std::array<GameObject*, kFurnitureCount> furniturePrice{};
    std::array<GameObject*, kFurnitureCount> furnitureUseMark{};  // "Tap to use" after a purchase
    std::array<ColorRow, kCategoryCount> colorRows{};             // in the shop's order (kShopCategories)
    ColorPicker* palette = nullptr;
    Image* palettePreview = nullptr;  // beside the picker: the colour being picked
    Text* paletteTitle = nullptr;     // on the picker: which category it edits
    ScrollView* goods = nullptr;      // the scrolling goods, whose view the picker stays inside

    // ---- The shop's own.
    std::string path;                       // set by StartRepeat
    Material* paletteOutputMat = nullptr;   // the material the colour picker drives, or none
    std::optional<std::size_t> paletteRow;  // the row whose slot 8 the picker drives, or none

    // Each menu start: resolve the path, put the record's colours on the room materials and, on
    // a first run, reset the progress and select every category's slot 0. Leaves the panel closed.
    void StartRepeat();
    // Each time the panel opens: price tags and ticks as the record says. Shows ticks, never hides.
    void UpdateShop();
    // Closes the panel; a colour picked since the last save is saved first.
    void CloseShop();

    // Buys furniture item ID, or switches it on or off. Saves.
    void Furniture(int ID);

    // The sixteen colour operations: buy or select slot ID of their category. Each saves.
    void Walls(int ID);
    void Floor(int ID);
    void Ceiling(int ID);
    void Plinth(int ID);
    void Table(int ID);
    void Curtain(int ID);
    void Fan(int ID);
    void LampUp(int ID);
    void LampDown(int ID);
    void Armchair(int ID);
    void Armrest(int ID);
    void Clock(int ID);
    void Shelf(int ID);
    void Door(int ID);
    void Carpet(int ID);
    void Locker(int ID);
    // What all sixteen do, on row `row` of kShopCategories.
    void ColorOperation(std::size_t row, int ID);

    void UpdateCoins();
    // Copies the room colours into the record, then writes the record if the save file exists.
    void SaveToFile();
    // Shows the not-enough-coins notice for 5 seconds of game time.
    Coroutine CantBuy();
    // Every category's record colour := its slot-0 colour. Touches only the record.
    void RestartShop();
    // The colour picker's pick: the driven material takes the picker's colour, and so do the
    // driven row's slot-8 swatch and the preview, so the colour shows while the shop covers the
    // room.
    void ClickPalette();
    // The picker's Done: hides it as a colour press would (the material keeps the picked colour)
    // and saves the pick.
    void PaletteDone();
    // Runs the save step if a colour was picked since the last one; nothing otherwise.
    void SavePickedColour();
    // Every room material's colour into its record colour field, in shop order.
    void ApplyMaterials();

    // The colour of slot `slot` of row `row`: the Image of the button enclosing its tick, as the
    // scene made it (slot 8's button shows the colour picked for it, but the slot's own colour is
    // the scene's); none if the scene has no such slot.
    [[nodiscard]] std::optional<Color> SlotColor(std::size_t row, std::size_t slot) const;
    // How many slots of row `row` both the record and the scene have.
    [[nodiscard]] std::size_t SlotCount(std::size_t row) const;
    // How many furniture items both the record and the scene have.
    [[nodiscard]] std::size_t FurnitureCount() const;

private:
    // The buying rule. Returns true if the good was bought (purse lowered, flag set, tag hidden,
    // the "Tap to use" mark shown).
    bool Buy(GameObject* priceTag, std::vector<bool>& boughtFlags, std::size_t index, GameObject* useMark);
    void Refuse();
    void ApplyRecordColors();
    void FirstRunSetUp();
    void ShowFurnitureReplacement(int ID, bool itemShown);
    void PaintCustomSwatch(std::size_t row, Color color);
    [[nodiscard]] Image* CustomSwatch(std::size_t row) const;
    // Hides the picker and lets go of its material, which keeps its colour.
    void ReleasePalette();
    // Puts the picker beside row `row`: under it, or over it where the view has no room below,
    // scrolling the goods first where neither side has room; then the goods hold still.
    void PlacePalette(std::size_t row);
    void Log(const std::string& line) const;

    // The colour each row's slot-8 button was made with, taken before the first pick paints it.
    std::array<std::optional<Color>, kCategoryCount> customSceneColor_{};
    bool pickUnsaved_ = false;  // a pick changed a material since the last save step
};

// The sixteen operations by shop row, for the scene's buttons and the first-run set-up.
inline constexpr std::array<void (Shop::*)(int), kCategoryCount> kShopColorOperations = {
    &Shop::Walls,    &Shop::Floor,    &Shop::Ceiling, &Shop::Plinth, &Shop::Table, &Shop::Curtain, &Shop::Fan,    &Shop::LampUp,
    &Shop::LampDown, &Shop::Armchair, &Shop::Armrest, &Shop::Clock,  &Shop::Shelf, &Shop::Door,    &Shop::Carpet, &Shop::Locker,
};

// The price written on a price tag: the whole text of the tag's Text as a decimal integer of at
// least 0; none if the tag holds no such text.
[[nodiscard]] std::optional<int> PriceOf(const GameObject* priceTag);

}  // namespace qr
