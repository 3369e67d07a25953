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
#include <optional>

#include "state/save_file_names.h"
#include "state/save_held.h"
#include "state/save_listener.h"
#include "state/save_write.h"

namespace qr {

using save_detail::ErrnoText;
using save_detail::IsHeld;
using save_detail::MarkUnsaved;
using save_detail::Pin;
using save_detail::PinOf;
using save_detail::Repin;
using save_detail::SaveChanged;
using save_detail::TargetOf;
using save_detail::WriteDurably;
using save_detail::WriteOutcome;
using save_detail::WriteResult;
using save_detail::WriteTarget;

bool FileExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

namespace {

// Where a save of `path` may land now. After the launch load has pinned the path (the game's own
// run): only while the path still leads to the file the game last found or put there, and then
// to where that file lives; with nothing at the path, a new file at the path itself. Without a
// pin (the save tools, and tests that write a save directly): wherever the path leads now.
WriteTarget SaveTargetOf(const std::string& path) {
    const std::optional<Pin> pin = PinOf(path);
    if (!pin) {
        return TargetOf(path);
    }
    WriteTarget target = TargetOf(path);
    struct stat st {};
    if (!target.refusal.empty() || ::lstat(path.c_str(), &st) != 0) {
        return target;
    }
    if (!pin->present || ::stat(path.c_str(), &st) != 0 || st.st_dev != pin->dev || st.st_ino != pin->ino) {
        // Someone put another file (or a link to one) in the save's place while the game ran:
        // writing through it would replace whatever it points at.
        target.refusal = path + " is no longer the file this run loaded: it was replaced since the launch";
        return target;
    }
    target.path = pin->target;
    return target;
}

}  // namespace

bool WriteRecord(const SaveSystem& record, const std::string& path, const LogFn& log) {
    if (IsHeld(path)) {
        // The load said so already: this file could not be read, and is not written over.
        return false;
    }
    const WriteTarget target = SaveTargetOf(path);
    const WriteResult written = WriteDurably(target, EncodeStream(RecordToJson(record)));
    if (written.outcome != WriteOutcome::Failed) {
        if (!written.note.empty()) {
            log(written.note);
        }
        if (written.outcome == WriteOutcome::WrittenNotSynced) {
            log("save file written, but not yet safe on disk (" + written.error + ")");
        }
        Repin(path, target.path, written.dev, written.ino);
        MarkUnsaved(path, false);
        SaveChanged(path);
        return true;
    }
    log("save file not written (" + written.error + "): progress kept in memory, previous save left as it was");
    // The record in memory is now ahead of the file: the menu's reload must not throw it away.
    MarkUnsaved(path, true);
    return false;
}

bool CreateEmptyFile(const std::string& path, const LogFn& log) {
    // No O_TRUNC: if the file has appeared meanwhile, it is left as it is. No link is followed, so
    // a link to nothing never makes a file outside the data directory, and a FIFO never blocks.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) {
        log("save file not created (" + ErrnoText("cannot create", path, errno) + "): progress kept in memory");
        MarkUnsaved(path, true);
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        Repin(path, path, st.st_dev, st.st_ino);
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
