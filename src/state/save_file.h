// The save file: where the record is stored and how. One file, `DIR/progress.sav`, holding the
// record's JSON text as the single string of an MS-NRBF stream.
//
// Layers, lowest first:
//   - the stream codec: EncodeStream / DecodeStream (bytes <-> text), no file access;
//   - the JSON text: RecordToJson / ApplyJson (record <-> text, the overwrite rule and the mends
//     of values that would index out of range);
//   - the file operations the components call at their save points and loads. Each opens, reads
//     or writes, and closes before it returns (in the folder the run holds open, save_folder.h). A
//     save writes a temporary file of its own beside the save file, syncs it and renames it over
//     the old one, so a save never loses the previous one. Only a regular file of at most kMaxSaveFileBytes is ever read as a save, and only a
//     regular file (or nothing) is ever replaced by one.
//
// Log lines go to the LogFn the caller passes (the engine's log).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "state/save_system.h"

namespace qr {

using LogFn = std::function<void(std::string_view)>;

// The file-name setting of the four components that reach the file. The data directory ends
// with a separator, so the path is the plain concatenation of the two.
inline constexpr std::string_view kSaveFileName = "progress.sav";

// Earlier versions named a save's temporary file `<save>.tmp.<pid>.<16 hex digits>` (and before
// that `<save>.tmp`); a name of that form beside the save at launch is one a killed run left
// behind. Today's are `.quietroom-<16 hex digits>.tmp` (save_write.h).
inline constexpr std::string_view kTemporaryInfix = ".tmp";

// Real saves are a few KiB; anything larger than this is taken for damage and never read whole.
inline constexpr std::size_t kMaxSaveFileBytes = 1024 * 1024;
// Real rows have 6, 9 and 17 entries; a longer row is cut to this many when it is read.
inline constexpr std::size_t kMaxRowEntries = 64;

// ---- Stream codec

[[nodiscard]] std::vector<std::uint8_t> EncodeStream(std::string_view text);

struct DecodedStream {
    bool ok = false;
    std::string text;   // the stream's string, when ok
    std::string error;  // why it could not be decoded, when not ok
};
[[nodiscard]] DecodedStream DecodeStream(std::span<const std::uint8_t> bytes);

// Strict UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF.
[[nodiscard]] bool IsValidUtf8(std::span<const std::uint8_t> bytes);

// ---- JSON text

// One JSON object, no whitespace, one member per field in declaration order.
[[nodiscard]] std::string RecordToJson(const SaveSystem& record);

struct ApplyResult {
    bool ok = false;                 // false: the text is not a JSON object; the record is untouched
    std::string error;               // why, when not ok
    std::vector<std::string> mends;  // one line per value that had to be mended or ignored
};
// The overwrite rule: members that name a field replace it, missing members leave the field,
// unknown members are ignored, arrays take the stored length. Values that would index out of range
// are mended (rows longer than kMaxRowEntries cut, short arrays padded with false, indexes brought
// back to their defaults, members of the wrong type ignored), one line in `mends` for each.
[[nodiscard]] ApplyResult ApplyJson(SaveSystem& record, std::string_view text);

// Reads the save file and decodes its stream to the JSON text (nothing is applied). Used by
// --print-save and the tests.
struct ReadResult {
    bool ok = false;
    std::string text;
    std::string error;
};
[[nodiscard]] ReadResult ReadSaveText(const std::string& path);

// ---- File operations at the save points and loads

[[nodiscard]] bool FileExists(const std::string& path);

// The whole file into `bytes`; false with `error` set when it cannot be opened or read, is not a
// regular file (or a link to one), or is larger than kMaxSaveFileBytes.
[[nodiscard]] bool ReadFileBytes(const std::string& path, std::vector<std::uint8_t>& bytes, std::string& error);

// Writes `bytes` over `path` through a fresh temporary file beside it (write, fsync, rename, fsync
// of the directory). A link to a regular file is written through: its target is replaced, and
// the link stays. The old file's permission bits are kept, and its owner and group where the
// process may set them. Only a regular file or a new name is written: a FIFO, a device, a socket,
// a directory or a link to nothing at `path` is refused. False with `error` set when the new file
// could not be put in place; the old file is then as it was and the temporary file is gone.
[[nodiscard]] bool WriteFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes, std::string& error);

// Writes the record's stream durably over `path`, as WriteFileAtomically. On failure logs one line,
// leaves the previous file intact, marks the record as not on disk (the menu's reload keeps it
// until a save lands) and returns false. After a launch load, a regular file at `path` is the save
// whoever put it there (a restored backup), and a link is written through only while it still
// leads to the file the launch found (or the game itself put there since); a link or a special
// file put there during the run stops every later save of the run, with one line and the notice
// (NotSavedNotice). In a folder the run holds (save_folder.h), the lock is looked at first: one
// another copy has taken stops the saving the same way. A file that a load of this run could not
// read (permissions, I/O) is not written at all: false, and no line (the load has said so).
bool WriteRecord(const SaveSystem& record, const std::string& path, const LogFn& log);

// What the player is told while this run does not save its progress, or empty while it does:
// another copy took the data folder ("Quiet Room is open elsewhere: progress from now on is not
// saved"), the folder is read-only, or a link or a special file was put at the save. The scenes
// show it (SaveNotice, save_notice.h).
[[nodiscard]] std::string NotSavedNotice(const std::string& path);
// True once this run has stopped saving `path` for good (another copy holds its folder now, the
// folder is gone, or something no save replaces was put at the path): the run ends with status 1.
[[nodiscard]] bool SavingStopped(const std::string& path);

// Creates `path` empty if it does not exist (the "create it empty and close it" of the loads and
// saves). Logs one line and returns false if it cannot.
bool CreateEmptyFile(const std::string& path, const LogFn& log);

// The loads. `theme2` is entry 2 of the loading component's ColorsAvailable. The launch load runs
// RestartSaveData in its empty-file and missing-file branches; the menu load does not. A file that
// cannot be decoded, is larger than kMaxSaveFileBytes or is no regular file (a FIFO, a device, a
// directory, a link to nothing) is moved aside as `<path>.corrupt` (a link as the link; one log
// line naming the reason; once `.corrupt` to `.corrupt.999` are all taken, the oldest of them
// makes room) and the load goes on as for an empty file; the mends of ApplyJson are logged one
// line each. A file that cannot be opened or read for another reason (permissions, I/O, no file
// handles left) stays where it is, is not written over in this run (until a load reads it), and
// the load logs one line: the launch goes on with the first-launch values, the menu with what is
// in memory. The launch load first removes the temporary files a killed save left
// (RemoveStaleTemporaries) and pins the file it finds for the run's saves (WriteRecord). The menu
// load reads nothing while the last save point could not write the record: it keeps the record in
// memory and says so once.
void LaunchLoad(SaveSystem& record, const std::string& path, const Color& theme2, const LogFn& log);
void MenuLoad(SaveSystem& record, const std::string& path, const Color& theme2, const LogFn& log);

// Removes the temporary files a killed save of the game left: `.quietroom-<16 hex digits>.tmp` in
// the directory of `path` and, when `path` is a link, in the folder it leads into if the run holds
// that folder too; and the `<save>.tmp.<pid>.<16 hex digits>` and `<save>.tmp` of earlier versions
// beside `path`. Only those that are not directories (links are removed as links); nothing else,
// and nothing in another directory, is touched.
void RemoveStaleTemporaries(const std::string& path);

// Drops what this process holds about `path` (the launch's pin, a save not written, a file not
// read), as if no launch had loaded it. The game never needs it, since it has one launch per run;
// the fuzz checker loads many files through one path and starts each one afresh.
void ForgetSave(const std::string& path);

// SaveToFile of OnAppLaunch and of the shop (the shop copies its materials into the record first):
// if the file exists, log "exists" and write the record; otherwise nothing.
void SaveToFileIfExists(const SaveSystem& record, const std::string& path, const LogFn& log);

// SaveAll of the level: "Data saved", "coins: N", then "exists" and write, or "file does not
// exist" and create the file empty.
void SaveAll(const SaveSystem& record, const std::string& path, const LogFn& log);

// The save part of CloseSettings: "exists" and write, returning true; or "file does not exist",
// create the file empty and return false (the caller starts its retry).
bool SaveOrCreateEmpty(const SaveSystem& record, const std::string& path, const LogFn& log);

}  // namespace qr
