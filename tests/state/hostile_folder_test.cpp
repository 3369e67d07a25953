// The save file in a data directory someone else can write to, or that something odd was left in:
// one table, one row per thing found where the save or its temporary file should be. Each row
// runs a launch (the launch load, then a save of the record with a new purse) in a child process,
// so that a load that hangs or never stops reading fails its row instead of the whole test run,
// and then looks at what is on disk: the save, what was kept aside, and the files outside the data
// directory that a link pointed at.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "state/save_file.h"
#include "state_test_util.h"
#include "support/child_process.h"
#include "support/game_harness.h"
#include "support/in_child.h"

namespace qr {
namespace {

namespace fs = std::filesystem;
using test::PlayedRecord;

constexpr int kMarkerCoins = 4242;  // the purse the child saves after its launch load

// The data directory and a directory beside it, outside the data directory, for links to point at.
struct Folder {
    test::TempDir dir;
    Folder() {
        fs::create_directories(data());
        fs::create_directories(outside());
    }
    [[nodiscard]] std::string data() const { return dir.str() + "data/"; }
    [[nodiscard]] std::string outside() const { return dir.str() + "outside/"; }
    [[nodiscard]] std::string save() const { return data() + "progress.sav"; }
    void Store(const SaveSystem& r, const std::string& at) const {
        test::WriteAll(at, EncodeStream(RecordToJson(r)));
    }
};

struct LaunchOutcome {
    bool finished = false;               // the child reported back within the time limit
    std::vector<std::string> lines;      // the log of the load and the save
    std::string record;                  // the record's JSON text after the load (before the purse)
    long long bytesRead = -1;            // what the load read() in all (from /proc/self/io), or -1
};

long long BytesReadSoFar() {
    std::ifstream io("/proc/self/io");
    std::string key;
    long long value = 0;
    while (io >> key >> value) {
        if (key == "rchar:") {
            return value;
        }
    }
    return -1;
}

// The launch load of `save`, `between` (something done to the folder while the game runs), then
// the launch's save of the record with kMarkerCoins in the purse, in a child. A child that has not
// reported after `limit` is killed; so is one that grows past 1 GiB (a load reading without end).
LaunchOutcome LaunchInChild(const std::string& save, const std::function<void()>& between,
                            std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    const test::ChildRun child = test::RunInChild(
        [&](std::string& report) {
            const LogFn log = [&report](std::string_view line) {
                report += "line ";
                report += line;
                report += '\n';
            };
            SaveSystem record;
            const long long before = BytesReadSoFar();
            LaunchLoad(record, save, kThemeColors[kDefaultTheme], log);
            const long long after = BytesReadSoFar();
            report += "record " + RecordToJson(record) + "\n";
            report += "read " + std::to_string(before >= 0 && after >= 0 ? after - before : -1) + "\n";
            if (between) {
                between();
            }
            record.coins = kMarkerCoins;
            SaveToFileIfExists(record, save, log);
            report += "done\n";
            return 0;
        },
        limit, 1024LL * 1024);  // KiB

    LaunchOutcome outcome;
    for (const std::string& line : test::SplitLines(child.report)) {
        if (line.rfind("line ", 0) == 0) {
            outcome.lines.push_back(line.substr(5));
        } else if (line.rfind("record ", 0) == 0) {
            outcome.record = line.substr(7);
        } else if (line.rfind("read ", 0) == 0) {
            outcome.bytesRead = std::stoll(line.substr(5));
        } else if (line == "done") {
            outcome.finished = !child.killed && child.status == 0;
        }
    }
    return outcome;
}

[[nodiscard]] bool IsLink(const std::string& path) {
    std::error_code ec;
    return fs::is_symlink(fs::symlink_status(path, ec));
}
[[nodiscard]] fs::file_type TypeOf(const std::string& path) {
    std::error_code ec;
    return fs::symlink_status(path, ec).type();
}
[[nodiscard]] std::vector<std::string> NamesIn(const std::string& dir) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}
[[nodiscard]] unsigned ModeOf(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? (st.st_mode & 0777) : 0u;
}
[[nodiscard]] int Count(const std::vector<std::string>& lines, const std::string& part) {
    return static_cast<int>(
        std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; }));
}

// The save on disk is a plain file holding the record the child saved.
void ExpectTheSaveWasWritten(const Folder& f) {
    EXPECT_EQ(TypeOf(f.save()), fs::file_type::regular);
    EXPECT_EQ(test::LoadedFrom(f.save()).coins, kMarkerCoins) << "the launch's save did not land";
}

// Something that is no save file was found at the save's place: kept aside as it was (of the
// type given), one line says so, and the launch went on as for an empty file and saved.
void ExpectSetAside(const Folder& f, const LaunchOutcome& o, fs::file_type kept, const std::string& reason) {
    EXPECT_EQ(TypeOf(f.save() + ".corrupt"), kept);
    EXPECT_EQ(Count(o.lines, "save file unreadable ("), 1) << ::testing::PrintToString(o.lines);
    EXPECT_EQ(Count(o.lines, reason), 1) << ::testing::PrintToString(o.lines);
    EXPECT_EQ(Count(o.lines, "kept as progress.sav.corrupt"), 1) << ::testing::PrintToString(o.lines);
    ExpectTheSaveWasWritten(f);
}

struct HostileCase {
    const char* name;
    std::function<void(const Folder&)> plant;         // before the launch
    std::function<void(const Folder&)> duringTheRun;  // between the load and the save, or nothing
    std::function<void(const Folder&, const LaunchOutcome&)> check;
};

// A save long enough to matter: `row` holds `entries` true values, the rest is the played record.
std::vector<std::uint8_t> StreamWithLongRow(const std::string& row, std::size_t entries) {
    std::string text = RecordToJson(PlayedRecord());
    std::string values = "[";
    for (std::size_t i = 0; i < entries; ++i) {
        values += i == 0 ? "true" : ",true";
    }
    values += "]";
    const std::string member = "\"" + row + "\":";
    const auto at = text.find(member);
    const auto end = text.find(']', at);
    text.replace(at + member.size(), end + 1 - (at + member.size()), values);
    return EncodeStream(text);
}

void PlantLinkToVictim(const Folder& f, const std::string& at) {
    test::WriteText(f.outside() + "victim", "precious");
    fs::create_symlink(f.outside() + "victim", at);
}

void ExpectVictimUntouched(const Folder& f) {
    EXPECT_EQ(test::ReadTextFile(f.outside() + "victim"), "precious") << "written through a planted link";
    EXPECT_EQ(NamesIn(f.outside()), std::vector<std::string>{"victim"});
}

void ExpectModeKept(const Folder& f, unsigned mode) {
    ExpectTheSaveWasWritten(f);
    EXPECT_EQ(ModeOf(f.save()), mode);
}

void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.name; }

const HostileCase kCases[] = {
    {"LinkAtTheTemporaryName",
     [](const Folder& f) {
         f.Store(PlayedRecord(), f.save());
         PlantLinkToVictim(f, f.save() + ".tmp");
     },
     nullptr,
     [](const Folder& f, const LaunchOutcome&) {
         ExpectVictimUntouched(f);
         ExpectTheSaveWasWritten(f);
         EXPECT_EQ(NamesIn(f.data()), std::vector<std::string>{"progress.sav"}) << "the stale link is removed";
     }},
    {"LinkAtTheTemporaryNamePlantedWhileTheGameRuns",
     [](const Folder& f) { f.Store(PlayedRecord(), f.save()); },
     [](const Folder& f) { PlantLinkToVictim(f, f.save() + ".tmp"); },
     [](const Folder& f, const LaunchOutcome&) {
         ExpectVictimUntouched(f);
         ExpectTheSaveWasWritten(f);
         EXPECT_TRUE(IsLink(f.save() + ".tmp"));
     }},
    {"TemporaryNameIsADirectory",
     [](const Folder& f) {
         f.Store(PlayedRecord(), f.save());
         fs::create_directory(f.save() + ".tmp");
         test::WriteText(f.save() + ".tmp/inside", "keep me");
     },
     nullptr,
     [](const Folder& f, const LaunchOutcome& o) {
         ExpectTheSaveWasWritten(f);
         EXPECT_EQ(Count(o.lines, "not written"), 0) << ::testing::PrintToString(o.lines);
         EXPECT_EQ(test::ReadTextFile(f.save() + ".tmp/inside"), "keep me") << "not the game's to remove";
     }},
    {"StaleTemporariesOfEveryKind",
     [](const Folder& f) {
         f.Store(PlayedRecord(), f.save());
         test::WriteText(f.save() + ".tmp.123.0123456789abcdef", "half a save");
         ::mkfifo((f.save() + ".tmp.124.00000000000000ff").c_str(), 0644);
         PlantLinkToVictim(f, f.save() + ".tmp.125.fedcba9876543210");
         // Names the game never makes are somebody else's, however close.
         test::WriteText(f.save() + ".tmpx", "not the game's");
         test::WriteText(f.save() + ".tmp.126.fifo", "not the game's");
         test::WriteText(f.save() + ".tmp.127.0123456789ABCDEF", "not the game's");
         test::WriteText(f.data() + "notes.tmp", "not the game's");
     },
     nullptr,
     [](const Folder& f, const LaunchOutcome&) {
         ExpectVictimUntouched(f);
         ExpectTheSaveWasWritten(f);
         EXPECT_EQ(NamesIn(f.data()), (std::vector<std::string>{"notes.tmp", "progress.sav", "progress.sav.tmp.126.fifo",
                                                                "progress.sav.tmp.127.0123456789ABCDEF",
                                                                "progress.sav.tmpx"}));
     }},
    {"SaveIsALinkToASave",
     [](const Folder& f) {
         SaveSystem r = PlayedRecord();
         r.bestScore = 77;
         f.Store(r, f.outside() + "real.sav");
         ::chmod((f.outside() + "real.sav").c_str(), 0640);
         fs::create_symlink(f.outside() + "real.sav", f.save());
     },
     nullptr,
     [](const Folder& f, const LaunchOutcome& o) {
         EXPECT_EQ(Count(o.lines, "unreadable"), 0) << ::testing::PrintToString(o.lines);
         EXPECT_NE(o.record.find("\"bestScore\":77,"), std::string::npos) << "not read through the link";
         ASSERT_TRUE(IsLink(f.save())) << "the link was replaced by a file";
         EXPECT_EQ(fs::read_symlink(f.save()).string(), f.outside() + "real.sav");
         EXPECT_EQ(test::LoadedFrom(f.outside() + "real.sav").coins, kMarkerCoins) << "the target was not updated";
         EXPECT_EQ(ModeOf(f.outside() + "real.sav"), 0640u);
         EXPECT_EQ(NamesIn(f.outside()), std::vector<std::string>{"real.sav"});
         EXPECT_EQ(NamesIn(f.data()), std::vector<std::string>{"progress.sav"});
     }},
    {"SaveIsADanglingLink",
     [](const Folder& f) { fs::create_symlink(f.outside() + "nothing.sav", f.save()); },
     nullptr,
     [](const Folder& f, const LaunchOutcome& o) {
         EXPECT_EQ(NamesIn(f.outside()), std::vector<std::string>{}) << "a file was made outside the data directory";
         ExpectSetAside(f, o, fs::file_type::symlink, "a link to nothing");
         EXPECT_EQ(fs::read_symlink(f.save() + ".corrupt").string(), f.outside() + "nothing.sav");
     }},
    {"SaveIsAFifo",
     [](const Folder& f) { ASSERT_EQ(::mkfifo(f.save().c_str(), 0644), 0); },
     nullptr,
     [](const Folder& f, const LaunchOutcome& o) {
         ExpectSetAside(f, o, fs::file_type::fifo, "a FIFO, not a regular file");
     }},
    {"SaveIsALinkToDevZero",
     [](const Folder& f) { fs::create_symlink("/dev/zero", f.save()); },
     nullptr,
     [](const Folder& f, const LaunchOutcome& o) {
         ExpectSetAside(f, o, fs::file_type::symlink, "a link to a character device, not a regular file");
         EXPECT_EQ(fs::read_symlink(f.save() + ".corrupt").string(), "/dev/zero");
     }},
    {"SaveIsASocket",
     [](const Folder& f) {
         const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
         sockaddr_un address{};
         address.sun_family = AF_UNIX;
         ASSERT_LT(f.save().size(), sizeof address.sun_path);
         std::strcpy(address.sun_path, f.save().c_str());
         ASSERT_EQ(::bind(s, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
         ::close(s);
     },
     nullptr,
     [](const Folder& f, const LaunchOutcome& o) {
         ExpectSetAside(f, o, fs::file_type::socket, "a socket, not a regular file");
     }},
    {"SaveOf300MegabytesIsNeverReadWhole",
     [](const Folder& f) {
         test::WriteAll(f.save(), EncodeStream(RecordToJson(PlayedRecord())));
         fs::resize_file(f.save(), 300ull * 1024 * 1024);  // sparse: costs no disk
     },
     nullptr,
     [](const Folder& f, const LaunchOutcome& o) {
         ASSERT_FALSE(o.lines.empty());
         EXPECT_EQ(o.lines[0], std::to_string(300ull * 1024 * 1024));
         ExpectSetAside(f, o, fs::file_type::regular, "larger than 1048576 bytes");
         EXPECT_EQ(fs::file_size(f.save() + ".corrupt"), 300ull * 1024 * 1024);
         if (o.bytesRead >= 0) {
             EXPECT_LE(o.bytesRead, 2 * 1024 * 1024) << "the load read far past the limit";
         }
     }},
    {"WellFormedSaveJustOverTheLimitIsKeptAside",
     [](const Folder& f) { test::WriteAll(f.save(), StreamWithLongRow("IdsOfUnlockedAchievements", 210000)); },
     nullptr,
     [](const Folder& f, const LaunchOutcome& o) {
         ExpectSetAside(f, o, fs::file_type::regular, "larger than 1048576 bytes");
         EXPECT_EQ(test::ReadAll(f.save() + ".corrupt"), StreamWithLongRow("IdsOfUnlockedAchievements", 210000));
     }},
    {"LongRowIsCutAndTheNextSaveStaysSmall",
     [](const Folder& f) { test::WriteAll(f.save(), StreamWithLongRow("wallsColorBought", 200000)); },
     nullptr,
     [](const Folder& f, const LaunchOutcome& o) {
         EXPECT_EQ(Count(o.lines, "save file: wallsColorBought had 200000 entries, cut to 64"), 1)
             << ::testing::PrintToString(o.lines);
         ExpectTheSaveWasWritten(f);
         EXPECT_LT(fs::file_size(f.save()), 16u * 1024) << "the long row came back at the save";
         EXPECT_EQ(test::LoadedFrom(f.save()).category(Category::Walls).colorBought.size(), 64u);
     }},
    {"ModeOwnerOnlyIsKept",
     [](const Folder& f) {
         f.Store(PlayedRecord(), f.save());
         ::chmod(f.save().c_str(), 0600);
     },
     nullptr, [](const Folder& f, const LaunchOutcome&) { ExpectModeKept(f, 0600); }},
    {"ModeGroupReadableIsKept",
     [](const Folder& f) {
         f.Store(PlayedRecord(), f.save());
         ::chmod(f.save().c_str(), 0640);
     },
     nullptr, [](const Folder& f, const LaunchOutcome&) { ExpectModeKept(f, 0640); }},
    {"ModeReadOnlyIsKept",
     [](const Folder& f) {
         f.Store(PlayedRecord(), f.save());
         ::chmod(f.save().c_str(), 0444);
     },
     nullptr, [](const Folder& f, const LaunchOutcome&) { ExpectModeKept(f, 0444); }},
};

class HostileDataFolder : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HostileDataFolder, LaunchFinishesSavesAndHarmsNothing) {
    const HostileCase& c = GetParam();
    Folder f;
    c.plant(f);
    if (HasFatalFailure()) {
        return;
    }
    const LaunchOutcome o = LaunchInChild(f.save(), c.duringTheRun ? std::function<void()>([&] { c.duringTheRun(f); })
                                                                    : std::function<void()>());
    ASSERT_TRUE(o.finished) << "the launch did not finish (hung, ran away with memory, or crashed)";
    c.check(f, o);
}

INSTANTIATE_TEST_SUITE_P(Cases, HostileDataFolder, ::testing::ValuesIn(kCases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
}  // namespace qr
