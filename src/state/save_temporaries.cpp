// The temporary files a killed save left behind (`<save>.tmp*`, see save_write.cpp), removed at
// launch, when only one copy of the game runs on the data directory and nothing else can be
// writing one.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <string_view>
#include <vector>

#include "state/save_file.h"
#include "state/save_file_names.h"
#include "state/save_write.h"

namespace qr {

namespace {

using save_detail::DirectoryOf;
using save_detail::NameOf;

// Temporary files a killed save left behind, beside `file`: every name that starts with
// `<file>.tmp`. Links are removed as links; a directory of that name is not the game's and stays.
void RemoveTemporariesBeside(const std::string& file) {
    const std::string dir = DirectoryOf(file);
    const std::string prefix = NameOf(file) + std::string(kTemporaryInfix);
    DIR* d = ::opendir(dir.c_str());
    if (d == nullptr) {
        return;
    }
    const int dfd = ::dirfd(d);
    std::vector<std::string> stale;
    while (const dirent* entry = ::readdir(d)) {
        const std::string_view name(entry->d_name);
        if (name.starts_with(prefix)) {
            stale.emplace_back(name);
        }
    }
    for (const std::string& name : stale) {
        struct stat st {};
        if (::fstatat(dfd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISDIR(st.st_mode)) {
            ::unlinkat(dfd, name.c_str(), 0);
        }
    }
    ::closedir(d);
}

}  // namespace

void RemoveStaleTemporaries(const std::string& path) {
    RemoveTemporariesBeside(path);
    const save_detail::WriteTarget target = save_detail::TargetOf(path);
    if (target.path != path) {
        RemoveTemporariesBeside(target.path);
    }
}

}  // namespace qr
