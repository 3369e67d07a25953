// The command-line helpers: printing a save file's text and packing a JSON text into a save file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <sstream>
#include <thread>

#include "state/save_file.h"
#include "state/save_json.h"
#include "state/save_load.h"
#include "state/save_stream.h"
#include "state/save_tool.h"
#include "state_test_util.h"
#include "support/game_harness.h"

namespace qr {
namespace {

// Runs PrintSaveFile and WriteSaveFile on files in a temporary directory and checks the return
// value, 0 for done and 1 for refused, against what reached the streams and the disk. The fixture
// gives each test its own directory and two string streams to catch output and errors. The tests
// cover printing, packing and the round trip between them, then texts and targets that the pack
// must refuse, a FIFO that must not block the print, and a destination that cannot be written.
class SaveTool : public ::testing::Test {
protected:
    // Joins without a separator, so it relies on dir.str() ending in a slash.
    [[nodiscard]] std::string at(const std::string& name) const { return dir.str() + name; }

    test::TempDir dir;
    std::ostringstream out;
    std::ostringstream err;
};

TEST_F(SaveTool, PrintsTheTextOfASave) {
    ASSERT_TRUE(WriteRecord(test::PlayedRecord(), at("progress.sav"), [](std::string_view) {}));
    EXPECT_EQ(PrintSaveFile(at("progress.sav"), out, err), 0);
    EXPECT_EQ(out.str(), RecordToJson(test::PlayedRecord()) + "\n");
    EXPECT_TRUE(err.str().empty());
}

// The rows fail for different reasons: no file, no bytes, bytes that are not a stream, and a
// well-formed stream whose text is an array and not an object.
TEST_F(SaveTool, PrintRefusesWhatItCannotDecode) {
    test::WriteText(at("empty.sav"), "");
    test::WriteText(at("text.sav"), "{\"coins\":5}");
    test::WriteAll(at("array.sav"), EncodeStream("[1]"));
    for (const char* name : {"missing.sav", "empty.sav", "text.sav", "array.sav"}) {
        // The rows share the streams, so an earlier row's message must go before the next one's
        // lines are counted.
        out.str("");
        err.str("");
        EXPECT_EQ(PrintSaveFile(at(name), out, err), 1) << name;
        const std::string message = err.str();
        EXPECT_NE(message.find(name), std::string::npos) << message;
        EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
    }
}

TEST_F(SaveTool, PacksAJsonTextThatTheGameLoads) {
    test::WriteText(at("in.json"), "\n  {\"coins\": 42, \"music\": 0.5}\n\n");
    EXPECT_EQ(WriteSaveFile(at("in.json"), at("out.sav"), err), 0) << err.str();
    EXPECT_EQ(test::ReadAll(at("out.sav")), EncodeStream("{\"coins\": 42, \"music\": 0.5}"));

    SaveSystem r;
    std::vector<std::string> lines;
    SaveFile save(at("out.sav"));
    MenuLoad(r, save, kThemeColors[2], [&](std::string_view l) { lines.emplace_back(l); });
    EXPECT_EQ(r.coins, 42);
    EXPECT_EQ(r.music, 0.5f);
}

// The print ends with a newline that is not in the save; the pack has to drop it for the two files
// to match.
TEST_F(SaveTool, PrintedTextPacksBackToTheSameFile) {
    ASSERT_TRUE(WriteRecord(test::PlayedRecord(), at("a.sav"), [](std::string_view) {}));
    ASSERT_EQ(PrintSaveFile(at("a.sav"), out, err), 0);
    test::WriteText(at("a.json"), out.str());
    ASSERT_EQ(WriteSaveFile(at("a.json"), at("b.sav"), err), 0) << err.str();
    EXPECT_EQ(test::ReadAll(at("b.sav")), test::ReadAll(at("a.sav")));
}

TEST_F(SaveTool, PackRefusesWhatIsNotOneJsonObject) {
    test::WriteText(at("array.json"), "[1,2]");
    test::WriteText(at("broken.json"), "{\"coins\":");
    test::WriteText(at("two.json"), "{} {}");
    // 0xFC alone is a Latin-1 letter and not valid UTF-8.
    test::WriteText(at("latin1.json"), "{\"name\":\"Zimmer \xFC\"}");
    test::WriteText(at("blank.json"), "  \n");
    for (const char* name : {"missing.json", "array.json", "broken.json", "two.json", "latin1.json", "blank.json"}) {
        err.str("");
        EXPECT_EQ(WriteSaveFile(at(name), at("out.sav"), err), 1) << name;
        EXPECT_FALSE(err.str().empty()) << name;
        EXPECT_FALSE(std::filesystem::exists(at("out.sav"))) << name;
    }
}

// A link planted at the very name the pack gives its temporary file is the fault shim's test
// (LinkAtTheTemporaryName/SaveTool in save_fault_injection_test.cpp); what was left at the names
// of other temporaries is never in the way.
TEST_F(SaveTool, PackIsNotHinderedByLeftoverTemporaries) {
    test::WriteText(at("in.json"), "{\"coins\":5}");
    test::WriteText(at("victim"), "precious");
    // Opening either name for writing would follow the link and overwrite victim, which must still
    // read "precious" afterwards.
    for (const char* name : {"out.sav.tmp", "out.sav.tmp.1.0000000000000001"}) {
        std::filesystem::create_symlink(at("victim"), at(name));
    }
    std::filesystem::create_directory(at("out.sav.tmp.2"));
    EXPECT_EQ(WriteSaveFile(at("in.json"), at("out.sav"), err), 0) << err.str();
    EXPECT_EQ(test::ReadAll(at("victim")), test::Bytes("precious"));
    EXPECT_FALSE(std::filesystem::is_symlink(at("out.sav")));
    EXPECT_EQ(test::ReadAll(at("out.sav")), EncodeStream("{\"coins\":5}"));
}

// OUT a link to a save: the pack replaces the save the link leads to, beside it, and the link
// stays the link it was (a player keeps the save elsewhere and links it in).
struct LinkedOut {
    const char* name;
    const char* linkText;  // what link.sav holds, relative to the scratch folder
    const char* saveAt;    // where the save it leads to lies
};

void PrintTo(const LinkedOut& c, std::ostream* os) { *os << c.name; }

const LinkedOut kLinkedOuts[] = {
    {"BesideIt", "real.sav", "real.sav"},
    {"IntoAnotherFolder", "elsewhere/real.sav", "elsewhere/real.sav"},
    {"ThroughASecondLink", "hop.sav", "elsewhere/real.sav"},
};

class PackThroughALink : public SaveTool, public ::testing::WithParamInterface<LinkedOut> {};

TEST_P(PackThroughALink, ReplacesTheSaveItLeadsToAndKeepsTheLink) {
    const LinkedOut& c = GetParam();
    std::filesystem::create_directories(at("elsewhere"));
    ASSERT_TRUE(WriteRecord(test::PlayedRecord(), at(c.saveAt), [](std::string_view) {}));
    if (std::string(c.linkText) == "hop.sav") {
        std::filesystem::create_symlink(c.saveAt, at("hop.sav"));
    }
    std::filesystem::create_symlink(c.linkText, at("link.sav"));
    test::WriteText(at("in.json"), "{\"coins\":77}");

    EXPECT_EQ(WriteSaveFile(at("in.json"), at("link.sav"), err), 0) << err.str();
    EXPECT_EQ(test::ReadAll(at(c.saveAt)), EncodeStream("{\"coins\":77}")) << "the save the link leads to was not written";
    ASSERT_TRUE(std::filesystem::is_symlink(at("link.sav"))) << "the link was replaced by a file";
    EXPECT_EQ(std::filesystem::read_symlink(at("link.sav")).string(), c.linkText);
    EXPECT_EQ(test::LoadedFrom(at("link.sav")).coins, 77);
    for (const char* folder : {"", "elsewhere"}) {
        for (const auto& entry : std::filesystem::directory_iterator(at(folder))) {
            EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << "left " << entry.path();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Links, PackThroughALink, ::testing::ValuesIn(kLinkedOuts),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// What stands at OUT decides whether the pack may write there: a regular file (or a link to one)
// is replaced, a new name made; anything else is refused as it is, and nothing is made.
struct PackTarget {
    const char* name;
    std::function<void(const std::string& out, const std::string& dir)> plant;
    const char* says;  // the refusal names what is there
    bool needsRoot;    // a device node takes root to make
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name instead of its raw
// bytes.
void PrintTo(const PackTarget& t, std::ostream* os) { *os << t.name; }

const PackTarget kRefusedTargets[] = {
    {"CharacterDevice",
     [](const std::string& out, const std::string&) {
         ASSERT_EQ(::mknod(out.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);  // a /dev/null of its own
     },
     "is a character device, not a regular file", true},
    {"Fifo", [](const std::string& out, const std::string&) { ASSERT_EQ(::mkfifo(out.c_str(), 0644), 0); },
     "is a FIFO, not a regular file", false},
    {"DanglingLink",
     [](const std::string& out, const std::string& dir) { std::filesystem::create_symlink(dir + "nowhere/made.sav", out); },
     "is a link to nothing", false},
    {"LinkToAFifo",
     [](const std::string& out, const std::string& dir) {
         ASSERT_EQ(::mkfifo((dir + "fifo").c_str(), 0644), 0);
         std::filesystem::create_symlink(dir + "fifo", out);
     },
     "is a link to a FIFO, not a regular file", false},
};

// Adds the parameter through WithParamInterface, because TestWithParam would bring in a second
// ::testing::Test base beside the fixture's.
class PackRefuses : public SaveTool, public ::testing::WithParamInterface<PackTarget> {};

TEST_P(PackRefuses, WhatIsNoRegularFileAndLeavesItAsItWas) {
    if (GetParam().needsRoot && ::geteuid() != 0) {
        GTEST_SKIP() << "making a device node takes root";
    }
    test::WriteText(at("in.json"), "{\"coins\":5}");
    const std::string target = at("out");
    GetParam().plant(target, dir.str());
    // A failed ASSERT inside plant leaves only that function, so the test has to stop here itself.
    if (HasFatalFailure()) {
        return;
    }
    struct stat before {};
    // lstat looks at the link itself; stat would fail on the dangling link and describe the FIFO
    // behind the other one.
    ASSERT_EQ(::lstat(target.c_str(), &before), 0);

    EXPECT_EQ(WriteSaveFile(at("in.json"), target, err), 1);
    const std::string message = err.str();
    EXPECT_NE(message.find(GetParam().says), std::string::npos) << message;
    EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
    struct stat after {};
    ASSERT_EQ(::lstat(target.c_str(), &after), 0);
    // A new file renamed over the target would have another inode number.
    EXPECT_EQ(after.st_ino, before.st_ino) << "OUT was replaced";
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_FALSE(std::filesystem::exists(at("nowhere"))) << "something was made through the link";
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, PackRefuses, ::testing::ValuesIn(kRefusedTargets),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST_F(SaveTool, PrintRefusesAFifoWithoutWaitingForAWriter) {
    ASSERT_EQ(::mkfifo(at("fifo.sav").c_str(), 0644), 0);
    // Should the print wait for a writer after all, one comes after two seconds and goes, so that
    // the test fails rather than hangs.
    std::thread unblock([fifo = at("fifo.sav")] {
        std::this_thread::sleep_for(std::chrono::seconds(2));
        // Without O_NONBLOCK this open would itself wait for a reader when the print has already
        // returned, and the join would hang. With it the open fails at once if nobody reads.
        const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) {
            ::close(fd);
        }
    });
    const auto start = std::chrono::steady_clock::now();
    // The checks from here to the join are EXPECT and not ASSERT, since returning early would
    // destroy a joinable thread and end the program.
    EXPECT_EQ(PrintSaveFile(at("fifo.sav"), out, err), 1);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2)) << "it waited for a writer";
    EXPECT_NE(err.str().find("a FIFO, not a regular file"), std::string::npos) << err.str();
    unblock.join();
}

TEST_F(SaveTool, PackReportsAnUnwritableDestination) {
    test::WriteText(at("in.json"), "{}");
    test::WriteText(at("blocked"), "x");
    // A regular file in the place of a directory breaks the path even for root, whom permission
    // bits would not stop.
    EXPECT_EQ(WriteSaveFile(at("in.json"), at("blocked/out.sav"), err), 1);
    EXPECT_NE(err.str().find("cannot write save file"), std::string::npos) << err.str();
}

}  // namespace
}  // namespace qr
