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

#include "state/save_file.h"
#include "state/save_file_names.h"
#include "state/save_folder.h"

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

bool MakeDataDirectory(const std::string& dir, std::string& error) {
    std::string path = dir;
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 || path.empty()) {
        return true;  // there already (whether it is a directory is the caller's to check)
    }
    // The nearest folder above that exists, and whose it is: what root's new folders are given.
    std::vector<std::string> missing{path};
    std::string above = save_detail::DirectoryOf(path);
    struct stat parent {};
    while (::stat(above.c_str(), &parent) != 0) {
        if (errno != ENOENT || above == "/" || above == ".") {
            error = "cannot make the data directory " + dir + ": " + std::strerror(errno);
            return false;
        }
        missing.push_back(above);
        above = save_detail::DirectoryOf(above);
    }
    const bool giveAway = ::geteuid() == 0 && parent.st_uid != 0;
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        const bool last = it + 1 == missing.rend();
        if (::mkdir(it->c_str(), last ? 0700 : 0777) != 0 && errno != EEXIST) {
            error = "cannot make the data directory " + dir + ": " + std::strerror(errno);
            return false;
        }
        if (last && ::chmod(it->c_str(), 0700) != 0) {
            error = "cannot make the data directory " + dir + " private: " + std::strerror(errno);
            return false;
        }
        if (giveAway && ::lchown(it->c_str(), parent.st_uid, parent.st_gid) != 0) {
            error = "cannot give the data directory " + dir + " to its folder's owner: " + std::strerror(errno);
            return false;
        }
    }
    return true;
}

DataDirLock::~DataDirLock() {
    for (const std::string& dir : held_) {
        save_.folders().Release(dir);
    }
}

DataDirLock::Result DataDirLock::Acquire(const std::string& dir, std::string& error) { return Lock(dir, false, error); }

DataDirLock::Result DataDirLock::AcquireSaveFolder(const std::string& dir, std::string_view saveName, std::string& error) {
    // Looked at through the data directory's handle: the folder this run holds, whatever its path
    // leads to by now.
    const save_detail::FolderRef here = save_detail::OpenFolder(&save_.folders(), dir);
    const std::string name(saveName);
    struct stat st {};
    if (!here.ok() || ::fstatat(here.fd(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(st.st_mode) ||
        ::fstatat(here.fd(), name.c_str(), &st, 0) != 0 || !S_ISREG(st.st_mode)) {
        // No link to a save: nothing but this folder's lock to take (a link to nothing or to
        // something that is no save is set aside by the launch, and never written through).
        return Result::Locked;
    }
    const std::string save = dir + name;
    char* target = ::realpath(save.c_str(), nullptr);
    char* hereReal = ::realpath(dir.c_str(), nullptr);
    std::string targetDir = target != nullptr ? save_detail::DirectoryOf(target) : std::string();
    const std::string hereDir = hereReal != nullptr ? hereReal : std::string();
    std::free(target);
    std::free(hereReal);
    if (targetDir.empty() || targetDir == hereDir) {
        return Result::Locked;
    }
    if (targetDir.back() != '/') {
        targetDir += '/';
    }
    const Result locked = Lock(targetDir, true, error);
    return locked == Result::ReadOnly ? Result::Locked : locked;
}

DataDirLock::Result DataDirLock::Lock(const std::string& dir, bool mayBeUnwritable, std::string& error) {
    const std::string path = dir + std::string(kLockFileName);
    const std::string lockName(kLockFileName);
    holder_ = Holder{dir, -1, -1};
    // The folder as its path leads now, held from here on.
    const int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) {
        error = "cannot open the data directory " + dir + ": " + std::strerror(errno);
        return Result::Failed;
    }
    // Never through a link, and never blocking on a FIFO someone put in its place. Close-on-exec,
    // so that a program the game starts (a browser for the store page) does not inherit the lock.
    // The user's own: nobody else may open it to lock the game out.
    const int fd = ::openat(dirFd, lockName.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0) {
        const int openError = errno;
        struct stat there {};
        const bool none = ::fstatat(dirFd, lockName.c_str(), &there, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT;
        if (none && (openError == EACCES || openError == EROFS || openError == EPERM)) {
            // A folder no lock file can be made in is one no save can be made in either, by this
            // copy or by another: held without a lock, and the game plays on in memory.
            save_.folders().Hold(dir, dirFd, -1);
            held_.push_back(dir);
            return Result::ReadOnly;
        }
        ::close(dirFd);
        if (mayBeUnwritable && (openError == EACCES || openError == EROFS || openError == EPERM)) {
            return Result::Locked;
        }
        error = "cannot open the lock file " + path + ": " + std::strerror(openError);
        return Result::Failed;
    }
    const auto fail = [&](Result result) {
        ::close(fd);
        ::close(dirFd);
        return result;
    };
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        error = "the lock file " + path + " is not a regular file";
        return fail(Result::Failed);
    }
    // A lock file made open to all by an earlier version becomes private now (a process that
    // opened it before keeps its handle; the check below finds it if it holds the lock).
    if (st.st_uid == ::geteuid() && (st.st_mode & 077) != 0) {
        (void)::fchmod(fd, 0600);
    }
    // Run by root on a player's folder, the lock file stays the folder owner's, or the player's
    // own runs could no longer open it.
    struct stat folder {};
    if (::geteuid() == 0 && ::fstat(dirFd, &folder) == 0 && folder.st_uid != st.st_uid) {
        (void)::fchown(fd, folder.st_uid, folder.st_gid);
    }
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int lockError = errno;
        if (lockError == EINTR) {
            continue;
        }
        if (lockError == EWOULDBLOCK) {
            FindHolder(st, holder_);
            return fail(holder_.uid >= 0 && holder_.uid != static_cast<long>(::geteuid()) ? Result::HeldByOtherUser
                                                                                           : Result::Busy);
        }
        error = "cannot lock " + path + ": " + std::strerror(lockError);
        return fail(Result::Failed);
    }
    save_.folders().Hold(dir, dirFd, fd);
    held_.push_back(dir);
    return Result::Locked;
}

}  // namespace qr
