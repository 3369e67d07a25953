/*
 * Builds the table that ties each saved value to its JSON name, its type, a pointer to its member
 * and the limits a loaded value must keep. MakeFields() lists the rows through two helpers, one
 * for values directly in the record and one for values inside a category, and SaveFields() hands
 * out the finished table. The rows point to members, not to a particular record, so one table
 * serves every SaveSystem.
 */
#include "state/save_fields.h"

namespace qr {

namespace {

// Leaves `category` at kNotACategory, which sends VisitField to `recordMember`. `type` and
// `member` must agree by hand: the variant accepts any of its alternatives whatever `type` says.
SaveField Plain(std::string name, FieldType type, RecordMember member, std::size_t minLength = 0,
                IndexRule rule = IndexRule::None) {
    SaveField field;
    field.name = std::move(name);
    field.type = type;
    field.recordMember = member;
    field.minLength = minLength;
    field.indexRule = rule;
    return field;
}

// `category` must be below kCategoryCount: it indexes the prefixes here and the record's
// categories in VisitField, both unchecked.
SaveField OfCategory(std::size_t category, std::string_view suffix, FieldType type, CategoryMember member,
                     std::size_t minLength = 0, IndexRule rule = IndexRule::None) {
    SaveField field;
    field.name = std::string(kCategoryFieldPrefix[category]) + std::string(suffix);
    field.type = type;
    field.category = category;
    field.categoryMember = member;
    field.minLength = minLength;
    field.indexRule = rule;
    return field;
}

std::vector<SaveField> MakeFields() {
    using S = SaveSystem;
    // These names are the keys in existing saves; a renamed one would no longer match its stored
    // value.
    std::vector<SaveField> fields = {
        Plain("coins", FieldType::Int, &S::coins),
        Plain("totallyEarnedCoins", FieldType::Int, &S::totallyEarnedCoins),
        // The achievement flags are never read; any stored length passes through as it is.
        Plain("IdsOfUnlockedAchievements", FieldType::BoolArray, &S::IdsOfUnlockedAchievements, 0),
        Plain("buttonsColor", FieldType::Colour, &S::buttonsColor),
        Plain("colorResult", FieldType::Int, &S::colorResult, 0, IndexRule::Theme),
        Plain("music", FieldType::Float, &S::music),
        Plain("sound", FieldType::Float, &S::sound),
        Plain("FirstTimeInGame", FieldType::Bool, &S::FirstTimeInGame),
        Plain("bestScore", FieldType::Int, &S::bestScore),
        Plain("launchedTime", FieldType::Int, &S::launchedTime),
        Plain("requiredLaunchedTime", FieldType::Int, &S::requiredLaunchedTime),
        Plain("needToRateTheApp", FieldType::Bool, &S::needToRateTheApp),
        Plain("internetConnection", FieldType::Bool, &S::internetConnection),
        // The room and the menu show items 0..5 whatever the file says.
        Plain("furnitureInUse", FieldType::BoolArray, &S::furnitureInUse, kFurnitureCount),
        Plain("furnitureBought", FieldType::BoolArray, &S::furnitureBought, kFurnitureCount),
    };
    using C = CategoryRecord;
    // Category c takes rows 15 + 3c to 17 + 3c, so category 2 has rows 21 to 23.
    for (std::size_t c = 0; c < kCategoryCount; ++c) {
        // Slot 8 is the colour picker's, so every row has at least nine slots.
        fields.push_back(OfCategory(c, "ColorBought", FieldType::BoolArray, &C::colorBought, kColorSlotCount));
        // The limit is the length of the same category's ColorBought: with nine slots, 8 is kept
        // and 9 becomes 0.
        fields.push_back(OfCategory(c, "Use", FieldType::Int, &C::use, 0, IndexRule::ColorSlot));
        fields.push_back(OfCategory(c, "Color", FieldType::Colour, &C::color));
    }
    return fields;
}

}  // namespace

const std::vector<SaveField>& SaveFields() {
    // Built on the first call and kept until the program exits, so callers may hold references to
    // the rows.
    static const std::vector<SaveField> fields = MakeFields();
    return fields;
}

}  // namespace qr
