// The save file's operations: reading and durably writing the file, the two loads and the save
// points' writes. Every function opens, reads or writes, and closes before it returns.
//
// A save never lands in place: the new stream goes to `<path>.tmp` beside the save file, is synced,
// and is renamed over the old file, and then the directory is synced, so that a crash or a full
// disk at any moment leaves either the old save or the new one, never a torn mix. A file that
// cannot be decoded is never overwritten either: it is moved aside as `<path>.corrupt` first.
#include "state/save_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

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

// A file that exists but does not hold a record: kept aside for whoever wants to look at it, and
// the load goes on as for an empty file. If it cannot even be moved, it is not overwritten here.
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
    ApplyEmptyFileDefaults(record, theme2);
    if (kind == LoadKind::Launch) {
        RestartSaveData(record);
    }
}

void Load(SaveSystem& record, const std::string& path, const Color& theme2, const LogFn& log, LoadKind kind) {
    if (!FileExists(path)) {
        CreateEmptyFile(path, log);
        ApplyMissingFileDefaults(record, theme2);
        if (kind == LoadKind::Launch) {
            RestartSaveData(record);
        }
        return;
    }
    std::vector<std::uint8_t> bytes;
    std::string error;
    if (!ReadFileBytes(path, bytes, error)) {
        UnreadableFile(record, path, theme2, log, kind, error);
        return;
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

enum class WriteOutcome { Written, Failed, WrittenNotSynced };

WriteOutcome WriteDurably(const std::string& path, std::span<const std::uint8_t> bytes, std::string& error) {
    const std::string temp = path + ".tmp";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = ErrnoText("cannot create", temp, errno);
        return WriteOutcome::Failed;
    }
    int failure = 0;
    std::string step;
    if (!WriteAll(fd, bytes.data(), bytes.size(), failure)) {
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
    if (step.empty() && ::rename(temp.c_str(), path.c_str()) != 0) {
        failure = errno;
        step = "cannot rename over";
        error = ErrnoText(step, path, failure);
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
    return SyncDirectory(DirectoryOf(path), error) ? WriteOutcome::Written : WriteOutcome::WrittenNotSynced;
}

}  // namespace

bool ReadFileBytes(const std::string& path, std::vector<std::uint8_t>& bytes, std::string& error) {
    bytes.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = ErrnoText("cannot open", path, errno);
        return false;
    }
    std::uint8_t buffer[16384];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            error = ErrnoText("cannot read", path, errno);
            ::close(fd);
            bytes.clear();
            return false;
        }
        if (n == 0) {
            break;
        }
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    ::close(fd);
    return true;
}


bool WriteFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes, std::string& error) {
    return WriteDurably(path, bytes, error) != WriteOutcome::Failed;
}

bool FileExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

bool WriteRecord(const SaveSystem& record, const std::string& path, const LogFn& log) {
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
    // No O_TRUNC: if the file has appeared meanwhile, it is left as it is.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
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
