#include "state/save_tool.h"

#include <ostream>
#include <string_view>

#include "state/save_json.h"
#include "state/save_read.h"
#include "state/save_stream.h"
#include "state/save_write.h"

namespace qr {

namespace {

// Whether the game's load would take the text: read it as the load does, into a scratch record.
bool IsJsonObject(std::string_view text) {
    SaveSystem scratch;
    return ApplyJson(scratch, text).ok;
}

// JSON's own whitespace only, so an editor's final newline does not end up in the save.
std::string_view TrimJsonWhitespace(std::string_view text) {
    constexpr std::string_view kSpace = " \t\r\n";
    const auto first = text.find_first_not_of(kSpace);
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(kSpace);
    return text.substr(first, last - first + 1);
}

}  // namespace

int PrintSaveFile(const std::string& path, std::ostream& out, std::ostream& err) {
    const ReadResult read = ReadSaveText(path);
    if (!read.ok) {
        err << "cannot read save file " << path << ": " << read.error << '\n';
        return 1;
    }
    out << read.text << '\n';
    if (!IsJsonObject(read.text)) {
        err << "save file " << path << " decodes, but its text is not a JSON object; the game would not load it\n";
        return 1;
    }
    return 0;
}

int WriteSaveFile(const std::string& jsonPath, const std::string& outPath, std::ostream& err) {
    std::vector<std::uint8_t> bytes;
    std::string error;
    if (!ReadFileBytes(jsonPath, bytes, error)) {
        err << "cannot read JSON text: " << error << '\n';
        return 1;
    }
    if (!IsValidUtf8(bytes)) {
        err << jsonPath << " is not valid UTF-8\n";
        return 1;
    }
    const std::string_view text = TrimJsonWhitespace(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    if (!IsJsonObject(text)) {
        err << jsonPath << " does not hold one JSON object\n";
        return 1;
    }
    if (!WriteFileAtomically(outPath, EncodeStream(text), error)) {
        err << "cannot write save file: " << error << '\n';
        return 1;
    }
    return 0;
}

}  // namespace qr
