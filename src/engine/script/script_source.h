// Reading a script's text, bounded: a script is at most 16 MiB and a line at most 4 KiB, so a
// hostile or mistaken file (a FIFO of zeros, one endless line) ends in a clear error before the
// launch instead of a launch that holds the whole file in memory. Used by ScriptRunner's Load*.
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

// Reads all of `in` into `text`, but never more than kLargestScriptBytes + 1 bytes. Returns an
// empty string, or what is wrong ("the script is larger than 16 MiB", a read error).
[[nodiscard]] std::string ReadScript(std::istream& in, std::string& text);
// The same check for a script already in memory.
[[nodiscard]] std::string CheckScriptSize(std::string_view text);

}  // namespace qr::script
