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
#include "state/save_json.h"
#include "state/save_stream.h"
#include "support/played_record.h"
#include "support/temp_dir.h"

namespace {

using namespace qr;
using qr::test::PlayedRecord;

using ScratchDir = qr::test::TempDir;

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
