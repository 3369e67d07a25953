// The shop's furniture: the buying rule with its refusal notice, switching a bought item on and
// off in the menu's room, the refresh when the panel opens, and presses that name no item.
#include "menu/menu_fixture.h"

namespace qr::test {
namespace {

// A press names its item by index, written as text. Results are read in three places: h.record in
// memory, Stored() for the save file, and the scene objects behind the accessors below.
class ShopFurniture : public MenuSceneTest {
protected:
    void SetUp() override {
        FirstLaunch();
        h.Press("Shop");
    }
    [[nodiscard]] GameObject& Tick(std::size_t i) const { return *shop().furnitureTick[i]; }
    [[nodiscard]] GameObject& PriceTag(std::size_t i) const { return *shop().furniturePrice[i]; }
    [[nodiscard]] GameObject& Item(std::size_t i) const { return *shop().additiveFurniture[i]; }
};

// The boundary case of the buying rule: a price test that demanded more coins than the price would
// refuse here.
TEST_F(ShopFurniture, PurseEqualToThePriceBuysAndLeavesNothing) {
    h.record.coins = FurniturePrice(2);
    h.log.Clear();

    h.Press("Furniture", "2");

    EXPECT_EQ(h.record.coins, 0);
    EXPECT_TRUE(h.record.furnitureBought[2]);
    // Buying and using are separate steps, so the bought flag is set while the in-use flag, the
    // tick and the item in the room all stay off.
    EXPECT_FALSE(h.record.furnitureInUse[2]);
    EXPECT_FALSE(PriceTag(2).activeSelf());
    EXPECT_FALSE(Tick(2).activeSelf());
    EXPECT_FALSE(Item(2).activeSelf());
    EXPECT_EQ(shop().CoinsText->text, "0");
    EXPECT_FALSE(Shown("CantBuyItem"));
    // A save that finds its file logs "exists", so counting that line since the log was cleared
    // counts the saves: one press, one save.
    EXPECT_EQ(CountLogged("exists"), 1);
    EXPECT_EQ(Stored().coins, 0);
    EXPECT_TRUE(Stored().furnitureBought[2]);
}

// Buying does not put a good to use, so the good says what to do next: "Tap to use" until the
// player presses it again. A refused purchase shows nothing; each good has its own mark.
TEST_F(ShopFurniture, ABoughtGoodSaysTapToUseUntilItIsPressedAgain) {
    struct Case {
        const char* operation;
        std::size_t index;
    };
    // One furniture item, one plain colour slot and the custom colour slot, which also opens the
    // picker when it is put to use.
    for (const Case c : {Case{"Furniture", 2}, Case{"Walls", 3}, Case{"Floor", kCustomColorSlot}}) {
        SCOPED_TRACE(std::string(c.operation) + " " + std::to_string(c.index));
        const bool furniture = std::string(c.operation) == "Furniture";
        // For furniture the row is a mere placeholder: the mark and the price below take their
        // furniture branch and never read it.
        const std::size_t row = furniture ? 0 : (std::string(c.operation) == "Walls" ? kWallsRow : kFloorRow);
        GameObject& mark = furniture ? *shop().furnitureUseMark[c.index] : *shop().colorRows[row].useMarks[c.index];
        const int price = furniture ? FurniturePrice(c.index) : SlotPrice(row, c.index);
        ASSERT_FALSE(mark.activeInHierarchy());

        // The refusal has to come first, while the good is still unbought; once it is owned, a
        // press no longer asks for coins.
        h.record.coins = price - 1;
        h.Press(c.operation, std::to_string(c.index));
        EXPECT_FALSE(mark.activeInHierarchy()) << "refused, yet marked";

        h.record.coins = price;
        h.Press(c.operation, std::to_string(c.index));
        EXPECT_TRUE(mark.activeInHierarchy());
        if (furniture) {
            EXPECT_EQ(Must(mark.GetComponent<Text>())->text, "Tap to use");
        }
        // Another good pressed leaves the mark where it is.
        h.Press("Ceiling", "0");
        // Ceiling slot 0 is owned from the start, so this press went through with the purse at 0
        // after the purchase.
        EXPECT_TRUE(mark.activeInHierarchy());

        h.Press(c.operation, std::to_string(c.index));  // used now
        EXPECT_FALSE(mark.activeInHierarchy());
        // A third press switches furniture off again, or selects the same colour slot once more;
        // neither may bring the mark back.
        h.Press(c.operation, std::to_string(c.index));
        EXPECT_FALSE(mark.activeInHierarchy());
        // Using the custom slot leaves the colour picker open, so it is closed before the case
        // ends.
        if (shop().palette->gameObject().activeSelf()) {
            h.Press(op::kPaletteDone);
        }
    }
}

TEST_F(ShopFurniture, RefusesWhenPurseIsOneCoinShort) {
    const int purse = FurniturePrice(5) - 1;
    h.record.coins = purse;
    // A copy of the whole record, so the comparison after the press catches a change to any
    // compared field and not just to the coins.
    const SaveSystem before = h.record;
    h.log.Clear();

    h.Press("Furniture", "5");

    EXPECT_EQ(h.record, before);
    EXPECT_TRUE(PriceTag(5).activeSelf());
    EXPECT_FALSE(Tick(5).activeSelf());
    EXPECT_TRUE(Shown("CantBuyItem"));
    // Refused, yet the label is refreshed and the record saved.
    EXPECT_EQ(shop().CoinsText->text, std::to_string(purse));
    EXPECT_EQ(CountLogged("exists"), 1);
    EXPECT_EQ(Stored().coins, purse);

    // The notice lasts five seconds, which is 300 frames at 60 a second: it still shows after
    // frame 299 and is gone after frame 300.
    h.Frames(299);
    EXPECT_TRUE(Shown("CantBuyItem"));
    h.Frames(1);
    EXPECT_FALSE(Shown("CantBuyItem"));
}

// A second refusal must restart the timer. With refusals at 0 s and 3 s the notice ends at 8 s; a
// timer left over from the first would hide it at 5 s, during the 4.9 s wait.
TEST_F(ShopFurniture, NoticeGoesFiveSecondsAfterTheLastRefusal) {
    h.record.coins = 0;
    h.Press("Furniture", "0");
    h.Seconds(3.0);
    h.Press("Furniture", "1");

    h.Seconds(4.9);  // 7.9 s after the first refusal
    EXPECT_TRUE(Shown("CantBuyItem"));
    h.Seconds(0.1);
    EXPECT_FALSE(Shown("CantBuyItem"));
}

// The timer runs on behind the closed panel: 1 s before the close and 4 s after it make the full
// five, so the reopened shop shows no notice. A timer paused by the close would have 4 s left.
TEST_F(ShopFurniture, NoticeKeepsItsTimerWhenTheShopCloses) {
    h.record.coins = 0;
    h.Press("Furniture", "0");
    h.Seconds(1.0);
    h.Press("CloseShop");
    EXPECT_FALSE(Shown("ShopPan"));

    h.Seconds(4.0);
    h.Press("Shop");
    EXPECT_FALSE(Shown("CantBuyItem"));
}

TEST_F(ShopFurniture, FirstPressBuysSecondSwitchesOnThirdSwitchesOff) {
    // The ten extra coins must still be there at the end, which proves that switching on and off
    // is free and that the price was taken once.
    h.record.coins = FurniturePrice(3) + 10;

    h.Press("Furniture", "3");
    EXPECT_TRUE(h.record.furnitureBought[3]);
    EXPECT_FALSE(h.record.furnitureInUse[3]);
    EXPECT_FALSE(Tick(3).activeSelf());
    EXPECT_FALSE(Item(3).activeSelf());

    h.Press("Furniture", "3");
    EXPECT_TRUE(h.record.furnitureInUse[3]);
    EXPECT_TRUE(Tick(3).activeSelf());
    EXPECT_TRUE(Item(3).activeSelf());
    EXPECT_TRUE(Stored().furnitureInUse[3]);

    h.Press("Furniture", "3");
    EXPECT_FALSE(h.record.furnitureInUse[3]);
    EXPECT_FALSE(Tick(3).activeSelf());
    EXPECT_FALSE(Item(3).activeSelf());
    EXPECT_FALSE(Stored().furnitureInUse[3]);
    EXPECT_EQ(h.record.coins, 10);
}

// Items 1 and 4 stand in for the standard television and lamp; the others touch neither.
struct ReplacementCase {
    int item;
    bool hidesTV;
    bool hidesLamp;
};

class ShopFurnitureReplacement : public ShopFurniture, public ::testing::WithParamInterface<ReplacementCase> {};

// The first press buys, the second switches on and the third switches off. Both old objects are
// checked each time, so an item that hides the wrong one fails too.
TEST_P(ShopFurnitureReplacement, SwitchingAnItemShowsAndHidesOnlyWhatItReplaces) {
    const ReplacementCase c = GetParam();
    const std::string id = std::to_string(c.item);
    const auto i = static_cast<std::size_t>(c.item);
    h.record.coins = 10000;
    h.Press("Furniture", id);  // buys

    h.Press("Furniture", id);  // on
    EXPECT_TRUE(Item(i).activeSelf());
    // The flags say what is hidden, so the expected visibility is their opposite: for item 1 the
    // old television is off and the old lamp stays on.
    EXPECT_EQ(shop().OldTV->activeSelf(), !c.hidesTV);
    EXPECT_EQ(shop().OldLamp->activeSelf(), !c.hidesLamp);

    h.Press("Furniture", id);  // off
    EXPECT_FALSE(Item(i).activeSelf());
    EXPECT_TRUE(shop().OldTV->activeSelf());
    EXPECT_TRUE(shop().OldLamp->activeSelf());
}

INSTANTIATE_TEST_SUITE_P(EveryItem, ShopFurnitureReplacement,
                         ::testing::Values(ReplacementCase{0, false, false}, ReplacementCase{1, true, false},
                                           ReplacementCase{2, false, false}, ReplacementCase{3, false, false},
                                           ReplacementCase{4, false, true}, ReplacementCase{5, false, false}));

TEST_F(ShopFurniture, OpeningTheShopShowsWhatTheRecordHolds) {
    h.record.coins = 10000;
    // Item 2 is bought but left unused and item 3 is bought and switched on, so price tags and
    // ticks must differ between them.
    h.Press("Furniture", "2");
    h.Press("Furniture", "3");
    h.Press("Furniture", "3");
    RestartMenu();  // a fresh panel: every tick hidden, every price tag shown

    h.Press("Shop");

    for (std::size_t i = 0; i < kFurnitureCount; ++i) {
        SCOPED_TRACE("item " + std::to_string(i));
        // Price tags follow the bought flags, while ticks and room items follow the in-use flags.
        EXPECT_EQ(PriceTag(i).activeSelf(), i != 2 && i != 3);
        EXPECT_EQ(Tick(i).activeSelf(), i == 3);
        EXPECT_EQ(Item(i).activeSelf(), i == 3);
    }
}

TEST_F(ShopFurniture, RefusesItemsOutsideTheRowWithALogLine) {
    h.record.coins = 10000;
    const SaveSystem before = h.record;
    h.log.Clear();

    // The edges matter most: -1 lies just below the row and 6 is the first index past the last
    // item, 5. The full purse rules out a refusal over the price.
    for (const int id : {-1, 6, 12, 1000}) {
        shop().Furniture(id);
        EXPECT_TRUE(LoggedContaining("Furniture " + std::to_string(id) + " refused")) << id;
    }
    EXPECT_EQ(h.record, before);
    // Unlike a refusal for lack of coins, a bad index saves nothing.
    EXPECT_EQ(CountLogged("exists"), 0);
}

TEST_F(ShopFurniture, ARecordWithMoreItemsThanTheShopIsHandledUpToTheShopsSix) {
    // Nine flags against six items: index 7 is valid in the record but names nothing in the shop,
    // so the limit has to come from the shop's count and not from the record's size.
    h.record.furnitureBought = std::vector<bool>(9, true);
    h.record.furnitureInUse = std::vector<bool>(9, true);
    StoreRecord();
    RestartMenu();
    h.log.Clear();

    h.Press("Shop");
    shop().Furniture(7);

    EXPECT_TRUE(LoggedContaining("Furniture 7 refused"));
    // Had the press been carried out, it would have switched this flag off.
    EXPECT_TRUE(h.record.furnitureInUse[7]);
    for (std::size_t i = 0; i < kFurnitureCount; ++i) {
        EXPECT_TRUE(Tick(i).activeSelf()) << i;
        EXPECT_TRUE(Item(i).activeSelf()) << i;
    }
    // Items 1 and 4 are among the six in use, so both standard pieces are hidden.
    EXPECT_FALSE(shop().OldTV->activeSelf());
    EXPECT_FALSE(shop().OldLamp->activeSelf());
}

}  // namespace
}  // namespace qr::test
