// The temporary files a killed save left behind (`<save>.tmp.<pid>.<random>`, see save_write.cpp,
// and the `<save>.tmp` of earlier versions), removed at launch, when only one copy of the game
// runs on the data directory and on the save it leads to, so nothing else of the game can be
// writing one. Only names the game makes, and only in the data directory: a link to a save
// elsewhere does not make the folder it points into the game's to clean (a killed save's leftover
// there stays, and harms nothing).
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <string_view>
#include <vector>

#include "state/save_file.h"
#include "state/save_file_names.h"

namespace qr {

namespace {

using save_detail::DirectoryOf;
using save_detail::NameOf;

// Digits, then a dot, then exactly 16 lower-case hexadecimal digits: what FreshTemporaryName puts
// after `<save>.tmp.`.
[[nodiscard]] bool IsTemporarySuffix(std::string_view rest) {
    const auto dot = rest.find('.');
    if (dot == 0 || dot == std::string_view::npos || rest.size() - dot - 1 != 16) {
        return false;
    }
    for (std::size_t i = 0; i < rest.size(); ++i) {
        const char c = rest[i];
        const bool ok = i < dot ? (c >= '0' && c <= '9') : i == dot || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
        if (!ok) {
            return false;
        }
    }
    return true;
}

}  // namespace

void RemoveStaleTemporaries(const std::string& path) {
    const std::string dir = DirectoryOf(path);
    // Earlier versions of the game wrote every save through `<save>.tmp` itself.
    const std::string earlier = NameOf(path) + std::string(kTemporaryInfix);
    const std::string prefix = earlier + ".";
    DIR* d = ::opendir(dir.c_str());
    if (d == nullptr) {
        return;
    }
    const int dfd = ::dirfd(d);
    std::vector<std::string> stale;
    while (const dirent* entry = ::readdir(d)) {
        const std::string_view name(entry->d_name);
        if (name == earlier || (name.starts_with(prefix) && IsTemporarySuffix(name.substr(prefix.size())))) {
            stale.emplace_back(name);
        }
    }
    // Links are removed as links; a directory of such a name is not the game's and stays.
    for (const std::string& name : stale) {
        struct stat st {};
        if (::fstatat(dfd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISDIR(st.st_mode)) {
            ::unlinkat(dfd, name.c_str(), 0);
        }
    }
    ::closedir(d);
}

}  // namespace qr
