// libFuzzer target over the in-memory half of reading a save: the bytes as a stream (DecodeStream,
// with its UTF-8 check), the text as a record under the overwrite rule and the mends (ApplyJson on a
// fresh record and on a played one), and the write -> read round trip of what was read. No file is
// touched, so it runs many times faster than fuzz_save_load, which adds the loads of a real file;
// every input is tried as the file's bytes and as the text inside a well-formed stream. A broken
// promise is reported and turned into a crash, so that libFuzzer keeps the input.
//
//   cmake -S . -B build-fuzz -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DQR_FUZZ=ON \
//         -DQR_BUILD_APP=OFF -DQR_BUILD_BENCH=OFF
//   cmake --build build-fuzz --target fuzz_save_text
//   build-fuzz/fuzz_save_text -dict=tests/fuzz/save.dict -max_total_time=600 CORPUS_COPY/
//
// An input that breaks something goes to tests/fuzz/regressions/ once fixed; the state tests replay
// it (tests/state/fuzz_regressions_test.cpp), together with the seed corpus.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>

#include "fuzz/save_load_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (const std::string broken = qr::fuzz::CheckInMemory(std::span<const std::uint8_t>(data, size)); !broken.empty()) {
        std::fprintf(stderr, "fuzz_save_text: %s\n", broken.c_str());
        std::abort();
    }
    return 0;
}
