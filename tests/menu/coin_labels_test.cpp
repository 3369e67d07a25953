// The coin labels, the menu's and the shop's, show the purse after every change to it: the first
// run's reset, a purchase, a progress reset, a level's pay. One frame passes after each change, as
// one always does before the window draws again.
#include <string>

#include "menu/menu_fixture.h"

namespace qr::test {
namespace {

class CoinLabels : public MenuSceneTest {
protected:
    void ExpectLabelsShowThePurse(const std::string& after) {
        h.Frames(1);
        const std::string purse = std::to_string(h.record.coins);
        EXPECT_EQ(menu().Coins->text, purse) << "the menu's label after " << after;
        EXPECT_EQ(shop().CoinsText->text, purse) << "the shop's label after " << after;
    }
    // A player past the first run with a purse to spend.
    void ReturningPlayer(int coins) {
        FirstLaunch();
        h.record.coins = coins;
        StoreRecord();
        RestartMenu();
    }
};

TEST_F(CoinLabels, FirstRunShowsTheEmptiedPurseNotTheLaunchDefault) {
    FirstLaunch();
    ASSERT_EQ(h.record.coins, 0);
    ExpectLabelsShowThePurse("the first-run set-up");
}

TEST_F(CoinLabels, PurchasesShowTheRestInBothLabels) {
    ReturningPlayer(500);
    ExpectLabelsShowThePurse("a menu start");
    h.Press("Shop");
    ExpectLabelsShowThePurse("opening the shop");
    h.Press("Furniture", "0");
    EXPECT_EQ(h.record.coins, 500 - FurniturePrice(0));
    ExpectLabelsShowThePurse("buying furniture");
    PressSlot(kFloorRow, 3);
    EXPECT_EQ(h.record.coins, 500 - FurniturePrice(0) - SlotPrice(kFloorRow, 3));
    ExpectLabelsShowThePurse("buying a colour");
    h.Press("CloseShop");
    ExpectLabelsShowThePurse("closing the shop");
}

TEST_F(CoinLabels, AResetShowsTheEmptyPurseAtOnce) {
    ReturningPlayer(300);
    h.Press("ResetProgress");
    h.Press("RestartSavings");
    ASSERT_EQ(h.record.coins, 0);
    ExpectLabelsShowThePurse("a progress reset");
}

TEST_F(CoinLabels, ALevelsPayShowsInTheMenuAndTheShop) {
    ReturningPlayer(40);
    h.Press("Play");
    h.Frames(1);
    ASSERT_EQ(h.sceneName(), kMainScene);
    h.Press("PauseGame", "true");
    h.Press("FinishLevel");  // one coin, the level start's
    h.Press("GoToMenu");
    h.Frames(1);
    ASSERT_EQ(h.sceneName(), kMenuScene);
    ASSERT_EQ(h.record.coins, 41);
    h.Press("Shop");
    ExpectLabelsShowThePurse("a level's end");
}

}  // namespace
}  // namespace qr::test
