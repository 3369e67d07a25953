// Running a piece of a test in a forked child: for code that must not take the test process down
// with it (a load that never ends or eats memory), or that must run with other rights or limits
// (as `nobody`, with the file handles used up). What the body writes into `report` comes back
// through a pipe; its return value is the child's exit status.
#pragma once

#include <poll.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <functional>
#include <string>

#include "support/child_process.h"

namespace qr::test {

struct ChildRun {
    bool started = false;
    bool killed = false;  // past its time or its memory
    int status = -1;      // exit status, or 128 + the signal that ended it
    std::string report;
};

// A child that has not finished after `limit`, or whose resident memory passes `rssLimitKiB`
// (0: no limit), is killed.
[[nodiscard]] inline ChildRun RunInChild(const std::function<int(std::string& report)>& body,
                                         std::chrono::milliseconds limit = std::chrono::seconds(60), long long rssLimitKiB = 0) {
    ChildRun run;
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
        std::string report;
        const int status = body(report);
        for (std::size_t at = 0; at < report.size();) {
            const ssize_t n = ::write(channel[1], report.data() + at, report.size() - at);
            if (n <= 0) {
                break;
            }
            at += static_cast<std::size_t>(n);
        }
        ::_exit(status);
    }
    run.started = true;
    ::close(channel[1]);
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        pollfd p{channel[0], POLLIN, 0};
        if (::poll(&p, 1, 50) > 0) {
            char buffer[4096];
            const ssize_t n = ::read(channel[0], buffer, sizeof buffer);
            if (n > 0) {
                run.report.append(buffer, static_cast<std::size_t>(n));
                continue;
            }
            if (n < 0 && errno == EINTR) {
                continue;
            }
            break;
        }
        bool runaway = false;
        if (rssLimitKiB > 0) {
            const std::string status = ReadTextFile("/proc/" + std::to_string(child) + "/status");
            const auto rss = status.find("VmRSS:");
            runaway = rss != std::string::npos && std::stoll(status.substr(rss + 6)) > rssLimitKiB;
        }
        if (runaway || std::chrono::steady_clock::now() > deadline) {
            ::kill(child, SIGKILL);
            run.killed = true;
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
