// Number formats the game's labels share. Locale-independent: always a '.' as the separator.
#pragma once

#include <charconv>
#include <string>

#include "engine/compat/charconv.h"

namespace qr {

// At least one digit before the separator and exactly two after it ("{0:0.00}"): 1 -> "1.00",
// 33.333336 -> "33.33", 0.005 -> "0.01" or "0.00" as the binary value rounds.
[[nodiscard]] inline std::string FormatTwoDecimals(double value) {
    char buffer[64] = {};
    const auto result = compat::ToCharsFixed(buffer, buffer + sizeof buffer, value, 2);
    return std::string(buffer, result.ptr);
}

}  // namespace qr
