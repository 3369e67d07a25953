// The mends of a loaded record: values the game would use as an index, brought back into range
// before any scene sees them. Owned by save_json_mend.cpp; ApplyJson (save_json_read.cpp) runs
// the three in this order once every member is in, and each adds one line to `mends` per value
// it changes.
#pragma once

#include <string>
#include <vector>

#include "state/save_system.h"

namespace qr::save_detail {

// Rows longer than kMaxRowEntries are cut to it.
void CutLongRows(SaveSystem& record, std::vector<std::string>& mends);
// Short rows are padded with false to the lengths the game indexes with.
void MendLengths(SaveSystem& record, std::vector<std::string>& mends);
// Indexes out of range are brought back to their defaults.
void MendIndexes(SaveSystem& record, std::vector<std::string>& mends);

}  // namespace qr::save_detail
