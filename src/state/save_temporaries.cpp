// The temporary files a killed save left behind (`.quietroom-<random>.tmp`, see save_write.cpp,
// and the `<save>.tmp.<pid>.<random>` and `<save>.tmp` of earlier versions), removed at launch,
// when only one copy of the game runs on the data directory and on the save it leads to, so
// nothing else of the game can be writing one. Only names of exactly the forms the game makes,
// and only in the folders the game holds: the data directory, and the folder a linked save leads
// into once the run holds that one too (save_folder.h). Earlier versions' names are looked for in
// the data directory alone.
#include "state/save_temporaries.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "state/save_file_names.h"
#include "state/save_folder.h"
#include "state/save_write.h"

namespace qr {

namespace {

using save_detail::DirectoryOf;
using save_detail::FolderRef;
using save_detail::IsTemporaryName;
using save_detail::NameOf;
using save_detail::OpenFolder;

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

namespace {

// Removes, in `folder`, every name `stale` accepts that is not a directory (links as links: a
// directory of such a name is not the game's and stays).
template <typename Stale>
void RemoveIn(const FolderRef& folder, Stale stale) {
    if (!folder.ok()) {
        return;
    }
    const int listed = ::dup(folder.fd());
    if (listed < 0) {
        return;
    }
    DIR* d = ::fdopendir(listed);
    if (d == nullptr) {
        ::close(listed);
        return;
    }
    ::rewinddir(d);
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(d)) {
        const std::string_view name(entry->d_name);
        if (stale(name)) {
            names.emplace_back(name);
        }
    }
    ::closedir(d);
    for (const std::string& name : names) {
        struct stat st {};
        if (::fstatat(folder.fd(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISDIR(st.st_mode)) {
            ::unlinkat(folder.fd(), name.c_str(), 0);
        }
    }
}

}  // namespace

void RemoveStaleTemporaries(const SaveFile& save) {
    const std::string& path = save.path();
    const FolderRef here = OpenFolder(&save.folders(), DirectoryOf(path));
    // Earlier versions of the game wrote every save through `<save>.tmp` itself, and then through
    // `<save>.tmp.<pid>.<random>`.
    const std::string earlier = NameOf(path) + std::string(kTemporaryInfix);
    const std::string prefix = earlier + ".";
    RemoveIn(here, [&](std::string_view name) {
        return IsTemporaryName(name) || name == earlier ||
               (name.starts_with(prefix) && IsTemporarySuffix(name.substr(prefix.size())));
    });
    // A save that is a link to a save in a folder this run holds as well: a killed save left its
    // temporary file there, beside the target.
    struct stat st {};
    if (!here.ok() || ::fstatat(here.fd(), NameOf(path).c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(st.st_mode)) {
        return;
    }
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (resolved == nullptr) {
        return;
    }
    const std::string there = DirectoryOf(resolved);
    std::free(resolved);
    if (there != DirectoryOf(path) && save.folders().IsHeld(there)) {
        RemoveIn(OpenFolder(&save.folders(), there), [](std::string_view name) { return IsTemporaryName(name); });
    }
}

}  // namespace qr
