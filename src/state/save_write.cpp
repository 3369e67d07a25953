// Writing a save durably. A save never lands in place: the new stream goes to a temporary file of
// its own beside the save file (`<save>.tmp.<pid>.<random>`, created fresh, never through a link
// or over anything already there), is synced, and is renamed over the old file, and then the
// directory is synced, so that a crash or a full disk at any moment leaves either the old save or
// the new one, never a torn mix. A link to a regular save is written through: the new file goes
// beside the link's target. Only a regular file (or nothing) is ever replaced: a FIFO, a device or
// a link to nothing in the save's place is refused, never turned into a file. The new file keeps
// the old one's permission bits, and its owner and group where this process may set them.
#include "state/save_write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <random>

#include "state/save_file.h"
#include "state/save_file_names.h"

namespace qr {

namespace save_detail {

namespace {

bool WriteAll(int fd, const std::uint8_t* data, std::size_t size, int& error) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            error = errno;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// A name nobody can have prepared: the process id and 64 random bits after `<save>.tmp.`.
std::string FreshTemporaryName(const std::string& target) {
    static std::mutex m;
    static std::mt19937_64 rng{std::random_device{}()};
    std::uint64_t bits = 0;
    {
        const std::lock_guard<std::mutex> lock(m);
        bits = rng();
    }
    char suffix[48];
    std::snprintf(suffix, sizeof suffix, ".%ld.%016llx", static_cast<long>(::getpid()), static_cast<unsigned long long>(bits));
    return target + std::string(kTemporaryInfix) + suffix;
}

}  // namespace

bool SyncDirectory(const std::string& dir, std::string& error) {
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        error = ErrnoText("open directory", dir, errno);
        return false;
    }
    const int rc = ::fsync(fd);
    const int syncError = errno;
    ::close(fd);
    // Some file systems cannot sync a directory at all; the rename is as durable as they allow.
    if (rc != 0 && syncError != EINVAL && syncError != ENOTSUP) {
        error = ErrnoText("sync directory", dir, syncError);
        return false;
    }
    return true;
}

WriteTarget TargetOf(const std::string& path) {
    WriteTarget target;
    target.path = path;
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
        // Nothing there (or nothing that can be looked at): a new file, or the create says why not.
        return target;
    }
    const bool link = S_ISLNK(st.st_mode);
    if (link) {
        if (::stat(path.c_str(), &st) != 0) {
            target.refusal = path + " is a link to nothing, not a regular file";
            return target;
        }
        char* resolved = ::realpath(path.c_str(), nullptr);
        if (resolved == nullptr) {
            target.refusal = ErrnoText("cannot follow the link", path, errno);
            return target;
        }
        target.path = resolved;
        std::free(resolved);
    }
    if (S_ISDIR(st.st_mode) && !link) {
        // Worded as the rename would fail over it.
        target.refusal = ErrnoText("cannot rename over", path, EISDIR);
        return target;
    }
    if (!S_ISREG(st.st_mode)) {
        target.path = path;
        target.refusal = path + " is " + (link ? "a link to " : "") + KindOf(st.st_mode) + ", not a regular file";
        return target;
    }
    target.replaces = true;
    target.mode = st.st_mode & 0777;
    target.uid = st.st_uid;
    target.gid = st.st_gid;
    return target;
}

WriteResult WriteDurably(const WriteTarget& target, std::span<const std::uint8_t> bytes) {
    WriteResult result;
    if (!target.refusal.empty()) {
        result.error = target.refusal;
        return result;
    }
    // Created here and now, or not at all: O_EXCL never opens a file that is already there, and
    // O_NOFOLLOW never follows a link, so a temporary name planted in advance costs nothing.
    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 8 && fd < 0; ++attempt) {
        temp = FreshTemporaryName(target.path);
        // Owner-only until the mode is settled below: the old file's bits, or the umask's for a new one.
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, target.replaces ? 0600 : 0644);
        if (fd < 0 && errno != EEXIST) {
            break;
        }
    }
    if (fd < 0) {
        result.error = ErrnoText("cannot create", temp, errno);
        return result;
    }
    int failure = 0;
    std::string step;
    // A save that belongs to someone else (the game run once by root on a player's folder) stays
    // theirs where this process may say so; otherwise it is written all the same, and the player
    // is told whose it is now.
    if (target.replaces && (target.uid != ::geteuid() || target.gid != ::getegid()) &&
        ::fchown(fd, target.uid, target.gid) != 0) {
        const int chownError = errno;
        struct stat mine {};
        (void)::fstat(fd, &mine);
        result.note = "save file written, but its owner " + std::to_string(target.uid) + ":" + std::to_string(target.gid) +
                      " could not be kept (" + std::strerror(chownError) + "): it is now " + std::to_string(mine.st_uid) + ":" +
                      std::to_string(mine.st_gid);
    }
    struct stat written {};
    // The player's chmod of the save stays: the new file gets the old one's permission bits.
    if (target.replaces && ::fchmod(fd, target.mode) != 0) {
        failure = errno;
        step = "cannot set the mode of";
    } else if (!WriteAll(fd, bytes.data(), bytes.size(), failure)) {
        step = "cannot write";
    } else if (::fsync(fd) != 0) {
        failure = errno;
        step = "cannot sync";
    } else if (::fstat(fd, &written) != 0) {
        failure = errno;
        step = "cannot look at";
    }
    // close() can report a deferred write error too.
    if (::close(fd) != 0 && step.empty()) {
        failure = errno;
        step = "cannot close";
    }
    if (step.empty() && ::rename(temp.c_str(), target.path.c_str()) != 0) {
        failure = errno;
        result.error = ErrnoText("cannot rename over", target.path, failure);
        result.note.clear();
        ::unlink(temp.c_str());
        return result;
    }
    if (!step.empty()) {
        result.error = ErrnoText(step, temp, failure);
        result.note.clear();
        ::unlink(temp.c_str());
        return result;
    }
    result.dev = written.st_dev;
    result.ino = written.st_ino;
    // The new file is in place; only a power cut before the directory reaches the disk could
    // still bring the old one back.
    result.outcome =
        SyncDirectory(DirectoryOf(target.path), result.error) ? WriteOutcome::Written : WriteOutcome::WrittenNotSynced;
    return result;
}

}  // namespace save_detail

using save_detail::WriteDurably;
using save_detail::WriteOutcome;
using save_detail::WriteResult;

bool WriteFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes, std::string& error) {
    WriteResult written = WriteDurably(save_detail::TargetOf(path), bytes);
    error = std::move(written.error);
    return written.outcome != WriteOutcome::Failed;
}

}  // namespace qr
