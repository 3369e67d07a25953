// The two loads and what they do with a save that is not a record. A file that cannot be decoded
// (or is too large, or is no regular file) is never overwritten: it is moved aside as
// `<save>.corrupt` first, and the load goes on as for an empty file. A file that cannot be read at
// all (permissions, I/O) is left where it is and held (save_held.h): not written over until a
// load has read it. The launch load pins the file it finds (save_held.h); the menu's reload keeps
// the record in memory while the last save point could not write it.
#include "state/save_load.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "state/save_file.h"
#include "state/save_file_names.h"
#include "state/save_folder.h"
#include "state/save_held.h"
#include "state/save_json.h"
#include "state/save_read.h"
#include "state/save_stream.h"
#include "state/save_temporaries.h"
#include "state/save_write.h"

namespace qr {

namespace {

using save_detail::DirectoryOf;
using save_detail::ErrnoText;
using save_detail::NameOf;
using save_detail::ReadAttempt;
using save_detail::ReadBounded;
using save_detail::ReadOutcome;
using save_detail::FolderRef;
using save_detail::OpenFolder;
using save_detail::SyncFolder;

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
void EmptyFileBranch(SaveSystem& record, SaveFile& save, const Color& theme2, const LogFn& log, LoadKind kind) {
    ApplyEmptyFileDefaults(record, theme2);
    if (kind == LoadKind::Launch) {
        RestartSaveData(record);
    }
    WriteRecord(record, save, log);
}

// How many names a damaged file may be kept aside under: `<save>.corrupt`, then `.corrupt.2` to
// `.corrupt.999`.
constexpr int kAsideNames = 999;

struct AsideName {
    std::string path;
    bool replacesOldest = false;  // every name is taken: this one holds the oldest file kept aside
};

[[nodiscard]] bool Earlier(const timespec& a, const timespec& b) {
    return a.tv_sec != b.tv_sec ? a.tv_sec < b.tv_sec : a.tv_nsec < b.tv_nsec;
}

// A name beside the save file that holds no earlier casualty, so that one unreadable file never
// replaces another. Once all of them are taken, the one set aside longest ago (its inode changed
// last when it was renamed there) makes room, and the log says so: the newest damage is the one
// most likely to matter to the player, and a folder with a thousand of them is being filled by
// something other than the game.
AsideName AsideNameFor(const FolderRef& folder, const std::string& path) {
    const auto nameAt = [&path](int n) { return n == 1 ? path + ".corrupt" : path + ".corrupt." + std::to_string(n); };
    std::optional<timespec> oldest;
    int oldestAt = kAsideNames;
    for (int n = 1; n <= kAsideNames; ++n) {
        struct stat st {};
        const std::string candidate = nameAt(n);
        if (::fstatat(folder.fd(), NameOf(candidate).c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            return {candidate, false};
        }
        // A directory cannot take a file's place; it is not the game's either.
        if (!S_ISDIR(st.st_mode) && (!oldest || Earlier(st.st_ctim, *oldest))) {
            oldest = st.st_ctim;
            oldestAt = n;
        }
    }
    return {nameAt(oldestAt), oldest.has_value()};
}

// A file that exists but does not hold a record: kept aside for whoever wants to look at it (a
// link is moved as the link, its target stays where it is), and the load goes on as for an empty
// file. The folder is synced at once, so that the save that follows can never reach the disk
// before the move does. If it cannot even be moved, it is not overwritten here.
void UnreadableFile(SaveSystem& record, SaveFile& save, const Color& theme2, const LogFn& log, LoadKind kind,
                    const std::string& reason) {
    const std::string& path = save.path();
    const FolderRef folder = OpenFolder(&save.folders(), DirectoryOf(path));
    const AsideName aside = AsideNameFor(folder, path);
    if (!folder.ok()) {
        errno = folder.error();
    }
    if (folder.ok() && ::renameat(folder.fd(), NameOf(path).c_str(), folder.fd(), NameOf(aside.path).c_str()) == 0) {
        save.run().RepinNothing(path);
        save.run().Changed();
        std::string unsynced;
        (void)SyncFolder(folder, unsynced);  // the save's own sync reports a failing folder
        log("save file unreadable (" + reason + "): kept as " + NameOf(aside.path) +
            (aside.replacesOldest ? ", in place of the oldest file kept there (every name from " + NameOf(path) +
                                        ".corrupt to .corrupt." + std::to_string(kAsideNames) + " was taken)"
                                  : ""));
        EmptyFileBranch(record, save, theme2, log, kind);
        return;
    }
    log("save file unreadable (" + reason + "): " + ErrnoText("could not move it aside to", aside.path, errno) +
        ", left in place");
    // Left in place, it must stay as it is for the rest of the run: the launch's own save would
    // otherwise write the defaults over the only copy of what the player had.
    save.run().Hold(true);
    ApplyEmptyFileDefaults(record, theme2);
    if (kind == LoadKind::Launch) {
        RestartSaveData(record);
    }
}

void Load(SaveSystem& record, SaveFile& save, const Color& theme2, const LogFn& log, LoadKind kind) {
    const std::string& path = save.path();
    save_detail::SaveRun& run = save.run();
    std::vector<std::uint8_t> bytes;
    const ReadAttempt read = ReadBounded(&save.folders(), path, bytes);
    switch (read.outcome) {
    case ReadOutcome::Missing:
        run.Hold(false);
        CreateEmptyFile(save, log);
        ApplyMissingFileDefaults(record, theme2);
        if (kind == LoadKind::Launch) {
            RestartSaveData(record);
        }
        return;
    case ReadOutcome::ReadError:
        // Nothing is known about what the file holds, so it is neither moved nor written over:
        // the progress in it may come back once it can be read again. At launch the game starts
        // from the first-launch values; a menu start keeps what it has in memory.
        run.Hold(true);
        log("save file not read (" + read.reason +
            "): playing on the values in memory; the file is left as it is and not written over");
        if (kind == LoadKind::Launch) {
            ApplyEmptyFileDefaults(record, theme2);
            RestartSaveData(record);
        }
        return;
    case ReadOutcome::NotRegular:
        run.Hold(false);
        UnreadableFile(record, save, theme2, log, kind, read.reason);
        return;
    case ReadOutcome::TooLarge:
        run.Hold(false);
        log(std::to_string(read.length));
        UnreadableFile(record, save, theme2, log, kind, read.reason);
        return;
    case ReadOutcome::Read:
        run.Hold(false);
        break;
    }
    log(std::to_string(bytes.size()));
    if (bytes.empty()) {
        EmptyFileBranch(record, save, theme2, log, kind);
        return;
    }
    const DecodedStream decoded = DecodeStream(bytes);
    if (!decoded.ok) {
        UnreadableFile(record, save, theme2, log, kind, decoded.error);
        return;
    }
    // ApplyJson leaves the record untouched when the text is not an object.
    const ApplyResult applied = ApplyJson(record, decoded.text);
    if (!applied.ok) {
        UnreadableFile(record, save, theme2, log, kind, applied.error);
        return;
    }
    for (const std::string& mend : applied.mends) {
        log(mend);
    }
}

}  // namespace

void LaunchLoad(SaveSystem& record, SaveFile& save, const Color& theme2, const LogFn& log) {
    const std::string& path = save.path();
    save_detail::SaveRun& run = save.run();
    // A launch starts the run over: nothing is held, nothing is unsaved yet.
    run.Reset();
    // Only one copy of the game runs on a data directory (and on the save it leads to), so any
    // temporary file of the game's own beside the save now is one a killed run left.
    RemoveStaleTemporaries(save);
    // The file the launch finds is the one this run's saves replace, and no other.
    run.PinWhatIsThere(save.folders(), path);
    Load(record, save, theme2, log, LoadKind::Launch);
}

void MenuLoad(SaveSystem& record, SaveFile& save, const Color& theme2, const LogFn& log) {
    save_detail::SaveRun& run = save.run();
    if (run.IsUnsaved()) {
        // The last save point could not write the record: the file is behind what the player has,
        // and reloading it would take back what they earned. The next save tries again.
        if (run.FirstKeptReload()) {
            log("save file not reloaded: the last save was not written, so the progress in memory is kept");
        }
        return;
    }
    Load(record, save, theme2, log, LoadKind::Menu);
}

}  // namespace qr
