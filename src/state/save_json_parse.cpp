// Parsing the save's JSON text into a document (save_json_parse.h), through nlohmann-json's SAX
// interface, so that floats read back bit for bit and a hostile text costs little memory.
#include "state/save_json_parse.h"

#include <system_error>

#include "engine/compat/charconv.h"
#include "state/save_fields.h"

namespace qr::save_detail {

namespace {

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
            open_.empty() || (open_.size() == 1 && (type == Json::value_t::array ? memberType_ == FieldType::BoolArray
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

}  // namespace

std::optional<Json> ParseFloatExact(std::string_view text) {
    Json root;
    FloatExactBuilder builder(root);
    if (!Json::sax_parse(text.begin(), text.end(), &builder)) {
        return std::nullopt;
    }
    return root;
}

}  // namespace qr::save_detail
