// The folders a save lives in, held by a handle. At launch the game opens its data folder once
// (and the folder a linked save leads into), following the links the path has at that moment, and
// every later step of a load or a save works relative to that handle: a path re-pointed while the
// game runs changes nothing, and the lock file taken at launch is in the very folder the saves go
// to. The lock (data_dir_lock.h) hands the handles to the save it was made for (SaveFile,
// save_file.h); a folder its save does not hold (the save tools, the page, a test that saves
// without a lock) is opened for the one operation that needs it.
//
// Before a save the held folder's lock is looked at again: its name must still be the file this
// run locked. A lock file deleted (or the whole folder made again) while the game runs is made
// again and locked again; if another copy holds it by then, this run writes nothing more there.
// One set per save, behind a mutex, like the rest of the save's run state (save_held.h).
#pragma once

#include <map>
#include <mutex>
#include <string>

namespace qr::save_detail {

// A folder to work in: the handle the run holds, or one opened for this operation (closed when
// the reference goes). `fd()` is -1 when the folder could not be opened; `error()` says why.
class FolderRef {
public:
    FolderRef() = default;
    FolderRef(int fd, bool owned, std::string dir, int error = 0);
    ~FolderRef();
    FolderRef(FolderRef&& other) noexcept;
    FolderRef& operator=(FolderRef&& other) noexcept;
    FolderRef(const FolderRef&) = delete;
    FolderRef& operator=(const FolderRef&) = delete;

    [[nodiscard]] int fd() const { return fd_; }
    [[nodiscard]] bool ok() const { return fd_ >= 0; }
    [[nodiscard]] int error() const { return error_; }
    [[nodiscard]] const std::string& dir() const { return dir_; }  // for messages and lookups

private:
    int fd_ = -1;
    bool owned_ = false;
    std::string dir_;
    int error_ = 0;
};

// Whether a save may go into `dir` now. Free: yes (a held folder whose lock is still this run's,
// taken again if its file had gone, or a folder nobody holds). ReadOnly: held without a lock, no
// save goes there. Lost: another copy holds the folder now, or the folder is gone; no save of this
// run goes there any more. `why` is for the log and the screen; `first` is true the one time a
// folder is found lost; `note` says the lock was made again.
enum class FolderVerdict { Free, ReadOnly, Lost };
struct FolderCheck {
    FolderVerdict verdict = FolderVerdict::Free;
    std::string why;
    bool first = false;
    std::string note;
};

// The folders one save holds.
class HeldFolders {
public:
    HeldFolders() = default;
    ~HeldFolders();
    HeldFolders(const HeldFolders&) = delete;
    HeldFolders& operator=(const HeldFolders&) = delete;

    // The lock's side. Hold takes both descriptors over (lockFd -1: a folder held without a lock,
    // because it is read-only and no lock file could be made in it); Release closes them.
    void Hold(const std::string& dir, int dirFd, int lockFd);
    void Release(const std::string& dir);
    [[nodiscard]] bool IsHeld(const std::string& dir) const;

    // The held handle of `dir` (with or without its final '/'), or -1.
    [[nodiscard]] int HandleOf(const std::string& dir) const;

    [[nodiscard]] FolderCheck CheckBeforeWrite(const std::string& dir);
    // What CheckBeforeWrite last found about `dir`, without looking again: Free, ReadOnly or Lost
    // and why (for the on-screen notice, every frame).
    [[nodiscard]] FolderCheck State(const std::string& dir) const;

private:
    struct Held {
        int dirFd = -1;
        int lockFd = -1;
        FolderVerdict verdict = FolderVerdict::Free;
        std::string why;
    };
    mutable std::mutex mutex_;
    std::map<std::string, Held> folders_;
};

// The folder `dir` (with or without its final '/'): the handle `held` holds (none when null), or
// the folder opened now.
[[nodiscard]] FolderRef OpenFolder(const HeldFolders* held, const std::string& dir);

// fsync of a folder's handle, so that a rename in it reaches the disk; file systems that cannot
// sync a directory at all count as synced.
[[nodiscard]] bool SyncFolder(const FolderRef& folder, std::string& error);

}  // namespace qr::save_detail
