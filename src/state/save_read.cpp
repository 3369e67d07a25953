// Reading a save file, and only a save file. The data folder may be shared or tampered with, so
// nothing here trusts what it finds: only a regular file is read (a FIFO or a device would hang or
// never end), and at most 1 MiB of it; a link to a regular save is read through, and anything else
// in the save's place is reported as what it is, for the loads to move aside.
#include "state/save_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "state/save_file_names.h"
#include "state/save_folder.h"
#include "state/save_stream.h"

namespace qr {

namespace save_detail {

ReadAttempt ReadBounded(const HeldFolders* folders, const std::string& path, std::vector<std::uint8_t>& bytes) {
    bytes.clear();
    ReadAttempt attempt;
    struct stat st {};
    // In the folder the run holds (or the one the path names now, for the tools).
    const FolderRef folder = OpenFolder(folders, DirectoryOf(path));
    const std::string name = NameOf(path);
    if (!folder.ok()) {
        errno = folder.error();
    }
    if (!folder.ok() || ::fstatat(folder.fd(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        // ENOTDIR: a plain file stands where a directory on the way should be, so no save is there.
        if (errno == ENOENT || errno == ENOTDIR) {
            attempt.outcome = ReadOutcome::Missing;
        } else {
            attempt.outcome = ReadOutcome::ReadError;
            attempt.reason = ErrnoText("cannot open", path, errno);
        }
        return attempt;
    }
    const bool link = S_ISLNK(st.st_mode);
    if (link && ::fstatat(folder.fd(), name.c_str(), &st, 0) != 0) {
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR || error == ELOOP) {
            attempt.outcome = ReadOutcome::NotRegular;
            attempt.reason = "cannot read " + path + ": a link to nothing (" + std::strerror(error) + ")";
        } else {
            attempt.outcome = ReadOutcome::ReadError;
            attempt.reason = ErrnoText("cannot open", path, error);
        }
        return attempt;
    }
    const auto notRegular = [&](mode_t mode) {
        attempt.outcome = ReadOutcome::NotRegular;
        if (S_ISDIR(mode)) {
            attempt.reason = ErrnoText("cannot read", path, EISDIR);
        } else {
            attempt.reason = "cannot read " + path + ": " + (link ? "a link to " : "") + KindOf(mode) + ", not a regular file";
        }
        return attempt;
    };
    if (!S_ISREG(st.st_mode)) {
        return notRegular(st.st_mode);
    }
    const int fd = ::openat(folder.fd(), name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | (link ? 0 : O_NOFOLLOW));
    if (fd < 0) {
        const int error = errno;
        attempt.outcome = error == ENOENT ? ReadOutcome::Missing : ReadOutcome::ReadError;
        attempt.reason = ErrnoText("cannot open", path, error);
        return attempt;
    }
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int error = errno;
        ::close(fd);
        if (!S_ISREG(st.st_mode)) {
            return notRegular(st.st_mode);
        }
        attempt.outcome = ReadOutcome::ReadError;
        attempt.reason = ErrnoText("cannot read", path, error);
        return attempt;
    }
    // The size is only a hint: a file may grow while it is read, or say 0 and still hold bytes.
    constexpr std::size_t kLimit = kMaxSaveFileBytes + 1;
    bytes.reserve(std::min<std::uint64_t>(static_cast<std::uint64_t>(std::max<off_t>(st.st_size, 0)), kLimit));
    std::uint8_t buffer[16384];
    while (bytes.size() < kLimit) {
        const ssize_t n = ::read(fd, buffer, std::min(sizeof buffer, kLimit - bytes.size()));
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            const int error = errno;
            ::close(fd);
            bytes.clear();
            attempt.outcome = ReadOutcome::ReadError;
            attempt.reason = ErrnoText("cannot read", path, error);
            return attempt;
        }
        if (n == 0) {
            break;
        }
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    ::close(fd);
    attempt.length = std::max<std::uint64_t>(static_cast<std::uint64_t>(std::max<off_t>(st.st_size, 0)), bytes.size());
    if (bytes.size() > kMaxSaveFileBytes) {
        attempt.outcome = ReadOutcome::TooLarge;
        attempt.reason = "larger than " + std::to_string(kMaxSaveFileBytes) + " bytes";
        bytes.clear();
        bytes.shrink_to_fit();
        return attempt;
    }
    attempt.outcome = ReadOutcome::Read;
    return attempt;
}

}  // namespace save_detail

using save_detail::ErrnoText;
using save_detail::ReadAttempt;
using save_detail::ReadBounded;
using save_detail::ReadOutcome;

bool ReadFileBytes(const std::string& path, std::vector<std::uint8_t>& bytes, std::string& error) {
    const ReadAttempt read = ReadBounded(nullptr, path, bytes);
    switch (read.outcome) {
    case ReadOutcome::Read:
        return true;
    case ReadOutcome::Missing:
        error = ErrnoText("cannot open", path, ENOENT);
        return false;
    case ReadOutcome::TooLarge:
        error = path + " is " + read.reason;
        return false;
    case ReadOutcome::NotRegular:
    case ReadOutcome::ReadError:
        error = read.reason;
        return false;
    }
    return false;
}

ReadResult ReadSaveText(const std::string& path) {
    ReadResult result;
    std::vector<std::uint8_t> bytes;
    if (!ReadFileBytes(path, bytes, result.error)) {
        return result;
    }
    if (bytes.empty()) {
        result.error = "empty file";
        return result;
    }
    DecodedStream decoded = DecodeStream(bytes);
    if (!decoded.ok) {
        result.error = std::move(decoded.error);
        return result;
    }
    result.ok = true;
    result.text = std::move(decoded.text);
    return result;
}

}  // namespace qr
