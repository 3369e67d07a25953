#include "engine/script/script_source.h"

#include <algorithm>
#include <istream>

namespace qr::script {

namespace {
constexpr std::size_t kReadChunk = 64 * 1024;
}  // namespace

std::string CheckScriptSize(std::string_view text) {
    if (text.size() > kLargestScriptBytes) {
        return "the script is larger than 16 MiB";
    }
    return {};
}

std::string ReadScript(std::istream& in, std::string& text) {
    text.clear();
    // One byte past the bound is enough to know the script is too large.
    while (text.size() <= kLargestScriptBytes && in) {
        const std::size_t want = std::min(kReadChunk, kLargestScriptBytes + 1 - text.size());
        const std::size_t had = text.size();
        text.resize(had + want);
        in.read(text.data() + had, static_cast<std::streamsize>(want));
        text.resize(had + static_cast<std::size_t>(in.gcount()));
    }
    if (in.bad()) {
        text.clear();
        return "reading the script failed";
    }
    if (std::string error = CheckScriptSize(text); !error.empty()) {
        text.clear();
        text.shrink_to_fit();
        return error;
    }
    return {};
}

}  // namespace qr::script
