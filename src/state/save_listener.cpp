// The listeners of save_listener.h: one a path, for the whole process, behind a mutex since the
// launch may save on a thread of its own (the window's launch runs beside its opening).
#include "state/save_listener.h"

#include <map>
#include <mutex>
#include <utility>

namespace qr {

namespace {

std::mutex& ListenersMutex() {
    static std::mutex m;
    return m;
}
std::map<std::string, std::function<void()>>& Listeners() {
    static std::map<std::string, std::function<void()>> listeners;
    return listeners;
}

}  // namespace

SaveListener::SaveListener(std::string path, std::function<void()> changed) : path_(std::move(path)) {
    const std::lock_guard<std::mutex> lock(ListenersMutex());
    Listeners()[path_] = std::move(changed);
}

SaveListener::~SaveListener() {
    const std::lock_guard<std::mutex> lock(ListenersMutex());
    Listeners().erase(path_);
}

namespace save_detail {

void SaveChanged(const std::string& path) {
    std::function<void()> changed;
    {
        const std::lock_guard<std::mutex> lock(ListenersMutex());
        const auto it = Listeners().find(path);
        if (it == Listeners().end()) {
            return;
        }
        changed = it->second;
    }
    changed();
}

}  // namespace save_detail
}  // namespace qr
