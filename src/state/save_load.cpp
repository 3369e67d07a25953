// The two loads and what they do with a save that is not a record. A file that cannot be decoded
// (or is too large, or is no regular file) is never overwritten: it is moved aside as
// `<save>.corrupt` first, and the load goes on as for an empty file. A file that cannot be read at
// all (permissions, I/O) is left where it is and held (save_held.h): not written over until a
// load has read it.
#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

#include "state/save_file.h"
#include "state/save_file_names.h"
#include "state/save_held.h"
#include "state/save_listener.h"
#include "state/save_read.h"

namespace qr {

namespace {

using save_detail::ErrnoText;
using save_detail::Hold;
using save_detail::NameOf;
using save_detail::ReadAttempt;
using save_detail::ReadBounded;
using save_detail::ReadOutcome;
using save_detail::SaveChanged;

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
        SaveChanged(path);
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

void LaunchLoad(SaveSystem& record, const std::string& path, const Color& theme2, const LogFn& log) {
    // Only one copy of the game runs on a data directory, so any temporary file beside the save
    // now is one a killed run left.
    RemoveStaleTemporaries(path);
    Load(record, path, theme2, log, LoadKind::Launch);
}

void MenuLoad(SaveSystem& record, const std::string& path, const Color& theme2, const LogFn& log) {
    Load(record, path, theme2, log, LoadKind::Menu);
}

}  // namespace qr
