// The menu's own screen: the menu start's set-up, the rules panel, the no-internet notice, the
// furniture of the menu's room, leaving for the level and the progress reset behind its
// confirmation.
#include "menu/menu_fixture.h"

namespace qr::test {
namespace {

using MenuScreen = MenuSceneTest;

// FirstLaunch already runs one menu start, so the log is cleared before the restart and the line
// looked for below can only come from the second start. The 1234 coins have to be stored first,
// because a restart reloads the record from the save file and would drop a change made only in
// memory.
TEST_F(MenuScreen, StartLogsCapsTheFrameRateAndShowsThePurse) {
    FirstLaunch();
    h.record.coins = 1234;
    StoreRecord();
    h.log.Clear();

    RestartMenu();

    EXPECT_TRUE(h.Logged("menu scene loaded"));
    EXPECT_EQ(h.engine.time().targetFrameRate, 60);
    EXPECT_EQ(menu().Coins->text, "1234");
    EXPECT_FALSE(Shown("ShopPan"));
    EXPECT_FALSE(Shown("SettingsPan"));
}

TEST_F(MenuScreen, ClosingTheRulesStoresTheFirstVisitAsPassed) {
    FirstLaunch();
    // The first launch shows the rules but leaves FirstTimeInGame false. The flag is therefore
    // raised again by hand; without that, the checks after ExitRulesPan would pass even if closing
    // the panel changed nothing.
    EXPECT_TRUE(Shown("RulesPan"));
    // A first visit whose set-up is already behind it (a later launch count).
    h.record.FirstTimeInGame = true;
    h.record.launchedTime = 3;
    StoreRecord();
    RestartMenu();
    ASSERT_TRUE(Shown("RulesPan"));
    h.log.Clear();

    h.Press("ExitRulesPan");

    EXPECT_FALSE(Shown("RulesPan"));
    EXPECT_FALSE(h.record.FirstTimeInGame);
    // Each save by the game logs one "exists" line, so this count is the number of saves since the
    // log was cleared. StoreRecord hands its writer an empty log function and adds nothing to it.
    EXPECT_EQ(CountLogged("exists"), 1);
    EXPECT_FALSE(Stored().FirstTimeInGame);
    // The restart reads the file back, so the panel stays hidden only if the lowered flag was
    // really stored.
    RestartMenu();
    EXPECT_FALSE(Shown("RulesPan"));
}

TEST_F(MenuScreen, ShowRulesAgainLeavesTheFlagAlone) {
    FirstLaunch();
    h.Press("ExitRulesPan");
    RestartMenu();
    ASSERT_FALSE(Shown("RulesPan"));
    h.log.Clear();

    h.Press("ShowRulesAgain");
    EXPECT_TRUE(Shown("RulesPan"));
    EXPECT_FALSE(h.record.FirstTimeInGame);
    EXPECT_EQ(CountLogged("exists"), 0);

    h.Press("ExitRulesPan");
    EXPECT_FALSE(Shown("RulesPan"));
    // Closing the panel saves once even when the flag was already down and the rules were opened
    // by hand.
    EXPECT_EQ(CountLogged("exists"), 1);
}

struct NetworkCase {
    NetworkReachability reachability;
    bool noticeShown;
};

class MenuNetwork : public MenuSceneTest, public ::testing::WithParamInterface<NetworkCase> {};

// The reachability is set before the launch because the menu takes it up when it starts. Both
// kinds of connection, carrier data and local network, count as online; only NotReachable brings
// the notice.
TEST_P(MenuNetwork, NoticeAndRecordFollowTheReachability) {
    h.network.Set(GetParam().reachability);
    FirstLaunch();
    h.Press("ExitRulesPan");  // the notice waits for the first visit's rules

    EXPECT_EQ(Shown("NoInternetTab"), GetParam().noticeShown);
    EXPECT_EQ(h.record.internetConnection, !GetParam().noticeShown);
}

INSTANTIATE_TEST_SUITE_P(Reachability, MenuNetwork,
                         ::testing::Values(NetworkCase{NetworkReachability::NotReachable, true},
                                           NetworkCase{NetworkReachability::ReachableViaCarrierDataNetwork, false},
                                           NetworkCase{NetworkReachability::ReachableViaLocalAreaNetwork, false}));

TEST_F(MenuScreen, NoInternetNoticeClosesAndComesBackUntilTheNetworkDoes) {
    h.network.Set(NetworkReachability::NotReachable);
    FirstLaunch();
    h.Press("ExitRulesPan");
    // A copy of the whole record, so that a change to any field by closing the notice would show.
    const SaveSystem before = h.record;

    h.Press("CloseInternetTab");
    EXPECT_FALSE(Shown("NoInternetTab"));
    EXPECT_EQ(h.record, before);

    // The rules are no longer due at this start, so the notice appears at once, without a press of
    // ExitRulesPan.
    RestartMenu();
    EXPECT_TRUE(Shown("NoInternetTab"));
    EXPECT_FALSE(h.record.internetConnection);

    h.network.Set(NetworkReachability::ReachableViaLocalAreaNetwork);
    RestartMenu();
    EXPECT_FALSE(Shown("NoInternetTab"));
    EXPECT_TRUE(h.record.internetConnection);
}

// Two panels at once would print over each other: offline, the first visit's rules come first and
// the notice follows when they close.
TEST_F(MenuScreen, NoInternetNoticeWaitsUntilTheRulesAreClosed) {
    struct Case {
        NetworkReachability reachability;
        bool noticeAfterRules;
    };
    for (const Case c :
         {Case{NetworkReachability::NotReachable, true}, Case{NetworkReachability::ReachableViaLocalAreaNetwork, false}}) {
        // Each case needs a first visit with the rules still open, so it launches a harness of its
        // own and leaves the fixture's h unlaunched.
        GameHarness fresh;
        fresh.network.Set(c.reachability);
        fresh.Launch();
        fresh.Frames(1);
        ASSERT_TRUE(fresh.scene().Find("RulesPan")->activeSelf());
        EXPECT_FALSE(fresh.scene().Find("NoInternetTab")->activeSelf());
        // The record learns the network state at the menu start, while the notice is still held
        // back: offline, internetConnection is already false here although the tab is hidden.
        EXPECT_EQ(fresh.record.internetConnection, !c.noticeAfterRules);

        fresh.Press("ExitRulesPan");
        EXPECT_EQ(fresh.scene().Find("NoInternetTab")->activeSelf(), c.noticeAfterRules);
        // Closing the rules again later brings no second notice.
        if (c.noticeAfterRules) {
            fresh.Press("CloseInternetTab");
            fresh.Press("ShowRulesAgain");
            fresh.Press("ExitRulesPan");
            EXPECT_FALSE(fresh.scene().Find("NoInternetTab")->activeSelf());
        }
    }
}

// inUse is indexed by furniture item and needs an entry for each of the kFurnitureCount items, as
// the test reads them all.
struct FurnitureCase {
    std::vector<bool> inUse;
    bool tvShown;
    bool lampShown;
};

class MenuFurniture : public MenuSceneTest, public ::testing::WithParamInterface<FurnitureCase> {};

TEST_P(MenuFurniture, RoomShowsTheItemsInUse) {
    FirstLaunch();
    // Bought and in use get the same list, so no item is in use without being owned.
    h.record.furnitureBought = GetParam().inUse;
    h.record.furnitureInUse = GetParam().inUse;
    StoreRecord();

    RestartMenu();

    for (std::size_t i = 0; i < kFurnitureCount; ++i) {
        EXPECT_EQ(menu().additiveFurniture[i]->activeSelf(), GetParam().inUse[i]) << "item " << i;
    }
    EXPECT_EQ(menu().OldTV->activeSelf(), GetParam().tvShown);
    EXPECT_EQ(menu().OldLamp->activeSelf(), GetParam().lampShown);
}

// Item 1 in use hides OldTV and item 4 hides OldLamp, each without touching the other. The fourth
// case puts items 0, 2, 3 and 5 in use and both old pieces stay.
INSTANTIATE_TEST_SUITE_P(Records, MenuFurniture,
                         ::testing::Values(FurnitureCase{{false, false, false, false, false, false}, true, true},
                                           FurnitureCase{{false, true, false, false, false, false}, false, true},
                                           FurnitureCase{{false, false, false, false, true, false}, true, false},
                                           FurnitureCase{{true, false, true, true, false, true}, true, true},
                                           FurnitureCase{{true, true, true, true, true, true}, false, false}));

TEST_F(MenuScreen, PlayLoadsTheLevelAndSavesNothing) {
    FirstLaunch();
    h.log.Clear();

    h.Press("Play");
    EXPECT_EQ(CountLogged("exists"), 0);
    // Play only requests the scene, and the change comes with a later frame, so the pending load
    // is checked before any Frames call.
    EXPECT_TRUE(h.engine.SceneLoadPending());
}

TEST_F(MenuScreen, ResetButtonOnlyAsks) {
    FirstLaunch();
    // Coins and a bought item give a reset something to wipe; on the first launch's empty record,
    // an unwanted reset could go unnoticed.
    h.record.coins = 300;
    h.record.furnitureBought[0] = true;
    StoreRecord();
    RestartMenu();
    const SaveSystem before = h.record;
    h.log.Clear();

    h.Press("ResetProgress");
    EXPECT_TRUE(Shown("ResetConfirmPan"));
    EXPECT_EQ(h.record, before);

    h.Press("CancelReset");
    EXPECT_FALSE(Shown("ResetConfirmPan"));
    EXPECT_EQ(h.record, before);
    // Memory and file are compared separately, since a reset could reach one and not the other.
    EXPECT_EQ(Stored(), before);
    EXPECT_EQ(CountLogged("exists"), 0);
}

TEST_F(MenuScreen, ConfirmedResetResetsSavesAndEmptiesTheCoinLabels) {
    FirstLaunch();
    h.record.coins = 300;
    h.record.bestScore = 41;
    h.record.furnitureBought[0] = true;
    h.record.furnitureInUse[0] = true;
    StoreRecord();
    RestartMenu();
    ASSERT_EQ(menu().Coins->text, "300");

    h.Press("ResetProgress");
    h.Press("RestartSavings");

    EXPECT_FALSE(Shown("ResetConfirmPan"));
    EXPECT_EQ(h.record.coins, 0);
    // The reset puts bestScore back to 1, not to 0 as it does the coins.
    EXPECT_EQ(h.record.bestScore, 1);
    EXPECT_FALSE(h.record.furnitureBought[0]);
    EXPECT_EQ(Stored(), h.record);
    EXPECT_EQ(menu().Coins->text, "0");
    EXPECT_EQ(shop().CoinsText->text, "0");
    // Reloading from the file, which held 300 coins before the reset, shows that the emptied purse
    // outlasts the scene.
    RestartMenu();
    EXPECT_EQ(menu().Coins->text, "0");
}

}  // namespace
}  // namespace qr::test
