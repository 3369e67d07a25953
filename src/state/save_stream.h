// The save file's stream codec: the record's JSON text as the single string of an MS-NRBF stream,
// bytes <-> text, with no file access. The file operations are save_file.h, the text save_json.h.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qr {

[[nodiscard]] std::vector<std::uint8_t> EncodeStream(std::string_view text);

struct DecodedStream {
    bool ok = false;
    std::string text;   // the stream's string, when ok
    std::string error;  // why it could not be decoded, when not ok
};
[[nodiscard]] DecodedStream DecodeStream(std::span<const std::uint8_t> bytes);

// Strict UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF.
[[nodiscard]] bool IsValidUtf8(std::span<const std::uint8_t> bytes);

}  // namespace qr
