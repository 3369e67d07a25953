// The small pieces every part of the save file's operations shares: the folder and the name of a
// save path, and the error text that names a file and the system's reason. Included by the read,
// the durable write, the stale-temporary cleanup, the loads and the save points (save_*.cpp);
// nothing outside src/state uses it.
#pragma once

#include <cstring>
#include <string>

namespace qr::save_detail {

inline std::string ErrnoText(const std::string& what, const std::string& file, int error) {
    return what + " " + file + ": " + std::strerror(error);
}

inline std::string DirectoryOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        return ".";
    }
    if (slash == 0) {
        return "/";
    }
    return path.substr(0, slash);
}

inline std::string NameOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace qr::save_detail
