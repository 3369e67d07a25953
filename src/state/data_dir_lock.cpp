#include "state/data_dir_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace qr {

DataDirLock::~DataDirLock() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

DataDirLock::Result DataDirLock::Acquire(const std::string& dir, std::string& error) {
    const std::string path = dir + std::string(kLockFileName);
    // Never through a link, and never blocking on a FIFO someone put in its place. Close-on-exec,
    // so that a program the game starts (a browser for the store page) does not inherit the lock.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = "cannot open the lock file " + path + ": " + std::strerror(errno);
        return Result::Failed;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        error = "the lock file " + path + " is not a regular file";
        return Result::Failed;
    }
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int lockError = errno;
        if (lockError == EINTR) {
            continue;
        }
        ::close(fd);
        if (lockError == EWOULDBLOCK) {
            return Result::Busy;
        }
        error = "cannot lock " + path + ": " + std::strerror(lockError);
        return Result::Failed;
    }
    if (fd_ >= 0) {
        ::close(fd_);
    }
    fd_ = fd;
    return Result::Locked;
}

}  // namespace qr
