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

namespace qr::test {

struct UnprivilegedUser {
    bool switches = false;  // true: the test runs as root and the part runs as uid/gid
    int uid = -1;
    int gid = -1;
    std::string error;      // set when root found no user to switch to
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
    UnprivilegedRun run;
    int channel[2] = {-1, -1};
    if (::pipe(channel) != 0) {
        return run;
    }
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(channel[0]);
        ::close(channel[1]);
        return run;
    }
    if (child == 0) {
        ::close(channel[0]);
        if (user.switches && (::setgroups(0, nullptr) != 0 || ::setgid(static_cast<gid_t>(user.gid)) != 0 ||
                              ::setuid(static_cast<uid_t>(user.uid)) != 0 || ::geteuid() == 0)) {
            ::_exit(125);
        }
        std::string report;
        const int status = body(report);
        const char* at = report.data();
        std::size_t left = report.size();
        while (left > 0) {
            const ssize_t n = ::write(channel[1], at, left);
            if (n <= 0) {
                break;
            }
            at += n;
            left -= static_cast<std::size_t>(n);
        }
        ::_exit(status);
    }
    ::close(channel[1]);
    char buffer[4096];
    for (ssize_t n; (n = ::read(channel[0], buffer, sizeof buffer)) != 0;) {
        if (n > 0) {
            run.report.append(buffer, static_cast<std::size_t>(n));
        } else if (errno != EINTR) {
            break;
        }
    }
    ::close(channel[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
}

}  // namespace qr::test
