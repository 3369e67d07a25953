// What this run holds about the save it has loaded, so that a save does what the loads
// found safe and nothing more:
//   - held: a load could not read the file (for a reason that says nothing about its content),
//     so no save of this run writes over it until a load has read it;
//   - unsaved: the last save point could not write the record, so the record in memory is ahead
//     of the file and the menu's reload must not throw it away (until a save lands again);
//   - pin: the file the launch found at the path (through a link, if it was one) and every file
//     the game itself put there since; a save writes through a link only while it still leads
//     to it (a regular file put at the path is a restore, and is written over as the save);
//   - stopped: something no save may replace (a link, a FIFO, a device) was put at the path
//     while the game ran: no save of this run writes there any more, and the player is told.
//   - the listener: who hears that the game changed the file on disk (a save point wrote it, a
//     save point or a load created it empty, a load moved a damaged one aside), right after the
//     change, on whatever thread the save ran on. The page copies its data folder to the browser's
//     storage then; the window and the headless host listen to nothing.
// The loads (save_load.cpp) hold, pin and mark; WriteRecord and CreateEmptyFile (save_file.cpp)
// ask before they write and pin what they made. One set per save (SaveFile, save_file.h), behind
// a mutex, since the loads and the saves may run on different threads.
#pragma once

#include <sys/types.h>

#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "state/save_folder.h"

namespace qr::save_detail {

// Where the path led when the game last looked or wrote: a regular file (its device and inode,
// and `target`, the path itself or the file a link at it points to), or nothing.
struct Pin {
    bool present = false;
    std::string target;
    dev_t dev = 0;
    ino_t ino = 0;
};

class SaveRun {
public:
    // Everything but the listener back as before any load (a launch starts the run over).
    void Reset();

    void Hold(bool held);
    [[nodiscard]] bool IsHeld() const;

    // Marks the save as having a record in memory that no save has written (or clears the mark).
    void MarkUnsaved(bool unsaved);
    [[nodiscard]] bool IsUnsaved() const;
    // True the first time it is asked after MarkUnsaved(true), false after that: the menu's
    // reload says once that it keeps the record in memory.
    [[nodiscard]] bool FirstKeptReload();

    // Pins what is at `path` now: a regular file or a link to one; anything else (nothing, a FIFO,
    // a link to nothing) pins "nothing there", since the load moves such a thing aside.
    void PinWhatIsThere(const HeldFolders& folders, const std::string& path);
    // Pins a file the game has just put at `target` for the save, if the save has a pin at all.
    void Repin(const std::string& target, dev_t dev, ino_t ino);
    // Pins "nothing there" at `path`, if the save has a pin at all.
    void RepinNothing(const std::string& path);
    [[nodiscard]] std::optional<Pin> PinOf() const;

    // Stops every later save of this run, `why` being what the player is told.
    void StopSaving(const std::string& why);
    [[nodiscard]] std::optional<std::string> StoppedWhy() const;

    // From now on `changed` runs after every change the game makes to the file (taking the place
    // of an earlier listener; an empty one listens to nothing).
    void Listen(std::function<void()> changed);
    // The save code's side: the file has just changed.
    void Changed() const;

private:
    mutable std::mutex mutex_;
    bool held_ = false;
    bool unsaved_ = false;
    bool keptReloadSaid_ = false;
    std::optional<Pin> pin_;
    std::optional<std::string> stopped_;
    std::function<void()> listener_;
};

}  // namespace qr::save_detail
