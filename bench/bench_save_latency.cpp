// The save path one operation at a time: every shop tap and every level end writes the whole file
// synchronously, so what matters to a player is the slow save, not the average one. Each benchmark
// times every operation alone and reports p50/p90/p99/max as counters (percentiles.h), next to the
// floor: one bare write and fsync of a file of the save's size, in the same directory, which no
// durable save can go under. The means of the same operations are bench_save's.
//   bench_save_latency --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
// TMPDIR chooses the disk (the save file lives on the data directory's disk in the game).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "percentiles.h"
#include "state/save_file.h"
#include "state/save_json.h"
#include "state/save_stream.h"
#include "support/played_record.h"
#include "support/temp_dir.h"

namespace {

using namespace qr;
using qr::test::PlayedRecord;

using ScratchDir = qr::test::TempDir;

void BM_EncodeEach(benchmark::State& state) {
    const SaveSystem record = PlayedRecord();
    bench::TimeEach(state, [&] {
        const std::vector<std::uint8_t> stream = EncodeStream(RecordToJson(record));
        benchmark::DoNotOptimize(stream.data());
    });
}
BENCHMARK(BM_EncodeEach)->Iterations(20000)->UseRealTime();

void BM_DecodeEach(benchmark::State& state) {
    const std::vector<std::uint8_t> stream = EncodeStream(RecordToJson(PlayedRecord()));
    bench::TimeEach(state, [&] {
        const DecodedStream decoded = DecodeStream(stream);
        SaveSystem record;
        const ApplyResult applied = ApplyJson(record, decoded.text);
        benchmark::DoNotOptimize(applied.ok);
        benchmark::DoNotOptimize(record.coins);
    });
}
BENCHMARK(BM_DecodeEach)->Iterations(5000)->UseRealTime();

// A whole durable save as the game does it: encode, temporary file, fsync, rename, directory fsync.
void BM_DurableSaveEach(benchmark::State& state) {
    ScratchDir dir;
    const std::string path = dir.file("progress.sav");
    SaveSystem record = PlayedRecord();
    const LogFn quiet = [](std::string_view) {};
    bool ok = true;
    bench::TimeEach(state, [&] {
        ++record.coins;
        ok = WriteRecord(record, path, quiet) && ok;
    });
    if (!ok) {
        state.SkipWithError("a save failed");
    }
    state.counters["file_bytes"] = static_cast<double>(EncodeStream(RecordToJson(record)).size());
}
BENCHMARK(BM_DurableSaveEach)->Iterations(1000)->UseRealTime();

// The floor: the same number of bytes written over a file in place and fsynced, nothing else.
void BM_FsyncFloorEach(benchmark::State& state) {
    ScratchDir dir;
    const std::string path = dir.file("floor.bin");
    const std::vector<std::uint8_t> bytes = EncodeStream(RecordToJson(PlayedRecord()));
    bool ok = true;
    bench::TimeEach(state, [&] {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        ok = fd >= 0 && ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()) && ::fsync(fd) == 0 && ok;
        if (fd >= 0) {
            ::close(fd);
        }
    });
    if (!ok) {
        state.SkipWithError("the floor's write or fsync failed");
    }
    state.counters["file_bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_FsyncFloorEach)->Iterations(1000)->UseRealTime();

}  // namespace
