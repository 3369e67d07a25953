#include "app/desktop/documents_shelf.h"

#include <sys/stat.h>

#include <fstream>
#include <string_view>

#include "state/save_write.h"

namespace qr::desktop {

namespace {

[[nodiscard]] bool IsFolder(const std::string& path) {
    struct stat st {};
    return !path.empty() && path[0] == '/' && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

[[nodiscard]] std::string WithoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    return path;
}

[[nodiscard]] std::string Env(const EnvLookup& getEnv, const char* name) {
    const char* value = getEnv(name);
    return value != nullptr ? value : "";
}

// The XDG_DOCUMENTS_DIR line of a user-dirs.dirs file: XDG_DOCUMENTS_DIR="$HOME/Documents", the
// value either absolute or under $HOME (the only forms the file's own rules allow).
[[nodiscard]] std::string FromUserDirs(const std::string& file, const std::string& home) {
    std::ifstream in(file);
    constexpr std::string_view kKey = "XDG_DOCUMENTS_DIR=";
    for (std::string line; std::getline(in, line);) {
        const std::size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line.compare(start, kKey.size(), kKey) != 0) {
            continue;
        }
        std::string value = line.substr(start + kKey.size());
        while (!value.empty() && (value.back() == ' ' || value.back() == '\t' || value.back() == '\r')) {
            value.pop_back();
        }
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
            value = value.substr(1, value.size() - 2);
        }
        if (value.starts_with("$HOME")) {
            value = home.empty() ? "" : home + value.substr(5);
        }
        return value;
    }
    return "";
}

}  // namespace

std::optional<std::string> DocumentsFolder(const EnvLookup& getEnv) {
    const std::string home = WithoutTrailingSlashes(Env(getEnv, "HOME"));
    if (const std::string xdg = Env(getEnv, "XDG_DOCUMENTS_DIR"); IsFolder(xdg)) {
        return WithoutTrailingSlashes(xdg);
    }
    std::string config = Env(getEnv, "XDG_CONFIG_HOME");
    if (config.empty() || config[0] != '/') {
        config = home.empty() ? "" : home + "/.config";
    }
    if (!config.empty()) {
        if (const std::string fromFile = FromUserDirs(WithoutTrailingSlashes(config) + "/user-dirs.dirs", home);
            IsFolder(fromFile)) {
            return WithoutTrailingSlashes(fromFile);
        }
    }
    if (home.empty() || home[0] != '/') {
        return std::nullopt;
    }
    if (IsFolder(home + "/Documents")) {
        return home + "/Documents";
    }
    return home;
}

std::string FreeNameIn(const std::string& folder, const std::string& name) {
    const std::size_t dot = name.rfind('.');
    const std::string stem = dot == std::string::npos ? name : name.substr(0, dot);
    const std::string extension = dot == std::string::npos ? "" : name.substr(dot);
    std::string candidate = folder + "/" + name;
    for (int n = 2; n < 1000; ++n) {
        struct stat st {};
        if (::lstat(candidate.c_str(), &st) != 0) {
            return candidate;
        }
        candidate = folder + "/" + stem + "-" + std::to_string(n) + extension;
    }
    return candidate;
}

KeptCopy DocumentsShelf::Keep(const std::string& name, std::span<const std::uint8_t> bytes) {
    const std::optional<std::string> folder = DocumentsFolder(getEnv_);
    if (!folder) {
        return KeptCopy{false, "", "there is no home folder to put it in (HOME is not set)"};
    }
    const std::string path = FreeNameIn(*folder, name);
    std::string error;
    if (!WriteFileAtomically(path, bytes, error)) {
        return KeptCopy{false, "", error};
    }
    return KeptCopy{true, path, ""};
}

}  // namespace qr::desktop
