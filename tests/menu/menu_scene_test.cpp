// The menu scene as data: every binding a player (or a script) presses is there, every colour
// slot carries its tick and its price, and the whole UI fits the reference screen.
#include <iostream>
#include <limits>

#include "menu/menu_fixture.h"
#include "room/room.h"
#include "support/laid_out.h"

namespace qr::test {
namespace {

class MenuSceneData : public MenuSceneTest {
protected:
    void SetUp() override { FirstLaunch(); }
};

TEST_F(MenuSceneData, EveryOperationHasItsButton) {
    std::vector<std::pair<std::string, std::string>> bindings = {
        {"Play", ""},          {"Shop", ""},
        {"Settings", ""},      {"ShowRulesAgain", ""},
        {"ExitRulesPan", ""},  {"CloseInternetTab", ""},
        {"CloseShop", ""},     {"Red", ""},
        {"Yellow", ""},        {"Blue", ""},
        {"Green", ""},         {"Pink", ""},
        {"Purple", ""},        {"White", ""},
        {"Black", ""},         {"CloseSettings", ""},
        {"RateIt", ""},        {"RateLater", ""},
        {"ResetProgress", ""}, {"RestartSavings", ""},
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
        const Rect r = LaidOut(*object);
        if (r.size.x <= 0.0f || r.size.y <= 0.0f) {
            continue;
        }
        SCOPED_TRACE(object->name());
        EXPECT_GE(r.center.x - r.size.x * 0.5f, 0.0f);
        EXPECT_LE(r.center.x + r.size.x * 0.5f, kScreenWidth);
        // A scroll view's parts fit it across; lengthwise they may run past the screen.
        if (EnclosingScrollView(*object) == nullptr) {
            EXPECT_GE(r.center.y - r.size.y * 0.5f, 0.0f);
            EXPECT_LE(r.center.y + r.size.y * 0.5f, kScreenHeight);
        }
    }
    for (const ScrollView* view : h.scene().FindComponents<ScrollView>()) {
        const Rect& v = view->viewport;
        EXPECT_GE(v.center.y - v.size.y * 0.5f, 0.0f);
        EXPECT_LE(v.center.y + v.size.y * 0.5f, kScreenHeight);
        EXPECT_GT(view->MaxOffset(), 0.0f) << "the shop's goods are longer than its view";
    }
}

// Every target a thumb must hit (a button, a slider, the colour picker) is at least 48x48 on the
// 540x960 screen, as laid out (scrolled into view where it scrolls). Prints the measured list.
TEST_F(MenuSceneData, EveryTappableTargetIsAtLeast48By48) {
    constexpr float kThumb = 48.0f;
    int measured = 0;
    float smallest = 1.0e9f;
    std::string smallestName;
    for (const auto& object : h.scene().objects()) {
        const Button* button = object->GetComponent<Button>();
        const bool target = (button != nullptr && button->style != ButtonStyle::Invisible) ||
                            object->GetComponent<Slider>() != nullptr || object->GetComponent<ColorPicker>() != nullptr;
        if (!target) {
            continue;
        }
        const Rect r = LaidOut(*object);
        ++measured;
        std::cout << "target " << object->name() << (button != nullptr ? " (" + button->binding.ToString() + ")" : std::string())
                  << ": " << r.size.x << " x " << r.size.y << "\n";
        if (std::min(r.size.x, r.size.y) < smallest) {
            smallest = std::min(r.size.x, r.size.y);
            smallestName = object->name();
        }
        EXPECT_GE(r.size.x, kThumb) << object->name();
        EXPECT_GE(r.size.y, kThumb) << object->name();
    }
    std::cout << measured << " targets; the smallest side is " << smallest << " (" << smallestName << ")" << std::endl;
    EXPECT_GT(measured, 150);  // the shop's 144 swatches and 6 furniture buttons are among them
}

// The colour picker leaves the top bar, the shop's close button and every row's slot 8 (where the
// colour being picked shows) uncovered.
TEST_F(MenuSceneData, ColourPickerCoversNoneOfTheButtonsAPickerNeeds) {
    const Rect picker = shop().palette->gameObject().rect;
    const auto overlaps = [&picker](const Rect& r) {
        return std::fabs(r.center.x - picker.center.x) * 2.0f < r.size.x + picker.size.x &&
               std::fabs(r.center.y - picker.center.y) * 2.0f < r.size.y + picker.size.y;
    };
    std::vector<std::pair<std::string, std::string>> needed = {
        {"ShowRulesAgain", ""}, {"Settings", ""}, {"ResetProgress", ""}, {"CloseShop", ""}};
    for (const ShopCategory& category : kShopCategories) {
        needed.emplace_back(std::string(category.operation), std::to_string(kCustomColorSlot));
    }
    for (const auto& [operation, argument] : needed) {
        const Button* button = FindButton(h.scene(), operation, argument);
        ASSERT_NE(button, nullptr) << operation;
        EXPECT_FALSE(overlaps(LaidOut(button->gameObject()))) << operation << " " << argument;
    }
    // And the preview beside the wheel lies on the picker itself, shown and hidden with it.
    EXPECT_EQ(shop().palettePreview->gameObject().parent(), &shop().palette->gameObject());
}

// The shop scrolls as a UI state: the goods move, the header and the close button stay, and
// what is scrolled out of the view cannot be reached there.
TEST_F(MenuSceneData, ShopScrollsItsGoodsUnderAFixedHeader) {
    h.Press("Shop");
    ScrollView* view = ScrollViewAt(h.scene(), Vec2{270.0f, 700.0f});
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(ScrollViewAt(h.scene(), Vec2{270.0f, 150.0f}), nullptr);  // the room above the shop
    const Button* locker = FindButton(h.scene(), "Locker", "3");
    const Button* walls = FindButton(h.scene(), "Walls", "3");
    const Button* close = FindButton(h.scene(), "CloseShop", "");
    ASSERT_TRUE(locker && walls && close);
    const Rect closeBefore = close->gameObject().rect;
    const float wallsY = walls->gameObject().rect.center.y;
    EXPECT_EQ(locker->gameObject().rect.size.x, 0.0f);  // below the view: not there to tap

    view->ScrollBy(1.0e6f);  // as far as it goes
    EXPECT_FLOAT_EQ(view->offset(), view->MaxOffset());
    EXPECT_GT(locker->gameObject().rect.size.x, 0.0f);
    EXPECT_TRUE(view->Shows(locker->gameObject().rect.center));
    EXPECT_EQ(walls->gameObject().rect.size.x, 0.0f);  // scrolled away above
    EXPECT_EQ(close->gameObject().rect.center.y, closeBefore.center.y);
    EXPECT_TRUE(ScrolledAwayAt(walls->gameObject(), Vec2{walls->gameObject().rect.center.x, 250.0f}));

    view->ScrollBy(-1.0e6f);
    EXPECT_FLOAT_EQ(view->offset(), 0.0f);
    EXPECT_FLOAT_EQ(walls->gameObject().rect.center.y, wallsY);
    view->ScrollTo(std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ(view->offset(), 0.0f);
}

}  // namespace
}  // namespace qr::test
