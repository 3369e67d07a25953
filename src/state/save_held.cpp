// The run state of one save (save_held.h), behind its mutex.
#include "state/save_held.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdlib>
#include <utility>

#include "state/save_file_names.h"
#include "state/save_folder.h"

namespace qr::save_detail {

namespace {

// What a link at `path` resolves to, or the path itself.
std::string Resolved(const std::string& path) {
    // With a null buffer realpath allocates the result, so it is copied and then freed.
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (resolved == nullptr) {
        return path;
    }
    std::string through(resolved);
    std::free(resolved);
    return through;
}

}  // namespace

void SaveRun::Reset() {
    const std::lock_guard<std::mutex> lock(mutex_);
    held_ = false;
    unsaved_ = false;
    keptReloadSaid_ = false;
    pin_.reset();
    stopped_.reset();
}

void SaveRun::Hold(bool held) {
    const std::lock_guard<std::mutex> lock(mutex_);
    held_ = held;
}

bool SaveRun::IsHeld() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return held_;
}

void SaveRun::MarkUnsaved(bool unsaved) {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (unsaved_ != unsaved) {
        keptReloadSaid_ = false;
    }
    unsaved_ = unsaved;
}

bool SaveRun::IsUnsaved() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return unsaved_;
}

bool SaveRun::FirstKeptReload() {
    const std::lock_guard<std::mutex> lock(mutex_);
    const bool first = unsaved_ && !keptReloadSaid_;
    keptReloadSaid_ = keptReloadSaid_ || unsaved_;
    return first;
}

void SaveRun::PinWhatIsThere(const HeldFolders& folders, const std::string& path) {
    Pin pin;
    pin.target = path;
    struct stat st {};
    const FolderRef folder = OpenFolder(&folders, DirectoryOf(path));
    const std::string name = NameOf(path);
    if (folder.ok() && ::fstatat(folder.fd(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        const bool link = S_ISLNK(st.st_mode);
        if (!link || ::fstatat(folder.fd(), name.c_str(), &st, 0) == 0) {
            if (S_ISREG(st.st_mode)) {
                pin.present = true;
                pin.target = link ? Resolved(path) : path;
                pin.dev = st.st_dev;
                pin.ino = st.st_ino;
            }
        }
    }
    const std::lock_guard<std::mutex> lock(mutex_);
    pin_ = pin;
}

void SaveRun::Repin(const std::string& target, dev_t dev, ino_t ino) {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (pin_) {
        pin_ = Pin{true, target, dev, ino};
    }
}

void SaveRun::RepinNothing(const std::string& path) {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (pin_) {
        pin_ = Pin{false, path, 0, 0};
    }
}

std::optional<Pin> SaveRun::PinOf() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return pin_;
}

void SaveRun::StopSaving(const std::string& why) {
    const std::lock_guard<std::mutex> lock(mutex_);
    stopped_ = why;
}

std::optional<std::string> SaveRun::StoppedWhy() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return stopped_;
}

void SaveRun::Listen(std::function<void()> changed) {
    const std::lock_guard<std::mutex> lock(mutex_);
    listener_ = std::move(changed);
}

void SaveRun::Changed() const {
    std::function<void()> changed;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        changed = listener_;
    }
    if (changed) {
        changed();
    }
}

}  // namespace qr::save_detail
