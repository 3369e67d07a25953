// Reading the journal the kill test's shim writes (save_journal_preload.c): one entry per save the
// game put in place, "QRJOURNAL <size>\n", the bytes, "\n".
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace qr::test {

inline const std::string kJournalTag = "QRJOURNAL ";

// The whole entries, oldest first. A kill during an append leaves a torn entry (a short header or
// body) with the next run's entries right behind it: the torn one is skipped and reading goes on at
// the next header, so one unlucky kill does not hide every save after it.
[[nodiscard]] inline std::vector<std::string> ParseJournal(const std::string& text) {
    // The shim's bytes never hold the tag, so a tag always starts an entry (the one after a torn
    // entry follows its last byte directly, with no newline in between).
    const std::string& kTag = kJournalTag;
    std::vector<std::string> entries;
    std::size_t at = text.find(kTag);
    while (at != std::string::npos && at < text.size()) {
        const std::size_t lineEnd = text.find('\n', at);
        const std::size_t digitsAt = at + kTag.size();
        const std::string digits = lineEnd == std::string::npos ? "" : text.substr(digitsAt, lineEnd - digitsAt);
        if (!digits.empty() && digits.size() <= 18 && digits.find_first_not_of("0123456789") == std::string::npos) {
            const std::size_t body = lineEnd + 1;
            const std::size_t end = body + std::stoull(digits);  // where the closing '\n' belongs
            // Whole: the promised bytes and the closing newline, and no tag among them (a torn
            // entry's size reaches into the entries behind it).
            if (end < text.size() && text[end] == '\n' && text.find(kTag, body) > end) {
                entries.push_back(text.substr(body, end - body));
                at = text.find(kTag, end + 1);
                continue;
            }
        }
        at = text.find(kTag, at + 1);
    }
    return entries;
}

}  // namespace qr::test
