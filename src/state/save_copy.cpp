#include "state/save_copy.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdio>

#include "state/save_file_names.h"
#include "state/save_held.h"
#include "state/save_json.h"
#include "state/save_read.h"
#include "state/save_stream.h"
#include "state/save_write.h"

namespace qr {

namespace {

using save_detail::NameOf;
using save_detail::ReadAttempt;
using save_detail::ReadBounded;
using save_detail::ReadOutcome;

constexpr std::string_view kTooLarge = "the file is larger than 1 MiB, far larger than a save";

[[nodiscard]] std::vector<std::uint8_t> Encoded(const SaveSystem& record) { return EncodeStream(RecordToJson(record)); }

// The old save as the before-load file keeps it, or false with `why` when it cannot be known.
[[nodiscard]] bool OldSave(const SaveSystem& record, const SaveFile& save, std::vector<std::uint8_t>& bytes, std::string& why) {
    const std::string& path = save.path();
    if (save.run().IsHeld()) {
        why = "the save could not be read at the last load, so it is not replaced";
        return false;
    }
    const ReadAttempt read = ReadBounded(&save.folders(), path, bytes);
    switch (read.outcome) {
    case ReadOutcome::Read:
        if (bytes.empty() || save.run().IsUnsaved()) {
            bytes = Encoded(record);
        }
        return true;
    case ReadOutcome::Missing:
        bytes = Encoded(record);
        return true;
    case ReadOutcome::TooLarge:
    case ReadOutcome::NotRegular:
    case ReadOutcome::ReadError:
        why = "the save cannot be read (" + read.reason + "), so it is not replaced";
        return false;
    }
    return false;
}

// Where the old save goes. A link at that name is not followed: the old save takes the link's
// place, and whatever it pointed at (in a folder someone else can write to, anything of the
// player's) stays as it was.
[[nodiscard]] save_detail::WriteTarget BeforeLoadTarget(const SaveFile& save, const std::string& beforeLoad) {
    save_detail::WriteTarget target;
    target.path = beforeLoad;
    target.folder = save_detail::OpenFolder(&save.folders(), save_detail::DirectoryOf(beforeLoad));
    target.name = NameOf(beforeLoad);
    struct stat st {};
    if (target.folder.ok() && ::fstatat(target.folder.fd(), target.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISLNK(st.st_mode)) {
        // The rename puts the new file in the link's place, in the save's own folder.
        return target;
    }
    return save_detail::TargetOf(&save.folders(), beforeLoad);
}

}  // namespace

std::string CopyFileName(const CalendarDay& day) {
    char name[64] = {};
    std::snprintf(name, sizeof name, "quietroom-%04d-%02d-%02d.sav", day.year, day.month, day.day);
    return name;
}

std::vector<std::uint8_t> BytesForCopy(const SaveSystem& record, SaveFile& save) {
    const std::string& path = save.path();
    save_detail::SaveRun& run = save.run();
    std::vector<std::uint8_t> bytes;
    const ReadAttempt read = ReadBounded(&save.folders(), path, bytes);
    if (read.outcome == ReadOutcome::Read && !bytes.empty() && !run.IsUnsaved() && !run.IsHeld()) {
        return bytes;
    }
    return Encoded(record);
}

CheckedCopy CheckCopy(const SaveSystem& current, const OfferedCopy& copy) {
    CheckedCopy checked;
    if (!copy.refusal.empty()) {
        checked.refusal = copy.refusal;
        return checked;
    }
    if (copy.bytes.empty()) {
        checked.refusal = "the file is empty";
        return checked;
    }
    // The host's bound is not trusted: a copy is held to the save's own.
    if (copy.bytes.size() > kMaxSaveFileBytes) {
        checked.refusal = std::string(kTooLarge);
        return checked;
    }
    const DecodedStream decoded = DecodeStream(copy.bytes);
    if (!decoded.ok) {
        checked.refusal = "it is not a Quiet Room save (" + decoded.error + ")";
        return checked;
    }
    checked.record = current;
    const ApplyResult applied = ApplyJson(checked.record, decoded.text);
    if (!applied.ok) {
        checked.refusal = "the save in it is damaged (" + applied.error + ")";
        checked.record = SaveSystem{};
        return checked;
    }
    checked.ok = true;
    checked.mends = applied.mends;
    return checked;
}

OfferedCopy ReadCopyFile(const std::string& path) {
    OfferedCopy copy;
    copy.name = NameOf(path);
    const ReadAttempt read = ReadBounded(nullptr, path, copy.bytes);
    switch (read.outcome) {
    case ReadOutcome::Read:
        return copy;
    case ReadOutcome::Missing:
        copy.refusal = "there is no file " + path;
        break;
    case ReadOutcome::TooLarge:
        copy.refusal = std::string(kTooLarge);
        break;
    case ReadOutcome::NotRegular:
    case ReadOutcome::ReadError:
        copy.refusal = read.reason;
        break;
    }
    copy.bytes.clear();
    return copy;
}

CopyLoad ReplaceWithCopy(SaveSystem& record, const SaveSystem& copy, SaveFile& save, const LogFn& log) {
    const std::string& path = save.path();
    CopyLoad load;
    std::vector<std::uint8_t> old;
    if (!OldSave(record, save, old, load.error)) {
        log("copy not loaded: " + load.error);
        return load;
    }
    // The old save must be safe on disk before the save is replaced: a crash in between leaves
    // both, never neither.
    const std::string beforeLoad = path + std::string(kBeforeLoadSuffix);
    const save_detail::WriteResult kept = save_detail::WriteDurably(BeforeLoadTarget(save, beforeLoad), old);
    if (kept.outcome != save_detail::WriteOutcome::Written) {
        load.error = "the old save could not be kept as " + NameOf(beforeLoad) + " (" +
                     (kept.error.empty() ? "not safe on disk" : kept.error) + ")";
        log("copy not loaded: " + load.error);
        return load;
    }
    if (!WriteRecord(copy, save, log)) {
        load.error = "the copy could not be written over the save (the log says why)";
        log("copy not loaded: " + load.error);
        return load;
    }
    record = copy;
    load.ok = true;
    log("copy loaded; the old save is kept as " + NameOf(beforeLoad));
    return load;
}

}  // namespace qr
