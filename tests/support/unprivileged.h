// Running part of a test as a user without privileges. Permissions (an unreadable file, a
// read-only folder) stop nobody who runs as root, and CI runs the tests as root: such a test hands
// its scratch folder to an ordinary user and runs the part that must meet the permission as that
// user. Run by an ordinary user, the test simply runs it as itself.
#pragma once

#include <grp.h>
#include <pwd.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>

#include "support/in_child.h"

namespace qr::test {

struct UnprivilegedUser {
    bool switches = false;  // true: the test runs as root and the part runs as uid/gid
    int uid = -1;
    int gid = -1;
    std::string error;  // set when root found no user to switch to
};

// Who the unprivileged part runs as: "nobody" for root, the test's own user otherwise.
[[nodiscard]] inline UnprivilegedUser FindUnprivilegedUser() {
    UnprivilegedUser user;
    if (::geteuid() != 0) {
        return user;
    }
    const passwd* pw = ::getpwnam("nobody");
    if (pw == nullptr || pw->pw_uid == 0) {
        user.error = "running as root, and there is no user \"nobody\" to run the unprivileged part as";
        return user;
    }
    user.switches = true;
    user.uid = static_cast<int>(pw->pw_uid);
    user.gid = static_cast<int>(pw->pw_gid);
    return user;
}

// Gives `dir` and everything in it to the user (nothing to do when there is no switch).
inline void HandOver(const std::filesystem::path& dir, const UnprivilegedUser& user) {
    if (!user.switches) {
        return;
    }
    std::error_code ec;
    (void)::lchown(dir.c_str(), static_cast<uid_t>(user.uid), static_cast<gid_t>(user.gid));
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir, ec)) {
        (void)::lchown(entry.path().c_str(), static_cast<uid_t>(user.uid), static_cast<gid_t>(user.gid));
    }
}

// Runs `body` in a child process as the user. `report` is what the body wants the test to see
// (one line per log line, say); the child's exit status is what the body returns, 125 if the
// privileges could not be given up.
struct UnprivilegedRun {
    int status = -1;
    std::string report;
};

[[nodiscard]] inline UnprivilegedRun RunUnprivileged(const UnprivilegedUser& user,
                                                     const std::function<int(std::string& report)>& body) {
    const ChildRun child = RunInChild([&](std::string& report) {
        if (user.switches && (::setgroups(0, nullptr) != 0 || ::setgid(static_cast<gid_t>(user.gid)) != 0 ||
                              ::setuid(static_cast<uid_t>(user.uid)) != 0 || ::geteuid() == 0)) {
            return 125;
        }
        return body(report);
    });
    return UnprivilegedRun{child.status, child.report};
}

}  // namespace qr::test
