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

Image* Shop::CustomSwatch(std::size_t row) const {
    const std::vector<GameObject*>& ticks = colorRows[row].ticks;
    if (kCustomColorSlot >= ticks.size() || ticks[kCustomColorSlot] == nullptr) {
        return nullptr;
    }
    const Button* button = ticks[kCustomColorSlot]->GetComponentInParent<Button>();
    return button != nullptr ? button->gameObject().GetComponent<Image>() : nullptr;
}

void Shop::PaintCustomSwatch(std::size_t row, Color color) {
    if (Image* image = CustomSwatch(row)) {
        // The button's own colour is the slot's; keep it before the first pick paints over it.
        if (!customSceneColor_[row]) {
            customSceneColor_[row] = image->color;
        }
        image->color = color;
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

void Shop::CloseShop() {
    SavePickedColour();
    SetShown(ShopPan, false);
}

void Shop::PlacePalette(std::size_t row) {
    const ColorRow& scene = colorRows[row];
    const GameObject* tick = kCustomColorSlot < scene.ticks.size() ? scene.ticks[kCustomColorSlot] : nullptr;
    if (palette == nullptr || scene.label == nullptr || tick == nullptr) {
        return;
    }
    // The picker with its title and its Done, as one sheet.
    GameObject& sheet = palette->gameObject();
    std::vector<GameObject*> parts{&sheet};
    for (std::size_t i = 0; i < parts.size(); ++i) {
        for (GameObject* child : parts[i]->children()) {
            parts.push_back(child);
        }
    }
    float top = 1.0e9f;
    float bottom = -1.0e9f;
    for (const GameObject* part : parts) {
        const Rect& r = part->rect;
        if (r.size.y > 0.0f) {
            top = std::min(top, r.center.y - r.size.y * 0.5f);
            bottom = std::max(bottom, r.center.y + r.size.y * 0.5f);
        }
    }
    if (top > bottom) {
        return;
    }
    const float height = bottom - top;
    // A scrolled-away part keeps its centre, so the row is found wherever the goods stand. The
    // gap clears the row's name above its swatches and the tick or price under them.
    constexpr float kGap = 16.0f;
    float rowTop = scene.label->rect.center.y - kGap;
    float rowBottom = tick->rect.center.y + kGap;
    float viewTop = -1.0e9f;
    float viewBottom = 1.0e9f;
    if (goods != nullptr) {
        viewTop = goods->viewport.center.y - goods->viewport.size.y * 0.5f;
        viewBottom = goods->viewport.center.y + goods->viewport.size.y * 0.5f;
    }
    // The row itself in sight (its name's and its ticks' middles), the sheet whole beside it.
    const auto fitsUnder = [&] { return rowTop + kGap >= viewTop && rowBottom + height <= viewBottom; };
    const auto fitsOver = [&] { return rowTop - height >= viewTop && rowBottom - kGap <= viewBottom; };
    // Where the row stands leaves no room on either side: the goods move so that it does, the
    // row to the top of the view, or (the last rows cannot go that far) the sheet.
    const auto scroll = [&](float by) {
        if (goods == nullptr) {
            return;
        }
        const float before = goods->offset();
        goods->ScrollBy(by);
        const float moved = goods->offset() - before;
        rowTop -= moved;
        rowBottom -= moved;
    };
    if (!fitsUnder() && !fitsOver()) {
        scroll(rowTop - viewTop);
        if (!fitsUnder()) {
            scroll(rowTop - height - viewTop);
        }
    }
    float wanted = fitsUnder() || !fitsOver() ? rowBottom : rowTop - height;
    wanted = std::clamp(wanted, viewTop, std::max(viewTop, viewBottom - height));
    const float dy = wanted - top;
    for (GameObject* part : parts) {
        part->rect.center.y += dy;
    }
    // It stays beside its row: the goods hold still until the picker goes.
    if (goods != nullptr) {
        goods->holdsStill = true;
    }
}

// ---- Buying

bool Shop::Buy(GameObject* priceTag, std::vector<bool>& boughtFlags, std::size_t index, GameObject* useMark) {
    const std::optional<int> price = PriceOf(priceTag);
    if (!price) {
        // A scene fault, not a player's: sell nothing rather than give the good away.
        Log("price tag " + (priceTag != nullptr ? priceTag->name() : std::string("(none)")) + " holds no price; nothing bought");
        return false;
    }
    if (saveData->coins < *price) {
        Refuse();
        return false;
    }
    saveData->coins -= *price;
    boughtFlags[index] = true;
    SetShown(priceTag, false);
    SetShown(useMark, true);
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
    pickUnsaved_ = false;
    SaveToFileIfExists(*saveData, *save, engine().LogLines());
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
    SetShown(furnitureUseMark[i], false);  // pressed again: the player has found out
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
        Buy(furniturePrice[i], saveData->furnitureBought, i, furnitureUseMark[i]);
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
    if (slot == kCustomColorSlot && customSceneColor_[row]) {
        return customSceneColor_[row];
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
        ReleasePalette();
    }
    if (slot < scene.useMarks.size()) {
        SetShown(scene.useMarks[slot], false);  // pressed again: the player has found out
    }

    if (record.colorBought[slot]) {
        for (GameObject* tick : scene.ticks) {
            SetShown(tick, false);
        }
        SetShown(scene.ticks[slot], true);
        record.use = ID;
        // Slot 8 too takes its own button's colour, whatever was picked for it before, and its
        // swatch goes back to that colour with the material.
        const std::optional<Color> color = SlotColor(row, slot);
        if (color && scene.material != nullptr) {
            scene.material->color = *color;
        }
        if (slot == kCustomColorSlot && palette != nullptr) {
            if (color) {
                PaintCustomSwatch(row, *color);
                // The picker opens on the slot's own colour, so a touch of the hue alone changes it.
                palette->color = *color;
                if (palettePreview != nullptr) {
                    palettePreview->color = *color;
                }
            }
            if (paletteTitle != nullptr) {
                paletteTitle->text = std::string(info.label) + " colour";
            }
            palette->gameObject().SetActive(true);
            paletteOutputMat = scene.material;
            paletteRow = row;
            PlacePalette(row);
        }
    } else {
        Buy(scene.prices[slot], record.colorBought, slot, slot < scene.useMarks.size() ? scene.useMarks[slot] : nullptr);
    }
    UpdateCoins();
    SaveToFile();
}

void Shop::ReleasePalette() {
    palette->gameObject().SetActive(false);
    if (goods != nullptr) {
        goods->holdsStill = false;
    }
    paletteOutputMat = nullptr;
    paletteRow.reset();
    ClickPalette();
}

void Shop::PaletteDone() {
    if (palette == nullptr || !palette->gameObject().activeSelf()) {
        return;
    }
    ReleasePalette();
    SavePickedColour();
}

void Shop::SavePickedColour() {
    if (pickUnsaved_) {
        SaveToFile();
    }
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
    if (paletteOutputMat->color != palette->color) {
        pickUnsaved_ = true;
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
