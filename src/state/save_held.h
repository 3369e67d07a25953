// The saves this run must not write over. A load that could not read the file (for a reason that
// says nothing about its content) holds its path; a later load that reads it lets it go. The loads
// (save_load.cpp) hold and let go; WriteRecord (save_file.cpp) asks before it writes.
#pragma once

#include <string>

namespace qr::save_detail {

void Hold(const std::string& path, bool held);
[[nodiscard]] bool IsHeld(const std::string& path);

}  // namespace qr::save_detail
