// The bounded read of a save: what lies at the path (nothing, a regular file, something that is
// no save, or a file that cannot be read) and at most kMaxSaveFileBytes + 1 bytes of it. Owned by
// save_read.cpp; used by the loads (save_load.cpp) and by ReadFileBytes / ReadSaveText there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qr {

// Real saves are a few KiB; anything larger than this is taken for damage and never read whole.
inline constexpr std::size_t kMaxSaveFileBytes = 1024 * 1024;

// Reads the save file and decodes its stream to the JSON text (nothing is applied). Used by
// --print-save and the tests.
struct ReadResult {
    bool ok = false;
    std::string text;
    std::string error;
};
[[nodiscard]] ReadResult ReadSaveText(const std::string& path);

// The whole file into `bytes`; false with `error` set when it cannot be opened or read, is not a
// regular file (or a link to one), or is larger than kMaxSaveFileBytes.
[[nodiscard]] bool ReadFileBytes(const std::string& path, std::vector<std::uint8_t>& bytes, std::string& error);

}  // namespace qr

namespace qr::save_detail {

class HeldFolders;

enum class ReadOutcome {
    Missing,     // nothing at the path
    Read,        // a regular file (or a link to one), read whole into `bytes`
    TooLarge,    // a regular file larger than kMaxSaveFileBytes; `bytes` holds its first bytes only
    NotRegular,  // a directory, FIFO, device, socket, or a link to nothing or to one of these
    ReadError,   // could not be opened or read, for a reason that says nothing about its content
};

struct ReadAttempt {
    ReadOutcome outcome = ReadOutcome::Missing;
    std::uint64_t length = 0;  // the file's length in bytes, when Read or TooLarge
    std::string reason;        // why not, when NotRegular, TooLarge or ReadError
};

// Reads the save at `path` into `bytes`, never more than kMaxSaveFileBytes + 1 bytes, and only from
// a regular file: what is there is looked at (lstat, then stat through a link) before anything is
// opened, and the opened file is checked again (fstat), since it may have changed in between. The
// open does not block, so a FIFO put there in that moment cannot hang the game either.
// In the folder `folders` holds, or in the folder opened for this read (null: none held).
[[nodiscard]] ReadAttempt ReadBounded(const HeldFolders* folders, const std::string& path, std::vector<std::uint8_t>& bytes);

}  // namespace qr::save_detail
