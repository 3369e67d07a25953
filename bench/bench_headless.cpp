// How fast the headless host runs the game: frames per second of a level being played (every
// response pressed the frame it shows, so the level never ends and the scheduler runs at its
// settled pace of one disturbance every 0.3 s) and of the menu standing still. This is what bounds
// the bot, the soak and the scripted tests; each frame is also timed alone (p50/p99/max counters,
// percentiles.h) and a p99 statistic over repetitions is added:
//   bench_headless --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <string>

#include "app/players/perfect_player.h"
#include "engine/headless/host.h"
#include "percentiles.h"
#include "scenes/game.h"
#include "state/save_file.h"
#include "state/save_path.h"
#include "state/save_system.h"

namespace {

using namespace qr;

// The game on the headless host with the launch done, a fresh data directory, logging kept only.
class HeadlessGame {
public:
    HeadlessGame()
        : dir_(MakeDir()),
          context_{record_, GameSettings{}, save_},
          host_(dir_.string() + "/", nullptr),
          player_(host_.engine()) {
        save_.SetPath(SavePath(host_.engine().platform(), context_.settings.folder));
        host_.engine().random().Seed(99);
        RegisterGameScenes(host_.engine(), context_);
        launched_ = host_.RunLaunch(kLaunchScene, kMenuScene);
    }
    ~HeadlessGame() {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    HeadlessGame(const HeadlessGame&) = delete;
    HeadlessGame& operator=(const HeadlessGame&) = delete;

    [[nodiscard]] bool launched() const { return launched_; }
    [[nodiscard]] bool InLevel() const { return player_.InLevel(); }

    // From the menu into a level, as the benchmarks' perfect player goes (players/perfect_player.h).
    bool StartLevel() {
        for (int frame = 0; frame < 120 && !InLevel(); ++frame) {
            player_.Step();
            host_.Frame();
        }
        return InLevel();
    }

    void LevelFrame() {
        host_.Frame();
        player_.Step();
    }
    void Frame() { host_.Frame(); }

private:
    static std::filesystem::path MakeDir() {
        std::random_device rd;
        std::filesystem::path dir = std::filesystem::temp_directory_path() / ("quietroom-bench-headless-" + std::to_string(rd()));
        std::filesystem::create_directories(dir);
        return dir;
    }

    std::filesystem::path dir_;
    SaveSystem record_;
    SaveFile save_;
    GameContext context_;
    HeadlessHost host_;
    PerfectPlayer player_;
    bool launched_ = false;
};

void BM_HeadlessLevelFrames(benchmark::State& state) {
    HeadlessGame game;
    if (!game.launched() || !game.StartLevel()) {
        state.SkipWithError("could not get into a level");
        return;
    }
    for (int i = 0; i < 60 * 30; ++i) {  // past the first 28 s, where the waits settle
        game.LevelFrame();
    }
    bench::TimeEach(state, [&] { game.LevelFrame(); });
    if (!game.InLevel()) {
        state.SkipWithError("the level left the room scene");
    }
    state.SetItemsProcessed(state.iterations());  // items/s = frames per second
}
BENCHMARK(BM_HeadlessLevelFrames)->Iterations(20000)->UseRealTime()->ComputeStatistics("p99", bench::P99OfRepetitions);

void BM_HeadlessMenuFrames(benchmark::State& state) {
    HeadlessGame game;
    if (!game.launched()) {
        state.SkipWithError("the launch did not reach the menu");
        return;
    }
    bench::TimeEach(state, [&] { game.Frame(); });
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HeadlessMenuFrames)->Iterations(20000)->UseRealTime()->ComputeStatistics("p99", bench::P99OfRepetitions);

}  // namespace
