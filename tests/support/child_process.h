// Running the game binary (or valgrind with it) from a test: start it with extra environment
// variables and its output sent to files, kill it, wait for it, read what it printed. Used by the
// bot's tests and the soak and kill tests, which all need the real process: a leak checker, a
// SIGKILL or a second launch only mean something on a process of its own.
#pragma once

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace qr::test {

[[nodiscard]] inline std::string ReadTextFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

[[nodiscard]] inline std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

class ChildProcess {
public:
    struct Exit {
        bool exited = false;  // ended by itself, with `code`
        int code = -1;
        bool signaled = false;  // killed, by `signal`
        int signal = 0;
    };

    ChildProcess() = default;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            (void)Wait();
        }
    }

    // Starts argv[0] (a path) with `extraEnv` on top of this process's environment, standard input
    // from /dev/null, standard output and error into the files given. False if it could not start.
    // With `uid` and `gid` set (not -1), the child gives up every privilege and becomes that user
    // before it runs the command; if it cannot, it ends with status 125.
    bool Start(const std::vector<std::string>& argv, const std::map<std::string, std::string>& extraEnv,
               const std::string& outPath, const std::string& errPath, int uid = -1, int gid = -1) {
        std::vector<std::string> env;
        for (char** e = ::environ; e != nullptr && *e != nullptr; ++e) {
            const std::string entry(*e);
            if (extraEnv.count(entry.substr(0, entry.find('='))) == 0) {
                env.push_back(entry);
            }
        }
        for (const auto& [name, value] : extraEnv) {
            env.push_back(name + "=" + value);
        }
        std::vector<char*> argp;
        for (const std::string& a : argv) {
            argp.push_back(const_cast<char*>(a.c_str()));
        }
        argp.push_back(nullptr);
        std::vector<char*> envp;
        for (const std::string& e : env) {
            envp.push_back(const_cast<char*>(e.c_str()));
        }
        envp.push_back(nullptr);

        const pid_t pid = ::fork();
        if (pid < 0) {
            return false;
        }
        if (pid == 0) {
            // Only async-signal-safe calls from here on: the test process may have threads.
            const int in = ::open("/dev/null", O_RDONLY);
            const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (in < 0 || out < 0 || err < 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0) {
                ::_exit(126);
            }
            if (uid >= 0 && (::setgroups(0, nullptr) != 0 || ::setgid(static_cast<gid_t>(gid)) != 0 ||
                             ::setuid(static_cast<uid_t>(uid)) != 0 || ::geteuid() != static_cast<uid_t>(uid))) {
                ::_exit(125);
            }
            ::execve(argp[0], argp.data(), envp.data());
            ::_exit(127);
        }
        pid_ = pid;
        return true;
    }

    void Kill() const { Signal(SIGKILL); }
    // SIGSTOP and SIGCONT hold a running game still and let it go on, for a test that changes the
    // folder under it at a moment of its choosing.
    void Signal(int signal) const {
        if (pid_ > 0) {
            ::kill(pid_, signal);
        }
    }

    Exit Wait() {
        Exit result;
        if (pid_ <= 0) {
            return result;
        }
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0) {
        }
        pid_ = -1;
        if (WIFEXITED(status)) {
            result.exited = true;
            result.code = WEXITSTATUS(status);
        } else if (WIFSIGNALED(status)) {
            result.signaled = true;
            result.signal = WTERMSIG(status);
        }
        return result;
    }

private:
    pid_t pid_ = -1;
};

// Runs a command to its end. `status` is the exit code, or 128 + the signal that ended it.
struct CommandResult {
    int status = -1;
    std::string out;
    std::string err;
};

[[nodiscard]] inline CommandResult RunCommand(const std::vector<std::string>& argv, const std::string& scratchDir,
                                              const std::map<std::string, std::string>& extraEnv = {}, int uid = -1,
                                              int gid = -1) {
    CommandResult result;
    const std::string outPath = scratchDir + "/command.out";
    const std::string errPath = scratchDir + "/command.err";
    ChildProcess child;
    if (!child.Start(argv, extraEnv, outPath, errPath, uid, gid)) {
        result.err = "could not start " + argv.front();
        return result;
    }
    const ChildProcess::Exit exit = child.Wait();
    result.status = exit.exited ? exit.code : 128 + exit.signal;
    result.out = ReadTextFile(outPath);
    result.err = ReadTextFile(errPath);
    return result;
}

}  // namespace qr::test
