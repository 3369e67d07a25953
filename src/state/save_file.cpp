// The save file's operations: reading and durably writing the file, the two loads and the save
// points' writes. Every function opens, reads or writes, and closes before it returns.
//
// A save never lands in place: the new stream goes to a temporary file of its own beside the save
// file (`<save>.tmp.<pid>.<random>`, created fresh, never through a link or over anything already
// there), is synced, and is renamed over the old file, and then the directory is synced, so that a
// crash or a full disk at any moment leaves either the old save or the new one, never a torn mix.
// A file that cannot be decoded is never overwritten either: it is moved aside as
// `<save>.corrupt` first. A file that cannot be read at all (permissions, I/O) is left where it
// is and not written over until a load has read it.
//
// The data folder may be shared or tampered with, so nothing here trusts what it finds: only a
// regular file is read (a FIFO or a device would hang or never end), and at most 1 MiB of it; a
// link to a regular save is read and written through (the new file goes beside the link's
// target), anything else in the save's place is moved aside as it is, link and all.
#include "state/save_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <random>
#include <set>

namespace qr {

namespace {

std::string ErrnoText(const std::string& what, const std::string& file, int error) {
    return what + " " + file + ": " + std::strerror(error);
}

std::string DirectoryOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        return ".";
    }
    if (slash == 0) {
        return "/";
    }
    return path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// ---- Saves this run must not write over: a load that could not read the file (for a reason that
// says nothing about its content) puts its path here; a later load that reads it takes it out.

std::mutex& HeldMutex() {
    static std::mutex m;
    return m;
}
std::set<std::string>& HeldPaths() {
    static std::set<std::string> paths;
    return paths;
}
void Hold(const std::string& path, bool held) {
    const std::lock_guard<std::mutex> lock(HeldMutex());
    if (held) {
        HeldPaths().insert(path);
    } else {
        HeldPaths().erase(path);
    }
}
bool IsHeld(const std::string& path) {
    const std::lock_guard<std::mutex> lock(HeldMutex());
    return HeldPaths().count(path) != 0;
}

// ---- Reading

const char* KindOf(mode_t mode) {
    if (S_ISFIFO(mode)) {
        return "a FIFO";
    }
    if (S_ISCHR(mode)) {
        return "a character device";
    }
    if (S_ISBLK(mode)) {
        return "a block device";
    }
    if (S_ISSOCK(mode)) {
        return "a socket";
    }
    return "something else";
}

enum class ReadOutcome {
    Missing,     // nothing at the path
    Read,        // a regular file (or a link to one), read whole into `bytes`
    TooLarge,    // a regular file larger than kMaxSaveFileBytes; `bytes` holds its first bytes only
    NotRegular,  // a directory, FIFO, device, socket, or a link to nothing or to one of these
    ReadError,   // could not be opened or read, for a reason that says nothing about its content
};

struct ReadAttempt {
    ReadOutcome outcome = ReadOutcome::Missing;
    std::uint64_t length = 0;  // the file's length in bytes, when Read or TooLarge
    std::string reason;        // why not, when NotRegular, TooLarge or ReadError
};

// Reads the save at `path` into `bytes`, never more than kMaxSaveFileBytes + 1 bytes, and only from
// a regular file: what is there is looked at (lstat, then stat through a link) before anything is
// opened, and the opened file is checked again (fstat), since it may have changed in between. The
// open does not block, so a FIFO put there in that moment cannot hang the game either.
ReadAttempt ReadBounded(const std::string& path, std::vector<std::uint8_t>& bytes) {
    bytes.clear();
    ReadAttempt attempt;
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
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
    if (link && ::stat(path.c_str(), &st) != 0) {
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
            attempt.reason = "cannot read " + path + ": " + (link ? "a link to " : "") + KindOf(mode) +
                             ", not a regular file";
        }
        return attempt;
    };
    if (!S_ISREG(st.st_mode)) {
        return notRegular(st.st_mode);
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | (link ? 0 : O_NOFOLLOW));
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

// ---- Writing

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

// Where a save of `path` lands, and the file it replaces. A link to a regular file is written
// through: the new file replaces the link's target, beside it, so the link goes on pointing at
// the save. Anything else (a plain file, nothing, a link to nothing) is replaced at `path` itself;
// rename() replaces a link, never what it points at.
struct WriteTarget {
    std::string path;
    bool replaces = false;  // a regular file is there now
    mode_t mode = 0;        // its permission bits, when it is
};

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

enum class WriteOutcome { Written, Failed, WrittenNotSynced };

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

// Temporary files a killed save left behind, beside `file`: every name that starts with
// `<file>.tmp`. Links are removed as links; a directory of that name is not the game's and stays.
void RemoveTemporariesBeside(const std::string& file) {
    const std::string dir = DirectoryOf(file);
    const std::string prefix = NameOf(file) + std::string(kTemporaryInfix);
    DIR* d = ::opendir(dir.c_str());
    if (d == nullptr) {
        return;
    }
    const int dfd = ::dirfd(d);
    std::vector<std::string> stale;
    while (const dirent* entry = ::readdir(d)) {
        const std::string_view name(entry->d_name);
        if (name.starts_with(prefix)) {
            stale.emplace_back(name);
        }
    }
    for (const std::string& name : stale) {
        struct stat st {};
        if (::fstatat(dfd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISDIR(st.st_mode)) {
            ::unlinkat(dfd, name.c_str(), 0);
        }
    }
    ::closedir(d);
}

// ---- The loads

void ApplyEmptyFileDefaults(SaveSystem& record, const Color& theme2) {
    record.buttonsColor = theme2;
    record.colorResult = kDefaultTheme;
    record.coins = 0;
    record.music = 1.0f;
    record.sound = 1.0f;
    record.FirstTimeInGame = true;
    record.launchedTime = 1;
}

void ApplyMissingFileDefaults(SaveSystem& record, const Color& theme2) {
    record.buttonsColor = theme2;
    record.coins = 0;
    record.music = 1.0f;
    record.sound = 1.0f;
}

enum class LoadKind { Launch, Menu };

// The empty-file branch: defaults (and, at launch, the first-launch initialisation), written back.
void EmptyFileBranch(SaveSystem& record, const std::string& path, const Color& theme2, const LogFn& log,
                     LoadKind kind) {
    ApplyEmptyFileDefaults(record, theme2);
    if (kind == LoadKind::Launch) {
        RestartSaveData(record);
    }
    WriteRecord(record, path, log);
}

// A name beside the save file that holds no earlier casualty, so that one unreadable file never
// replaces another.
std::string CorruptPathFor(const std::string& path) {
    std::string candidate = path + ".corrupt";
    struct stat st {};
    for (int n = 2; n < 1000 && ::lstat(candidate.c_str(), &st) == 0; ++n) {
        candidate = path + ".corrupt." + std::to_string(n);
    }
    return candidate;
}

// A file that exists but does not hold a record: kept aside for whoever wants to look at it (a
// link is moved as the link, its target stays where it is), and the load goes on as for an empty
// file. If it cannot even be moved, it is not overwritten here.
void UnreadableFile(SaveSystem& record, const std::string& path, const Color& theme2, const LogFn& log, LoadKind kind,
                    const std::string& reason) {
    const std::string aside = CorruptPathFor(path);
    if (::rename(path.c_str(), aside.c_str()) == 0) {
        log("save file unreadable (" + reason + "): kept as " + NameOf(aside));
        EmptyFileBranch(record, path, theme2, log, kind);
        return;
    }
    log("save file unreadable (" + reason + "): " + ErrnoText("could not move it aside to", aside, errno) +
        ", left in place");
    // Left in place, it must stay as it is for the rest of the run: the launch's own save would
    // otherwise write the defaults over the only copy of what the player had.
    Hold(path, true);
    ApplyEmptyFileDefaults(record, theme2);
    if (kind == LoadKind::Launch) {
        RestartSaveData(record);
    }
}

void Load(SaveSystem& record, const std::string& path, const Color& theme2, const LogFn& log, LoadKind kind) {
    std::vector<std::uint8_t> bytes;
    const ReadAttempt read = ReadBounded(path, bytes);
    switch (read.outcome) {
        case ReadOutcome::Missing:
            Hold(path, false);
            CreateEmptyFile(path, log);
            ApplyMissingFileDefaults(record, theme2);
            if (kind == LoadKind::Launch) {
                RestartSaveData(record);
            }
            return;
        case ReadOutcome::ReadError:
            // Nothing is known about what the file holds, so it is neither moved nor written over:
            // the progress in it may come back once it can be read again. At launch the game starts
            // from the first-launch values; a menu start keeps what it has in memory.
            Hold(path, true);
            log("save file not read (" + read.reason +
                "): playing on the values in memory; the file is left as it is and not written over");
            if (kind == LoadKind::Launch) {
                ApplyEmptyFileDefaults(record, theme2);
                RestartSaveData(record);
            }
            return;
        case ReadOutcome::NotRegular:
            Hold(path, false);
            UnreadableFile(record, path, theme2, log, kind, read.reason);
            return;
        case ReadOutcome::TooLarge:
            Hold(path, false);
            log(std::to_string(read.length));
            UnreadableFile(record, path, theme2, log, kind, read.reason);
            return;
        case ReadOutcome::Read:
            Hold(path, false);
            break;
    }
    log(std::to_string(bytes.size()));
    if (bytes.empty()) {
        EmptyFileBranch(record, path, theme2, log, kind);
        return;
    }
    const DecodedStream decoded = DecodeStream(bytes);
    if (!decoded.ok) {
        UnreadableFile(record, path, theme2, log, kind, decoded.error);
        return;
    }
    // ApplyJson leaves the record untouched when the text is not an object.
    const ApplyResult applied = ApplyJson(record, decoded.text);
    if (!applied.ok) {
        UnreadableFile(record, path, theme2, log, kind, applied.error);
        return;
    }
    for (const std::string& mend : applied.mends) {
        log(mend);
    }
}

}  // namespace

bool ReadFileBytes(const std::string& path, std::vector<std::uint8_t>& bytes, std::string& error) {
    const ReadAttempt read = ReadBounded(path, bytes);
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

bool WriteFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes, std::string& error) {
    return WriteDurably(path, bytes, error) != WriteOutcome::Failed;
}

bool FileExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

void RemoveStaleTemporaries(const std::string& path) {
    RemoveTemporariesBeside(path);
    const WriteTarget target = TargetOf(path);
    if (target.path != path) {
        RemoveTemporariesBeside(target.path);
    }
}

bool WriteRecord(const SaveSystem& record, const std::string& path, const LogFn& log) {
    if (IsHeld(path)) {
        // The load said so already: this file could not be read, and is not written over.
        return false;
    }
    const std::vector<std::uint8_t> bytes = EncodeStream(RecordToJson(record));
    std::string error;
    switch (WriteDurably(path, bytes, error)) {
        case WriteOutcome::Written:
            return true;
        case WriteOutcome::WrittenNotSynced:
            log("save file written, but not yet safe on disk (" + error + ")");
            return true;
        case WriteOutcome::Failed:
            break;
    }
    log("save file not written (" + error + "): progress kept in memory, previous save left as it was");
    return false;
}

bool CreateEmptyFile(const std::string& path, const LogFn& log) {
    // No O_TRUNC: if the file has appeared meanwhile, it is left as it is. No link is followed, so
    // a link to nothing never makes a file outside the data directory, and a FIFO never blocks.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) {
        log("save file not created (" + ErrnoText("cannot create", path, errno) + "): progress kept in memory");
        return false;
    }
    ::close(fd);
    return true;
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

void LaunchLoad(SaveSystem& record, const std::string& path, const Color& theme2, const LogFn& log) {
    // Only one copy of the game runs on a data directory, so any temporary file beside the save
    // now is one a killed run left.
    RemoveStaleTemporaries(path);
    Load(record, path, theme2, log, LoadKind::Launch);
}

void MenuLoad(SaveSystem& record, const std::string& path, const Color& theme2, const LogFn& log) {
    Load(record, path, theme2, log, LoadKind::Menu);
}

void SaveToFileIfExists(const SaveSystem& record, const std::string& path, const LogFn& log) {
    if (FileExists(path)) {
        log("exists");
        WriteRecord(record, path, log);
    }
}

void SaveAll(const SaveSystem& record, const std::string& path, const LogFn& log) {
    log("Data saved");
    log("coins: " + std::to_string(record.coins));
    if (FileExists(path)) {
        log("exists");
        WriteRecord(record, path, log);
    } else {
        log("file does not exist");
        CreateEmptyFile(path, log);
    }
}

bool SaveOrCreateEmpty(const SaveSystem& record, const std::string& path, const LogFn& log) {
    if (FileExists(path)) {
        log("exists");
        WriteRecord(record, path, log);
        return true;
    }
    log("file does not exist");
    CreateEmptyFile(path, log);
    return false;
}

}  // namespace qr
