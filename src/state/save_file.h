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
#include <utility>

#include "state/save_folder.h"
#include "state/save_held.h"
#include "state/save_system.h"

namespace qr {

using LogFn = std::function<void(std::string_view)>;

// The file-name setting of the four components that reach the file. The data directory ends
// with a separator, so the path is the plain concatenation of the two.
inline constexpr std::string_view kSaveFileName = "progress.sav";

// The save of this run: its path, and what the run holds about it across its loads and saves
// (save_held.h): why a write is held back, the unsaved mark, the pin, a stop and the listener;
// and the folders its lock holds open for it (save_folder.h).
// The game session owns the game's one (app/game_session.h) and the scenes reach it through the
// game context; a tool or a test that reads or writes a save makes its own. Every operation
// below works on the save it is given, and one save knows nothing of another.
class SaveFile {
public:
    explicit SaveFile(std::string path = {});
    SaveFile(const SaveFile&) = delete;
    SaveFile& operator=(const SaveFile&) = delete;

    [[nodiscard]] const std::string& path() const { return path_; }
    // Where the save is; set before its first load or save (the session does, when it is attached
    // to its engine's platform).
    void SetPath(std::string path);

    // From now on `changed` runs whenever the game has changed the file on disk (written, created
    // empty, a damaged one moved aside), right after the change, on the thread of the save;
    // it takes the place of an earlier listener, and an empty one listens to nothing.
    void OnChanged(std::function<void()> changed);

    [[nodiscard]] save_detail::SaveRun& run() { return run_; }
    [[nodiscard]] const save_detail::SaveRun& run() const { return run_; }
    // The folders the run holds for this save (save_folder.h), handed over by its lock.
    [[nodiscard]] save_detail::HeldFolders& folders() { return folders_; }
    [[nodiscard]] const save_detail::HeldFolders& folders() const { return folders_; }

private:
    std::string path_;
    save_detail::HeldFolders folders_;
    save_detail::SaveRun run_;
};

// Whether something is at `path` (a link is followed), for a caller that holds no save.
[[nodiscard]] bool FileExists(const std::string& path);

// Writes the record's stream durably over the save's path, as WriteFileAtomically. On failure logs
// one line, leaves the previous file intact, marks the record as not on disk (the menu's reload
// keeps it until a save lands) and returns false. After a launch load, a regular file at the path
// is the save whoever put it there (a restored backup), and a link is written through only while it still
// leads to the file the launch found (or the game itself put there since); a link or a special
// file put there during the run stops every later save of the run, with one line and the notice
// (NotSavedNotice). In a folder the run holds (save_folder.h), the lock is looked at first: one
// another copy has taken stops the saving the same way. A file that a load of this run could not
// read (permissions, I/O) is not written at all: false, and no line (the load has said so).
bool WriteRecord(const SaveSystem& record, SaveFile& save, const LogFn& log);
// The same for a save of its own, that no load of this process has read (the save tools, a test
// that puts a save in place before the game starts).
bool WriteRecord(const SaveSystem& record, const std::string& path, const LogFn& log);

// What the player is told while this run does not save its progress, or empty while it does:
// another copy took the data folder ("Quiet Room is open elsewhere: progress from now on is not
// saved"), the folder is read-only, or a link or a special file was put at the save. The scenes
// show it (SaveNotice, save_notice.h).
[[nodiscard]] std::string NotSavedNotice(const SaveFile& save);
// True once this run has stopped saving `save` for good (another copy holds its folder now, the
// folder is gone, or something no save replaces was put at the path): the run ends with status 1.
[[nodiscard]] bool SavingStopped(const SaveFile& save);

// Creates the save empty if it does not exist (the "create it empty and close it" of the loads and
// saves). Logs one line and returns false if it cannot.
bool CreateEmptyFile(SaveFile& save, const LogFn& log);

// SaveToFile of OnAppLaunch and of the shop (the shop copies its materials into the record first):
// if the file exists, log "exists" and write the record; otherwise nothing.
void SaveToFileIfExists(const SaveSystem& record, SaveFile& save, const LogFn& log);

// SaveAll of the level: "Data saved", "coins: N", then "exists" and write, or "file does not
// exist" and create the file empty.
void SaveAll(const SaveSystem& record, SaveFile& save, const LogFn& log);

// The save part of CloseSettings: "exists" and write, returning true; or "file does not exist",
// create the file empty and return false (the caller starts its retry).
bool SaveOrCreateEmpty(const SaveSystem& record, SaveFile& save, const LogFn& log);

}  // namespace qr
