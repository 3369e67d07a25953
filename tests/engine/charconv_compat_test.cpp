// The stand-ins for floating-point to_chars and from_chars (used where the standard library has
// none, as in the web build): on the native build they must give exactly what the standard ones
// give, text for text and bit for bit, since the save file's floats are written and read with them.
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "engine/compat/charconv.h"

namespace qr::test {
namespace {

#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L

// Random bit patterns (every exponent, subnormals, NaNs), then the awkward ones: powers of two
// (where the floats' spacing halves on one side), the floats next to powers of ten, the range's
// ends, whole numbers, and negatives of all of them.
std::vector<float> FloatsToCheck() {
    std::vector<float> floats;
    // The fixed seed gives the same floats on each run, so a reported mismatch can be reproduced.
    std::mt19937 rng(20261224);
    for (int i = 0; i < 300000; ++i) {
        floats.push_back(std::bit_cast<float>(static_cast<std::uint32_t>(rng())));
    }
    // These exponents run from the smallest subnormal, 2^-149, to the largest power of two a float
    // holds, 2^127. Each gives 40 floats on either side, the power itself being added twice. Below
    // 2^-149 the walk reaches zero and stays there.
    for (int e = -149; e <= 127; ++e) {
        const float p = std::ldexp(1.0f, e);
        float below = p;
        float above = p;
        for (int k = 0; k < 40; ++k) {
            floats.push_back(below);
            floats.push_back(above);
            below = std::nextafter(below, 0.0f);
            above = std::nextafter(above, std::numeric_limits<float>::infinity());
        }
    }
    for (int e = -45; e <= 38; ++e) {
        // strtof makes the powers of ten, so the list does not depend on the readers under test.
        // 1e-45 becomes the smallest subnormal, whose lower neighbour is zero.
        const float p = std::strtof(("1e" + std::to_string(e)).c_str(), nullptr);
        floats.push_back(p);
        floats.push_back(std::nextafter(p, 0.0f));
        floats.push_back(std::nextafter(p, std::numeric_limits<float>::infinity()));
    }
    for (int i = 0; i <= 2000; ++i) {
        floats.push_back(static_cast<float>(i));
        floats.push_back(static_cast<float>(i) / 100.0f);
    }
    for (float f : {0.0f, 0.1f, 0.2f, 0.3f, 1.5f, 33.333336f, 123456792.0f, 16777216.0f, 16777217.0f, 1e20f, 1e-5f, 1e-4f,
                    7.038531e-26f, std::numeric_limits<float>::max(), std::numeric_limits<float>::min(),
                    std::numeric_limits<float>::denorm_min(), std::numeric_limits<float>::infinity()}) {
        floats.push_back(f);
    }
    // The size is taken before the loop because the loop appends to the same vector; testing
    // floats.size() instead would never end. The 326431 floats gathered so far become 652862.
    const std::size_t n = floats.size();
    for (std::size_t i = 0; i < n; ++i) {
        floats.push_back(-floats[i]);
    }
    return floats;
}

// The bits as a decimal number, which tells apart values that print alike, such as NaNs with
// different payloads.
std::string BitsOf(float f) { return std::to_string(std::bit_cast<std::uint32_t>(f)); }

TEST(CharconvFallback, ShortestFloatTextIsTheStandardsOverManyFloats) {
    int mismatches = 0;
    for (float f : FloatsToCheck()) {
        char want[64];
        char got[64];
        const auto w = std::to_chars(want, want + sizeof want, f);
        const auto g = compat::fallback::ToCharsShortest(got, got + sizeof got, f);
        ASSERT_EQ(g.ec, std::errc{});
        // to_chars writes no terminator, so the text's length comes only from the returned end
        // pointer.
        const std::string_view wantText(want, static_cast<std::size_t>(w.ptr - want));
        const std::string_view gotText(got, static_cast<std::size_t>(g.ptr - got));
        if (wantText != gotText) {
            ADD_FAILURE() << "bits " << BitsOf(f) << ": standard \"" << wantText << "\", fallback \"" << gotText << "\"";
            // Gives up at the 21st mismatch, so one systematic error does not flood the output
            // with hundreds of thousands of failures.
            if (++mismatches > 20) {
                return;
            }
        }
    }
}

TEST(CharconvFallback, FloatTextReadsBackLikeTheStandardsOverManyFloats) {
    int mismatches = 0;
    for (float f : FloatsToCheck()) {
        char text[64];
        const auto w = std::to_chars(text, text + sizeof text, f);
        // Both results start from the same value because from_chars leaves its output alone when
        // it fails. If a text is refused, the comparison below then also shows whether the
        // fallback left its output untouched.
        float want = 1.25f;
        float got = 1.25f;
        const auto rw = std::from_chars(text, w.ptr, want);
        const auto rg = compat::fallback::FromChars(text, w.ptr, got);
        // Comparing bits rather than values tells -0.0 from 0.0 and lets identical NaNs match,
        // which == would not. The end pointers must agree too, so both readers consume the same
        // characters.
        if (rw.ec != rg.ec || rw.ptr != rg.ptr || std::bit_cast<std::uint32_t>(want) != std::bit_cast<std::uint32_t>(got)) {
            ADD_FAILURE() << "\"" << std::string_view(text, static_cast<std::size_t>(w.ptr - text)) << "\": standard "
                          << BitsOf(want) << ", fallback " << BitsOf(got);
            if (++mismatches > 20) {
                return;
            }
        }
    }
}

// Text a player or a damaged file could give: what is read, where reading stops, what is refused.
TEST(CharconvFallback, OddTextIsReadAndRefusedLikeTheStandard) {
    // Some rows stop early instead of failing: "1e+" reads as 1 and stops before the e, and "0x10"
    // reads as 0 and stops before the x. A leading plus or space is refused. The rows with 200
    // zeros are 1e200 and 1e-201, beyond a float's range but within a double's.
    for (const std::string& text : std::vector<std::string>{"",
                                                            "-",
                                                            "+1",
                                                            " 1",
                                                            "1 ",
                                                            ".",
                                                            ".5",
                                                            "5.",
                                                            "-.5",
                                                            "1e",
                                                            "1e+",
                                                            "1e-2x",
                                                            "1E3",
                                                            "0x10",
                                                            "1.2.3",
                                                            "00012",
                                                            "1e50",
                                                            "-1e50",
                                                            "1e-50",
                                                            "1e-40",
                                                            "1e-45",
                                                            "1e-46",
                                                            "3.4028235e38",
                                                            "3.4028236e38",
                                                            "3.40282357e38",
                                                            "inf",
                                                            "-INF",
                                                            "Infinity",
                                                            "infin",
                                                            "nan",
                                                            "NaN(123)",
                                                            "nan(",
                                                            "-nan",
                                                            "1" + std::string(200, '0'),
                                                            "0." + std::string(200, '0') + "1",
                                                            "7.038531e-26",
                                                            "0.000000000000000000000000000000000000000000001"}) {
        const char* first = text.data();
        // The end is passed explicitly, so a reader must stop at the length and not count on a
        // terminator.
        const char* last = text.data() + text.size();
        float wantF = 1.25f;
        float gotF = 1.25f;
        const auto wf = std::from_chars(first, last, wantF);
        const auto gf = compat::fallback::FromChars(first, last, gotF);
        EXPECT_EQ(static_cast<int>(gf.ec), static_cast<int>(wf.ec)) << "float \"" << text << "\"";
        // Where reading stopped is part of the contract, even on an error. For an out of range
        // number such as "1e50" read as a float, the pointer stands after the whole number, while
        // for refused text it stays at the start.
        EXPECT_EQ(gf.ptr - first, wf.ptr - first) << "float \"" << text << "\"";
        // NaN equals nothing, itself included, so if either result is NaN the check is that both
        // are. Otherwise the values must be equal, the untouched 1.25 of a refused text included.
        EXPECT_EQ(std::isnan(gotF) || std::isnan(wantF) ? std::isnan(gotF) == std::isnan(wantF) : gotF == wantF, true)
            << "float \"" << text << "\": " << wantF << " against " << gotF;

        // The same text goes through the double reader because the limits differ: "1e50" is out of
        // range as a float but an ordinary double.
        double wantD = 1.25;
        double gotD = 1.25;
        const auto wd = std::from_chars(first, last, wantD);
        const auto gd = compat::fallback::FromChars(first, last, gotD);
        EXPECT_EQ(static_cast<int>(gd.ec), static_cast<int>(wd.ec)) << "double \"" << text << "\"";
        EXPECT_EQ(gd.ptr - first, wd.ptr - first) << "double \"" << text << "\"";
        EXPECT_EQ(std::isnan(gotD) || std::isnan(wantD) ? std::isnan(gotD) == std::isnan(wantD) : gotD == wantD, true)
            << "double \"" << text << "\": " << wantD << " against " << gotD;
    }
}

TEST(CharconvFallback, TwoDecimalsAreTheStandardsFixedForm) {
    std::mt19937_64 rng(7);
    // Values on or near a rounding boundary. 0.125 is exact in binary, a true tie that goes to the
    // even digit, "0.12"; 2.675 is stored slightly below its decimal form and so gives "2.67".
    std::vector<double> values = {0.0,       -0.0,   1.0,   0.005, 0.015,         0.125,    2.675, -2.675,
                                  33.333336, 1e-300, 1e300, 1e308, 123456789.125, 0.994999, 0.995, 9.995};
    for (int i = 0; i < 20000; ++i) {
        // Raw bits cover the whole exponent range, NaNs and infinities included, which the loop
        // below skips. The quotients on the next line add everyday sizes, from 0 to about 1003.
        values.push_back(std::bit_cast<double>(rng()));
        values.push_back(static_cast<double>(rng() % 1000000) / 997.0);
    }
    for (double v : values) {
        if (!std::isfinite(v)) {
            continue;
        }
        // Fixed form writes out all the digits: the largest double has 309 before the point, so
        // with a sign, the point and two decimals a text needs up to 313 characters.
        char want[400];
        char got[400];
        const auto w = std::to_chars(want, want + sizeof want, v, std::chars_format::fixed, 2);
        const auto g = compat::fallback::ToCharsFixed(got, got + sizeof got, v, 2);
        ASSERT_EQ(g.ec, w.ec) << v;
        ASSERT_EQ(std::string_view(got, static_cast<std::size_t>(g.ptr - got)),
                  std::string_view(want, static_cast<std::size_t>(w.ptr - want)));
    }
}

TEST(CharconvFallback, TooSmallABufferIsRefusedLikeTheStandard) {
    for (float f : {1.0f, -0.0f, 0.1f, 123456792.0f, -1e-30f}) {
        // Sizes from 0 to 15 cross the point where each text begins to fit. "0.1" needs three
        // characters, so sizes 0 to 2 must be refused and 3 accepted.
        for (std::size_t size = 0; size < 16; ++size) {
            char want[16];
            char got[16];
            const auto w = std::to_chars(want, want + size, f);
            const auto g = compat::fallback::ToCharsShortest(got, got + size, f);
            ASSERT_EQ(g.ec, w.ec) << f << " in " << size;
            // On a refusal the standard returns the end of the buffer, so this offset equals size
            // then and the text's length otherwise.
            ASSERT_EQ(g.ptr - got, w.ptr - want) << f << " in " << size;
        }
    }
}

#endif  // __cpp_lib_to_chars

// Wherever the game runs, the save file's float form is the shortest that reads back exactly.
TEST(CharconvCompat, ShortestFloatTextReadsBackExactly) {
    // These go through the compat entry points rather than the fallback ones, so the round trip is
    // checked on whichever implementation the build uses. The list takes in the smallest subnormal
    // and the largest finite float.
    for (float f : {0.1f, 1.0f / 3.0f, 0.75f, 1e-45f, 3.4028235e38f, 7.038531e-26f, -2.5f}) {
        char text[32];
        const auto w = compat::ToCharsShortest(text, text + sizeof text, f);
        ASSERT_EQ(w.ec, std::errc{});
        float back = 0.0f;
        const auto r = compat::FromChars(text, w.ptr, back);
        ASSERT_EQ(r.ec, std::errc{});
        // The reader must use up the whole text; stopping early could still give a plausible
        // value.
        EXPECT_EQ(r.ptr, w.ptr);
        EXPECT_EQ(std::bit_cast<std::uint32_t>(back), std::bit_cast<std::uint32_t>(f));
    }
}

}  // namespace
}  // namespace qr::test
