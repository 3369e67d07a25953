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
#include <utility>

#include "state/save_file_names.h"
#include "state/save_folder.h"
#include "state/save_held.h"
#include "state/save_json.h"
#include "state/save_stream.h"
#include "state/save_write.h"

namespace qr {

using save_detail::DirectoryOf;
using save_detail::ErrnoText;
using save_detail::FolderVerdict;
using save_detail::KindOf;
using save_detail::NameOf;
using save_detail::OpenFolder;
using save_detail::Pin;
using save_detail::TargetOf;
using save_detail::WriteDurably;
using save_detail::WriteOutcome;
using save_detail::WriteResult;
using save_detail::WriteTarget;

SaveFile::SaveFile(std::string path) : path_(std::move(path)) {}

void SaveFile::SetPath(std::string path) { path_ = std::move(path); }

void SaveFile::OnChanged(std::function<void()> changed) { run_.Listen(std::move(changed)); }

bool FileExists(const std::string& path) {
    const save_detail::FolderRef folder = OpenFolder(nullptr, DirectoryOf(path));
    struct stat st {};
    return folder.ok() && ::fstatat(folder.fd(), NameOf(path).c_str(), &st, 0) == 0;
}

namespace {

// Whether the save is there, looked at in the folder the save holds.
bool Exists(const SaveFile& save) {
    const save_detail::FolderRef folder = OpenFolder(&save.folders(), DirectoryOf(save.path()));
    struct stat st {};
    return folder.ok() && ::fstatat(folder.fd(), NameOf(save.path()).c_str(), &st, 0) == 0;
}

// What the player is told when a save finds something at its place that no save replaces.
std::string StoppedNotice(const std::string& path, const std::string& what) {
    return NameOf(path) + " was replaced by " + what + ": progress from now on is not saved";
}

// Where a save of `path` may land now. After the launch load has pinned the path (the game's own
// run): a regular file at the path is the save, whoever put it there (the player restoring a
// backup is the usual one); a link only while it still leads to the file the game last found or
// put there, and then to where that file lives, in the folder the run holds; with nothing at the
// path, a new file at the path itself. Anything else put there while the game ran stops the
// saving (`stopped` says what the player is told). Without a pin (the save tools, and tests that
// write a save directly): wherever the path leads now.
WriteTarget SaveTargetOf(SaveFile& save, std::string& stopped) {
    const std::string& path = save.path();
    save_detail::SaveRun& run = save.run();
    const std::optional<Pin> pin = run.PinOf();
    if (!pin) {
        return TargetOf(&save.folders(), path);
    }
    WriteTarget target;
    target.path = path;
    target.folder = OpenFolder(&save.folders(), DirectoryOf(path));
    target.name = NameOf(path);
    if (!target.folder.ok()) {
        target.refusal = ErrnoText("cannot create", path, target.folder.error());
        return target;
    }
    struct stat st {};
    if (::fstatat(target.folder.fd(), target.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        return target;  // nothing there: a new file
    }
    if (S_ISLNK(st.st_mode)) {
        // Writing through a link someone else put there would replace whatever it points at.
        struct stat through {};
        const bool same = pin->present && ::fstatat(target.folder.fd(), target.name.c_str(), &through, 0) == 0 &&
                          S_ISREG(through.st_mode) && through.st_dev == pin->dev && through.st_ino == pin->ino;
        if (same) {
            target.path = pin->target;
            target.folder = OpenFolder(&save.folders(), DirectoryOf(pin->target));
            target.name = NameOf(pin->target);
        }
        if (!same || !target.folder.ok() ||
            ::fstatat(target.folder.fd(), target.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) ||
            st.st_dev != pin->dev || st.st_ino != pin->ino) {
            target.path = path;
            target.refusal = path + " is a link that this run did not find there at its launch";
            stopped = StoppedNotice(path, "a link");
            return target;
        }
    } else if (!S_ISREG(st.st_mode)) {
        target.refusal = path + " is " + KindOf(st.st_mode) + ", put there while the game ran";
        stopped = StoppedNotice(path, KindOf(st.st_mode));
        return target;
    }
    target.replaces = true;
    target.mode = st.st_mode & 0777;
    target.uid = st.st_uid;
    target.gid = st.st_gid;
    return target;
}

// Whether this run may still write in `dir` (a folder it holds keeps its lock; save_folder.h).
// Empty: it may. Otherwise what the log says, once where `quietOnce` says so.
std::string FolderRefusal(SaveFile& save, const std::string& dir, const LogFn& log) {
    save_detail::SaveRun& run = save.run();
    const save_detail::FolderCheck check = save.folders().CheckBeforeWrite(dir);
    if (!check.note.empty()) {
        log(check.note);
    }
    switch (check.verdict) {
    case FolderVerdict::Free:
        return {};
    case FolderVerdict::ReadOnly:
        return "the folder " + dir + " is read-only and holds no lock file";
    case FolderVerdict::Lost:
        if (check.first) {
            log(check.why);
        }
        run.MarkUnsaved(true);
        return check.why;
    }
    return {};
}

}  // namespace

bool WriteRecord(const SaveSystem& record, SaveFile& save, const LogFn& log) {
    const std::string& path = save.path();
    save_detail::SaveRun& run = save.run();
    if (run.IsHeld()) {
        // The load said so already: this file could not be read, and is not written over.
        return false;
    }
    if (run.StoppedWhy()) {
        run.MarkUnsaved(true);
        return false;  // said once, when it stopped
    }
    const auto notWritten = [&](const std::string& why) {
        log("save file not written (" + why + "): progress kept in memory, previous save left as it was");
        // The record in memory is now ahead of the file: the menu's reload must not throw it away.
        run.MarkUnsaved(true);
        return false;
    };
    const std::string dir = DirectoryOf(path);
    if (const std::string refusal = FolderRefusal(save, dir, log); !refusal.empty()) {
        return save.folders().State(dir).verdict == FolderVerdict::Lost ? false : notWritten(refusal);
    }
    std::string stopped;
    WriteTarget target = SaveTargetOf(save, stopped);
    if (!stopped.empty()) {
        run.StopSaving(stopped);
        log("save file not written (" + target.refusal + "): " + stopped);
        run.MarkUnsaved(true);
        return false;
    }
    if (target.refusal.empty() && DirectoryOf(target.path) != dir) {
        const std::string there = DirectoryOf(target.path);
        if (const std::string refusal = FolderRefusal(save, there, log); !refusal.empty()) {
            return save.folders().State(there).verdict == FolderVerdict::Lost ? false : notWritten(refusal);
        }
    }
    // The lock again, just before the rename: a second copy that took the folder while this save
    // was being written keeps it to itself.
    bool lost = false;
    target.lastLook = [&] {
        std::string why;
        for (const std::string& folder : {dir, DirectoryOf(target.path)}) {
            const save_detail::FolderCheck check = save.folders().CheckBeforeWrite(folder);
            if (!check.note.empty()) {
                log(check.note);
            }
            if (check.verdict == FolderVerdict::Lost) {
                lost = true;
                if (check.first) {
                    log(check.why);
                }
                why = check.why;
            }
        }
        return why;
    };
    const WriteResult written = WriteDurably(target, EncodeStream(RecordToJson(record)));
    if (lost) {
        run.MarkUnsaved(true);
        return false;
    }
    if (written.outcome != WriteOutcome::Failed) {
        if (!written.note.empty()) {
            log(written.note);
        }
        if (written.outcome == WriteOutcome::WrittenNotSynced) {
            log("save file written, but not yet safe on disk (" + written.error + ")");
        }
        run.Repin(target.path, written.dev, written.ino);
        run.MarkUnsaved(false);
        run.Changed();
        return true;
    }
    return notWritten(written.error);
}

bool WriteRecord(const SaveSystem& record, const std::string& path, const LogFn& log) {
    SaveFile save(path);
    return WriteRecord(record, save, log);
}

bool CreateEmptyFile(SaveFile& save, const LogFn& log) {
    const std::string& path = save.path();
    save_detail::SaveRun& run = save.run();
    const auto notCreated = [&](const std::string& why) {
        log("save file not created (" + why + "): progress kept in memory");
        run.MarkUnsaved(true);
        return false;
    };
    if (run.StoppedWhy()) {
        run.MarkUnsaved(true);
        return false;
    }
    const std::string dir = DirectoryOf(path);
    if (const std::string refusal = FolderRefusal(save, dir, log); !refusal.empty()) {
        return save.folders().State(dir).verdict == FolderVerdict::Lost ? false : notCreated(refusal);
    }
    const save_detail::FolderRef folder = OpenFolder(&save.folders(), dir);
    if (!folder.ok()) {
        return notCreated(ErrnoText("cannot create", path, folder.error()));
    }
    // No O_TRUNC: if the file has appeared meanwhile, it is left as it is. No link is followed, so
    // a link to nothing never makes a file outside the data directory, and a FIFO never blocks.
    const int fd = ::openat(folder.fd(), NameOf(path).c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) {
        return notCreated(ErrnoText("cannot create", path, errno));
    }
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        run.Repin(path, st.st_dev, st.st_ino);
    }
    ::close(fd);
    run.Changed();
    return true;
}

std::string NotSavedNotice(const SaveFile& save) {
    const std::string& path = save.path();
    const save_detail::SaveRun& run = save.run();
    if (const std::optional<std::string> stopped = run.StoppedWhy()) {
        return *stopped;
    }
    const save_detail::FolderCheck here = save.folders().State(DirectoryOf(path));
    if (here.verdict != FolderVerdict::Free) {
        return here.why;
    }
    if (const std::optional<Pin> pin = run.PinOf(); pin && pin->present && DirectoryOf(pin->target) != DirectoryOf(path)) {
        const save_detail::FolderCheck there = save.folders().State(DirectoryOf(pin->target));
        if (there.verdict == FolderVerdict::Lost) {
            return there.why;
        }
    }
    return {};
}

bool SavingStopped(const SaveFile& save) {
    const std::string& path = save.path();
    const save_detail::SaveRun& run = save.run();
    if (run.StoppedWhy()) {
        return true;
    }
    if (save.folders().State(DirectoryOf(path)).verdict == FolderVerdict::Lost) {
        return true;
    }
    const std::optional<Pin> pin = run.PinOf();
    return pin && pin->present && save.folders().State(DirectoryOf(pin->target)).verdict == FolderVerdict::Lost;
}

void SaveToFileIfExists(const SaveSystem& record, SaveFile& save, const LogFn& log) {
    if (Exists(save)) {
        log("exists");
        WriteRecord(record, save, log);
    }
}

void SaveAll(const SaveSystem& record, SaveFile& save, const LogFn& log) {
    log("Data saved");
    log("coins: " + std::to_string(record.coins));
    if (Exists(save)) {
        log("exists");
        WriteRecord(record, save, log);
    } else {
        log("file does not exist");
        CreateEmptyFile(save, log);
    }
}

bool SaveOrCreateEmpty(const SaveSystem& record, SaveFile& save, const LogFn& log) {
    if (Exists(save)) {
        log("exists");
        WriteRecord(record, save, log);
        return true;
    }
    log("file does not exist");
    CreateEmptyFile(save, log);
    return false;
}

}  // namespace qr
