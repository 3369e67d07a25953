// Writing a save durably. A save never lands in place: the new stream goes to a temporary file of
// its own beside the save file (`<save>.tmp.<pid>.<random>`, created fresh, never through a link
// or over anything already there), is synced, and is renamed over the old file, and then the
// directory is synced, so that a crash or a full disk at any moment leaves either the old save or
// the new one, never a torn mix. A link to a regular save is written through: the new file goes
// beside the link's target.
#include "state/save_write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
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
    std::snprintf(suffix, sizeof suffix, ".%ld.%016llx", static_cast<long>(::getpid()),
                  static_cast<unsigned long long>(bits));
    return target + std::string(kTemporaryInfix) + suffix;
}

}  // namespace

WriteTarget TargetOf(const std::string& path) {
    WriteTarget target{path, false, 0};
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
        return target;
    }
    if (S_ISLNK(st.st_mode)) {
        char* resolved = ::realpath(path.c_str(), nullptr);
        if (resolved == nullptr) {
            return target;
        }
        const std::string through(resolved);
        std::free(resolved);
        if (::stat(through.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
            return target;
        }
        target.path = through;
    } else if (!S_ISREG(st.st_mode)) {
        return target;
    }
    target.replaces = true;
    target.mode = st.st_mode & 0777;
    return target;
}

WriteOutcome WriteDurably(const std::string& path, std::span<const std::uint8_t> bytes, std::string& error) {
    const WriteTarget target = TargetOf(path);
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
        error = ErrnoText("cannot create", temp, errno);
        return WriteOutcome::Failed;
    }
    int failure = 0;
    std::string step;
    // The player's chmod of the save stays: the new file gets the old one's permission bits.
    if (target.replaces && ::fchmod(fd, target.mode) != 0) {
        failure = errno;
        step = "cannot set the mode of";
    } else if (!WriteAll(fd, bytes.data(), bytes.size(), failure)) {
        step = "cannot write";
    } else if (::fsync(fd) != 0) {
        failure = errno;
        step = "cannot sync";
    }
    // close() can report a deferred write error too.
    if (::close(fd) != 0 && step.empty()) {
        failure = errno;
        step = "cannot close";
    }
    if (step.empty() && ::rename(temp.c_str(), target.path.c_str()) != 0) {
        failure = errno;
        step = "cannot rename over";
        error = ErrnoText(step, target.path, failure);
        ::unlink(temp.c_str());
        return WriteOutcome::Failed;
    }
    if (!step.empty()) {
        error = ErrnoText(step, temp, failure);
        ::unlink(temp.c_str());
        return WriteOutcome::Failed;
    }
    // The new file is in place; only a power cut before the directory reaches the disk could
    // still bring the old one back.
    return SyncDirectory(DirectoryOf(target.path), error) ? WriteOutcome::Written : WriteOutcome::WrittenNotSynced;
}

}  // namespace save_detail

using save_detail::WriteDurably;
using save_detail::WriteOutcome;

bool WriteFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes, std::string& error) {
    return WriteDurably(path, bytes, error) != WriteOutcome::Failed;
}

}  // namespace qr
