// The save points' file operations: whether the save is there, the write of the record over it
// and the empty file that stands for a save not made yet. The durable write itself is
// save_write.cpp, the read save_read.cpp, the loads save_load.cpp and the launch's cleanup of
// stale temporary files save_temporaries.cpp. Every function opens, reads or writes, and closes
// before it returns.
#include "state/save_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "state/save_file_names.h"
#include "state/save_held.h"
#include "state/save_listener.h"
#include "state/save_write.h"

namespace qr {

using save_detail::ErrnoText;
using save_detail::IsHeld;
using save_detail::SaveChanged;
using save_detail::WriteDurably;
using save_detail::WriteOutcome;

bool FileExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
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
            SaveChanged(path);
            return true;
        case WriteOutcome::WrittenNotSynced:
            log("save file written, but not yet safe on disk (" + error + ")");
            SaveChanged(path);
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
    SaveChanged(path);
    return true;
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
