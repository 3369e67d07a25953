// The save's JSON text: record <-> text, the overwrite rule and the mends of values that would
// index out of range. The stream around it is save_stream.h.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "state/save_system.h"

namespace qr {

// Real rows have 6, 9 and 17 entries; a longer row is cut to this many when it is read.
inline constexpr std::size_t kMaxRowEntries = 64;

// One JSON object, no whitespace, one member per field in declaration order.
[[nodiscard]] std::string RecordToJson(const SaveSystem& record);

struct ApplyResult {
    bool ok = false;                 // false: the text is not a JSON object; the record is untouched
    std::string error;               // why, when not ok
    std::vector<std::string> mends;  // one line per value that had to be mended or ignored
};
// The overwrite rule: members that name a field replace it, missing members leave the field,
// unknown members are ignored, arrays take the stored length. Values that would index out of range
// are mended (rows longer than kMaxRowEntries cut, short arrays padded with false, indexes brought
// back to their defaults, members of the wrong type ignored), one line in `mends` for each.
[[nodiscard]] ApplyResult ApplyJson(SaveSystem& record, std::string_view text);

}  // namespace qr
