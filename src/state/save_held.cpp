// The set of held save paths (save_held.h): one per process, behind a mutex, since the loads and
// the saves may run on different threads.
#include "state/save_held.h"

#include <mutex>
#include <set>

namespace qr::save_detail {

namespace {

std::mutex& HeldMutex() {
    static std::mutex m;
    return m;
}
std::set<std::string>& HeldPaths() {
    static std::set<std::string> paths;
    return paths;
}

}  // namespace

void Hold(const std::string& path, bool held) {
    const std::lock_guard<std::mutex> lock(HeldMutex());
    if (held) {
        HeldPaths().insert(path);
    } else {
        HeldPaths().erase(path);
    }
}
bool IsHeld(const std::string& path) {
    const std::lock_guard<std::mutex> lock(HeldMutex());
    return HeldPaths().count(path) != 0;
}

}  // namespace qr::save_detail
