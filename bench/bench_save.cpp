// What a save costs. Every tap in the shop writes the whole file synchronously, so the interesting
// figures are the encode and decode of a played record and the durable write; the bare fsync of a
// small file on the same disk is the floor no durable save can go under.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>

#include "state/save_file.h"

namespace {

using namespace qr;

SaveSystem PlayedRecord() {
    SaveSystem r;
    r.coins = 4321;
    r.totallyEarnedCoins = 98765;
    r.buttonsColor = kThemeColors[5];
    r.colorResult = 5;
    r.music = 0.35f;
    r.sound = 0.8f;
    r.FirstTimeInGame = false;
    r.bestScore = 57;
    r.launchedTime = 14;
    r.furnitureBought = {true, true, false, true, false, false};
    for (std::size_t c = 0; c < kCategoryCount; ++c) {
        r.categories[c].colorBought[0] = true;
        r.categories[c].colorBought[c % kColorSlotCount] = true;
        r.categories[c].use = static_cast<int>(c % kColorSlotCount);
        r.categories[c].color = Color{0.1f * static_cast<float>(c % 10), 0.5f, 1.0f / static_cast<float>(c + 1), 1.0f};
    }
    return r;
}

// A scratch directory on the same disk as the temp dir, removed at exit.
class ScratchDir {
public:
    ScratchDir() {
        std::random_device rd;
        path_ = std::filesystem::temp_directory_path() / ("quietroom-bench-" + std::to_string(rd()));
        std::filesystem::create_directories(path_);
    }
    ~ScratchDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    [[nodiscard]] std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

void BM_Encode(benchmark::State& state) {
    const SaveSystem record = PlayedRecord();
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::vector<std::uint8_t> stream = EncodeStream(RecordToJson(record));
        bytes = stream.size();
        benchmark::DoNotOptimize(stream.data());
    }
    state.counters["file_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_Encode);

void BM_Decode(benchmark::State& state) {
    const std::vector<std::uint8_t> stream = EncodeStream(RecordToJson(PlayedRecord()));
    for (auto _ : state) {
        const DecodedStream decoded = DecodeStream(stream);
        SaveSystem record;
        const ApplyResult applied = ApplyJson(record, decoded.text);
        benchmark::DoNotOptimize(applied.ok);
        benchmark::DoNotOptimize(record.coins);
    }
}
BENCHMARK(BM_Decode);

void BM_WriteRecordDurably(benchmark::State& state) {
    ScratchDir dir;
    const std::string path = dir.file("progress.sav");
    SaveSystem record = PlayedRecord();
    const LogFn quiet = [](std::string_view) {};
    for (auto _ : state) {
        ++record.coins;
        benchmark::DoNotOptimize(WriteRecord(record, path, quiet));
    }
}
BENCHMARK(BM_WriteRecordDurably)->UseRealTime();

// The floor: write a small file in place and fsync it, nothing else.
void BM_FsyncSmallFileFloor(benchmark::State& state) {
    ScratchDir dir;
    const std::string path = dir.file("floor.bin");
    const std::vector<char> bytes(1500, 'x');
    for (auto _ : state) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        benchmark::DoNotOptimize(::write(fd, bytes.data(), bytes.size()));
        benchmark::DoNotOptimize(::fsync(fd));
        ::close(fd);
    }
}
BENCHMARK(BM_FsyncSmallFileFloor)->UseRealTime();

}  // namespace
