#include "state/data_dir_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "state/save_file_names.h"

namespace qr {

namespace {

// The process that holds a flock on the file of `st`, from /proc/locks ("1: FLOCK ADVISORY
// WRITE <pid> <major>:<minor>:<inode> 0 EOF"; lines with "->" are waiters), and its user.
void FindHolder(const struct stat& st, DataDirLock::Holder& holder) {
    std::ifstream locks("/proc/locks");
    char device[64];
    std::snprintf(device, sizeof device, "%02x:%02x:%lu", major(st.st_dev), minor(st.st_dev),
                  static_cast<unsigned long>(st.st_ino));
    for (std::string line; std::getline(locks, line);) {
        std::istringstream words(line);
        std::string number, type, advisory, mode, where;
        long pid = -1;
        if (!(words >> number >> type) || type == "->" || type != "FLOCK") {
            continue;
        }
        if (words >> advisory >> mode >> pid >> where && where == device && pid > 0) {
            struct stat process {};
            if (::stat(("/proc/" + std::to_string(pid)).c_str(), &process) == 0) {
                holder.pid = pid;
                holder.uid = static_cast<long>(process.st_uid);
                return;
            }
        }
    }
}

}  // namespace

DataDirLock::~DataDirLock() {
    for (const int fd : fds_) {
        ::close(fd);
    }
}

DataDirLock::Result DataDirLock::Acquire(const std::string& dir, std::string& error) { return Lock(dir, false, error); }

DataDirLock::Result DataDirLock::AcquireSaveFolder(const std::string& dir, std::string_view saveName, std::string& error) {
    const std::string save = dir + std::string(saveName);
    struct stat st {};
    if (::lstat(save.c_str(), &st) != 0 || !S_ISLNK(st.st_mode) || ::stat(save.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        // No link to a save: nothing but this folder's lock to take (a link to nothing or to
        // something that is no save is set aside by the launch, and never written through).
        return Result::Locked;
    }
    char* target = ::realpath(save.c_str(), nullptr);
    char* here = ::realpath(dir.c_str(), nullptr);
    std::string targetDir = target != nullptr ? save_detail::DirectoryOf(target) : std::string();
    const std::string hereDir = here != nullptr ? here : std::string();
    std::free(target);
    std::free(here);
    if (targetDir.empty() || targetDir == hereDir) {
        return Result::Locked;
    }
    if (targetDir.back() != '/') {
        targetDir += '/';
    }
    return Lock(targetDir, true, error);
}

DataDirLock::Result DataDirLock::Lock(const std::string& dir, bool mayBeUnwritable, std::string& error) {
    const std::string path = dir + std::string(kLockFileName);
    holder_ = Holder{dir, -1, -1};
    // Never through a link, and never blocking on a FIFO someone put in its place. Close-on-exec,
    // so that a program the game starts (a browser for the store page) does not inherit the lock.
    // The user's own: nobody else may open it to lock the game out.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0) {
        const int openError = errno;
        if (mayBeUnwritable && (openError == EACCES || openError == EROFS || openError == EPERM)) {
            return Result::Locked;
        }
        error = "cannot open the lock file " + path + ": " + std::strerror(openError);
        return Result::Failed;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        error = "the lock file " + path + " is not a regular file";
        return Result::Failed;
    }
    // A lock file made open to all by an earlier version becomes private now (a process that
    // opened it before keeps its handle; the check below finds it if it holds the lock).
    if (st.st_uid == ::geteuid() && (st.st_mode & 077) != 0) {
        (void)::fchmod(fd, 0600);
    }
    // Run by root on a player's folder, the lock file stays the folder owner's, or the player's
    // own runs could no longer open it.
    struct stat folder {};
    if (::geteuid() == 0 && ::stat(dir.c_str(), &folder) == 0 && folder.st_uid != st.st_uid) {
        (void)::fchown(fd, folder.st_uid, folder.st_gid);
    }
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int lockError = errno;
        if (lockError == EINTR) {
            continue;
        }
        if (lockError == EWOULDBLOCK) {
            FindHolder(st, holder_);
            ::close(fd);
            return holder_.uid >= 0 && holder_.uid != static_cast<long>(::geteuid()) ? Result::HeldByOtherUser : Result::Busy;
        }
        ::close(fd);
        error = "cannot lock " + path + ": " + std::strerror(lockError);
        return Result::Failed;
    }
    fds_.push_back(fd);
    return Result::Locked;
}

}  // namespace qr
