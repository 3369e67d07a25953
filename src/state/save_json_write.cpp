// The record's JSON text, written by hand from the field table, so that the member order and the
// float forms are ours: one object, no whitespace, one member per field in declaration order, and
// every float in the shortest form that reads back as the same float.
#include <charconv>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "engine/compat/charconv.h"
#include "state/save_fields.h"
#include "state/save_json.h"

namespace qr {

namespace {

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

}  // namespace qr
