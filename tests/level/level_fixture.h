// A whole game on the headless platform, seen from the room scene: the harness plus handles on the
// level's components, the record as the save file holds it, and the moves the level tests make
// again and again (start a level, wait for the first disturbance, end the level from the pause
// panel, answer whatever is disturbed).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/animator.h"
#include "engine/audio_source.h"
#include "engine/game_object.h"
#include "engine/random.h"
#include "engine/scene_query.h"
#include "engine/ui.h"
#include "level/ad_mob_rewarded.h"
#include "level/end_level.h"
#include "level/level_main.h"
#include "level/object_properties.h"
#include "level/room_objects.h"
#include "state/save_file.h"
#include "support/game_harness.h"

namespace qr::test {

// 3 s of 1/60 s frames: the first wait of a level.
inline constexpr int kFirstWaitFrames = 180;

// A seed under which the scheduler's first picks are `picks` (the engine's generator, seeded the
// same way, gives the same numbers).
[[nodiscard]] inline std::uint64_t SeedPicking(std::initializer_list<int> picks) {
    for (std::uint64_t seed = 1; seed < 1000000; ++seed) {
        Random probe(seed);
        if (std::all_of(picks.begin(), picks.end(),
                        [&probe](int pick) { return probe.Range(0, static_cast<int>(kRoomObjectCount)) == pick; })) {
            return seed;
        }
    }
    throw std::logic_error("no seed picks those indexes");
}

[[nodiscard]] inline bool IsBareNumber(const std::string& line) {
    return !line.empty() && std::all_of(line.begin(), line.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
}

class LevelTest : public ::testing::Test {
protected:
    GameHarness h;

    // Starts a level on the record as the test has set it. With `withSaveFile` the record is
    // written first, so the level's saves find the file ("exists").
    void StartLevel(bool withSaveFile = true) {
        if (withSaveFile) {
            ASSERT_TRUE(WriteRecord(h.record, h.savePath(), [](std::string_view) {}));
        }
        h.engine.LoadSceneNow(kMainScene);
        ASSERT_EQ(h.sceneName(), kMainScene);
    }
    // Starts a level whose first disturbances are the room objects `picks`, in order.
    void StartLevelPicking(std::initializer_list<int> picks) {
        h.engine.random().Seed(SeedPicking(picks));
        StartLevel();
    }

    [[nodiscard]] Main& main() const { return *Must(h.scene().FindComponent<Main>()); }
    [[nodiscard]] endLevel& end() const { return *Must(h.scene().FindComponent<endLevel>()); }
    [[nodiscard]] AdMobRewarded& ads() const { return *Must(h.scene().FindComponent<AdMobRewarded>()); }
    [[nodiscard]] GameObject& object(int index) const { return *Must(main().ObjectsInScene[static_cast<std::size_t>(index)]); }
    [[nodiscard]] ObjectProperties& timer(int index) const { return *Must(main().PropertiesOf(index)); }
    [[nodiscard]] GameObject& named(const std::string& name) const { return *Must(h.scene().Find(name)); }
    [[nodiscard]] bool shown(int responseIndex) const {
        return main().buttons[static_cast<std::size_t>(responseIndex)]->gameObject().activeInHierarchy();
    }
    // The first disturbed room object, or -1.
    [[nodiscard]] int Disturbed() const {
        for (int i = 0; i < static_cast<int>(kRoomObjectCount); ++i) {
            if (main().PropertiesOf(i)->needToTick) {
                return i;
            }
        }
        return -1;
    }
    [[nodiscard]] int DisturbedCount() const {
        int n = 0;
        for (std::size_t i = 0; i < kRoomObjectCount; ++i) {
            n += main().PropertiesOf(static_cast<int>(i))->needToTick ? 1 : 0;
        }
        return n;
    }
    [[nodiscard]] AudioSource& click() const { return *Must(main()._score->gameObject().GetComponent<AudioSource>()); }
    [[nodiscard]] Animator& animatorOf(GameObject* o) const { return *Must(Must(o)->GetComponent<Animator>()); }

    // The response operation of room object `index`, pressed as the player would.
    void Respond(int index) { h.Press(kRoomObjects[static_cast<std::size_t>(index)].response); }

    // Ends the level the third way: pause, then finish.
    void FinishFromPause() {
        h.Press("PauseGame", "true");
        h.Press("FinishLevel");
    }

    // One frame, then a press on every response button that shows: a player who never misses.
    void FrameAnsweringAll() {
        h.Frames(1);
        for (std::size_t i = 0; i < kRoomObjectCount; ++i) {
            if (shown(static_cast<int>(i))) {
                Respond(static_cast<int>(i));
            }
        }
    }

    [[nodiscard]] int CountLogged(const std::string& line) const {
        return static_cast<int>(std::count(h.log.lines().begin(), h.log.lines().end(), line));
    }
    [[nodiscard]] int CountPicks() const {
        return static_cast<int>(std::count_if(h.log.lines().begin(), h.log.lines().end(), IsBareNumber));
    }
    // The scheduler's picks as it logged them.
    [[nodiscard]] std::vector<int> Picks() const {
        std::vector<int> out;
        for (const std::string& line : h.log.lines()) {
            if (IsBareNumber(line)) {
                out.push_back(std::stoi(line));
            }
        }
        return out;
    }
    // The log from the first line equal to `first` on, without the scheduler's bare numbers.
    [[nodiscard]] std::vector<std::string> LogFrom(const std::string& first) const {
        std::vector<std::string> out;
        bool on = false;
        for (const std::string& line : h.log.lines()) {
            on = on || line == first;
            if (on && !IsBareNumber(line)) {
                out.push_back(line);
            }
        }
        return out;
    }

    // The record as the save file holds it.
    [[nodiscard]] SaveSystem Stored() const { return h.StoredRecord(); }

    template <typename T>
    static T* Must(T* p) {
        if (p == nullptr) {
            throw std::logic_error("missing scene part");
        }
        return p;
    }
};

}  // namespace qr::test
