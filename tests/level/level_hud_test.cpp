// What the level shows and plays back to the player without changing the game: the ring of time
// left round each shown response button, the hearts of the lives left, and the boss's grumble at a
// decoy tap.
#include "level/level_hud.h"
#include "level_fixture.h"

namespace qr::test {
namespace {

class LevelHudTest : public LevelTest {
protected:
    [[nodiscard]] LevelHud& hud() const { return *Must(h.scene().FindComponent<LevelHud>()); }
    [[nodiscard]] float ring(int index) const { return hud().rings[static_cast<std::size_t>(index)]->fillAmount; }
    [[nodiscard]] int fullHearts() const {
        int n = 0;
        for (const Image* heart : hud().hearts) {
            n += heart->color == hud().heartColor ? 1 : 0;
        }
        return n;
    }
};

TEST_F(LevelHudTest, RingEmptiesWithTheObjectsTimeAndFillsAgainAfterAnAnswer) {
    StartLevelPicking({3, 3});
    h.Frames(kFirstWaitFrames + 1);
    ASSERT_TRUE(shown(3));
    // Every ring belongs to its own button and is shown with it.
    EXPECT_EQ(hud().rings[3]->gameObject().parent(), &main().buttons[3]->gameObject());
    EXPECT_TRUE(hud().rings[3]->gameObject().activeInHierarchy());
    const float start = ring(3);
    EXPECT_GT(start, 0.95f);
    h.Frames(90);  // half of the 3 s
    EXPECT_NEAR(ring(3), timer(3).timeLeftToClick / 3.0f, 1.0e-6f);
    EXPECT_NEAR(ring(3), 0.5f, 0.03f);
    // A paused level holds the ring where it is.
    h.Press("PauseGame", "true");
    const float held = ring(3);
    h.Frames(60);
    EXPECT_FLOAT_EQ(ring(3), held);
    h.Press("PauseGame", "false");
    Respond(3);
    h.Frames(1);
    EXPECT_FLOAT_EQ(ring(3), 1.0f);  // full again by the time the button next shows
}

// The ring keeps its contrast on every button colour: gold where gold stands out, dark where it
// would melt into the button (the yellow theme).
TEST_F(LevelHudTest, RingStandsOutFromEveryButtonColour) {
    for (std::size_t theme = 0; theme < kThemeColors.size(); ++theme) {
        SCOPED_TRACE("theme " + std::to_string(theme));
        GameHarness level;
        level.record.buttonsColor = kThemeColors[theme];
        ASSERT_TRUE(WriteRecord(level.record, level.savePath(), [](std::string_view) {}));
        level.engine.LoadSceneNow(kMainScene);
        level.Frames(1);
        const LevelHud& shown = *Must(level.scene().FindComponent<LevelHud>());
        for (const Image* ring : shown.rings) {
            EXPECT_GE(ContrastRatio(ring->color, kThemeColors[theme]), kRingContrast);
        }
    }
    // The default blue keeps the gold ring.
    StartLevel();
    h.Frames(1);
    EXPECT_EQ(hud().rings[0]->color, hud().ringColor);
}

// An answer sends a "+1" up from its button; it rises, fades and is gone within its time. A
// level end (everything quiet at once) sends none.
TEST_F(LevelHudTest, AnAnsweredObjectSendsUpAPlusOne) {
    StartLevelPicking({4, 6});
    h.Frames(kFirstWaitFrames + 1);
    ASSERT_TRUE(shown(4));
    const Text& plusOne = *hud().plusOnes[4];
    EXPECT_FALSE(plusOne.gameObject().activeInHierarchy());
    const Vec2 button = main().buttons[4]->gameObject().rect.center;

    Respond(4);
    h.Frames(1);
    ASSERT_TRUE(plusOne.gameObject().activeInHierarchy());
    EXPECT_EQ(plusOne.text, "+1");
    EXPECT_NEAR(plusOne.gameObject().rect.center.x, button.x, 0.01f);
    const float startY = plusOne.gameObject().rect.center.y;
    h.Frames(20);
    EXPECT_LT(plusOne.gameObject().rect.center.y, startY - 10.0f) << "it rises";
    EXPECT_LT(plusOne.color.a, 0.8f) << "and fades";
    h.Frames(30);
    EXPECT_FALSE(plusOne.gameObject().activeInHierarchy());
    for (std::size_t i = 0; i < kRoomObjectCount; ++i) {
        if (i != 4) {
            EXPECT_FALSE(hud().plusOnes[i]->gameObject().activeInHierarchy()) << i;
        }
    }

    // The second disturbance runs out: the level ends and nothing rises.
    for (int frame = 0; frame < 10 * 60 && !main().alreadyEndedLevel; ++frame) {
        h.Frames(1);
    }
    ASSERT_TRUE(main().alreadyEndedLevel);
    h.Frames(2);
    for (const Text* t : hud().plusOnes) {
        EXPECT_FALSE(t->gameObject().activeInHierarchy());
    }
}

TEST_F(LevelHudTest, HeartsShowTheLivesLeftAndTheBossGrumblesAtEachDecoy) {
    StartLevel();
    h.Frames(1);
    EXPECT_EQ(fullHearts(), 3);
    const AudioSource& voice = *main().BossVoice;
    h.Press("fakeButClick", "0");
    h.Frames(1);
    EXPECT_EQ(main().livesLeft, 2);
    EXPECT_EQ(fullHearts(), 2);
    EXPECT_EQ(voice.oneShotCount(), 1);
    EXPECT_EQ(voice.lastOneShotClip(), clips::kWrong);
    h.Press("fakeButClick", "1");
    h.Frames(1);
    EXPECT_EQ(fullHearts(), 1);
    h.Press("fakeButClick", "2");  // the third: the level ends, with livesLeft still 1
    h.Frames(1);
    EXPECT_EQ(main().livesLeft, 1);
    EXPECT_EQ(fullHearts(), 0);
}

TEST_F(LevelHudTest, ADecoyOnADisturbedObjectIsSilentAndCostsNoHeart) {
    StartLevelPicking({4});
    h.Frames(kFirstWaitFrames + 1);
    ASSERT_TRUE(timer(4).needToTick);
    h.Press("fakeButClick", "4");
    h.Frames(1);
    EXPECT_EQ(fullHearts(), 3);
    EXPECT_EQ(main().BossVoice->oneShotCount(), 0);
}

}  // namespace
}  // namespace qr::test
