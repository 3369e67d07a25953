// What one frame of a running level costs, headless: every room object's timer ticking, the
// scheduler disturbing an object every 0.3 s, the animations and sounds of the room advancing.
// All nine objects are disturbed with a time to respond that never runs out, so the level goes on
// for as long as the benchmark runs. Run with repetitions to see the median and the spread, e.g.
//   bench_level --benchmark_repetitions=10 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <string>

#include "engine/engine.h"
#include "engine/headless/headless_platform.h"
#include "level/level_main.h"
#include "level/object_properties.h"
#include "scenes/game.h"
#include "state/save_file.h"
#include "state/save_path.h"
#include "state/save_system.h"

namespace {

using namespace qr;

constexpr float kFrame = kFixedFrameSeconds;

// A whole game on the headless platform with the level loaded and every object disturbed.
class RunningLevel {
public:
    RunningLevel() : context_{record_, GameSettings{}, save_}, engine_(MakePlatform()) {
        save_.SetPath(SavePath(engine_.platform(), context_.settings.folder));
        log_.SetKeepLimit(1024);  // the scheduler logs every pick; keep the memory flat
        engine_.random().Seed(7);
        RegisterGameScenes(engine_, context_);
        engine_.LoadSceneNow(kMainScene);
        main_ = engine_.currentScene()->FindComponent<Main>();
        // The scheduler's wait settles within 28 s; start from there.
        main_->timeForCoolDown = 0.29543108f;
        for (int i = 0; i < static_cast<int>(kRoomObjectCount); ++i) {
            ObjectProperties* timer = main_->PropertiesOf(i);
            timer->needToTick = true;
            timer->timeLeftToClick = 1.0e9f;
        }
    }
    ~RunningLevel() {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    RunningLevel(const RunningLevel&) = delete;
    RunningLevel& operator=(const RunningLevel&) = delete;

    void Frame() { engine_.Frame(kFrame); }
    [[nodiscard]] bool Ended() const { return main_->alreadyEndedLevel; }

private:
    Platform MakePlatform() {
        std::random_device rd;
        dir_ = std::filesystem::temp_directory_path() / ("quietroom-bench-level-" + std::to_string(rd()));
        std::filesystem::create_directories(dir_);
        Platform p;
        p.persistentDataPath = dir_.string() + "/";
        p.log = &log_;
        p.network = &network_;
        p.urlOpener = &urls_;
        p.ads = &ads_;
        return p;
    }

    std::filesystem::path dir_;
    HeadlessLog log_;
    HeadlessNetwork network_;
    HeadlessUrlOpener urls_;
    HeadlessRewardedVideo ads_;
    SaveSystem record_;
    SaveFile save_;
    GameContext context_;
    Engine engine_;
    Main* main_ = nullptr;
};

void BM_LevelFrame(benchmark::State& state) {
    RunningLevel level;
    // Past the first wait, so the scheduler runs at its settled pace during the timing.
    for (int i = 0; i < 200; ++i) {
        level.Frame();
    }
    for (auto _ : state) {
        level.Frame();
    }
    if (level.Ended()) {
        state.SkipWithError("the level ended during the benchmark");
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LevelFrame);

}  // namespace
