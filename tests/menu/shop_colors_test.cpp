// The shop's colour slots: buying and selecting, the ticks of a row, the custom slot with the
// colour picker, and the way room colours travel between the materials, the record and the file.
#include "menu/menu_fixture.h"

namespace qr::test {
namespace {

class ShopColors : public MenuSceneTest {
protected:
    void SetUp() override {
        FirstLaunch();
        h.Press("Shop");
    }
    [[nodiscard]] GameObject& Tick(std::size_t row, std::size_t slot) const { return *shop().colorRows[row].ticks[slot]; }
    [[nodiscard]] GameObject& PriceTag(std::size_t row, std::size_t slot) const {
        return *shop().colorRows[row].prices[slot];
    }
    [[nodiscard]] bool PickerShown() const { return shop().palette->gameObject().activeSelf(); }
    // Buys and selects a slot with a purse that holds just its price.
    void BuyAndSelect(std::size_t row, std::size_t slot) {
        h.record.coins = SlotPrice(row, slot);
        PressSlot(row, slot);
        PressSlot(row, slot);
    }
};

constexpr Color kPicked{0.9f, 0.1f, 0.6f, 1.0f};

TEST_F(ShopColors, BuyingASlotDoesNotSelectItTheSecondPressDoes) {
    h.record.coins = SlotPrice(kFloorRow, 3);
    const Color start = RowMaterial(kFloorRow).color;

    PressSlot(kFloorRow, 3);
    EXPECT_EQ(h.record.coins, 0);
    EXPECT_TRUE(RowRecord(kFloorRow).colorBought[3]);
    EXPECT_FALSE(PriceTag(kFloorRow, 3).activeSelf());
    EXPECT_EQ(RowRecord(kFloorRow).use, 0);
    EXPECT_TRUE(Tick(kFloorRow, 0).activeSelf());
    EXPECT_FALSE(Tick(kFloorRow, 3).activeSelf());
    EXPECT_EQ(RowMaterial(kFloorRow).color, start);

    PressSlot(kFloorRow, 3);
    EXPECT_EQ(RowRecord(kFloorRow).use, 3);
    EXPECT_FALSE(Tick(kFloorRow, 0).activeSelf());
    EXPECT_TRUE(Tick(kFloorRow, 3).activeSelf());
    EXPECT_EQ(RowMaterial(kFloorRow).color, ButtonColor(kFloorRow, 3));
    // The save step copied the new colour into the record on its way to the file.
    EXPECT_EQ(RowOf(Stored(), kFloorRow).use, 3);
    EXPECT_EQ(RowOf(Stored(), kFloorRow).color, ButtonColor(kFloorRow, 3));
}

TEST_F(ShopColors, RefusedSlotChangesNothingButStillSaves) {
    h.record.coins = SlotPrice(kWallsRow, 6) - 1;
    const SaveSystem before = h.record;
    h.log.Clear();

    PressSlot(kWallsRow, 6);

    EXPECT_EQ(h.record, before);
    EXPECT_TRUE(PriceTag(kWallsRow, 6).activeSelf());
    EXPECT_TRUE(Shown("CantBuyItem"));
    EXPECT_EQ(CountLogged("exists"), 1);
}

TEST_F(ShopColors, SelectingHidesTheTicksOfItsOwnRowOnly) {
    BuyAndSelect(kWallsRow, 2);

    for (std::size_t row = 0; row < kCategoryCount; ++row) {
        SCOPED_TRACE(std::string(kShopCategories[row].operation));
        EXPECT_EQ(Tick(row, 0).activeSelf(), row != kWallsRow);
        EXPECT_EQ(Tick(row, 2).activeSelf(), row == kWallsRow);
    }
}

TEST_F(ShopColors, PriceTagsFollowEachRowsOwnFlagsWhenTheShopOpens) {
    h.record.coins = 10000;
    PressSlot(kWallsRow, 1);
    PressSlot(kWallsRow, 2);
    PressSlot(kCeilingRow, 5);
    RestartMenu();

    h.Press("Shop");

    for (std::size_t slot = 0; slot < kColorSlotCount; ++slot) {
        SCOPED_TRACE("slot " + std::to_string(slot));
        EXPECT_EQ(PriceTag(kWallsRow, slot).activeSelf(), slot != 0 && slot != 1 && slot != 2);
        EXPECT_EQ(PriceTag(kCeilingRow, slot).activeSelf(), slot != 0 && slot != 5);
        EXPECT_EQ(PriceTag(kFloorRow, slot).activeSelf(), slot != 0);
    }
}

TEST_F(ShopColors, CustomSlotTakesItsButtonColourThenThePickerDrivesIt) {
    const Color silver = ButtonColor(kDoorRow, kCustomColorSlot);
    BuyAndSelect(kDoorRow, kCustomColorSlot);
    EXPECT_EQ(RowMaterial(kDoorRow).color, silver);
    EXPECT_TRUE(PickerShown());
    EXPECT_EQ(shop().paletteOutputMat, &RowMaterial(kDoorRow));
    // The picker opens on the slot's colour, and the preview beside it shows it.
    EXPECT_EQ(shop().palette->color, silver);
    EXPECT_EQ(shop().palettePreview->color, silver);

    shop().palette->Pick(kPicked);
    EXPECT_EQ(RowMaterial(kDoorRow).color, kPicked);
    // The slot-8 swatch and the preview show the pick while the shop covers the room.
    EXPECT_EQ(ButtonColor(kDoorRow, kCustomColorSlot), kPicked);
    EXPECT_EQ(shop().palettePreview->color, kPicked);
    // Picking writes nothing: the record still holds what the last save copied.
    EXPECT_EQ(RowRecord(kDoorRow).color, silver);

    // Pressing the custom slot again keeps the picked colour (it is the slot's colour now) and
    // hands the picker over again, opened on it.
    PressSlot(kDoorRow, kCustomColorSlot);
    EXPECT_EQ(RowMaterial(kDoorRow).color, kPicked);
    EXPECT_EQ(shop().palette->color, kPicked);
    EXPECT_TRUE(PickerShown());
    EXPECT_EQ(shop().paletteOutputMat, &RowMaterial(kDoorRow));
}

TEST_F(ShopColors, PickerOpensOnTheStoredCustomColourAfterAMenuRestart) {
    BuyAndSelect(kDoorRow, kCustomColorSlot);
    shop().palette->Pick(kPicked);
    PressSlot(kWallsRow, 0);  // lets go of the picker and saves the pick
    RestartMenu();

    // The swatch of the custom slot in use shows the stored colour, and the picker opens on it.
    EXPECT_EQ(ButtonColor(kDoorRow, kCustomColorSlot), kPicked);
    h.Press("Shop");
    PressSlot(kDoorRow, kCustomColorSlot);
    EXPECT_EQ(shop().palette->color, kPicked);
    EXPECT_EQ(RowMaterial(kDoorRow).color, kPicked);
    // Another row's custom slot, never picked, still opens on its own button colour.
    h.record.coins = 1000;
    BuyAndSelect(kWallsRow, kCustomColorSlot);
    EXPECT_EQ(shop().palette->color, ButtonColor(kWallsRow, kCustomColorSlot));
    EXPECT_NE(shop().palette->color, kPicked);
}

TEST_F(ShopColors, AnyColourPressLetsGoOfThePickerFirst) {
    BuyAndSelect(kDoorRow, kCustomColorSlot);
    shop().palette->Pick(kPicked);

    h.record.coins = 0;
    PressSlot(kWallsRow, 5);  // another row, refused

    EXPECT_FALSE(PickerShown());
    EXPECT_EQ(shop().paletteOutputMat, nullptr);
    EXPECT_EQ(RowMaterial(kDoorRow).color, kPicked);
    EXPECT_TRUE(Shown("CantBuyItem"));

    shop().palette->Pick(Color{0.0f, 1.0f, 0.0f, 1.0f});
    EXPECT_EQ(RowMaterial(kDoorRow).color, kPicked);
}

TEST_F(ShopColors, PickedColourReachesTheFileWithTheNextShopSave) {
    const Color silver = ButtonColor(kDoorRow, kCustomColorSlot);
    BuyAndSelect(kDoorRow, kCustomColorSlot);
    shop().palette->Pick(kPicked);
    EXPECT_EQ(RowOf(Stored(), kDoorRow).color, silver);

    PressSlot(kWallsRow, 0);

    EXPECT_EQ(RowOf(Stored(), kDoorRow).color, kPicked);
    RestartMenu();
    EXPECT_EQ(RowMaterial(kDoorRow).color, kPicked);
}

TEST_F(ShopColors, PickedColourIsLostWhenTheMenuRestartsBeforeASave) {
    BuyAndSelect(kDoorRow, kCustomColorSlot);
    shop().palette->Pick(kPicked);

    RestartMenu();

    EXPECT_EQ(RowMaterial(kDoorRow).color, ButtonColor(kDoorRow, kCustomColorSlot));
    EXPECT_EQ(RowRecord(kDoorRow).color, ButtonColor(kDoorRow, kCustomColorSlot));
}

TEST_F(ShopColors, ChosenColourComesBackAtEveryMenuStart) {
    BuyAndSelect(kCarpetRow, 4);
    // A colour put on a material without a save is painted over with the record's at the next start.
    RowMaterial(kFloorRow).color = kPicked;

    RestartMenu();
    h.Press("Shop");

    EXPECT_EQ(RowMaterial(kCarpetRow).color, ButtonColor(kCarpetRow, 4));
    EXPECT_EQ(RowMaterial(kFloorRow).color, ButtonColor(kFloorRow, 0));
    EXPECT_EQ(RowRecord(kCarpetRow).use, 4);
    EXPECT_TRUE(Tick(kCarpetRow, 4).activeSelf());
    EXPECT_FALSE(Tick(kCarpetRow, 0).activeSelf());
    EXPECT_FALSE(PriceTag(kCarpetRow, 4).activeSelf());
}

TEST_F(ShopColors, RefusesSlotsOutsideTheRowWithALogLine) {
    h.record.coins = 10000;
    const SaveSystem before = h.record;
    h.log.Clear();

    struct Case {
        void (Shop::*operation)(int);
        const char* name;
        int id;
    };
    for (const Case& c : {Case{&Shop::Walls, "Walls", 12}, Case{&Shop::Walls, "Walls", 9},
                          Case{&Shop::Locker, "Locker", -1}, Case{&Shop::Curtain, "Curtain", 100}}) {
        (shop().*c.operation)(c.id);
        EXPECT_TRUE(LoggedContaining(std::string(c.name) + " " + std::to_string(c.id) + " refused")) << c.name << c.id;
    }
    EXPECT_EQ(h.record, before);
    EXPECT_EQ(CountLogged("exists"), 0);
}

TEST_F(ShopColors, ARecordWithMoreSlotsThanTheShopIsHandledUpToTheShopsNine) {
    for (CategoryRecord& category : h.record.categories) {
        category.colorBought = std::vector<bool>(12, true);
        category.use = 10;
    }
    StoreRecord();
    RestartMenu();
    h.log.Clear();

    h.Press("Shop");
    shop().Walls(10);
    shop().Walls(8);  // the last slot the shop has still works

    EXPECT_TRUE(LoggedContaining("Walls 10 refused"));
    EXPECT_EQ(RowRecord(kWallsRow).use, 8);
    EXPECT_TRUE(Tick(kWallsRow, 8).activeSelf());
    for (std::size_t slot = 0; slot < kColorSlotCount; ++slot) {
        EXPECT_FALSE(PriceTag(kFloorRow, slot).activeSelf()) << slot;
    }
}

}  // namespace
}  // namespace qr::test
