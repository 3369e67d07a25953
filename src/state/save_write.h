// The durable write of a save: a fresh temporary file beside the save, written, synced, given the
// old file's mode and owner, renamed over the save, and the folder synced, all through the
// folder's handle. Owned by save_write.cpp; used by WriteFileAtomically there, by WriteRecord
// (save_file.cpp) and by the launch's cleanup of stale temporaries (save_temporaries.cpp), which
// knows their names.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "state/save_folder.h"

namespace qr {

// Writes `bytes` over `path` through a fresh temporary file beside it (write, fsync, rename, fsync
// of the directory). A link to a regular file is written through: its target is replaced, and
// the link stays. The old file's permission bits are kept, and its owner and group where the
// process may set them. Only a regular file or a new name is written: a FIFO, a device, a socket,
// a directory or a link to nothing at `path` is refused. False with `error` set when the new file
// could not be put in place; the old file is then as it was and the temporary file is gone.
[[nodiscard]] bool WriteFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes, std::string& error);

}  // namespace qr

namespace qr::save_detail {

// Where a save of a path lands, and the file it replaces. A link to a regular file is written
// through: the new file replaces the link's target, beside it, so the link goes on pointing at
// the save. Nothing at the path: a new file is made there. Anything else (a FIFO, a device, a
// socket, a directory, a link to nothing or to one of these) is no file a save replaces:
// `refusal` says so, and nothing is written.
struct WriteTarget {
    std::string path;       // where the save lands, for messages
    FolderRef folder;       // the folder it lands in (held by the run, or opened for this save)
    std::string name;       // its name in that folder
    bool replaces = false;  // a regular file is there now
    mode_t mode = 0;        // its permission bits, when it is
    uid_t uid = 0;          // and its owner and group
    gid_t gid = 0;
    std::string refusal;  // why nothing may be written, or empty
    // Asked once more just before the new file is put in place, when set: a refusal found then
    // (another copy took the folder while this save was being written) stops it there.
    std::function<std::string()> lastLook;
};

// Where a save of `path` lands now, wherever the path leads (no pin: the save tools).
// Where a save of `path` lands, in the folder `folders` holds or one opened now (null: none held).
[[nodiscard]] WriteTarget TargetOf(const HeldFolders* folders, const std::string& path);

enum class WriteOutcome { Written, Failed, WrittenNotSynced };

struct WriteResult {
    WriteOutcome outcome = WriteOutcome::Failed;
    // Failed: why (the old file is as it was and the temporary file is gone). WrittenNotSynced:
    // why the directory could not be synced (the new file is in place).
    std::string error;
    // Written, but not quite as the old file was: the owner, group or mode could not be kept.
    std::string note;
    dev_t dev = 0;  // the new file, once it is in place
    ino_t ino = 0;
};

[[nodiscard]] WriteResult WriteDurably(const WriteTarget& target, std::span<const std::uint8_t> bytes);

// A temporary file's name: `.quietroom-<16 hex digits>.tmp`, the same length whatever the save is
// called, so that any name the file system allows for a save can be saved.
[[nodiscard]] bool IsTemporaryName(std::string_view name);

}  // namespace qr::save_detail
