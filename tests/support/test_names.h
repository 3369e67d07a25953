// Names for parameterised cases made from their text ("--seed abc" -> "seed_abc"), so a failing
// case reads as what it tried.
#pragma once

#include <cctype>
#include <string>
#include <string_view>

namespace qr::test {

[[nodiscard]] inline std::string CaseName(std::string_view text) {
    std::string name;
    bool gap = false;
    for (const char c : text) {
        if (std::isalnum(static_cast<unsigned char>(c)) != 0) {
            if (gap && !name.empty()) {
                name += '_';
            }
            name += c;
            gap = false;
        } else {
            gap = true;
        }
    }
    return name.empty() ? "empty" : name;
}

}  // namespace qr::test
