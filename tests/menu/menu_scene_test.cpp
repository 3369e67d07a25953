// The menu scene as data: every binding a player (or a script) presses is there, every colour
// slot carries its tick and its price, and the whole UI fits the reference screen.
#include "menu/menu_fixture.h"
#include "room/room.h"

namespace qr::test {
namespace {

class MenuSceneData : public MenuSceneTest {
protected:
    void SetUp() override { FirstLaunch(); }
};

TEST_F(MenuSceneData, EveryOperationHasItsButton) {
    std::vector<std::pair<std::string, std::string>> bindings = {
        {"Play", ""},          {"Shop", ""},        {"Settings", ""},  {"ShowRulesAgain", ""}, {"ExitRulesPan", ""},
        {"CloseInternetTab", ""}, {"CloseShop", ""}, {"Red", ""},      {"Yellow", ""},         {"Blue", ""},
        {"Green", ""},         {"Pink", ""},        {"Purple", ""},    {"White", ""},          {"Black", ""},
        {"CloseSettings", ""}, {"RateIt", ""},      {"RateLater", ""}, {"ResetProgress", ""},  {"RestartSavings", ""},
        {"CancelReset", ""},
    };
    for (std::size_t i = 0; i < kFurnitureCount; ++i) {
        bindings.emplace_back("Furniture", std::to_string(i));
    }
    for (const ShopCategory& category : kShopCategories) {
        for (std::size_t slot = 0; slot < kColorSlotCount; ++slot) {
            bindings.emplace_back(std::string(category.operation), std::to_string(slot));
        }
    }
    for (const auto& [operation, argument] : bindings) {
        EXPECT_EQ(FindButtons(h.scene(), operation, argument).size(), 1u) << operation << " " << argument;
    }
}

TEST_F(MenuSceneData, EveryColourSlotHasItsColourTickAndPrice) {
    for (std::size_t row = 0; row < kCategoryCount; ++row) {
        const Shop::ColorRow& sceneRow = shop().colorRows[row];
        ASSERT_EQ(sceneRow.ticks.size(), kColorSlotCount);
        ASSERT_EQ(sceneRow.prices.size(), kColorSlotCount);
        int previous = -1;
        for (std::size_t slot = 0; slot < kColorSlotCount; ++slot) {
            SCOPED_TRACE(std::string(kShopCategories[row].operation) + " " + std::to_string(slot));
            const Button* button = FindButton(h.scene(), std::string(kShopCategories[row].operation), std::to_string(slot));
            ASSERT_NE(button, nullptr);
            EXPECT_EQ(sceneRow.ticks[slot]->parent(), &button->gameObject());
            EXPECT_EQ(sceneRow.prices[slot]->parent(), &button->gameObject());
            EXPECT_EQ(shop().SlotColor(row, slot), ButtonColor(row, slot));
            const int price = SlotPrice(row, slot);
            EXPECT_GT(price, previous);
            previous = price;
        }
        EXPECT_EQ(SlotPrice(row, 0), 0);
        EXPECT_EQ(sceneRow.material, &RoomMaterial(h.engine, kShopCategories[row].category));
    }
}

TEST_F(MenuSceneData, EveryFurnitureButtonHasItsTickAndPrice) {
    for (std::size_t i = 0; i < kFurnitureCount; ++i) {
        const Button* button = FindButton(h.scene(), "Furniture", std::to_string(i));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(shop().furnitureTick[i]->parent(), &button->gameObject());
        EXPECT_EQ(shop().furniturePrice[i]->parent(), &button->gameObject());
        EXPECT_GT(FurniturePrice(i), 0);
        EXPECT_EQ(shop().additiveFurniture[i], menu().additiveFurniture[i]);
    }
}

TEST_F(MenuSceneData, SettingsControlsCarryTheirNames) {
    EXPECT_NE(Object("MusicSlider").GetComponent<Slider>(), nullptr);
    EXPECT_NE(Object("SoundSlider").GetComponent<Slider>(), nullptr);
    EXPECT_EQ(Object("MusicValue").GetComponent<Text>(), settings().MusicValue);
    EXPECT_EQ(Object("SoundValue").GetComponent<Text>(), settings().SoundValue);
    EXPECT_TRUE(settings().MusicSource->loop);
    EXPECT_TRUE(settings().MusicSource->isMusic);
    for (std::size_t i = 0; i < kThemeColors.size(); ++i) {
        const Image* image = settings().Buttons[i]->gameObject().GetComponent<Image>();
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->color, kThemeColors[i]) << i;
    }
}

TEST_F(MenuSceneData, TheUiFitsTheReferenceScreen) {
    for (const auto& object : h.scene().objects()) {
        const Rect& r = object->rect;
        if (r.size.x <= 0.0f || r.size.y <= 0.0f) {
            continue;
        }
        SCOPED_TRACE(object->name());
        EXPECT_GE(r.center.x - r.size.x * 0.5f, 0.0f);
        EXPECT_LE(r.center.x + r.size.x * 0.5f, kScreenWidth);
        EXPECT_GE(r.center.y - r.size.y * 0.5f, 0.0f);
        EXPECT_LE(r.center.y + r.size.y * 0.5f, kScreenHeight);
    }
}

}  // namespace
}  // namespace qr::test
