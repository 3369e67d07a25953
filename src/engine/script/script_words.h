// The words of a script line and the numbers in them: splitting on blanks, the rest of a line
// after its first words, and strict number parsing (the whole word or nothing). Used by the
// script runner when it loads a script and by the commands' parsers (builtin_commands.cpp).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace qr::script {

[[nodiscard]] bool IsBlank(char c);
[[nodiscard]] std::string_view Trim(std::string_view s);
[[nodiscard]] std::vector<std::string> SplitWords(std::string_view s);
// The text after the first `count` words, trimmed, with its inner spacing kept.
[[nodiscard]] std::string_view AfterWords(std::string_view s, std::size_t count);
// words[from..] joined by single spaces.
[[nodiscard]] std::string Join(const std::vector<std::string>& words, std::size_t from);

enum class WholeNumber {
    Ok,
    TooLarge,  // all digits, but beyond any count we could hold
    Bad,       // not a whole number of zero or more
};
[[nodiscard]] WholeNumber ParseWhole(const std::string& s, long long& out);
// A finite number written the way from_chars reads it; false for anything else.
[[nodiscard]] bool ParseNumber(const std::string& s, double& out);

[[nodiscard]] std::string Quoted(std::string_view s);
// At most `limit` bytes of `s`, cut before a character rather than inside one (UTF-8).
[[nodiscard]] std::string_view CutAt(std::string_view s, std::size_t limit);

}  // namespace qr::script
