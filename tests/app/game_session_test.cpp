// The game session every host holds: its scene-start listeners hear every start in the order they
// were added, it tells of the saves the game makes (the page's copy to the browser's storage
// hangs on that), and it seeds the game's random numbers.
#include "app/game_session.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/headless/host.h"
#include "engine/scene_query.h"
#include "game/names.h"
#include "state/save_file.h"
#include "support/temp_dir.h"

namespace qr {
namespace {

TEST(GameSession, EveryListenerHearsEachSceneStartInTheOrderAdded) {
    test::TempDir dir;
    GameSession session;
    HeadlessHost host(dir.str(), nullptr);
    std::vector<std::string> heard;
    session.OnSceneStarted([&heard](Scene& scene) { heard.push_back("first " + scene.name()); });
    session.Attach(host.engine(), std::nullopt);
    session.OnSceneStarted([&heard](Scene& scene) { heard.push_back("second " + scene.name()); });
    ASSERT_TRUE(host.RunLaunch(kLaunchScene, kMenuScene));
    const std::vector<std::string> expected = {"first " + std::string(kLaunchScene), "second " + std::string(kLaunchScene),
                                               "first " + std::string(kMenuScene), "second " + std::string(kMenuScene)};
    EXPECT_EQ(heard, expected);
}

TEST(GameSession, TellsOfTheSavesTheGameMakesAndOnlyOfThose) {
    test::TempDir dir;
    GameSession session;
    HeadlessHost host(dir.str(), nullptr);
    session.Attach(host.engine(), std::nullopt);
    int saves = 0;
    session.OnSaved([&saves] { ++saves; });

    ASSERT_TRUE(host.RunLaunch(kLaunchScene, kMenuScene));  // the launch is counted and written
    EXPECT_GT(saves, 0);
    EXPECT_TRUE(FileExists(dir.str() + session.context().settings.folder));

    saves = 0;
    host.Frames(120);  // the menu, left alone, saves nothing
    EXPECT_EQ(saves, 0);

    Button* closeRules = FindPressableButton(*host.engine().currentScene(), op::kExitRulesPan, "");
    ASSERT_NE(closeRules, nullptr);
    ASSERT_TRUE(closeRules->Press());  // the first run's rules close with a save
    host.Frame();
    EXPECT_GT(saves, 0);
}

TEST(GameSession, ItsSeedGivesTheSameRandomNumbersEveryRunAndAnotherSeedOthers) {
    const auto play = [](std::uint64_t seed) {
        test::TempDir dir;
        GameSession session;
        HeadlessHost host(dir.str(), nullptr);
        session.Attach(host.engine(), seed);
        std::vector<int> draws;
        for (int i = 0; i < 8; ++i) {
            draws.push_back(host.engine().random().Range(0, 1000));
        }
        return draws;
    };
    EXPECT_EQ(play(7), play(7));
    EXPECT_NE(play(7), play(8));
}

}  // namespace
}  // namespace qr
