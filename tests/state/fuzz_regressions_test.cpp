// Every file the save-file fuzzer starts from (tests/fuzz/corpus) and every input it ever broke the
// game with (tests/fuzz/regressions) goes through the same checks as in the fuzzer: decoded,
// applied to a fresh record, and loaded as the save file at launch and at a menu start, each as the
// file's bytes and as the text of a well-formed stream. The record must keep what the scenes index
// with, and no load may lose or garble a file.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/save_load_check.h"

namespace qr {
namespace {

std::vector<std::filesystem::path> InputsIn(const std::filesystem::path& dir) {
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
        if (entry.is_regular_file() && entry.path().filename().string().front() != '.') {
            files.push_back(entry.path());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<std::uint8_t> Read(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void ReplayAll(const std::filesystem::path& dir) {
    fuzz::SaveLoadChecker checker;
    ASSERT_TRUE(checker.ready());
    const std::vector<std::filesystem::path> inputs = InputsIn(dir);
    // A folder that is missing or empty would make this test pass without checking a thing.
    ASSERT_FALSE(inputs.empty()) << "no inputs in " << dir;
    for (const std::filesystem::path& file : inputs) {
        SCOPED_TRACE(file.filename().string());
        const std::vector<std::uint8_t> bytes = Read(file);
        EXPECT_EQ(checker.Run(bytes), "") << "as the file's bytes";
        const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        EXPECT_EQ(checker.Run(EncodeStream(text)), "") << "as the text of a stream";
    }
}

const std::filesystem::path kFuzzDir = std::filesystem::path(QR_SOURCE_DIR) / "tests" / "fuzz";

TEST(FuzzRegressions, SeedCorpusLoadsKeepTheRecordWhole) { ReplayAll(kFuzzDir / "corpus"); }

TEST(FuzzRegressions, InputsThatOnceBrokeTheLoadNoLongerDo) { ReplayAll(kFuzzDir / "regressions"); }

}  // namespace
}  // namespace qr
