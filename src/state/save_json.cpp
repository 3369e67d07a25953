// The record's JSON text: written by hand from the field table (so the member order and the float
// forms are ours), read back with nlohmann-json under the overwrite rule. A loaded value that the
// game would use as an index is brought back into range here, before any scene sees it.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <stdexcept>
#include <type_traits>

#include "engine/compat/charconv.h"
#include "state/save_fields.h"
#include "state/save_file.h"

namespace qr {

namespace {

// Numbers are held as long double while parsing, so that a number far past the float range (even
// past the double range, 1e999) is one member the reader ignores rather than a parse error that
// would cost the whole save.
using Json = nlohmann::basic_json<std::map, std::vector, std::string, bool, std::int64_t, std::uint64_t, long double>;

// The smallest magnitude that rounds to infinity as a float (FLT_MAX plus half an ulp).
constexpr long double kFloatOverflow = 0x1.ffffffp+127L;

// Builds the document like nlohmann's own parser, except that a number with a fraction or an
// exponent is converted from its text straight to float. Read as a wider type first and rounded
// again, a few shortest float forms land one ulp off (7.038531e-26 is one, read as a double), and a
// save must read back bit for bit what it wrote. The document holds the float without loss.
//
// It also keeps only what the reader can use, so that a hostile text of a megabyte costs a few
// megabytes, not fifty: members of the root object that name no field are skipped whole; a
// member whose value cannot be of its field's type (an array for a field that is no row, an
// object for one that is no colour, any string) is kept as a null; a row keeps its true and false
// entries and, at the first entry of another kind, one null for it and nothing after; a colour
// keeps its channels r, g, b and a. Each of these the reader would have refused as the wrong type
// anyway, so it judges every member exactly as it would the full document. A root that is not an
// object is kept as an empty one of its kind.
class FloatExactBuilder : public nlohmann::json_sax<Json> {
public:
    explicit FloatExactBuilder(Json& root) : root_(root) {}

    bool null() override { return Add(nullptr); }
    bool boolean(bool value) override { return Add(value); }
    bool number_integer(number_integer_t value) override { return Add(value); }
    bool number_unsigned(number_unsigned_t value) override { return Add(value); }
    bool number_float(number_float_t value, const string_t& text) override {
        if (skip_ > 0 || skipValue_) {
            return Add(nullptr);  // skipped all the same
        }
        float f = 0.0f;
        const auto result = compat::FromChars(text.data(), text.data() + text.size(), f);
        // Out of the float range (either way) the parsed value stands, and the reader judges it.
        const bool exact = result.ec == std::errc{} && result.ptr == text.data() + text.size();
        return Add(exact ? static_cast<long double>(f) : value);
    }
    bool string(string_t& /*value*/) override { return Add(nullptr); }
    bool binary(binary_t& /*value*/) override { return Add(nullptr); }
    bool start_object(std::size_t /*elements*/) override { return Open(Json::value_t::object); }
    bool key(string_t& name) override {
        if (skip_ > 0) {
            return true;
        }
        if (open_.size() == 1) {
            const auto it = FieldTypes().find(name);
            if (it == FieldTypes().end()) {
                skipValue_ = true;
                return true;
            }
            memberType_ = it->second;
        } else if (!(name == "r" || name == "g" || name == "b" || name == "a")) {
            skipValue_ = true;
            return true;
        }
        member_ = &(*open_.back())[name];
        return true;
    }
    bool end_object() override { return Close(); }
    bool start_array(std::size_t /*elements*/) override { return Open(Json::value_t::array); }
    bool end_array() override { return Close(); }
    bool parse_error(std::size_t /*position*/, const std::string& /*token*/,
                     const nlohmann::detail::exception& /*error*/) override {
        return false;
    }

private:
    static const std::map<std::string, FieldType, std::less<>>& FieldTypes() {
        static const std::map<std::string, FieldType, std::less<>> types = [] {
            std::map<std::string, FieldType, std::less<>> all;
            for (const SaveField& field : SaveFields()) {
                all.emplace(field.name, field.type);
            }
            return all;
        }();
        return types;
    }

    // Whether the next value goes into a row (an array that is a member's value).
    [[nodiscard]] bool InRow() const { return open_.size() == 2 && open_.back()->is_array(); }

    bool Open(Json::value_t type) {
        if (skip_ > 0) {
            ++skip_;
            return true;
        }
        if (skipValue_) {
            skipValue_ = false;
            skip_ = 1;
            return true;
        }
        const bool keep =
            open_.empty() ||
            (open_.size() == 1 && (type == Json::value_t::array ? memberType_ == FieldType::BoolArray
                                                                : memberType_ == FieldType::Colour));
        if (!keep) {
            // A container where the reader wants a scalar (or a row where it wants a colour): the
            // wrong type whatever it holds.
            Add(nullptr);
            skip_ = 1;
            return true;
        }
        Json* placed = Place(Json(type));
        if (open_.empty() && type != Json::value_t::object) {
            skip_ = 1;  // not a record, whatever it holds
            return true;
        }
        open_.push_back(placed);
        return true;
    }
    bool Close() {
        if (skip_ > 0) {
            --skip_;
            return true;
        }
        open_.pop_back();
        spoiledRow_ = false;
        return true;
    }

    template <typename Value>
    bool Add(Value&& value) {
        if (skip_ > 0) {
            return true;
        }
        if (skipValue_) {
            skipValue_ = false;
            return true;
        }
        Json json(std::forward<Value>(value));
        if (InRow()) {
            if (spoiledRow_) {
                return true;  // one entry of the wrong kind has decided the row already
            }
            if (!json.is_boolean()) {
                spoiledRow_ = true;
                json = nullptr;
            }
        }
        Place(std::move(json));
        return true;
    }
    Json* Place(Json value) {
        if (open_.empty()) {
            root_ = std::move(value);
            return &root_;
        }
        if (open_.back()->is_array()) {
            open_.back()->push_back(std::move(value));
            return &open_.back()->back();
        }
        *member_ = std::move(value);
        return member_;
    }

    Json& root_;
    std::vector<Json*> open_;
    Json* member_ = nullptr;
    FieldType memberType_ = FieldType::Int;  // the field of the root member being read
    int skip_ = 0;                           // depth inside a value being skipped
    bool skipValue_ = false;                 // the next value belongs to a member nobody reads
    bool spoiledRow_ = false;                // the open row holds an entry that is not true or false
};

// The text as a document, or nothing when it is not valid JSON.
std::optional<Json> ParseFloatExact(std::string_view text) {
    Json root;
    FloatExactBuilder builder(root);
    if (!Json::sax_parse(text.begin(), text.end(), &builder)) {
        return std::nullopt;
    }
    return root;
}

void AppendInt(std::string& out, int value) {
    char buf[16];
    const auto result = std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, result.ptr);
}

void AppendFloat(std::string& out, float value) {
    if (!std::isfinite(value)) {
        // JSON has no NaN or infinity; a bare nan would make the whole file unreadable. null is read
        // back as a member of the wrong type, so the field keeps what it has in memory.
        out += "null";
        return;
    }
    char buf[32];
    const auto result = compat::ToCharsShortest(buf, buf + sizeof buf, value);  // shortest form that reads back
    const std::string_view written(buf, static_cast<std::size_t>(result.ptr - buf));
    out += written;
    // Keep floats looking like floats: 1 is written 1.0 and -0 is written -0.0, which a reader
    // would otherwise take for the integer 0 and lose the sign.
    if (written.find_first_of(".e") == std::string_view::npos) {
        out += ".0";
    }
}

void AppendValue(std::string& out, int value) { AppendInt(out, value); }
void AppendValue(std::string& out, float value) { AppendFloat(out, value); }
void AppendValue(std::string& out, bool value) { out += value ? "true" : "false"; }
void AppendValue(std::string& out, const std::vector<bool>& values) {
    out += '[';
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i != 0) {
            out += ',';
        }
        out += values[i] ? "true" : "false";
    }
    out += ']';
}
void AppendValue(std::string& out, const Color& c) {
    out += "{\"r\":";
    AppendFloat(out, c.r);
    out += ",\"g\":";
    AppendFloat(out, c.g);
    out += ",\"b\":";
    AppendFloat(out, c.b);
    out += ",\"a\":";
    AppendFloat(out, c.a);
    out += '}';
}

// ---- Reading one member. Each returns nothing when the member does not fit the field's type.

std::optional<int> ReadInt(const Json& j) {
    if (j.is_number_integer() && !j.is_number_unsigned()) {
        const auto v = j.get<std::int64_t>();
        if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max()) {
            return static_cast<int>(v);
        }
    } else if (j.is_number_unsigned()) {
        const auto v = j.get<std::uint64_t>();
        if (v <= static_cast<std::uint64_t>(std::numeric_limits<int>::max())) {
            return static_cast<int>(v);
        }
    }
    return std::nullopt;
}

std::optional<float> ReadFloat(const Json& j) {
    if (j.is_number_unsigned()) {
        return static_cast<float>(j.get<std::uint64_t>());
    }
    if (j.is_number_integer()) {
        return static_cast<float>(j.get<std::int64_t>());
    }
    if (j.is_number_float()) {
        const long double d = j.get<long double>();
        if (std::isfinite(d) && std::fabs(d) < kFloatOverflow) {
            return static_cast<float>(d);
        }
    }
    return std::nullopt;
}

std::optional<bool> ReadBool(const Json& j) {
    if (j.is_boolean()) {
        return j.get<bool>();
    }
    return std::nullopt;
}

std::optional<std::vector<bool>> ReadBoolArray(const Json& j) {
    if (!j.is_array()) {
        return std::nullopt;
    }
    std::vector<bool> values;
    values.reserve(j.size());
    for (const Json& element : j) {
        if (!element.is_boolean()) {
            return std::nullopt;  // one bad entry and we cannot tell what the row meant
        }
        values.push_back(element.get<bool>());
    }
    return values;
}

// A colour follows the overwrite rule itself: the channels present replace, the others stay.
std::optional<Color> ReadColour(const Json& j, Color current) {
    if (!j.is_object()) {
        return std::nullopt;
    }
    struct Channel {
        const char* name;
        float Color::*member;
    };
    static constexpr Channel kChannels[] = {{"r", &Color::r}, {"g", &Color::g}, {"b", &Color::b}, {"a", &Color::a}};
    for (const Channel& channel : kChannels) {
        const auto it = j.find(channel.name);
        if (it == j.end()) {
            continue;
        }
        const std::optional<float> v = ReadFloat(*it);
        if (!v) {
            return std::nullopt;
        }
        current.*channel.member = *v;
    }
    return current;
}

const char* Expected(FieldType type) {
    switch (type) {
        case FieldType::Int:
            return "an integer in the 32-bit range";
        case FieldType::Float:
            return "a number in the float range";
        case FieldType::Bool:
            return "true or false";
        case FieldType::BoolArray:
            return "an array of true and false";
        case FieldType::Colour:
            return "an object of numbers r, g, b, a";
    }
    return "";
}

// Stores the member in the field; false when it has the wrong type (the field is left as it was).
bool ReadMember(const SaveField& field, SaveSystem& record, const Json& j) {
    return VisitField(field, record, [&](auto& value) -> bool {
        using T = std::remove_cvref_t<decltype(value)>;
        std::optional<T> read;
        if constexpr (std::is_same_v<T, int>) {
            read = ReadInt(j);
        } else if constexpr (std::is_same_v<T, float>) {
            read = ReadFloat(j);
        } else if constexpr (std::is_same_v<T, bool>) {
            read = ReadBool(j);
        } else if constexpr (std::is_same_v<T, std::vector<bool>>) {
            read = ReadBoolArray(j);
        } else {
            static_assert(std::is_same_v<T, Color>);
            read = ReadColour(j, value);
        }
        if (!read) {
            return false;
        }
        value = std::move(*read);
        return true;
    });
}

std::vector<bool>& RowOf(SaveSystem& record, const SaveField& field) {
    return VisitField(field, record, [](auto& value) -> std::vector<bool>& {
        if constexpr (std::is_same_v<std::remove_cvref_t<decltype(value)>, std::vector<bool>>) {
            return value;
        } else {
            throw std::logic_error("not an array field");  // the table says otherwise: a bug of ours
        }
    });
}

int& IntOf(SaveSystem& record, const SaveField& field) {
    return VisitField(field, record, [](auto& value) -> int& {
        if constexpr (std::is_same_v<std::remove_cvref_t<decltype(value)>, int>) {
            return value;
        } else {
            throw std::logic_error("not an int field");
        }
    });
}

// Rows longer than any the game uses are cut, before the pads below, so that one long row cannot
// make every row of its kind as long at the next save.
void CutLongRows(SaveSystem& record, std::vector<std::string>& mends) {
    for (const SaveField& field : SaveFields()) {
        if (field.type != FieldType::BoolArray) {
            continue;
        }
        std::vector<bool>& row = RowOf(record, field);
        if (row.size() > kMaxRowEntries) {
            mends.push_back("save file: " + field.name + " had " + std::to_string(row.size()) + " entries, cut to " +
                            std::to_string(kMaxRowEntries));
            row.resize(kMaxRowEntries);
            row.shrink_to_fit();
        }
    }
}

// The lengths the rest of the game indexes with: at least the table's minimum, and the rows that
// are walked together as long as the row that sets the count (furnitureInUse for the furniture,
// wallsColorBought for the colour categories).
void MendLengths(SaveSystem& record, std::vector<std::string>& mends) {
    const auto& fields = SaveFields();
    const std::size_t furniture = std::max(record.furnitureInUse.size(), record.furnitureBought.size());
    std::size_t slots = kColorSlotCount;
    for (const SaveField& field : fields) {
        if (field.type != FieldType::BoolArray || field.minLength == 0) {
            continue;
        }
        std::vector<bool>& row = RowOf(record, field);
        std::size_t wanted = field.minLength;
        if (field.category == kNotACategory) {
            wanted = std::max(wanted, furniture);
        } else {
            // Walls is the first category: pad it first, then the others to its length.
            slots = std::max(slots, record.categories[0].colorBought.size());
            wanted = std::max(wanted, slots);
        }
        if (row.size() < wanted) {
            mends.push_back("save file: " + field.name + " had " + std::to_string(row.size()) + " entries, padded to " +
                            std::to_string(wanted));
            row.resize(wanted, false);
        }
    }
}

void MendIndexes(SaveSystem& record, std::vector<std::string>& mends) {
    for (const SaveField& field : SaveFields()) {
        if (field.indexRule == IndexRule::None) {
            continue;
        }
        int& value = IntOf(record, field);
        int count = 0;
        int fallback = 0;
        if (field.indexRule == IndexRule::Theme) {
            count = kThemeCount;
            fallback = kDefaultTheme;
        } else {
            count = static_cast<int>(record.categories[field.category].colorBought.size());
            fallback = 0;
        }
        if (value < 0 || value >= count) {
            mends.push_back("save file: " + field.name + " was " + std::to_string(value) + ", set to " +
                            std::to_string(fallback));
            value = fallback;
        }
    }
}

}  // namespace

std::string RecordToJson(const SaveSystem& record) {
    std::string out;
    out.reserve(4096);
    out += '{';
    bool first = true;
    for (const SaveField& field : SaveFields()) {
        if (!first) {
            out += ',';
        }
        first = false;
        out += '"';
        out += field.name;
        out += "\":";
        VisitField(field, record, [&](const auto& value) { AppendValue(out, value); });
    }
    out += '}';
    return out;
}

ApplyResult ApplyJson(SaveSystem& record, std::string_view text) {
    ApplyResult result;
    const std::optional<Json> parsed = ParseFloatExact(text);
    if (!parsed) {
        result.error = "text is not valid JSON";
        return result;
    }
    const Json& doc = *parsed;
    if (!doc.is_object()) {
        result.error = "text is not a JSON object";
        return result;
    }
    result.ok = true;
    for (const SaveField& field : SaveFields()) {
        const auto it = doc.find(field.name);
        if (it == doc.end()) {
            continue;
        }
        if (!ReadMember(field, record, *it)) {
            result.mends.push_back("save file: " + field.name + " ignored (expected " + Expected(field.type) + ")");
        }
    }
    // Mended after all members are in: a Use is checked against its row as loaded, whatever the
    // order of the members in the text.
    CutLongRows(record, result.mends);
    MendLengths(record, result.mends);
    MendIndexes(record, result.mends);
    return result;
}

}  // namespace qr
