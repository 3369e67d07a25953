// One running copy of the game per data directory. Two copies on one directory would each load,
// play and save over the other's progress; so a run takes an advisory lock (flock) on a lock file
// in the directory and holds it until it ends, and a second copy finds it taken and stops before
// it touches the save. The kernel drops the lock with the process, however it ends (a crash, a
// SIGKILL), so a lock never outlives its run. Copies on different directories never meet.
#pragma once

#include <string>
#include <string_view>

namespace qr {

// The lock file's name in the data directory. It holds nothing; only its lock counts.
inline constexpr std::string_view kLockFileName = "quietroom.lock";

class DataDirLock {
public:
    enum class Result {
        Locked,  // this run holds the directory now
        Busy,    // another run holds it
        Failed,  // the lock file could not be opened or locked; `error` says why
    };

    DataDirLock() = default;
    ~DataDirLock();
    DataDirLock(const DataDirLock&) = delete;
    DataDirLock& operator=(const DataDirLock&) = delete;

    // Takes the lock of `dir` (which ends with '/'), without waiting. Held until the object goes.
    Result Acquire(const std::string& dir, std::string& error);

private:
    int fd_ = -1;
};

}  // namespace qr
