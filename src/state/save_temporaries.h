// The launch's cleanup of the temporary files a killed save left behind.
#pragma once

#include <string>
#include <string_view>

#include "state/save_file.h"

namespace qr {

// Earlier versions named a save's temporary file `<save>.tmp.<pid>.<16 hex digits>` (and before
// that `<save>.tmp`); a name of that form beside the save at launch is one a killed run left
// behind. Today's are `.quietroom-<16 hex digits>.tmp` (save_write.h).
inline constexpr std::string_view kTemporaryInfix = ".tmp";

// Removes the temporary files a killed save of the game left beside `save`: `.quietroom-<16 hex digits>.tmp` in
// the directory of `path` and, when `path` is a link, in the folder it leads into if the run holds
// that folder too; and the `<save>.tmp.<pid>.<16 hex digits>` and `<save>.tmp` of earlier versions
// beside `path`. Only those that are not directories (links are removed as links); nothing else,
// and nothing in another directory, is touched.
void RemoveStaleTemporaries(const SaveFile& save);

}  // namespace qr
