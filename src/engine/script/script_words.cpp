/*
 * Cuts script lines into words and reads numbers from them, byte by byte. Trimming and splitting
 * share one test for blanks, so they agree on where a word ends. Functions that return a view
 * point into the caller's text, which must outlive the result. The number parsers write their
 * output only on success.
 */
#include "engine/script/script_words.h"

#include <charconv>
#include <cmath>

#include "engine/compat/charconv.h"

namespace qr::script {

// A fixed list, unlike std::isspace, does not vary with the locale and accepts negative char
// values.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) {
        s.remove_prefix(1);
    }
    while (!s.empty() && IsBlank(s.back())) {
        s.remove_suffix(1);
    }
    return s;
}

std::vector<std::string> SplitWords(std::string_view s) {
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && IsBlank(s[i])) {
            ++i;
        }
        const std::size_t start = i;
        while (i < s.size() && !IsBlank(s[i])) {
            ++i;
        }
        // Trailing blanks leave start at the end of the text; this test keeps them from adding an
        // empty word.
        if (i > start) {
            words.emplace_back(s.substr(start, i - start));
        }
    }
    return words;
}

// For "a  b  c" and a count of 1 the result is "b  c"; a count beyond the last word gives an empty
// view.
std::string_view AfterWords(std::string_view s, std::size_t count) {
    std::size_t i = 0;
    for (std::size_t w = 0; w < count; ++w) {
        while (i < s.size() && IsBlank(s[i])) {
            ++i;
        }
        while (i < s.size() && !IsBlank(s[i])) {
            ++i;
        }
    }
    return Trim(s.substr(i));
}

std::string Join(const std::vector<std::string>& words, std::size_t from) {
    std::string joined;
    for (std::size_t i = from; i < words.size(); ++i) {
        if (!joined.empty()) {
            joined += ' ';
        }
        joined += words[i];
    }
    return joined;
}

WholeNumber ParseWhole(const std::string& s, long long& out) {
    long long v = 0;
    const char* const last = s.data() + s.size();
    const auto [end, ec] = std::from_chars(s.data(), last, v);
    // On overflow from_chars still moves end past the digits, so twenty nines are TooLarge, while
    // the same digits with a trailing letter or a leading minus are Bad.
    if (ec == std::errc::result_out_of_range && end == last && !s.empty() && s.front() != '-') {
        return WholeNumber::TooLarge;
    }
    if (ec != std::errc{} || end != last || v < 0) {
        return WholeNumber::Bad;
    }
    out = v;
    return WholeNumber::Ok;
}

bool ParseNumber(const std::string& s, double& out) {
    double v = 0.0;
    const auto [end, ec] = compat::FromChars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc{} || end != s.data() + s.size() || !std::isfinite(v)) {
        return false;
    }
    out = v;
    return true;
}

std::string Quoted(std::string_view s) {
    std::string quoted = "\"";
    quoted += s;
    quoted += '"';
    return quoted;
}

std::string_view CutAt(std::string_view s, std::size_t limit) {
    if (s.size() <= limit) {
        return s;
    }
    // s[cut] is the first byte dropped. With a limit of 80 and a two-byte character at 79 and 80,
    // cut backs up to 79 and the whole character goes.
    std::size_t cut = limit;
    // A byte 10xxxxxx continues a character: back up to where that character starts.
    while (cut > 0 && (static_cast<unsigned char>(s[cut]) & 0xC0U) == 0x80U) {
        --cut;
    }
    return s.substr(0, cut);
}

}  // namespace qr::script
