// Writing a save durably. A save never lands in place: the new stream goes to a temporary file of
// its own in the save's folder (`.quietroom-<random>.tmp`, created fresh, never through a link or
// over anything already there), is synced, and is renamed over the old file, and then the folder
// is synced, so that a crash or a full disk at any moment leaves either the old save or the new
// one, never a torn mix. Every step is taken relative to the folder's handle (save_folder.h), so a
// folder path re-pointed meanwhile changes nothing. A link to a regular save is written through:
// the new file goes beside the link's target. Only a regular file (or nothing) is ever replaced: a
// FIFO, a device or a link to nothing in the save's place is refused, never turned into a file.
// The new file keeps the old one's permission bits, and its owner and group, where this process
// may set them; where it may not, the save is written all the same and the log says so.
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
#include <string_view>

#include "state/save_file_names.h"
#include "state/save_folder.h"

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

constexpr std::string_view kTemporaryPrefix = ".quietroom-";
constexpr std::string_view kTemporarySuffix = ".tmp";
constexpr std::size_t kTemporaryRandomDigits = 16;

// A name nobody can have prepared: 64 random bits. Named by the game, not after the save, so that
// a save whose name is as long as the file system allows still has room for its temporary file.
std::string FreshTemporaryName() {
    static std::mutex m;
    static std::mt19937_64 rng{std::random_device{}()};
    std::uint64_t bits = 0;
    {
        const std::lock_guard<std::mutex> lock(m);
        bits = rng();
    }
    char random[24];
    std::snprintf(random, sizeof random, "%016llx", static_cast<unsigned long long>(bits));
    return std::string(kTemporaryPrefix) + random + std::string(kTemporarySuffix);
}

}  // namespace

bool IsTemporaryName(std::string_view name) {
    if (name.size() != kTemporaryPrefix.size() + kTemporaryRandomDigits + kTemporarySuffix.size() ||
        !name.starts_with(kTemporaryPrefix) || !name.ends_with(kTemporarySuffix)) {
        return false;
    }
    const std::string_view random = name.substr(kTemporaryPrefix.size(), kTemporaryRandomDigits);
    return random.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

WriteTarget TargetOf(const HeldFolders* folders, const std::string& path) {
    WriteTarget target;
    target.path = path;
    target.folder = OpenFolder(folders, DirectoryOf(path));
    target.name = NameOf(path);
    if (!target.folder.ok()) {
        target.refusal = ErrnoText("cannot create", path, target.folder.error());
        return target;
    }
    struct stat st {};
    if (::fstatat(target.folder.fd(), target.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        // Nothing there (or nothing that can be looked at): a new file, or the create says why not.
        return target;
    }
    const bool link = S_ISLNK(st.st_mode);
    if (link) {
        if (::fstatat(target.folder.fd(), target.name.c_str(), &st, 0) != 0) {
            target.refusal = path + " is a link to nothing, not a regular file";
            return target;
        }
        if (S_ISREG(st.st_mode)) {
            char* resolved = ::realpath(path.c_str(), nullptr);
            if (resolved == nullptr) {
                target.refusal = ErrnoText("cannot follow the link", path, errno);
                return target;
            }
            target.path = resolved;
            std::free(resolved);
            target.folder = OpenFolder(folders, DirectoryOf(target.path));
            target.name = NameOf(target.path);
            struct stat there {};
            if (!target.folder.ok() || ::fstatat(target.folder.fd(), target.name.c_str(), &there, AT_SYMLINK_NOFOLLOW) != 0 ||
                there.st_dev != st.st_dev || there.st_ino != st.st_ino) {
                target.refusal = path + " changed while it was followed";
                return target;
            }
        }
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
    const int dir = target.folder.fd();
    const std::string folder = DirectoryOf(target.path);
    // Created here and now, or not at all: O_EXCL never opens a file that is already there, and
    // O_NOFOLLOW never follows a link, so a temporary name planted in advance costs nothing.
    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 8 && fd < 0; ++attempt) {
        temp = FreshTemporaryName();
        // Owner-only until the mode is settled below: the old file's bits, or the umask's for a new one.
        fd = ::openat(dir, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, target.replaces ? 0600 : 0644);
        if (fd < 0 && errno != EEXIST) {
            break;
        }
    }
    const std::string tempPath = folder + "/" + temp;
    if (fd < 0) {
        result.error = ErrnoText("cannot create", tempPath, errno);
        return result;
    }
    int failure = 0;
    std::string step;
    const auto note = [&result](const std::string& line) { result.note += (result.note.empty() ? "" : "; ") + line; };
    // A save that belongs to someone else (the game run once by root on a player's folder) stays
    // theirs where this process may say so; otherwise it is written all the same, and the player
    // is told whose it is now.
    if (target.replaces && (target.uid != ::geteuid() || target.gid != ::getegid()) &&
        ::fchown(fd, target.uid, target.gid) != 0) {
        const int chownError = errno;
        struct stat mine {};
        (void)::fstat(fd, &mine);
        note("save file written, but its owner " + std::to_string(target.uid) + ":" + std::to_string(target.gid) +
             " could not be kept (" + std::strerror(chownError) + "): it is now " + std::to_string(mine.st_uid) + ":" +
             std::to_string(mine.st_gid));
    }
    struct stat written {};
    // The player's chmod of the save stays where the folder allows modes at all (vfat, exFAT and
    // many network folders refuse them): a refusal costs the mode, never the save.
    if (target.replaces && ::fchmod(fd, target.mode) != 0) {
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(target.mode));
        const int chmodError = errno;
        struct stat mine {};
        (void)::fstat(fd, &mine);
        char now[8];
        std::snprintf(now, sizeof now, "%04o", static_cast<unsigned>(mine.st_mode & 0777));
        note(std::string("save file written, but its mode ") + mode + " could not be kept (" + std::strerror(chmodError) +
             "): it is now " + now);
    }
    if (!WriteAll(fd, bytes.data(), bytes.size(), failure)) {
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
    if (step.empty() && target.lastLook) {
        if (std::string refusal = target.lastLook(); !refusal.empty()) {
            result.error = std::move(refusal);
            ::unlinkat(dir, temp.c_str(), 0);
            return result;
        }
    }
    if (step.empty() && ::renameat(dir, temp.c_str(), dir, target.name.c_str()) != 0) {
        failure = errno;
        result.error = ErrnoText("cannot rename over", target.path, failure);
        result.note.clear();
        ::unlinkat(dir, temp.c_str(), 0);
        return result;
    }
    if (!step.empty()) {
        result.error = ErrnoText(step, tempPath, failure);
        result.note.clear();
        ::unlinkat(dir, temp.c_str(), 0);
        return result;
    }
    result.dev = written.st_dev;
    result.ino = written.st_ino;
    // The new file is in place; only a power cut before the folder reaches the disk could still
    // bring the old one back.
    result.outcome = SyncFolder(target.folder, result.error) ? WriteOutcome::Written : WriteOutcome::WrittenNotSynced;
    return result;
}

}  // namespace save_detail

using save_detail::WriteDurably;
using save_detail::WriteOutcome;
using save_detail::WriteResult;

bool WriteFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes, std::string& error) {
    WriteResult written = WriteDurably(save_detail::TargetOf(nullptr, path), bytes);
    error = std::move(written.error);
    return written.outcome != WriteOutcome::Failed;
}

}  // namespace qr
