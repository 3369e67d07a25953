// Reading a script's text, bounded: a script is at most 16 MiB and a line at most 4 KiB, so a
// hostile or mistaken file (a FIFO of zeros, one endless line) ends in a clear error before the
// launch instead of a launch that holds the whole file in memory; a FIFO nobody writes to ends in
// an error too. Used by ScriptRunner's Load*, and by main(), which reads the script before it
// locks the data directory.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <string>
#include <string_view>

namespace qr::script {

inline constexpr std::size_t kLargestScriptBytes = std::size_t{16} * 1024 * 1024;
inline constexpr std::size_t kLongestLineBytes = 4096;
// How much of an over-long line an error message quotes.
inline constexpr std::size_t kQuotedLineBytes = 80;

// How long a script that is a FIFO may wait for the program that writes it: its first bytes (or
// its end) must come within this time, or the script is refused.
inline constexpr int kFifoWriterWaitSeconds = 5;

// Reads the script at `path` (`-`: standard input) into `text`, as ReadScript does. The file is
// opened without waiting for anything: a FIFO that no program writes to is refused once
// kFifoWriterWaitSeconds have passed, instead of holding the game for ever. Returns an empty
// string, or what is wrong ("cannot read PATH", with the reason where there is one).
[[nodiscard]] std::string ReadScriptFile(const std::string& path, std::string& text);

// Reads all of `in` into `text`, but never more than kLargestScriptBytes + 1 bytes. Returns an
// empty string, or what is wrong ("the script is larger than 16 MiB", a read error).
[[nodiscard]] std::string ReadScript(std::istream& in, std::string& text);
// The same check for a script already in memory.
[[nodiscard]] std::string CheckScriptSize(std::string_view text);

}  // namespace qr::script
