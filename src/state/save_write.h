// The durable write of a save: a fresh temporary file beside the save, written, synced, given the
// old file's mode, renamed over the save, and the directory synced. Owned by save_write.cpp; used
// by WriteFileAtomically there, by WriteRecord (save_file.cpp) and, for where a link's save
// really lives, by the stale-temporary cleanup (save_temporaries.cpp).
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <span>
#include <string>

namespace qr::save_detail {

// Where a save of `path` lands, and the file it replaces. A link to a regular file is written
// through: the new file replaces the link's target, beside it, so the link goes on pointing at
// the save. Anything else (a plain file, nothing, a link to nothing) is replaced at `path` itself;
// rename() replaces a link, never what it points at.
struct WriteTarget {
    std::string path;
    bool replaces = false;  // a regular file is there now
    mode_t mode = 0;        // its permission bits, when it is
};

[[nodiscard]] WriteTarget TargetOf(const std::string& path);

enum class WriteOutcome { Written, Failed, WrittenNotSynced };

// Writes `bytes` over TargetOf(path). Failed: the old file is as it was and the temporary file is
// gone, `error` says why. WrittenNotSynced: the new file is in place, but the directory could not
// be synced (`error` says why).
[[nodiscard]] WriteOutcome WriteDurably(const std::string& path, std::span<const std::uint8_t> bytes,
                                        std::string& error);

}  // namespace qr::save_detail
