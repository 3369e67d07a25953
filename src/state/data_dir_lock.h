// One running copy of the game per data directory, and per save. Two copies on one directory
// would each load, play and save over the other's progress; so a run takes an advisory lock
// (flock) on a lock file in the directory and holds it until it ends, and a second copy finds it
// taken and stops before it touches the save. A save reached through a link from another folder
// is the same save, so the run also locks the folder the link leads to. The kernel drops the
// locks with the process, however it ends (a crash, a SIGKILL), so a lock never outlives its run.
// Copies on different directories with different saves never meet.
//
// The directory is opened once, here, and held by its handle for the run by the save the lock is
// made for (SaveFile, save_folder.h): the lock file is made in that folder, every load and save
// works in it, and before each save the lock file's name there must still be the file locked here
// (else it is made and locked again, or, when another copy got it first, this run saves no more). A read-only folder in which no
// lock file can be made is held without one: nothing of this run, nor of a second copy, can
// write there, so the game plays on with its progress in memory.
//
// The lock file is the user's own (mode 0600): another user cannot open it, so cannot hold the
// game off by locking it. Should one hold it all the same (a lock file from before, still open to
// all), the run says whose lock it met.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qr {

class SaveFile;

// The lock file's name in the data directory. It holds nothing; only its lock counts.
inline constexpr std::string_view kLockFileName = "quietroom.lock";

// Makes the data directory `dir` (and the folders above it that are missing) if it is not there:
// the directory itself private (0700). Run by root inside a folder of another user (the player's
// XDG_DATA_HOME), every folder made is given that folder's owner and group, so the player's own
// runs can still use it. False with `error` set when it cannot.
[[nodiscard]] bool MakeDataDirectory(const std::string& dir, std::string& error);

class DataDirLock {
public:
    enum class Result {
        Locked,           // this run holds the directory now
        ReadOnly,         // the directory is read-only and has no lock file: held without a lock
        Busy,             // another run of this user holds it
        HeldByOtherUser,  // a process of another user holds it (`holder` says whose)
        Failed,           // the lock file could not be opened or locked; `error` says why
    };

    // Who holds a lock this run found taken.
    struct Holder {
        std::string dir;  // the directory whose lock it is, ending with '/'
        long uid = -1;    // the holding process's user and id, where the system tells
        long pid = -1;
    };

    // The folders this lock takes are held by `save` (its loads and saves work in them) until the
    // lock goes, which must be before `save` does.
    explicit DataDirLock(SaveFile& save) : save_(save) {}
    ~DataDirLock();
    DataDirLock(const DataDirLock&) = delete;
    DataDirLock& operator=(const DataDirLock&) = delete;

    // Takes the lock of `dir` (which ends with '/'), without waiting. Held until the object goes.
    Result Acquire(const std::string& dir, std::string& error);
    // When the save `dir` + `saveName` is a link to a save in another folder, takes that folder's
    // lock too (a lock file beside the save it leads to); otherwise does nothing and says Locked.
    // A folder the run may not write to needs no lock: no save of this run can land there.
    Result AcquireSaveFolder(const std::string& dir, std::string_view saveName, std::string& error);

    [[nodiscard]] const Holder& holder() const { return holder_; }

private:
    Result Lock(const std::string& dir, bool mayBeUnwritable, std::string& error);

    SaveFile& save_;
    std::vector<std::string> held_;  // the folders handed to the save, released at the end
    Holder holder_;
};

}  // namespace qr
