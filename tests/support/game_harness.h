// A whole game on the headless platform, for scenario tests: a fresh data directory, the one
// record, the engine with the three scenes registered, and helpers to run frames and press
// buttons by their binding. Frames are 1/60 s of real time, as in the headless host.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/engine.h"
#include "engine/headless/headless_platform.h"
#include "engine/scene_query.h"
#include "game/names.h"
#include "scenes/game.h"
#include "state/save_file.h"
#include "state/save_json.h"
#include "state/save_read.h"
#include "state/save_system.h"
#include "support/temp_dir.h"

namespace qr::test {

inline constexpr float kFrame = kFixedFrameSeconds;

class GameHarness {
public:
    GameHarness() : context{record, GameSettings{}, save}, engine(MakePlatform()) {
        save.SetPath(savePath());
        engine.random().Seed(12345);
        RegisterGameScenes(engine, context);
    }

    [[nodiscard]] std::string savePath() const { return dir.str() + context.settings.folder; }

    // Runs the launch scene; it loads "Menu" at the end of its frame.
    void Launch() {
        engine.LoadSceneNow(kLaunchScene);
        Frames(1);
    }

    // The first launch, its rules closed and a level started: the level's first frame has run.
    void StartLevel() {
        Launch();
        Frames(1);
        Press(op::kExitRulesPan);
        Press(op::kPlay);
        Frames(1);
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            engine.Frame(kFrame);
        }
    }
    // Frames until at least `seconds` of real time have passed.
    void Seconds(double seconds) {
        const auto n = static_cast<int>(seconds * 60.0 + 0.5);
        Frames(n);
    }

    [[nodiscard]] Scene& scene() const { return *engine.currentScene(); }
    [[nodiscard]] std::string sceneName() const { return engine.currentScene() ? engine.currentScene()->name() : ""; }

    // Presses the button bound to operation/argument; fails the test if there is none or it is
    // not pressable.
    void Press(const std::string& operation, const std::string& argument = "") {
        Button* button = FindButton(scene(), operation, argument);
        ASSERT_NE(button, nullptr) << "no button bound to " << operation << " " << argument;
        ASSERT_TRUE(button->Press()) << "not pressable: " << operation << " " << argument;
    }
    [[nodiscard]] bool Pressable(const std::string& operation, const std::string& argument = "") const {
        Button* button = FindButton(scene(), operation, argument);
        return button != nullptr && button->IsPressable();
    }

    // The record as the save file holds it (a default record where the file cannot be read).
    [[nodiscard]] SaveSystem StoredRecord() const {
        SaveSystem stored;
        const ReadResult read = ReadSaveText(savePath());
        EXPECT_TRUE(read.ok) << read.error;
        if (read.ok) {
            const ApplyResult applied = ApplyJson(stored, read.text);
            EXPECT_TRUE(applied.ok) << applied.error;
        }
        return stored;
    }

    [[nodiscard]] bool Logged(const std::string& line) const {
        for (const auto& l : log.lines()) {
            if (l == line) {
                return true;
            }
        }
        return false;
    }

    TempDir dir;
    HeadlessLog log;
    HeadlessNetwork network;
    HeadlessUrlOpener urls;
    HeadlessRewardedVideo ads;
    HeadlessCopyShelf copies;
    SaveSystem record;
    SaveFile save;  // the game's save, as the session holds it
    GameContext context;
    Engine engine;

private:
    Platform MakePlatform() {
        Platform p;
        p.persistentDataPath = dir.str();
        p.log = &log;
        p.network = &network;
        p.urlOpener = &urls;
        p.ads = &ads;
        p.copies = &copies;
        return p;
    }
};

}  // namespace qr::test
