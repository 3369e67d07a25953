// The save record's fields as one table, in declaration order: name in the save file, type, where
// the value lives, and the range a loaded value must keep so that nothing indexes out of bounds.
// RecordToJson walks it to write the text, ApplyJson walks it to read one back, and the load's
// mends walk it afterwards; adding a field to SaveSystem means adding one row here (or, for a
// colour category, nothing: the category rows are made from kCategoryFieldPrefix).
#pragma once

#include <cstddef>
#include <limits>
#include <string>
#include <variant>
#include <vector>

#include "state/save_system.h"

namespace qr {

enum class FieldType { Int, Float, Bool, BoolArray, Colour };

// How a loaded int is kept in range: not at all, as a button colour theme (0..7, else the default
// theme), or as a slot of its category's ColorBought (0..len-1, else slot 0).
enum class IndexRule { None, Theme, ColorSlot };

inline constexpr std::size_t kNotACategory = std::numeric_limits<std::size_t>::max();

using RecordMember = std::variant<int SaveSystem::*, float SaveSystem::*, bool SaveSystem::*, std::vector<bool> SaveSystem::*,
                                  Color SaveSystem::*>;
using CategoryMember = std::variant<int CategoryRecord::*, std::vector<bool> CategoryRecord::*, Color CategoryRecord::*>;

struct SaveField {
    std::string name;  // the member's name in the JSON text, exactly
    FieldType type = FieldType::Int;
    std::size_t category = kNotACategory;  // index into SaveSystem::categories, or kNotACategory
    RecordMember recordMember{};           // used when category == kNotACategory
    CategoryMember categoryMember{};       // used otherwise
    std::size_t minLength = 0;             // bool arrays: the length a loaded array is padded to
    IndexRule indexRule = IndexRule::None;
};

// Every field of SaveSystem, in declaration order (the 15 plain fields, then three per category).
[[nodiscard]] const std::vector<SaveField>& SaveFields();

// Calls fn with a reference to the field's value in `record` (const or not, as the record is):
// int&, float&, bool&, std::vector<bool>& or Color&.
template <typename Record, typename Fn>
decltype(auto) VisitField(const SaveField& field, Record& record, Fn&& fn) {
    if (field.category == kNotACategory) {
        return std::visit([&](auto member) -> decltype(auto) { return fn(record.*member); }, field.recordMember);
    }
    auto& category = record.categories[field.category];
    return std::visit([&](auto member) -> decltype(auto) { return fn(category.*member); }, field.categoryMember);
}

}  // namespace qr
