#include "engine/script/script_source.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <iostream>
#include <istream>

namespace qr::script {

namespace {
constexpr std::size_t kReadChunk = 64 * 1024;
}  // namespace

std::string CheckScriptSize(std::string_view text) {
    if (text.size() > kLargestScriptBytes) {
        return "the script is larger than 16 MiB";
    }
    return {};
}

std::string ReadScript(std::istream& in, std::string& text) {
    text.clear();
    // One byte past the bound is enough to know the script is too large.
    while (text.size() <= kLargestScriptBytes && in) {
        const std::size_t want = std::min(kReadChunk, kLargestScriptBytes + 1 - text.size());
        const std::size_t had = text.size();
        text.resize(had + want);
        in.read(text.data() + had, static_cast<std::streamsize>(want));
        text.resize(had + static_cast<std::size_t>(in.gcount()));
    }
    if (in.bad()) {
        text.clear();
        return "reading the script failed";
    }
    if (std::string error = CheckScriptSize(text); !error.empty()) {
        text.clear();
        text.shrink_to_fit();
        return error;
    }
    return {};
}

std::string ReadScriptFile(const std::string& path, std::string& text) {
    text.clear();
    if (path == "-") {
        return ReadScript(std::cin, text);
    }
    // O_NONBLOCK: opening a FIFO for reading waits for a writer otherwise, for ever if none comes.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return "cannot read " + path + " (" + std::strerror(errno) + ")";
    }
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISFIFO(st.st_mode)) {
        // A FIFO that has never had a writer shows nothing to poll(); one that is written to, or
        // whose writer has come and gone, shows input or its end.
        pollfd p{fd, POLLIN, 0};
        int ready = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kFifoWriterWaitSeconds);
        do {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            ready = ::poll(&p, 1, static_cast<int>(std::max<long long>(left.count(), 0)));
        } while (ready < 0 && errno == EINTR);
        if (ready <= 0) {
            ::close(fd);
            return "cannot read " + path + ": a FIFO that no program wrote to within " + std::to_string(kFifoWriterWaitSeconds) +
                   " seconds";
        }
    }
    // From here on the reads may wait, as for any file: a writer is there, or the file is one.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    while (text.size() <= kLargestScriptBytes) {
        const std::size_t had = text.size();
        text.resize(had + std::min(kReadChunk, kLargestScriptBytes + 1 - had));
        const ssize_t n = ::read(fd, text.data() + had, text.size() - had);
        if (n < 0 && errno == EINTR) {
            text.resize(had);
            continue;
        }
        if (n < 0) {
            text.clear();
            ::close(fd);
            return "reading the script failed";
        }
        text.resize(had + static_cast<std::size_t>(n));
        if (n == 0) {
            break;
        }
    }
    ::close(fd);
    if (std::string error = CheckScriptSize(text); !error.empty()) {
        text.clear();
        text.shrink_to_fit();
        return error;
    }
    return {};
}

}  // namespace qr::script
