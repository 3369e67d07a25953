// The stream codec: the exact bytes of the save file around the record's text, and a decoder that
// rejects every kind of damage with a reason instead of reading past the end.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "state/save_stream.h"
#include "state_test_util.h"

namespace qr {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Checks EncodeStream and DecodeStream against fixed bytes, then feeds the decoder damaged
// streams. A stream here is 17 header bytes, a record type byte at offset 17, a four-byte object
// id at 18, the length prefix from 22, the text and a closing 0x0B. Small helpers change, cut or
// rebuild a good stream for the damage table, and one parameterized test runs its rows. The last
// tests cut a stream at every length and try valid characters at the edges of UTF-8.
constexpr std::size_t kPrefixOffset = 22;

TEST(SaveStream, EmptyObjectIsTheTwentySixBytesOfTheFormat) {
    const Bytes expected = {0x00, 0x01, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0x00, 0x00, 0x00,
                            0x00, 0x00, 0x00, 0x00, 0x06, 0x01, 0x00, 0x00, 0x00, 0x02, 0x7B, 0x7D, 0x0B};
    EXPECT_EQ(EncodeStream("{}"), expected);

    // Decodes the bytes written out above rather than the encoder's output, so the same mistake in
    // both directions cannot pass.
    const DecodedStream decoded = DecodeStream(expected);
    ASSERT_TRUE(decoded.ok) << decoded.error;
    EXPECT_EQ(decoded.text, "{}");
}

TEST(SaveStream, TwoHundredByteTextMakesA225ByteFile) {
    // The text around the padding takes 10 bytes, 8 before and 2 after, so 190 x's make 200. The
    // file adds 22 bytes before the prefix, 2 of prefix and 1 at the end: 225.
    const std::string text = "{\"pad\":\"" + std::string(200 - 10, 'x') + "\"}";
    ASSERT_EQ(text.size(), 200u);
    const Bytes stream = EncodeStream(text);
    EXPECT_EQ(stream.size(), 225u);
    EXPECT_EQ(stream[kPrefixOffset], 0xC8);  // 200 = 0x48 | 0x80, then 0x01
    EXPECT_EQ(stream[kPrefixOffset + 1], 0x01);
    EXPECT_EQ(stream.back(), 0x0B);
}

struct PrefixCase {
    std::size_t length;
    Bytes prefix;
};

class LengthPrefix : public ::testing::TestWithParam<PrefixCase> {};

TEST_P(LengthPrefix, UsesSevenBitGroupsLowestFirstAndDecodesBack) {
    const PrefixCase& c = GetParam();
    const std::string text(c.length, 'a');
    const Bytes stream = EncodeStream(text);

    // The 23 are the 22 bytes before the prefix and the closing 0x0B.
    ASSERT_EQ(stream.size(), 23 + c.prefix.size() + c.length);
    const Bytes prefix(stream.begin() + kPrefixOffset, stream.begin() + static_cast<long>(kPrefixOffset + c.prefix.size()));
    EXPECT_EQ(prefix, c.prefix);

    const DecodedStream decoded = DecodeStream(stream);
    ASSERT_TRUE(decoded.ok) << decoded.error;
    EXPECT_EQ(decoded.text, text);
}

// The lengths sit on both sides of points where the prefix grows: 127 and 128, 16383 and 16384,
// 2097151 and 2097152. For 300 the low seven bits are 44, or 0x2C, stored as 0xAC with the
// continuation bit, and 300 >> 7 leaves 0x02.
INSTANTIATE_TEST_SUITE_P(Boundaries, LengthPrefix,
                         ::testing::Values(PrefixCase{0, {0x00}}, PrefixCase{1, {0x01}}, PrefixCase{127, {0x7F}},
                                           PrefixCase{128, {0x80, 0x01}}, PrefixCase{300, {0xAC, 0x02}},
                                           PrefixCase{16383, {0xFF, 0x7F}}, PrefixCase{16384, {0x80, 0x80, 0x01}},
                                           PrefixCase{2097151, {0xFF, 0xFF, 0x7F}},
                                           PrefixCase{2097152, {0x80, 0x80, 0x80, 0x01}}),
                         [](const auto& param_info) { return "N" + std::to_string(param_info.param.length); });

TEST(SaveStream, LengthOfNonAsciiTextCountsBytes) {
    // Umlaut (2 bytes), CJK (3 bytes each), an emoji (4 bytes).
    const std::string text = "{\"name\":\"Zimmer \xC3\xBC \xE9\x83\xA8\xE5\xB1\x8B \xF0\x9F\x8E\xAE\"}";
    const Bytes stream = EncodeStream(text);
    // The text has 24 characters but 32 bytes, so a prefix that counted characters would show.
    ASSERT_EQ(text.size(), 32u);
    EXPECT_EQ(stream[kPrefixOffset], 32);
    EXPECT_EQ(stream.size(), 23 + 1 + text.size());

    const DecodedStream decoded = DecodeStream(stream);
    ASSERT_TRUE(decoded.ok) << decoded.error;
    EXPECT_EQ(decoded.text, text);
}

// ---- Damage: every kind is refused with a reason that names it.

struct Damage {
    const char* name;
    std::function<Bytes()> make;
    const char* reason;  // a part of the error text
};

Bytes Good(std::string_view text = "{\"coins\":5}") { return EncodeStream(text); }

// Changes its own copy; at() throws on an offset past the end instead of writing there.
Bytes With(Bytes bytes, std::size_t at, std::uint8_t value) {
    bytes.at(at) = value;
    return bytes;
}

// Expects a size no larger than the stream, since resize would otherwise append zeros.
Bytes Cut(Bytes bytes, std::size_t size) {
    bytes.resize(size);
    return bytes;
}

// A stream whose text is `raw`, taken byte for byte (EncodeStream would take it too; the decoder
// must be the one to refuse it).
Bytes WithText(std::string_view raw) { return EncodeStream(raw); }

// Keeps the first 22 bytes of a good stream and writes the prefix as given, so it may disagree
// with the text's real length.
Bytes WithPrefix(Bytes prefix, std::string_view text) {
    Bytes b = Good();
    b.resize(kPrefixOffset);
    b.insert(b.end(), prefix.begin(), prefix.end());
    b.insert(b.end(), text.begin(), text.end());
    b.push_back(0x0B);
    return b;
}

// The default good stream is 35 bytes: 22, a one-byte prefix, 11 of text and the end byte. A cut
// to 28 therefore leaves 5 of the 11 text bytes the prefix promises.
const Damage kDamage[] = {
    {"Nothing", [] { return Bytes{}; }, "truncated stream"},
    {"TextFileNotAStream", [] { return qr::test::Bytes("{\"coins\":5}"); }, "not a save stream"},
    {"WrongFirstRecordType", [] { return With(Good(), 0, 0x01); }, "not a save stream"},
    {"WrongRootId", [] { return With(Good(), 1, 0x02); }, "unexpected serialization header"},
    {"WrongHeaderId", [] { return With(Good(), 5, 0x00); }, "unexpected serialization header"},
    {"WrongMajorVersion", [] { return With(Good(), 9, 0x02); }, "unexpected serialization header"},
    {"WrongMinorVersion", [] { return With(Good(), 13, 0x01); }, "unexpected serialization header"},
    {"RootIsAClassRecord", [] { return With(Good(), 17, 0x05); }, "root is not a string"},
    {"RootIsALibraryRecord", [] { return With(Good(), 17, 0x0C); }, "root is not a string"},
    {"StringIsNotTheRootObject", [] { return With(Good(), 18, 0x02); }, "object id 2"},
    {"CutInTheHeader", [] { return Cut(Good(), 10); }, "truncated stream"},
    {"CutBeforeTheStringRecord", [] { return Cut(Good(), 17); }, "truncated stream"},
    {"CutInTheLengthPrefix", [] { return Cut(Good(std::string(200, ' ')), kPrefixOffset + 1); }, "truncated stream"},
    {"CutInTheText", [] { return Cut(Good(), 28); }, "runs past the end"},
    {"LengthPrefixPastTheEnd",
     [] {
         // 0xE8 0x07 reads as 0x68 + 7 * 128 = 1000 bytes, while only 3 follow.
         return WithPrefix({0xE8, 0x07}, "{}");
     },
     "runs past the end"},
    {"LengthPrefixOfSixBytes",
     [] {
         // The groups add up to 2, the true length of the text, so the only thing wrong is that
         // the prefix takes six bytes.
         return WithPrefix({0x82, 0x80, 0x80, 0x80, 0x80, 0x00}, "{}");
     },
     "longer than 5 bytes"},
    {"LengthPrefixOfFiveBytesAllContinuing",
     [] {
         // The fifth byte still has its continuation bit set, so the prefix has not ended where it
         // must.
         return WithPrefix({0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, "{}");
     },
     "longer than 5 bytes"},
    {"NoMessageEnd", [] { return Cut(Good(), Good().size() - 1); }, "no message end"},
    {"WrongMessageEnd", [] { return With(Good(), Good().size() - 1, 0x0C); }, "missing message end"},
    {"StrayBytesAfterTheEnd",
     [] {
         Bytes b = Good();
         b.push_back(0x00);
         return b;
     },
     "stray bytes"},
    {"LoneContinuationByte", [] { return WithText("{\"a\":\"\x80\"}"); }, "UTF-8"},
    {"OverlongSlash", [] { return WithText("{\"a\":\"\xC0\xAF\"}"); }, "UTF-8"},
    {"Surrogate", [] { return WithText("{\"a\":\"\xED\xA0\x80\"}"); }, "UTF-8"},
    {"PastUnicode", [] { return WithText("{\"a\":\"\xF4\x90\x80\x80\"}"); }, "UTF-8"},
    {"ByteF5", [] { return WithText("{\"a\":\"\xF5\"}"); }, "UTF-8"},
    {"SequenceCutByTheEndOfText", [] { return WithText("{}\xE2\x82"); }, "UTF-8"},
};

class DamagedStream : public ::testing::TestWithParam<Damage> {};

TEST_P(DamagedStream, IsRefusedWithItsReason) {
    const Bytes bytes = GetParam().make();
    const DecodedStream decoded = DecodeStream(bytes);
    EXPECT_FALSE(decoded.ok);
    EXPECT_TRUE(decoded.text.empty());
    EXPECT_NE(decoded.error.find(GetParam().reason), std::string::npos) << decoded.error;
}

INSTANTIATE_TEST_SUITE_P(Kinds, DamagedStream, ::testing::ValuesIn(kDamage),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(SaveStream, EveryShortenedStreamIsRefused) {
    const Bytes whole = Good(std::string(300, 'x'));
    // The stream is 325 bytes, so the last cut, to 324, lacks nothing but the closing 0x0B.
    for (std::size_t size = 0; size < whole.size(); ++size) {
        const Bytes cut(whole.begin(), whole.begin() + static_cast<long>(size));
        const DecodedStream decoded = DecodeStream(cut);
        EXPECT_FALSE(decoded.ok) << "cut to " << size << " bytes";
        EXPECT_FALSE(decoded.error.empty()) << "cut to " << size << " bytes";
    }
}

// The bare characters are not JSON, which the decoder does not ask for; it checks the UTF-8. They
// are U+10FFFF, U+D7FF, U+E000, then U+0080, the smallest in two bytes, and U+FFFF, the largest in
// three.
TEST(SaveStream, ValidMultiByteTextIsAccepted) {
    // The largest code point and the ones either side of the surrogates are fine.
    for (std::string_view text : {"\xF4\x8F\xBF\xBF", "\xED\x9F\xBF", "\xEE\x80\x80", "\xC2\x80", "\xEF\xBF\xBF"}) {
        const DecodedStream decoded = DecodeStream(EncodeStream(text));
        EXPECT_TRUE(decoded.ok) << decoded.error;
    }
}

}  // namespace
}  // namespace qr
