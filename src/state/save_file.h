// The save file: where the record is stored and the operations the components call at their save
// points. One file, `DIR/progress.sav`, holding the record's JSON text (save_json.h) as the single
// string of an MS-NRBF stream (save_stream.h). Each operation opens, reads or writes, and closes
// before it returns (in the folder the run holds open, save_folder.h). A save writes a temporary
// file of its own beside the save file, syncs it and renames it over the old one (save_write.h), so
// a save never loses the previous one. Only a regular file of at most kMaxSaveFileBytes is ever read
// as a save (save_read.h), and only a regular file (or nothing) is ever replaced by one. The loads
// are save_load.h, the launch's cleanup of stale temporaries save_temporaries.h.
//
// Log lines go to the LogFn the caller passes (the engine's log).
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "state/save_system.h"

namespace qr {

using LogFn = std::function<void(std::string_view)>;

// The file-name setting of the four components that reach the file. The data directory ends
// with a separator, so the path is the plain concatenation of the two.
inline constexpr std::string_view kSaveFileName = "progress.sav";

[[nodiscard]] bool FileExists(const std::string& path);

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
