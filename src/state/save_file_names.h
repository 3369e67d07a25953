// The small pieces every part of the save file's operations shares: the folder and the name of a
// save path, the error text that names a file and the system's reason, and what kind of file
// something that is no regular file is. Included by the read,
// the durable write, the stale-temporary cleanup, the loads and the save points (save_*.cpp);
// nothing outside src/state uses it.
#pragma once

#include <sys/stat.h>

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

// What a file that is neither a regular file, a directory nor a link is, for messages.
inline const char* KindOf(mode_t mode) {
    if (S_ISFIFO(mode)) {
        return "a FIFO";
    }
    if (S_ISCHR(mode)) {
        return "a character device";
    }
    if (S_ISBLK(mode)) {
        return "a block device";
    }
    if (S_ISSOCK(mode)) {
        return "a socket";
    }
    if (S_ISDIR(mode)) {
        return "a directory";
    }
    return "something else";
}

}  // namespace qr::save_detail
