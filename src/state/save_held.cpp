// The per-path run state of save_held.h: one map per process, behind a mutex.
#include "state/save_held.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdlib>
#include <map>
#include <mutex>

#include "state/save_file_names.h"
#include "state/save_folder.h"

namespace qr::save_detail {

namespace {

struct HeldSave {
    bool held = false;
    bool unsaved = false;
    bool keptReloadSaid = false;
    std::optional<Pin> pin;
    std::optional<std::string> stopped;
};

std::mutex& HeldMutex() {
    static std::mutex m;
    return m;
}
std::map<std::string, HeldSave>& Saves() {
    static std::map<std::string, HeldSave> saves;
    return saves;
}

// What a link at `path` resolves to, or the path itself.
std::string Resolved(const std::string& path) {
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (resolved == nullptr) {
        return path;
    }
    std::string through(resolved);
    std::free(resolved);
    return through;
}

}  // namespace

void Hold(const std::string& path, bool held) {
    const std::lock_guard<std::mutex> lock(HeldMutex());
    Saves()[path].held = held;
}

bool IsHeld(const std::string& path) {
    const std::lock_guard<std::mutex> lock(HeldMutex());
    const auto it = Saves().find(path);
    return it != Saves().end() && it->second.held;
}

void MarkUnsaved(const std::string& path, bool unsaved) {
    const std::lock_guard<std::mutex> lock(HeldMutex());
    HeldSave& save = Saves()[path];
    if (save.unsaved != unsaved) {
        save.keptReloadSaid = false;
    }
    save.unsaved = unsaved;
}

bool IsUnsaved(const std::string& path) {
    const std::lock_guard<std::mutex> lock(HeldMutex());
    const auto it = Saves().find(path);
    return it != Saves().end() && it->second.unsaved;
}

bool FirstKeptReload(const std::string& path) {
    const std::lock_guard<std::mutex> lock(HeldMutex());
    HeldSave& save = Saves()[path];
    const bool first = save.unsaved && !save.keptReloadSaid;
    save.keptReloadSaid = save.keptReloadSaid || save.unsaved;
    return first;
}

void PinWhatIsThere(const std::string& path) {
    Pin pin;
    pin.target = path;
    struct stat st {};
    const FolderRef folder = OpenFolder(DirectoryOf(path));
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
    const std::lock_guard<std::mutex> lock(HeldMutex());
    Saves()[path].pin = pin;
}

void Repin(const std::string& path, const std::string& target, dev_t dev, ino_t ino) {
    const std::lock_guard<std::mutex> lock(HeldMutex());
    const auto it = Saves().find(path);
    if (it != Saves().end() && it->second.pin) {
        it->second.pin = Pin{true, target, dev, ino};
    }
}

void RepinNothing(const std::string& path) {
    const std::lock_guard<std::mutex> lock(HeldMutex());
    const auto it = Saves().find(path);
    if (it != Saves().end() && it->second.pin) {
        it->second.pin = Pin{false, path, 0, 0};
    }
}

std::optional<Pin> PinOf(const std::string& path) {
    const std::lock_guard<std::mutex> lock(HeldMutex());
    const auto it = Saves().find(path);
    return it != Saves().end() ? it->second.pin : std::nullopt;
}

void StopSaving(const std::string& path, const std::string& why) {
    const std::lock_guard<std::mutex> lock(HeldMutex());
    Saves()[path].stopped = why;
}

std::optional<std::string> StoppedWhy(const std::string& path) {
    const std::lock_guard<std::mutex> lock(HeldMutex());
    const auto it = Saves().find(path);
    return it != Saves().end() ? it->second.stopped : std::nullopt;
}

void Forget(const std::string& path) {
    const std::lock_guard<std::mutex> lock(HeldMutex());
    Saves().erase(path);
}

}  // namespace qr::save_detail
