// The shop's colour slots: buying and selecting, the ticks of a row, the custom slot with the
// colour picker, and the way room colours travel between the materials, the record and the file.
#include "menu/menu_fixture.h"

namespace qr::test {
namespace {

class ShopColors : public MenuSceneTest {
public:
    // For the steps the case tables below hand in.
    using MenuSceneTest::h;
    using MenuSceneTest::PressSlot;

    void SetUp() override {
        FirstLaunch();
        h.Press("Shop");
    }
    [[nodiscard]] GameObject& Tick(std::size_t row, std::size_t slot) const { return *shop().colorRows[row].ticks[slot]; }
    [[nodiscard]] GameObject& PriceTag(std::size_t row, std::size_t slot) const { return *shop().colorRows[row].prices[slot]; }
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

    // Pressing the custom slot again puts the material back to the slot's own colour, and the
    // swatch with it, and hands the picker over again, opened on that colour.
    PressSlot(kDoorRow, kCustomColorSlot);
    EXPECT_EQ(RowMaterial(kDoorRow).color, silver);
    EXPECT_EQ(ButtonColor(kDoorRow, kCustomColorSlot), silver);
    EXPECT_EQ(shop().palette->color, silver);
    EXPECT_TRUE(PickerShown());
    EXPECT_EQ(shop().paletteOutputMat, &RowMaterial(kDoorRow));
}

TEST_F(ShopColors, CustomSlotInUseShowsTheStoredColourUntilPressedAgain) {
    const Color silver = ButtonColor(kDoorRow, kCustomColorSlot);
    BuyAndSelect(kDoorRow, kCustomColorSlot);
    shop().palette->Pick(kPicked);
    PressSlot(kWallsRow, 0);  // lets go of the picker and saves the pick
    RestartMenu();

    // The swatch of the custom slot in use shows the stored colour, as the room does.
    EXPECT_EQ(ButtonColor(kDoorRow, kCustomColorSlot), kPicked);
    EXPECT_EQ(RowMaterial(kDoorRow).color, kPicked);
    // Pressed again, the slot gives its own colour back and the picker opens on it.
    h.Press("Shop");
    PressSlot(kDoorRow, kCustomColorSlot);
    EXPECT_EQ(shop().palette->color, silver);
    EXPECT_EQ(RowMaterial(kDoorRow).color, silver);
    EXPECT_EQ(ButtonColor(kDoorRow, kCustomColorSlot), silver);
    // Another row's custom slot, never picked, opens on its own button colour too.
    h.record.coins = 1000;
    BuyAndSelect(kWallsRow, kCustomColorSlot);
    EXPECT_EQ(shop().palette->color, ButtonColor(kWallsRow, kCustomColorSlot));
    EXPECT_NE(shop().palette->color, kPicked);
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

// Nothing else about when the shop saves changes: without a pick, Done, closing and Play write
// nothing; a pick saved by Done is not written again by the close.
TEST_F(ShopColors, OnlyAnUnsavedPickIsSavedOnTheWayOut) {
    h.log.Clear();
    h.Press(op::kCloseShop);
    EXPECT_EQ(CountLogged("exists"), 0);

    h.Press(op::kShop);
    BuyAndSelect(kDoorRow, kCustomColorSlot);
    h.log.Clear();
    h.Press(op::kPaletteDone);  // nothing picked yet
    EXPECT_EQ(CountLogged("exists"), 0);
    EXPECT_FALSE(PickerShown());

    PressSlot(kDoorRow, kCustomColorSlot);
    shop().palette->Pick(kPicked);
    shop().palette->Pick(kPicked);  // the same colour again changes nothing
    h.log.Clear();
    h.Press(op::kPaletteDone);
    EXPECT_EQ(CountLogged("exists"), 1);
    h.Press(op::kCloseShop);
    h.Press(op::kPlay);
    EXPECT_EQ(CountLogged("exists"), 1);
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
    for (const Case& c : {Case{&Shop::Walls, "Walls", 12}, Case{&Shop::Walls, "Walls", 9}, Case{&Shop::Locker, "Locker", -1},
                          Case{&Shop::Curtain, "Curtain", 100}}) {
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

// The picker is a sheet beside the row it edits, named after it: under the row, or over it where
// the view has no room below (the goods scroll to make room where neither side has it), and the
// goods hold still under it until it is gone.
TEST_F(ShopColors, PickerSitsBesideTheRowItEditsAndSaysWhichItIs) {
    ScrollView& goods = *shop().goods;
    const float viewTop = goods.viewport.center.y - goods.viewport.size.y * 0.5f;
    const float viewBottom = goods.viewport.center.y + goods.viewport.size.y * 0.5f;
    struct Box {
        float top = 1.0e9f;
        float bottom = -1.0e9f;
        void Add(const Rect& r) {
            if (r.size.y > 0.0f) {
                top = std::min(top, r.center.y - r.size.y * 0.5f);
                bottom = std::max(bottom, r.center.y + r.size.y * 0.5f);
            }
        }
    };
    const auto sheet = [this] {
        Box box;
        std::vector<const GameObject*> parts{&shop().palette->gameObject()};
        for (std::size_t i = 0; i < parts.size(); ++i) {
            box.Add(parts[i]->rect);
            for (const GameObject* child : parts[i]->children()) {
                parts.push_back(child);
            }
        }
        return box;
    };
    const auto rowBox = [this](std::size_t row) {
        Box box;
        box.Add(shop().colorRows[row].label->rect);
        for (std::size_t slot = 0; slot < kColorSlotCount; ++slot) {
            box.Add(Must(FindButton(h.scene(), std::string(kShopCategories[row].operation), std::to_string(slot)))
                        ->gameObject()
                        .rect);
            box.Add(shop().colorRows[row].ticks[slot]->rect);
        }
        return box;
    };
    const auto expectBeside = [&](std::size_t row) {
        const Box s = sheet();
        const Box r = rowBox(row);
        ASSERT_LT(r.top, r.bottom) << "the row is out of sight";
        EXPECT_GE(s.top, viewTop);
        EXPECT_LE(s.bottom, viewBottom);
        const bool under = s.top >= r.bottom && s.top - r.bottom <= 30.0f;
        const bool over = s.bottom <= r.top && r.top - s.bottom <= 30.0f;
        EXPECT_TRUE(under || over) << "sheet " << s.top << ".." << s.bottom << ", row " << r.top << ".." << r.bottom;
    };

    h.record.coins = 100000;
    struct Case {
        std::size_t row;
        float rowAt;  // where the row's name is scrolled to, from the view's top
    };
    for (const Case c : {Case{0, 60.0f}, Case{kDoorRow, 40.0f}, Case{kFloorRow, 520.0f}, Case{kCeilingRow, 250.0f},
                         Case{15, 400.0f}, Case{15, 560.0f}, Case{kCarpetRow, -200.0f}}) {
        SCOPED_TRACE("row " + std::to_string(c.row) + " at " + std::to_string(c.rowAt));
        const float laidOut = shop().colorRows[c.row].label->rect.center.y + goods.offset();
        goods.ScrollTo(laidOut - viewTop - c.rowAt);
        BuyAndSelect(c.row, kCustomColorSlot);
        h.Frames(1);
        ASSERT_TRUE(PickerShown());
        EXPECT_EQ(shop().paletteTitle->text, std::string(kShopCategories[c.row].label) + " colour");
        expectBeside(c.row);
        // A drag or the wheel over the goods finds nothing to scroll while the picker shows.
        EXPECT_EQ(ScrollViewAt(h.scene(), goods.viewport.center), nullptr);
        h.Press(op::kPaletteDone);
        EXPECT_EQ(ScrollViewAt(h.scene(), goods.viewport.center), &goods);
    }
}

// ---- What becomes of a picked colour, case by case.

struct PickCase {
    const char* name;
    void (*step)(ShopColors&);
    bool relaunch = false;
};

std::string PickCaseName(const ::testing::TestParamInfo<PickCase>& info) { return info.param.name; }
void PrintTo(const PickCase& c, std::ostream* os) { *os << c.name; }

void PressDone(ShopColors& t) { t.h.Press(op::kPaletteDone); }
void CloseTheShop(ShopColors& t) { t.h.Press(op::kCloseShop); }
void ALevelAndBack(ShopColors& t) {
    t.h.Press(op::kPlay);
    t.h.Frames(2);
    ASSERT_EQ(t.h.sceneName(), kMainScene);
    t.h.Press(op::kPauseGame, arg::kTrue);
    t.h.Press(op::kFinishLevel);
    t.h.Press(op::kGoToMenu);
    t.h.Frames(2);
    ASSERT_EQ(t.h.sceneName(), kMenuScene);
}

// A picked colour is kept however the player moves on from the picker: Done, closing the shop, a
// level and back to the menu, a relaunch. Each time it is on the material and in the file.
class PickedColour : public ShopColors, public ::testing::WithParamInterface<PickCase> {};

TEST_P(PickedColour, IsOnTheMaterialAndInTheFile) {
    BuyAndSelect(kDoorRow, kCustomColorSlot);
    shop().palette->Pick(kPicked);

    GetParam().step(*this);

    EXPECT_EQ(RowMaterial(kDoorRow).color, kPicked);
    EXPECT_EQ(RowOf(Stored(), kDoorRow).color, kPicked);
    if (GetParam().relaunch) {
        // Another run of the game on the same save file: its materials start from nothing.
        GameHarness next;
        std::filesystem::copy_file(h.savePath(), next.savePath());
        next.Launch();
        next.Frames(1);
        ASSERT_EQ(next.sceneName(), kMenuScene);
        EXPECT_EQ(RoomMaterial(next.engine, kShopCategories[kDoorRow].category).color, kPicked);
        EXPECT_EQ(RowOf(next.StoredRecord(), kDoorRow).color, kPicked);
    }
}

INSTANTIATE_TEST_SUITE_P(MovingOn, PickedColour,
                         ::testing::Values(PickCase{"Done", PressDone}, PickCase{"ClosingTheShop", CloseTheShop},
                                           PickCase{"ALevelAndBack", ALevelAndBack},
                                           PickCase{"DoneThenARelaunch", PressDone, true},
                                           PickCase{"ClosingTheShopThenARelaunch", CloseTheShop, true}),
                         PickCaseName);

// The rule of slot 8: a second press gives back the colour of button 8 (the scene's own for the
// slot), on the material and in the record, whatever was picked and however the pick was kept.
class CustomSlotPressedAgain : public ShopColors, public ::testing::WithParamInterface<PickCase> {};

TEST_P(CustomSlotPressedAgain, GivesButtonEightsColourBack) {
    const Color buttonEight = ButtonColor(kDoorRow, kCustomColorSlot);
    BuyAndSelect(kDoorRow, kCustomColorSlot);
    shop().palette->Pick(kPicked);
    ASSERT_EQ(RowMaterial(kDoorRow).color, kPicked);
    GetParam().step(*this);
    if (!Shown("ShopPan")) {
        h.Press(op::kShop);
    }

    PressSlot(kDoorRow, kCustomColorSlot);

    EXPECT_EQ(RowMaterial(kDoorRow).color, buttonEight);
    EXPECT_EQ(ButtonColor(kDoorRow, kCustomColorSlot), buttonEight);
    EXPECT_EQ(RowRecord(kDoorRow).color, buttonEight);
    EXPECT_EQ(RowOf(Stored(), kDoorRow).color, buttonEight);
    EXPECT_EQ(RowRecord(kDoorRow).use, static_cast<int>(kCustomColorSlot));
    EXPECT_TRUE(PickerShown());
    EXPECT_EQ(shop().paletteOutputMat, &RowMaterial(kDoorRow));
}

void NothingBetween(ShopColors&) {}
void AnotherRowsColour(ShopColors& t) { t.PressSlot(kWallsRow, 0); }

INSTANTIATE_TEST_SUITE_P(AfterAPick, CustomSlotPressedAgain,
                         ::testing::Values(PickCase{"PickerStillOpen", NothingBetween}, PickCase{"AfterDone", PressDone},
                                           PickCase{"AfterAnotherRowsColour", AnotherRowsColour},
                                           PickCase{"AfterALevelAndBack", ALevelAndBack}),
                         PickCaseName);

}  // namespace
}  // namespace qr::test
