// Reading the record's JSON text back under the overwrite rule: members that name a field replace
// it, missing members leave it, unknown members are ignored, members of the wrong type are
// ignored with one line each. The text is parsed by save_json_parse.cpp, and a loaded value that
// the game would use as an index is brought back into range by save_json_mend.cpp, before any
// scene sees it.
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <type_traits>

#include "state/save_fields.h"
#include "state/save_json.h"
#include "state/save_json_mend.h"
#include "state/save_json_parse.h"

namespace qr {

namespace {

using save_detail::Json;

// The smallest magnitude that rounds to infinity as a float (FLT_MAX plus half an ulp).
constexpr long double kFloatOverflow = 0x1.ffffffp+127L;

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

}  // namespace

ApplyResult ApplyJson(SaveSystem& record, std::string_view text) {
    ApplyResult result;
    const std::optional<Json> parsed = save_detail::ParseFloatExact(text);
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
    save_detail::CutLongRows(record, result.mends);
    save_detail::MendLengths(record, result.mends);
    save_detail::MendIndexes(record, result.mends);
    return result;
}

}  // namespace qr
