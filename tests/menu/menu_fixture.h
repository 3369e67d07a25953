// A whole game on the headless platform, seen from the menu scene: the harness plus handles on the
// menu controller's components, the scene's objects by name, the record as the save file holds it,
// and a few moves the menu tests make again and again (a first launch, a menu restart, a save of
// the record as it is in memory). Shared by tests/menu and tests/settings.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>

#include "engine/game_object.h"
#include "engine/scene_query.h"
#include "engine/ui.h"
#include "menu/menu.h"
#include "menu/shop.h"
#include "menu/shop_categories.h"
#include "settings/rate_the_app.h"
#include "settings/settings.h"
#include "state/save_file.h"
#include "support/game_harness.h"

namespace qr::test {

// A record's category of shop row `row`.
[[nodiscard]] inline const CategoryRecord& RowOf(const SaveSystem& record, std::size_t row) {
    return record.category(kShopCategories[row].category);
}

class MenuSceneTest : public ::testing::Test {
protected:
    GameHarness h;

    // The first launch of a fresh install: the launch scene, then the menu's first start.
    void FirstLaunch() {
        h.Launch();
        h.Frames(1);
        ASSERT_EQ(h.sceneName(), kMenuScene);
    }

    // Leaves the menu and comes back, as returning from a level does: the record is reloaded.
    void RestartMenu() {
        h.engine.LoadScene(kMenuScene);
        h.Frames(1);
        ASSERT_EQ(h.sceneName(), kMenuScene);
    }

    // Writes the record as it is in memory, bypassing every save point of the game.
    void StoreRecord() {
        ASSERT_TRUE(WriteRecord(h.record, h.savePath(), [](std::string_view) {}));
    }

    // The record as the save file holds it.
    [[nodiscard]] SaveSystem Stored() const { return h.StoredRecord(); }

    void EmptySaveFile() const { std::ofstream(h.savePath(), std::ios::binary | std::ios::trunc).flush(); }

    [[nodiscard]] int CountLogged(const std::string& line) const {
        return static_cast<int>(std::count(h.log.lines().begin(), h.log.lines().end(), line));
    }
    [[nodiscard]] bool LoggedContaining(const std::string& part) const {
        return std::any_of(h.log.lines().begin(), h.log.lines().end(),
                           [&](const std::string& l) { return l.find(part) != std::string::npos; });
    }

    [[nodiscard]] Menu& menu() const { return *Must(h.scene().FindComponent<Menu>()); }
    [[nodiscard]] Shop& shop() const { return *Must(h.scene().FindComponent<Shop>()); }
    [[nodiscard]] Settings& settings() const { return *Must(h.scene().FindComponent<Settings>()); }
    [[nodiscard]] RateTheApp& rate() const { return *Must(h.scene().FindComponent<RateTheApp>()); }

    [[nodiscard]] GameObject& Object(const std::string& name) const { return *Must(h.scene().Find(name)); }
    [[nodiscard]] bool Shown(const std::string& name) const { return Object(name).activeSelf(); }

    // The colour the scene gives slot `slot` of shop row `row`: its button's own Image colour.
    [[nodiscard]] Color ButtonColor(std::size_t row, std::size_t slot) const {
        const Button* button = Must(FindButton(h.scene(), std::string(kShopCategories[row].operation), std::to_string(slot)));
        return Must(button->gameObject().GetComponent<Image>())->color;
    }
    [[nodiscard]] int SlotPrice(std::size_t row, std::size_t slot) const {
        const std::optional<int> price = PriceOf(shop().colorRows[row].prices[slot]);
        EXPECT_TRUE(price.has_value());
        return price.value_or(0);
    }
    [[nodiscard]] int FurniturePrice(std::size_t item) const {
        const std::optional<int> price = PriceOf(shop().furniturePrice[item]);
        EXPECT_TRUE(price.has_value());
        return price.value_or(0);
    }
    [[nodiscard]] Material& RowMaterial(std::size_t row) const { return *Must(shop().colorRows[row].material); }
    [[nodiscard]] CategoryRecord& RowRecord(std::size_t row) { return h.record.category(kShopCategories[row].category); }

    void PressSlot(std::size_t row, std::size_t slot) {
        h.Press(std::string(kShopCategories[row].operation), std::to_string(slot));
    }

    template <typename T>
    static T* Must(T* p) {
        if (p == nullptr) {
            throw std::runtime_error("missing scene part");
        }
        return p;
    }
};

// Shop rows used by name in the tests.
inline constexpr std::size_t kWallsRow = 0;
inline constexpr std::size_t kFloorRow = 1;
inline constexpr std::size_t kCeilingRow = 2;
inline constexpr std::size_t kDoorRow = 13;
inline constexpr std::size_t kCarpetRow = 14;

}  // namespace qr::test
