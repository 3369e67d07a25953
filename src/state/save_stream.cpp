// The stream codec of the save file: the record's text as the one string of an MS-NRBF stream
// (serialization header, BinaryObjectString, MessageEnd). Pure bytes in, bytes out; the decoder
// trusts nothing it reads, because the file may have been cut short or edited by hand.
#include "state/save_stream.h"

#include <cstring>
#include <string>

namespace qr {

namespace {

// Packs a save's text into a small framed byte stream and unpacks it again. EncodeStream writes
// the header, the string record with its length prefix and bytes, and the end marker; DecodeStream
// walks the same layout in the same order through a Reader, stopping at the first mismatch with an
// error made by Fail. Both sides share these constants, so changing one alters what is written and
// makes streams written before unreadable. IsValidUtf8 is applied on decoding only, so callers of
// EncodeStream must bring valid text.
constexpr std::uint8_t kSerializedStreamHeader = 0x00;
constexpr std::uint8_t kBinaryObjectString = 0x06;
constexpr std::uint8_t kMessageEnd = 0x0B;
constexpr std::int32_t kRootId = 1;
constexpr std::int32_t kHeaderId = -1;
constexpr std::int32_t kMajorVersion = 1;
constexpr std::int32_t kMinorVersion = 0;
// Five groups of seven bits carry 35 bits, enough for any 32-bit length.
constexpr std::size_t kMaxLengthPrefixBytes = 5;

// Lowest byte first, whatever the machine's byte order. Shifting the unsigned copy keeps negative
// values well defined: -1 becomes FF FF FF FF.
void PutInt32(std::vector<std::uint8_t>& out, std::int32_t value) {
    const auto u = static_cast<std::uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8) {
        out.push_back(static_cast<std::uint8_t>((u >> shift) & 0xFFu));
    }
}

std::string Hex(std::uint8_t byte) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    return std::string("0x") + kDigits[byte >> 4] + kDigits[byte & 0x0F];
}

// Reads forward through the bytes; every read says whether the bytes were there.
class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    [[nodiscard]] bool Byte(std::uint8_t& out) {
        if (pos_ >= bytes_.size()) {
            return false;
        }
        out = bytes_[pos_++];
        return true;
    }
    [[nodiscard]] bool Int32(std::int32_t& out) {
        // Checked for all four bytes before any is taken, so a failed read moves nothing and
        // leaves `out` as it was.
        if (Left() < 4) {
            return false;
        }
        std::uint32_t u = 0;
        for (int i = 0; i < 4; ++i) {
            u |= static_cast<std::uint32_t>(bytes_[pos_++]) << (8 * i);
        }
        out = static_cast<std::int32_t>(u);
        return true;
    }
    [[nodiscard]] std::size_t Left() const { return bytes_.size() - pos_; }
    // The caller must have checked n against Left(), since subspan does not. The result is a view
    // into the input, not a copy.
    [[nodiscard]] std::span<const std::uint8_t> Take(std::size_t n) {
        auto taken = bytes_.subspan(pos_, n);
        pos_ += n;
        return taken;
    }

private:
    std::span<const std::uint8_t> bytes_;
    // Never passes bytes_.size(), or the subtraction in Left() would wrap round to a huge count.
    std::size_t pos_ = 0;
};

DecodedStream Fail(std::string why) {
    DecodedStream result;
    result.error = std::move(why);
    return result;
}

}  // namespace

// Decodes each sequence to its code point and then checks the value. E2 82 AC starts with cp = 2,
// grows to 0x82, and ends as 0x20AC, above the three-byte minimum of 0x800. Empty input is valid.
bool IsValidUtf8(std::span<const std::uint8_t> bytes) {
    std::size_t i = 0;
    const std::size_t n = bytes.size();
    while (i < n) {
        const std::uint8_t lead = bytes[i];
        if (lead < 0x80) {
            ++i;
            continue;
        }
        std::size_t extra = 0;
        std::uint32_t cp = 0;
        // The smallest code point that needs this many bytes: C0 AF decodes to 0x2F, below 0x80,
        // and is refused.
        std::uint32_t minimum = 0;
        if ((lead & 0xE0) == 0xC0) {
            extra = 1;
            cp = lead & 0x1Fu;
            minimum = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2;
            cp = lead & 0x0Fu;
            minimum = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3;
            cp = lead & 0x07u;
            minimum = 0x10000;
        } else {
            return false;  // a continuation byte out of place, or 0xF8..0xFF
        }
        // Keeps the loop below inside the buffer when the last sequence is cut short. As i < n
        // here, the subtraction cannot wrap.
        if (n - i - 1 < extra) {
            return false;
        }
        for (std::size_t k = 1; k <= extra; ++k) {
            const std::uint8_t next = bytes[i + k];
            if ((next & 0xC0) != 0x80) {
                return false;
            }
            cp = (cp << 6) | (next & 0x3Fu);
        }
        // Overlong forms, UTF-16 surrogates and values past U+10FFFF are not UTF-8.
        if (cp < minimum || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) {
            return false;
        }
        i += extra + 1;
    }
    return true;
}

std::vector<std::uint8_t> EncodeStream(std::string_view text) {
    std::vector<std::uint8_t> out;
    // 23 is the fixed part: 17 bytes of header, 5 of string record type and id, 1 of message end.
    out.reserve(text.size() + 23 + kMaxLengthPrefixBytes);
    out.push_back(kSerializedStreamHeader);
    PutInt32(out, kRootId);
    PutInt32(out, kHeaderId);
    PutInt32(out, kMajorVersion);
    PutInt32(out, kMinorVersion);
    out.push_back(kBinaryObjectString);
    PutInt32(out, kRootId);
    // The string's byte length, seven bits at a time, lowest group first.
    std::uint64_t length = text.size();
    // A set top bit says another group follows. 300 is written as AC 02: its low seven bits 0x2C
    // with the top bit set, then 300 >> 7 = 2. Zero skips the loop and is still written as one 00
    // byte.
    while (length >= 0x80) {
        out.push_back(static_cast<std::uint8_t>((length & 0x7Fu) | 0x80u));
        length >>= 7;
    }
    out.push_back(static_cast<std::uint8_t>(length));
    out.insert(out.end(), text.begin(), text.end());
    out.push_back(kMessageEnd);
    return out;
}

DecodedStream DecodeStream(std::span<const std::uint8_t> bytes) {
    Reader in(bytes);
    std::uint8_t type = 0;
    if (!in.Byte(type)) {
        return Fail("truncated stream");
    }
    if (type != kSerializedStreamHeader) {
        return Fail("not a save stream: record type " + Hex(type) + " where the serialization header belongs");
    }
    std::int32_t rootId = 0;
    std::int32_t headerId = 0;
    std::int32_t major = 0;
    std::int32_t minor = 0;
    // The || chain reads strictly left to right, which is what matches each value to its place in
    // the stream.
    if (!in.Int32(rootId) || !in.Int32(headerId) || !in.Int32(major) || !in.Int32(minor)) {
        return Fail("truncated stream");
    }
    if (rootId != kRootId || headerId != kHeaderId || major != kMajorVersion || minor != kMinorVersion) {
        return Fail("unexpected serialization header");
    }
    if (!in.Byte(type)) {
        return Fail("truncated stream");
    }
    if (type != kBinaryObjectString) {
        return Fail("root is not a string: record type " + Hex(type));
    }
    std::int32_t objectId = 0;
    if (!in.Int32(objectId)) {
        return Fail("truncated stream");
    }
    if (objectId != rootId) {
        return Fail("root string has object id " + std::to_string(objectId) + ", not the root id");
    }

    std::uint64_t length = 0;
    bool more = true;
    // Undoes the encoder's grouping: AC 02 gives 0x2C + (2 << 7) = 300. The last shift is 28, so
    // the 64-bit sum cannot overflow.
    for (std::size_t k = 0; k < kMaxLengthPrefixBytes && more; ++k) {
        std::uint8_t group = 0;
        if (!in.Byte(group)) {
            return Fail("truncated stream");
        }
        length |= static_cast<std::uint64_t>(group & 0x7Fu) << (7 * k);
        more = (group & 0x80u) != 0;
    }
    // Still set only when the fifth group also announced another.
    if (more) {
        return Fail("length prefix longer than 5 bytes");
    }
    // Must come before Take and the narrowing to size_t, which both rely on it. Left() still
    // counts the end marker here, so a length one too large passes and fails below for want of a
    // message end.
    if (length > in.Left()) {
        return Fail("truncated stream: length prefix of " + std::to_string(length) + " bytes runs past the end (" +
                    std::to_string(in.Left()) + " left)");
    }
    const auto text = in.Take(static_cast<std::size_t>(length));
    if (!IsValidUtf8(text)) {
        return Fail("text is not valid UTF-8");
    }
    if (!in.Byte(type)) {
        return Fail("truncated stream: no message end");
    }
    if (type != kMessageEnd) {
        return Fail("missing message end: record type " + Hex(type));
    }
    if (in.Left() != 0) {
        return Fail(std::to_string(in.Left()) + " stray bytes after the message end");
    }

    DecodedStream result;
    result.ok = true;
    // Copies the text out of the view, so the result does not depend on the caller's buffer.
    result.text.assign(reinterpret_cast<const char*>(text.data()), text.size());
    return result;
}

}  // namespace qr
