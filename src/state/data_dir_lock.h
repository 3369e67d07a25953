// One running copy of the game per data directory, and per save. Two copies on one directory
// would each load, play and save over the other's progress; so a run takes an advisory lock
// (flock) on a lock file in the directory and holds it until it ends, and a second copy finds it
// taken and stops before it touches the save. A save reached through a link from another folder
// is the same save, so the run also locks the folder the link leads to. The kernel drops the
// locks with the process, however it ends (a crash, a SIGKILL), so a lock never outlives its run.
// Copies on different directories with different saves never meet.
//
// The lock file is the user's own (mode 0600): another user cannot open it, so cannot hold the
// game off by locking it. Should one hold it all the same (a lock file from before, still open to
// all), the run says whose lock it met.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qr {

// The lock file's name in the data directory. It holds nothing; only its lock counts.
inline constexpr std::string_view kLockFileName = "quietroom.lock";

class DataDirLock {
public:
    enum class Result {
        Locked,           // this run holds the directory now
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

    DataDirLock() = default;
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

    std::vector<int> fds_;
    Holder holder_;
};

}  // namespace qr
