// Floating-point text conversions with <charconv>'s contract, where the standard library has them
// and a stand-in where it does not (libc++ 13, as emscripten ships it, has integer to_chars and
// from_chars only). The stand-ins give the same text and the same values as the standard ones:
// the save file must read the same, and be written the same, on every host.
//
// The stand-ins lean on the C library's printf and strtod, which read and write a '.' only in the
// "C" locale: the game never changes its locale.
#pragma once

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <system_error>

// The standard versions, where they exist. libstdc++ announces both with __cpp_lib_to_chars;
// libc++ had float to_chars from version 14, long before it announced the macro. Building with
// -DQR_CHARCONV_FALLBACK uses the stand-ins everywhere, to run the whole game on them natively.
#if defined(QR_CHARCONV_FALLBACK)
#define QR_STD_FLOAT_TO_CHARS 0
#define QR_STD_FLOAT_FROM_CHARS 0
#elif defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
#define QR_STD_FLOAT_TO_CHARS 1
#define QR_STD_FLOAT_FROM_CHARS 1
#elif defined(_LIBCPP_VERSION) && _LIBCPP_VERSION >= 14000
#define QR_STD_FLOAT_TO_CHARS 1
#define QR_STD_FLOAT_FROM_CHARS 0
#else
#define QR_STD_FLOAT_TO_CHARS 0
#define QR_STD_FLOAT_FROM_CHARS 0
#endif

namespace qr::compat {

// ---- The stand-ins. Always compiled, so the native build can check them against the standard.
namespace fallback {

namespace detail {

// Writes `text` if it fits.
inline std::to_chars_result Put(char* first, char* last, std::string_view text) {
    if (static_cast<std::size_t>(last - first) < text.size()) {
        return {last, std::errc::value_too_large};
    }
    std::memcpy(first, text.data(), text.size());
    return {first + text.size(), std::errc{}};
}

inline bool ReadsBackAs(const char* text, float value) { return std::strtof(text, nullptr) == value; }

// The n-digit decimal next to digits×10^exponent, one unit of the last digit up (step +1) or down
// (step -1). Across a power of ten the exponent moves: one below 1.00e5 is 9.99e4.
inline void StepLastDigit(char* digits, int n, int& exponent, int step) {
    for (int i = n - 1; i >= 0; --i) {
        const int d = digits[i] - '0' + step;
        if (d >= 0 && d <= 9) {
            digits[i] = static_cast<char>('0' + d);
            if (i == 0 && d == 0) {  // 1.00 went down to 0.99: 9.99, a power of ten lower
                std::memset(digits, '9', static_cast<std::size_t>(n));
                --exponent;
            }
            return;
        }
        digits[i] = step > 0 ? '0' : '9';
    }
    // 9.99 went up to 10.0: 1.00, a power of ten higher.
    digits[0] = '1';
    ++exponent;
}

// "D.DDDDe±X" from n digits and a decimal exponent, for strtof.
inline void Scientific(char* out, std::size_t size, const char* digits, int n, int exponent) {
    std::snprintf(out, size, "%c.%.*se%d", digits[0], n - 1, digits + 1, exponent);
}

}  // namespace detail

// The shortest text that reads back as exactly `value`, in std::to_chars(first, last, value)'s
// form: the fewest significant digits that round-trip (the closest such to the value), written
// in fixed or scientific notation, whichever is shorter (fixed on a tie).
inline std::to_chars_result ToCharsShortest(char* first, char* last, float value) {
    const bool negative = std::signbit(value);
    if (std::isnan(value)) {
        return detail::Put(first, last, negative ? "-nan" : "nan");
    }
    if (std::isinf(value)) {
        return detail::Put(first, last, negative ? "-inf" : "inf");
    }
    if (value == 0.0f) {
        return detail::Put(first, last, negative ? "-0" : "0");
    }

    // The digits: for 1 to 9 significant digits, the correctly rounded decimal; if it misses, its
    // neighbour on the other side of the value may still read back, since just above a power of
    // two the floats are twice as far apart on one side as on the other. Nine always do.
    char digits[16] = {};
    int count = 0;
    int exponent = 0;
    for (int precision = 1; precision <= 9 && count == 0; ++precision) {
        char text[32];
        std::snprintf(text, sizeof text, "%.*e", precision - 1, static_cast<double>(std::fabs(value)));
        // text is "D.DDDe±XX" (or "De±XX" for one digit).
        int n = 0;
        const char* p = text;
        for (; *p != 'e'; ++p) {
            if (*p != '.') {
                digits[n++] = *p;
            }
        }
        const int e = std::atoi(p + 1);
        char candidate[32];
        detail::Scientific(candidate, sizeof candidate, digits, n, e);
        if (detail::ReadsBackAs(candidate, std::fabs(value))) {
            count = n;
            exponent = e;
            break;
        }
        // The rounded decimal lies on one side of the value; its neighbour on the other side.
        const double rounded = std::strtod(candidate, nullptr);
        char neighbour[16];
        std::memcpy(neighbour, digits, sizeof neighbour);
        int neighbourExponent = e;
        detail::StepLastDigit(neighbour, n, neighbourExponent, rounded > static_cast<double>(std::fabs(value)) ? -1 : +1);
        detail::Scientific(candidate, sizeof candidate, neighbour, n, neighbourExponent);
        if (detail::ReadsBackAs(candidate, std::fabs(value))) {
            std::memcpy(digits, neighbour, sizeof neighbour);
            count = n;
            exponent = neighbourExponent;
        }
    }
    while (count > 1 && digits[count - 1] == '0') {
        --count;
    }

    // The two notations; the shorter one is written.
    char scientific[32];
    int s = 0;
    scientific[s++] = digits[0];
    if (count > 1) {
        scientific[s++] = '.';
        for (int i = 1; i < count; ++i) {
            scientific[s++] = digits[i];
        }
    }
    s += std::snprintf(scientific + s, sizeof scientific - static_cast<std::size_t>(s), "e%c%02d", exponent < 0 ? '-' : '+',
                       exponent < 0 ? -exponent : exponent);

    char fixed[64];
    int f = 0;
    if (exponent >= 0 && count <= exponent + 1) {
        // A whole number is written in full, as printf's "%.0f" does, not as its shortest digits
        // padded with zeros: 37829521408, not 37829520000. Same length either way.
        f = std::snprintf(fixed, sizeof fixed, "%.0f", static_cast<double>(std::fabs(value)));
    } else if (exponent >= 0) {
        for (int i = 0; i <= exponent; ++i) {
            fixed[f++] = digits[i];
        }
        fixed[f++] = '.';
        for (int i = exponent + 1; i < count; ++i) {
            fixed[f++] = digits[i];
        }
    } else {
        fixed[f++] = '0';
        fixed[f++] = '.';
        for (int i = 0; i < -exponent - 1; ++i) {
            fixed[f++] = '0';
        }
        for (int i = 0; i < count; ++i) {
            fixed[f++] = digits[i];
        }
    }

    char out[72];
    int o = 0;
    if (negative) {
        out[o++] = '-';
    }
    const bool useFixed = f <= s;
    std::memcpy(out + o, useFixed ? fixed : scientific, static_cast<std::size_t>(useFixed ? f : s));
    o += useFixed ? f : s;
    return detail::Put(first, last, std::string_view(out, static_cast<std::size_t>(o)));
}

// std::to_chars(first, last, value, std::chars_format::fixed, precision): printf's "%.*f".
inline std::to_chars_result ToCharsFixed(char* first, char* last, double value, int precision) {
    char text[512];
    const int n = std::snprintf(text, sizeof text, "%.*f", precision, value);
    if (n < 0 || static_cast<std::size_t>(n) >= sizeof text) {
        return {last, std::errc::value_too_large};
    }
    return detail::Put(first, last, std::string_view(text, static_cast<std::size_t>(n)));
}

namespace detail {

// The length of the longest prefix of [first, last) that from_chars (general format) reads as a
// number, or 0: an optional '-', then digits with at most one '.', at least one digit, and an
// exponent only when it has digits; or inf, infinity, nan, nan(chars), in any case. Sets
// `nonzero` when a digit of the significand is not 0 (for telling an underflow from a zero).
inline std::size_t NumberLength(const char* first, const char* last, bool& nonzero) {
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    const auto matchesWord = [&](const char* at, const char* word) {
        const std::size_t n = std::strlen(word);
        if (static_cast<std::size_t>(last - at) < n) {
            return false;
        }
        for (std::size_t i = 0; i < n; ++i) {
            const char c = at[i];
            if ((c | 0x20) != word[i]) {
                return false;
            }
        }
        return true;
    };
    nonzero = false;
    const char* p = first;
    if (p != last && *p == '-') {
        ++p;
    }
    if (matchesWord(p, "inf")) {
        nonzero = true;
        return static_cast<std::size_t>((matchesWord(p, "infinity") ? p + 8 : p + 3) - first);
    }
    if (matchesWord(p, "nan")) {
        p += 3;
        if (p != last && *p == '(') {
            const char* q = p + 1;
            while (q != last && (isDigit(*q) || *q == '_' || ((*q | 0x20) >= 'a' && (*q | 0x20) <= 'z'))) {
                ++q;
            }
            if (q != last && *q == ')') {
                p = q + 1;
            }
        }
        return static_cast<std::size_t>(p - first);
    }
    bool anyDigit = false;
    while (p != last && isDigit(*p)) {
        nonzero = nonzero || *p != '0';
        anyDigit = true;
        ++p;
    }
    if (p != last && *p == '.') {
        ++p;
        while (p != last && isDigit(*p)) {
            nonzero = nonzero || *p != '0';
            anyDigit = true;
            ++p;
        }
    }
    if (!anyDigit) {
        return 0;
    }
    if (p != last && (*p == 'e' || *p == 'E')) {
        const char* q = p + 1;
        if (q != last && (*q == '+' || *q == '-')) {
            ++q;
        }
        if (q != last && isDigit(*q)) {
            while (q != last && isDigit(*q)) {
                ++q;
            }
            p = q;
        }
    }
    return static_cast<std::size_t>(p - first);
}

template <typename T, typename Parse>
std::from_chars_result FromChars(const char* first, const char* last, T& value, Parse parse) {
    bool nonzero = false;
    const std::size_t n = NumberLength(first, last, nonzero);
    if (n == 0) {
        return {first, std::errc::invalid_argument};
    }
    // strtod needs the text terminated; a number longer than the buffer is rare enough to pay
    // for a heap copy.
    char small[128];
    char* text = small;
    if (n >= sizeof small) {
        text = static_cast<char*>(std::malloc(n + 1));
        if (text == nullptr) {
            return {first, std::errc::not_enough_memory};
        }
    }
    std::memcpy(text, first, n);
    text[n] = '\0';
    const T parsed = parse(text);
    if (text != small) {
        std::free(text);
    }
    const bool wasInfinity = (first[0] == '-' ? first[1] : first[0]) == 'i' || (first[0] == '-' ? first[1] : first[0]) == 'I';
    if ((std::isinf(parsed) && !wasInfinity) || (parsed == 0 && nonzero)) {
        return {first + n, std::errc::result_out_of_range};  // value left as it was
    }
    value = parsed;
    return {first + n, std::errc{}};
}

}  // namespace detail

inline std::from_chars_result FromChars(const char* first, const char* last, float& value) {
    return detail::FromChars(first, last, value, [](const char* text) { return std::strtof(text, nullptr); });
}

inline std::from_chars_result FromChars(const char* first, const char* last, double& value) {
    return detail::FromChars(first, last, value, [](const char* text) { return std::strtod(text, nullptr); });
}

}  // namespace fallback

// ---- What the game calls: the standard's where there is one.

inline std::to_chars_result ToCharsShortest(char* first, char* last, float value) {
#if QR_STD_FLOAT_TO_CHARS
    return std::to_chars(first, last, value);
#else
    return fallback::ToCharsShortest(first, last, value);
#endif
}

inline std::to_chars_result ToCharsFixed(char* first, char* last, double value, int precision) {
#if QR_STD_FLOAT_TO_CHARS
    return std::to_chars(first, last, value, std::chars_format::fixed, precision);
#else
    return fallback::ToCharsFixed(first, last, value, precision);
#endif
}

inline std::from_chars_result FromChars(const char* first, const char* last, float& value) {
#if QR_STD_FLOAT_FROM_CHARS
    return std::from_chars(first, last, value);
#else
    return fallback::FromChars(first, last, value);
#endif
}

inline std::from_chars_result FromChars(const char* first, const char* last, double& value) {
#if QR_STD_FLOAT_FROM_CHARS
    return std::from_chars(first, last, value);
#else
    return fallback::FromChars(first, last, value);
#endif
}

}  // namespace qr::compat
