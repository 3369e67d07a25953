#include "menu/shop.h"

#include <algorithm>
#include <charconv>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "menu/menu.h"
#include "state/save_path.h"

namespace qr {

std::optional<int> PriceOf(const GameObject* priceTag) {
    if (priceTag == nullptr) {
        return std::nullopt;
    }
    const Text* label = priceTag->GetComponentInChildren<Text>();
    if (label == nullptr || label->text.empty()) {
        return std::nullopt;
    }
    const std::string& text = label->text;
    int price = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), price);
    if (error != std::errc{} || end != text.data() + text.size() || price < 0) {
        return std::nullopt;
    }
    return price;
}

void Shop::Log(const std::string& line) const { engine().Log(line); }

// ---- Set-up and panel

void Shop::StartRepeat() {
    path = SavePath(engine().platform(), folder);
    SetShown(ShopPan, true);
    ApplyRecordColors();
    FirstRunSetUp();
    SetShown(ShopPan, false);
}

void Shop::ApplyRecordColors() {
    for (std::size_t row = 0; row < kShopCategories.size(); ++row) {
        const CategoryRecord& record = saveData->category(kShopCategories[row].category);
        if (Material* material = colorRows[row].material) {
            material->color = record.color;
        }
        // A custom colour in use is the colour of its slot: the swatch shows it, the picker
        // opens on it.
        if (record.use == static_cast<int>(kCustomColorSlot)) {
            PaintCustomSwatch(row, record.color);
        }
    }
}

void Shop::PaintCustomSwatch(std::size_t row, Color color) {
    const std::vector<GameObject*>& ticks = colorRows[row].ticks;
    if (kCustomColorSlot >= ticks.size() || ticks[kCustomColorSlot] == nullptr) {
        return;
    }
    if (Button* button = ticks[kCustomColorSlot]->GetComponentInParent<Button>()) {
        if (Image* image = button->gameObject().GetComponent<Image>()) {
            image->color = color;
        }
    }
}

void Shop::FirstRunSetUp() {
    if (!(saveData->FirstTimeInGame && saveData->launchedTime == 1)) {
        return;
    }
    Menu* menu = gameObject().GetComponent<Menu>();
    if (menu == nullptr) {
        Log("first-run set-up skipped: no menu on the shop's object");
        return;
    }
    menu->RestartSavings();
    menu->Shop();
    RestartShop();
    for (const auto operation : kShopColorOperations) {
        (this->*operation)(0);
    }
    CloseShop();
    ApplyMaterials();
}

void Shop::UpdateShop() {
    const std::size_t furniture = FurnitureCount();
    for (std::size_t i = 0; i < furniture; ++i) {
        SetShown(furniturePrice[i], !saveData->furnitureBought[i]);
        if (saveData->furnitureInUse[i]) {
            SetShown(furnitureTick[i], true);
        }
    }

    // Price tags slot by slot across the rows, then the selected ticks row by row. A record
    // written with more slots than the panel has is walked only as far as the panel goes.
    const std::size_t slots = saveData->category(Category::Walls).colorBought.size();
    for (std::size_t i = 0; i < slots; ++i) {
        for (std::size_t row = 0; row < kShopCategories.size(); ++row) {
            if (i < SlotCount(row)) {
                const CategoryRecord& category = saveData->category(kShopCategories[row].category);
                SetShown(colorRows[row].prices[i], !category.colorBought[i]);
            }
        }
    }
    for (std::size_t row = 0; row < kShopCategories.size(); ++row) {
        const int use = saveData->category(kShopCategories[row].category).use;
        const std::vector<GameObject*>& ticks = colorRows[row].ticks;
        if (use >= 0 && static_cast<std::size_t>(use) < ticks.size()) {
            SetShown(ticks[static_cast<std::size_t>(use)], true);
        }
    }
}

void Shop::CloseShop() { SetShown(ShopPan, false); }

// ---- Buying

bool Shop::Buy(GameObject* priceTag, std::vector<bool>& boughtFlags, std::size_t index) {
    const std::optional<int> price = PriceOf(priceTag);
    if (!price) {
        // A scene fault, not a player's: sell nothing rather than give the good away.
        Log("price tag " + (priceTag != nullptr ? priceTag->name() : std::string("(none)")) +
            " holds no price; nothing bought");
        return false;
    }
    if (saveData->coins < *price) {
        Refuse();
        return false;
    }
    saveData->coins -= *price;
    boughtFlags[index] = true;
    SetShown(priceTag, false);
    return true;
}

void Shop::Refuse() {
    // A notice already on show restarts, so it goes 5 seconds after the last refusal.
    StopAllCoroutines();
    StartCoroutine(CantBuy());
}

Coroutine Shop::CantBuy() {
    SetShown(CantBuyItem, true);
    co_await WaitForSeconds{5.0};
    SetShown(CantBuyItem, false);
}

void Shop::UpdateCoins() {
    if (CoinsText != nullptr) {
        CoinsText->text = std::to_string(saveData->coins);
    }
}

void Shop::SaveToFile() {
    ApplyMaterials();
    SaveToFileIfExists(*saveData, path, engine().LogLines());
}

// ---- Furniture

std::size_t Shop::FurnitureCount() const {
    return std::min({kFurnitureCount, saveData->furnitureBought.size(), saveData->furnitureInUse.size()});
}

void Shop::ShowFurnitureReplacement(int ID, bool itemShown) {
    if (ID == 4) {
        SetShown(OldLamp, !itemShown);
    }
    if (ID == 1) {
        SetShown(OldTV, !itemShown);
    }
}

void Shop::Furniture(int ID) {
    if (ID < 0 || static_cast<std::size_t>(ID) >= FurnitureCount()) {
        Log("Furniture " + std::to_string(ID) + " refused: the shop has furniture items 0 to " +
            std::to_string(static_cast<int>(FurnitureCount()) - 1));
        return;
    }
    const auto i = static_cast<std::size_t>(ID);
    if (saveData->furnitureBought[i] && saveData->furnitureInUse[i]) {
        SetShown(furnitureTick[i], false);
        saveData->furnitureInUse[i] = false;
        SetShown(additiveFurniture[i], false);
        ShowFurnitureReplacement(ID, false);
    } else if (saveData->furnitureBought[i]) {
        SetShown(furnitureTick[i], true);
        saveData->furnitureInUse[i] = true;
        SetShown(additiveFurniture[i], true);
        ShowFurnitureReplacement(ID, true);
    } else {
        Buy(furniturePrice[i], saveData->furnitureBought, i);
    }
    UpdateCoins();
    SaveToFile();
}

// ---- Colours

std::size_t Shop::SlotCount(std::size_t row) const {
    const ColorRow& scene = colorRows[row];
    const CategoryRecord& record = saveData->category(kShopCategories[row].category);
    return std::min({record.colorBought.size(), scene.ticks.size(), scene.prices.size()});
}

std::optional<Color> Shop::SlotColor(std::size_t row, std::size_t slot) const {
    const std::vector<GameObject*>& ticks = colorRows[row].ticks;
    if (slot >= ticks.size() || ticks[slot] == nullptr) {
        return std::nullopt;
    }
    const Button* button = ticks[slot]->GetComponentInParent<Button>();
    if (button == nullptr) {
        return std::nullopt;
    }
    const Image* image = button->gameObject().GetComponent<Image>();
    if (image == nullptr) {
        return std::nullopt;
    }
    return image->color;
}

void Shop::ColorOperation(std::size_t row, int ID) {
    if (row >= kShopCategories.size()) {
        Log("colour operation refused: no shop row " + std::to_string(row));
        return;
    }
    const ShopCategory& info = kShopCategories[row];
    const std::size_t slots = SlotCount(row);
    if (ID < 0 || static_cast<std::size_t>(ID) >= slots) {
        Log(std::string(info.operation) + " " + std::to_string(ID) + " refused: the row has colour slots 0 to " +
            std::to_string(static_cast<int>(slots) - 1));
        return;
    }
    const auto slot = static_cast<std::size_t>(ID);
    ColorRow& scene = colorRows[row];
    CategoryRecord& record = saveData->category(info.category);

    // Any colour press first lets go of the picker; the material it drove keeps its colour.
    if (palette != nullptr && palette->gameObject().activeSelf()) {
        palette->gameObject().SetActive(false);
        paletteOutputMat = nullptr;
        paletteRow.reset();
        ClickPalette();
    }

    if (record.colorBought[slot]) {
        for (GameObject* tick : scene.ticks) {
            SetShown(tick, false);
        }
        SetShown(scene.ticks[slot], true);
        record.use = ID;
        if (const std::optional<Color> color = SlotColor(row, slot); color && scene.material != nullptr) {
            scene.material->color = *color;
        }
        if (slot == kCustomColorSlot && palette != nullptr) {
            // The picker opens on the slot's own colour, so a touch of the hue alone changes it.
            if (const std::optional<Color> color = SlotColor(row, slot)) {
                palette->color = *color;
                if (palettePreview != nullptr) {
                    palettePreview->color = *color;
                }
            }
            palette->gameObject().SetActive(true);
            paletteOutputMat = scene.material;
            paletteRow = row;
        }
    } else {
        Buy(scene.prices[slot], record.colorBought, slot);
    }
    UpdateCoins();
    SaveToFile();
}

void Shop::Walls(int ID) { ColorOperation(0, ID); }
void Shop::Floor(int ID) { ColorOperation(1, ID); }
void Shop::Ceiling(int ID) { ColorOperation(2, ID); }
void Shop::Plinth(int ID) { ColorOperation(3, ID); }
void Shop::Table(int ID) { ColorOperation(4, ID); }
void Shop::Curtain(int ID) { ColorOperation(5, ID); }
void Shop::Fan(int ID) { ColorOperation(6, ID); }
void Shop::LampUp(int ID) { ColorOperation(7, ID); }
void Shop::LampDown(int ID) { ColorOperation(8, ID); }
void Shop::Armchair(int ID) { ColorOperation(9, ID); }
void Shop::Armrest(int ID) { ColorOperation(10, ID); }
void Shop::Clock(int ID) { ColorOperation(11, ID); }
void Shop::Shelf(int ID) { ColorOperation(12, ID); }
void Shop::Door(int ID) { ColorOperation(13, ID); }
void Shop::Carpet(int ID) { ColorOperation(14, ID); }
void Shop::Locker(int ID) { ColorOperation(15, ID); }

void Shop::ClickPalette() {
    if (paletteOutputMat == nullptr || palette == nullptr) {
        return;
    }
    paletteOutputMat->color = palette->color;
    if (paletteRow) {
        PaintCustomSwatch(*paletteRow, palette->color);
    }
    if (palettePreview != nullptr) {
        palettePreview->color = palette->color;
    }
}

void Shop::RestartShop() {
    for (std::size_t row = 0; row < kShopCategories.size(); ++row) {
        if (const std::optional<Color> color = SlotColor(row, 0)) {
            saveData->category(kShopCategories[row].category).color = *color;
        }
    }
}

void Shop::ApplyMaterials() {
    for (std::size_t row = 0; row < kShopCategories.size(); ++row) {
        if (const Material* material = colorRows[row].material) {
            saveData->category(kShopCategories[row].category).color = material->color;
        }
    }
}

}  // namespace qr
