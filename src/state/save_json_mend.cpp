// Mending a loaded record (save_json_mend.h): the row lengths and the indexes into them, as the
// field table describes them.
#include "state/save_json_mend.h"

#include <algorithm>
#include <stdexcept>
#include <type_traits>

#include "state/save_fields.h"
#include "state/save_json.h"

namespace qr::save_detail {

namespace {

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

}  // namespace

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

}  // namespace qr::save_detail
