// The held folders of save_folder.h: one map per save, behind a mutex.
#include "state/save_folder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <utility>

#include "state/data_dir_lock.h"

namespace qr::save_detail {

namespace {

// One spelling per folder: "a/b/" and "a/b" are the same folder.
std::string KeyOf(const std::string& dir) {
    std::string key = dir;
    while (key.size() > 1 && key.back() == '/') {
        key.pop_back();
    }
    return key;
}

const std::string kOpenElsewhere = "Quiet Room is open elsewhere: progress from now on is not saved";
const std::string kFolderRemoved = "The data folder was removed while Quiet Room ran: progress from now on is not saved";
const std::string kLockNotMade = "Quiet Room's lock file is gone and cannot be made again: progress from now on is not saved";
const std::string kReadOnly = "The data folder is read-only: progress is not saved";

}  // namespace

FolderRef::FolderRef(int fd, bool owned, std::string dir, int error)
    : fd_(fd), owned_(owned), dir_(std::move(dir)), error_(error) {}

FolderRef::~FolderRef() {
    if (owned_ && fd_ >= 0) {
        ::close(fd_);
    }
}

FolderRef::FolderRef(FolderRef&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), owned_(other.owned_), dir_(std::move(other.dir_)), error_(other.error_) {}

FolderRef& FolderRef::operator=(FolderRef&& other) noexcept {
    if (this != &other) {
        if (owned_ && fd_ >= 0) {
            ::close(fd_);
        }
        fd_ = std::exchange(other.fd_, -1);
        owned_ = other.owned_;
        dir_ = std::move(other.dir_);
        error_ = other.error_;
    }
    return *this;
}

FolderRef OpenFolder(const HeldFolders* held, const std::string& dir) {
    if (held != nullptr) {
        if (const int fd = held->HandleOf(dir); fd >= 0) {
            return FolderRef(fd, false, dir);
        }
    }
    const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    return FolderRef(fd, true, dir, fd < 0 ? errno : 0);
}

HeldFolders::~HeldFolders() {
    for (const auto& [dir, held] : folders_) {
        if (held.dirFd >= 0) {
            ::close(held.dirFd);
        }
        if (held.lockFd >= 0) {
            ::close(held.lockFd);
        }
    }
}

void HeldFolders::Hold(const std::string& dir, int dirFd, int lockFd) {
    const std::lock_guard<std::mutex> lock(mutex_);
    Held& held = folders_[KeyOf(dir)];
    if (held.dirFd >= 0) {
        ::close(held.dirFd);
    }
    if (held.lockFd >= 0) {
        ::close(held.lockFd);
    }
    held = Held{dirFd, lockFd, lockFd < 0 ? FolderVerdict::ReadOnly : FolderVerdict::Free,
                      lockFd < 0 ? kReadOnly : std::string()};
}

void HeldFolders::Release(const std::string& dir) {
    const std::lock_guard<std::mutex> lock(mutex_);
    const auto it = folders_.find(KeyOf(dir));
    if (it == folders_.end()) {
        return;
    }
    if (it->second.dirFd >= 0) {
        ::close(it->second.dirFd);
    }
    if (it->second.lockFd >= 0) {
        ::close(it->second.lockFd);
    }
    folders_.erase(it);
}

bool HeldFolders::IsHeld(const std::string& dir) const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return folders_.count(KeyOf(dir)) != 0;
}

int HeldFolders::HandleOf(const std::string& dir) const {
    const std::lock_guard<std::mutex> lock(mutex_);
    const auto it = folders_.find(KeyOf(dir));
    return it != folders_.end() ? it->second.dirFd : -1;
}

FolderCheck HeldFolders::CheckBeforeWrite(const std::string& dir) {
    const std::lock_guard<std::mutex> guard(mutex_);
    const auto it = folders_.find(KeyOf(dir));
    if (it == folders_.end()) {
        return {};
    }
    Held& held = it->second;
    if (held.verdict != FolderVerdict::Free) {
        return {held.verdict, held.why, false, {}};
    }
    struct stat named {};
    struct stat mine {};
    const std::string lockName(kLockFileName);
    if (::fstatat(held.dirFd, lockName.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && ::fstat(held.lockFd, &mine) == 0 &&
        named.st_dev == mine.st_dev && named.st_ino == mine.st_ino) {
        return {};
    }
    // The lock file was deleted or replaced: the flock this run holds is on a file nobody else
    // will ever open, so a second copy could start beside this one. Take the lock again under
    // its name, or, if another copy has it by now, leave the folder to that copy.
    const auto lose = [&held](const std::string& why) {
        held.verdict = FolderVerdict::Lost;
        held.why = why;
        return FolderCheck{FolderVerdict::Lost, why, true, {}};
    };
    struct stat folder {};
    if (::fstat(held.dirFd, &folder) != 0 || folder.st_nlink == 0) {
        return lose(kFolderRemoved);
    }
    const int fd = ::openat(held.dirFd, lockName.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    struct stat made {};
    if (fd < 0 || ::fstat(fd, &made) != 0 || !S_ISREG(made.st_mode)) {
        if (fd >= 0) {
            ::close(fd);
        }
        return lose(kLockNotMade);
    }
    // As at launch: a root run leaves the lock file to the folder's owner.
    if (::geteuid() == 0 && folder.st_uid != made.st_uid) {
        (void)::fchown(fd, folder.st_uid, folder.st_gid);
    }
    int rc = 0;
    while ((rc = ::flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    if (rc != 0) {
        ::close(fd);
        return lose(kOpenElsewhere);
    }
    ::close(held.lockFd);
    held.lockFd = fd;
    FolderCheck check;
    check.note = "the lock file " + KeyOf(dir) + "/" + lockName + " was gone or replaced: made again and locked";
    return check;
}

FolderCheck HeldFolders::State(const std::string& dir) const {
    const std::lock_guard<std::mutex> guard(mutex_);
    const auto it = folders_.find(KeyOf(dir));
    if (it == folders_.end()) {
        return {};
    }
    return {it->second.verdict, it->second.why, false, {}};
}

bool SyncFolder(const FolderRef& folder, std::string& error) {
    if (!folder.ok()) {
        error = "open directory " + folder.dir() + ": " + std::strerror(folder.error());
        return false;
    }
    // Some file systems cannot sync a directory at all; the rename is as durable as they allow.
    if (::fsync(folder.fd()) != 0 && errno != EINVAL && errno != ENOTSUP) {
        error = "sync directory " + folder.dir() + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

}  // namespace qr::save_detail
