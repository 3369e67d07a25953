// The kill test's journal reader: what it makes of a journal a kill has cut into.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "soak/save_journal.h"

namespace qr::test {
namespace {

std::string Entry(const std::string& bytes) { return "QRJOURNAL " + std::to_string(bytes.size()) + "\n" + bytes + "\n"; }

struct Journal {
    const char* name;
    std::string text;
    std::vector<std::string> entries;
};

void PrintTo(const Journal& j, std::ostream* os) { *os << j.name; }

class JournalReader : public ::testing::TestWithParam<Journal> {};

TEST_P(JournalReader, KeepsEveryWholeEntryAndSkipsTornOnes) { EXPECT_EQ(ParseJournal(GetParam().text), GetParam().entries); }

const std::string kFirst = std::string("\x00\x01", 2) + "{\"coins\":1}\x0b";
const std::string kSecond = "{\"coins\":22}\nwith a newline";
const std::string kThird = "third";

INSTANTIATE_TEST_SUITE_P(
    Journals, JournalReader,
    ::testing::Values(
        Journal{"Empty", "", {}}, Journal{"Whole", Entry(kFirst) + Entry(kSecond) + Entry(kThird), {kFirst, kSecond, kThird}},
        Journal{"TornLast", Entry(kFirst) + Entry(kSecond).substr(0, 20), {kFirst}},
        // A kill in the middle of an append, then the next run's saves right behind the torn bytes.
        Journal{"TornInTheMiddle", Entry(kFirst) + Entry(kSecond).substr(0, 20) + Entry(kThird), {kFirst, kThird}},
        Journal{"TornInsideTheHeader", Entry(kFirst) + "QRJOUR" + Entry(kThird), {kFirst, kThird}},
        Journal{"TornRightAfterTheSize", Entry(kFirst) + "QRJOURNAL 27" + Entry(kThird), {kFirst, kThird}},
        Journal{"TornMissingOnlyTheNewline", Entry(kSecond).substr(0, Entry(kSecond).size() - 1) + Entry(kThird), {kThird}}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
}  // namespace qr::test
