// libFuzzer target over the whole way a save file is read: the bytes as a stream (DecodeStream,
// with its UTF-8 check), the text as a record (ApplyJson on a fresh record: the overwrite rule and
// the mends), and the same bytes as the save file of a launch and of a menu start (LaunchLoad,
// MenuLoad). Every input is tried twice: as the file's bytes, and as the text inside a well-formed
// stream. A broken promise of the record or of the file is reported and turned into a crash, so
// that libFuzzer keeps the input.
//
//   cmake -S . -B build-fuzz -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DQR_FUZZ=ON \
//         -DQR_BUILD_APP=OFF -DQR_BUILD_BENCH=OFF
//   cmake --build build-fuzz --target fuzz_save_load
//   build-fuzz/fuzz_save_load -dict=tests/fuzz/save.dict -max_total_time=600 CORPUS_COPY/
//
// An input that breaks something goes to tests/fuzz/regressions/ once fixed; the state tests replay
// it (tests/state/fuzz_regressions_test.cpp), together with the seed corpus.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>

#include "fuzz/save_load_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // One directory for the life of the process: making one per input would cost more than the load.
    static qr::fuzz::SaveLoadChecker checker;
    if (!checker.ready()) {
        std::fprintf(stderr, "fuzz_save_load: cannot make a temporary directory\n");
        std::abort();
    }
    const std::span<const std::uint8_t> bytes(data, size);
    if (const std::string broken = checker.Run(bytes); !broken.empty()) {
        std::fprintf(stderr, "fuzz_save_load: %s\n", broken.c_str());
        std::abort();
    }
    // The same bytes as the text of a well-formed stream: a mutation inside a stream's text breaks
    // its length prefix and seldom gets past the decoder, so this is how the fuzzer reaches deep
    // into the JSON reader and the mends.
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (const std::string broken = checker.Run(qr::EncodeStream(text)); !broken.empty()) {
        std::fprintf(stderr, "fuzz_save_load: as a text: %s\n", broken.c_str());
        std::abort();
    }
    return 0;
}
