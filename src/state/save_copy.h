// A copy of the save that the player keeps outside the game, and its way back in. The copy is the
// save file's own bytes, so a copy made on one host loads on every other. Loading one is checked
// as any load is (the bounded read, the stream decoder, the overwrite rule and its mends) before
// the player is asked, and a copy that fails the check changes nothing. Replacing the progress
// keeps the old save beside the new one as `<save>.before-load`, on disk before the save is
// replaced, so the player can always go back.
//
// Who calls it: the settings panel's copy buttons (settings/copies.h), and the hosts that hand a
// chosen file over (ReadCopyFile: the window's drop and --load-copy, the script's copy-file).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/copy_shelf.h"
#include "state/save_file.h"
#include "state/save_system.h"

namespace qr {

// Beside the save: the save a loaded copy replaced.
inline constexpr std::string_view kBeforeLoadSuffix = ".before-load";

// "quietroom-YYYY-MM-DD.sav".
[[nodiscard]] std::string CopyFileName(const CalendarDay& day);

// The bytes a copy holds: the save file as it is on disk. Where the disk holds no record (no
// file, an empty one, one that cannot be read) or is behind the record in memory (the last save
// could not be written), the record in memory, encoded as a save writes it.
[[nodiscard]] std::vector<std::uint8_t> BytesForCopy(const SaveSystem& record, SaveFile& save);

// A copy checked against the record in memory: the record the copy's text makes of it (the
// overwrite rule: members the copy lacks keep what the player has), or why it is refused.
struct CheckedCopy {
    bool ok = false;
    SaveSystem record;
    std::string refusal;             // for the player, when not ok
    std::vector<std::string> mends;  // values the load had to mend, one line each
};
[[nodiscard]] CheckedCopy CheckCopy(const SaveSystem& current, const OfferedCopy& copy);

// Reads a copy the player chose from a file, as the loads read a save: only a regular file, and
// never more than kMaxSaveFileBytes + 1 bytes of it; a larger or unreadable file comes back with
// its refusal and no bytes.
[[nodiscard]] OfferedCopy ReadCopyFile(const std::string& path);

struct CopyLoad {
    bool ok = false;
    std::string error;  // for the player, when not ok: nothing was changed
};
// Makes `copy` the record: the old save (as BytesForCopy gives it) is written durably as
// `<path>.before-load`, then `copy` is written over the save, and only then does it become the
// record in memory. If the old save cannot be read (the file is held, or no regular file) or the
// before-load file cannot be made safe on disk, nothing is written; if the save cannot be written,
// the save and the record stay as they were. One log line says what happened.
[[nodiscard]] CopyLoad ReplaceWithCopy(SaveSystem& record, const SaveSystem& copy, SaveFile& save, const LogFn& log);

}  // namespace qr
