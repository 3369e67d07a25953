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

#include <grp.h>

#include <algorithm>
#include <chrono>
#include <iterator>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "state/save_file.h"
#include "state/save_json.h"
#include "state/save_load.h"
#include "state/save_stream.h"
#include "state_test_util.h"
#include "support/child_process.h"
#include "support/game_harness.h"
#include "support/in_child.h"
#include "support/unprivileged.h"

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
    void Store(const SaveSystem& r, const std::string& at) const { test::WriteAll(at, EncodeStream(RecordToJson(r))); }
};

struct LaunchOutcome {
    bool finished = false;           // the child reported back within the time limit
    std::vector<std::string> lines;  // the log of the load and the save (and the menu's reload)
    std::string record;              // the record's JSON text after the load (before the purse)
    std::string menuRecord;          // after the menu's reload that follows the save, if asked for
    long long bytesRead = -1;        // what the load read() in all (from /proc/self/io), or -1
};

// How the child runs the launch.
struct LaunchManner {
    bool reloadAfter = false;   // a menu start follows the save
    bool asNobody = false;      // the launch runs as an unprivileged user (the test runs as root)
    bool reloadFirst = false;   // a menu start comes before the save, right after `between`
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
LaunchOutcome LaunchInChild(const std::string& save, const std::function<void()>& between, LaunchManner manner,
                            std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    const test::UnprivilegedUser nobody = test::FindUnprivilegedUser();
    const test::ChildRun child = test::RunInChild(
        [&](std::string& report) {
            if (manner.asNobody &&
                (!nobody.switches || ::setgroups(0, nullptr) != 0 || ::setgid(static_cast<gid_t>(nobody.gid)) != 0 ||
                 ::setuid(static_cast<uid_t>(nobody.uid)) != 0)) {
                return 125;
            }
            const LogFn log = [&report](std::string_view line) {
                report += "line ";
                report += line;
                report += '\n';
            };
            SaveFile saveFile(save);
            SaveSystem record;
            const long long before = BytesReadSoFar();
            LaunchLoad(record, saveFile, kThemeColors[kDefaultTheme], log);
            const long long after = BytesReadSoFar();
            report += "record " + RecordToJson(record) + "\n";
            report += "read " + std::to_string(before >= 0 && after >= 0 ? after - before : -1) + "\n";
            if (between) {
                between();
            }
            if (manner.reloadFirst) {
                MenuLoad(record, saveFile, kThemeColors[kDefaultTheme], log);
                report += "menu " + RecordToJson(record) + "\n";
            }
            record.coins = kMarkerCoins;
            SaveToFileIfExists(record, saveFile, log);
            if (manner.reloadAfter) {
                MenuLoad(record, saveFile, kThemeColors[kDefaultTheme], log);
                report += "menu " + RecordToJson(record) + "\n";
            }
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
        } else if (line.rfind("menu ", 0) == 0) {
            outcome.menuRecord = line.substr(5);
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
    LaunchManner manner = {};
    bool needsRoot = false;  // the case is about files of other users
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

// A well-formed save of exactly `size` bytes: the played record with bestScore 77 and an unknown
// member that pads its text (the load ignores it).
std::vector<std::uint8_t> StreamOfSize(std::size_t size) {
    SaveSystem r = PlayedRecord();
    r.bestScore = 77;
    std::string text = RecordToJson(r);
    text.pop_back();  // the closing brace
    text += ",\"pad\":\"\"}";
    // 23 bytes of frame and a three-byte length prefix for a text of this size.
    const std::size_t textSize = size - 26;
    text.insert(text.size() - 2, std::string(textSize - text.size(), 'x'));
    std::vector<std::uint8_t> stream = EncodeStream(text);
    EXPECT_EQ(stream.size(), size);
    return stream;
}

[[nodiscard]] uid_t OwnerOf(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? st.st_uid : static_cast<uid_t>(-1);
}
[[nodiscard]] gid_t GroupOf(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? st.st_gid : static_cast<gid_t>(-1);
}

// Whom a root test hands things to.
[[nodiscard]] test::UnprivilegedUser Nobody() { return test::FindUnprivilegedUser(); }

// Temporary-file names that are the game's in every character but have one hexadecimal digit too
// few or too many, or a short random part: a player's own files, whatever they look like.
const std::string kLengthLookAlikes[] = {
    "progress.sav.tmp.1.abc",
    "progress.sav.tmp.128.0123456789abcde",
    "progress.sav.tmp.129.0123456789abcdef0",
    ".quietroom-abc.tmp",
    ".quietroom-0123456789abcde.tmp",
    ".quietroom-0123456789abcdef0.tmp",
};

const std::string kKeptInMemory = "save file not reloaded: the last save was not written, so the progress in memory is kept";

void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.name; }

const HostileCase kCases[] = {
    // A link planted at the very name a save is about to give its temporary file is the fault
    // shim's to place (LinkAtTheTemporaryName in save_fault_injection_test.cpp); here, links left
    // at the names of a killed save's temporaries go at the launch, as links.
    {"StaleLinksAtTheTemporaryNames",
     [](const Folder& f) {
         f.Store(PlayedRecord(), f.save());
         PlantLinkToVictim(f, f.save() + ".tmp");
         fs::create_symlink(f.outside() + "victim", f.save() + ".tmp.99.00000000deadbeef");
     },
     nullptr,
     [](const Folder& f, const LaunchOutcome&) {
         ExpectVictimUntouched(f);
         ExpectTheSaveWasWritten(f);
         EXPECT_EQ(NamesIn(f.data()), std::vector<std::string>{"progress.sav"}) << "the stale links are removed";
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
         // Today's names, a kill's leftovers of every kind.
         test::WriteText(f.data() + ".quietroom-0123456789abcdef.tmp", "half a save");
         ::mkfifo((f.data() + ".quietroom-00000000000000ff.tmp").c_str(), 0644);
         PlantLinkToVictim(f, f.data() + ".quietroom-fedcba9876543210.tmp");
         // Names that differ from the game's only in their length stay, in both forms.
         for (const std::string& name : kLengthLookAlikes) {
             test::WriteText(f.data() + name, "not the game's");
         }
     },
     nullptr,
     [](const Folder& f, const LaunchOutcome&) {
         ExpectVictimUntouched(f);
         ExpectTheSaveWasWritten(f);
         std::vector<std::string> kept = {"notes.tmp", "progress.sav", "progress.sav.tmp.126.fifo",
                                          "progress.sav.tmp.127.0123456789ABCDEF", "progress.sav.tmpx"};
         kept.insert(kept.end(), std::begin(kLengthLookAlikes), std::end(kLengthLookAlikes));
         std::sort(kept.begin(), kept.end());
         EXPECT_EQ(NamesIn(f.data()), kept);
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
    {"SaveIsADanglingLink", [](const Folder& f) { fs::create_symlink(f.outside() + "nothing.sav", f.save()); }, nullptr,
     [](const Folder& f, const LaunchOutcome& o) {
         EXPECT_EQ(NamesIn(f.outside()), std::vector<std::string>{}) << "a file was made outside the data directory";
         ExpectSetAside(f, o, fs::file_type::symlink, "a link to nothing");
         EXPECT_EQ(fs::read_symlink(f.save() + ".corrupt").string(), f.outside() + "nothing.sav");
     }},
    {"SaveIsAFifo", [](const Folder& f) { ASSERT_EQ(::mkfifo(f.save().c_str(), 0644), 0); }, nullptr,
     [](const Folder& f, const LaunchOutcome& o) { ExpectSetAside(f, o, fs::file_type::fifo, "a FIFO, not a regular file"); }},
    {"SaveIsALinkToDevZero", [](const Folder& f) { fs::create_symlink("/dev/zero", f.save()); }, nullptr,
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
     [](const Folder& f) { test::WriteAll(f.save(), StreamWithLongRow("IdsOfUnlockedAchievements", 210000)); }, nullptr,
     [](const Folder& f, const LaunchOutcome& o) {
         ExpectSetAside(f, o, fs::file_type::regular, "larger than 1048576 bytes");
         EXPECT_EQ(test::ReadAll(f.save() + ".corrupt"), StreamWithLongRow("IdsOfUnlockedAchievements", 210000));
     }},
    {"LongRowIsCutAndTheNextSaveStaysSmall",
     [](const Folder& f) { test::WriteAll(f.save(), StreamWithLongRow("wallsColorBought", 200000)); }, nullptr,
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
    {"LinkPutAtTheSaveWhileTheGameRuns",
     [](const Folder& f) { f.Store(PlayedRecord(), f.save()); },
     [](const Folder& f) {
         // ln -s ../outside/victim new && mv -T new progress.sav
         PlantLinkToVictim(f, f.data() + "new");
         fs::rename(f.data() + "new", f.save());
     },
     [](const Folder& f, const LaunchOutcome& o) {
         ExpectVictimUntouched(f);
         EXPECT_TRUE(IsLink(f.save())) << "the planted link was not the game's to replace";
         EXPECT_EQ(Count(o.lines, "save file not written ("), 1) << ::testing::PrintToString(o.lines);
         EXPECT_EQ(Count(o.lines, "progress.sav is a link that this run did not find there at its launch): progress.sav was "
                                  "replaced by a link: progress from now on is not saved"),
                   1)
             << ::testing::PrintToString(o.lines);
         // The progress stays in memory: the menu's reload keeps it.
         EXPECT_EQ(Count(o.lines, kKeptInMemory), 1) << ::testing::PrintToString(o.lines);
         EXPECT_NE(o.menuRecord.find("\"coins\":" + std::to_string(kMarkerCoins) + ","), std::string::npos) << o.menuRecord;
     },
     {true, false}},
    {"BackupPutBackWhileTheGameRunsIsReadByTheMenuAndSavedOver",
     [](const Folder& f) { f.Store(PlayedRecord(), f.save()); },
     [](const Folder& f) {
         // mv backup progress.sav
         SaveSystem backup = PlayedRecord();
         backup.bestScore = 99;
         f.Store(backup, f.data() + "backup");
         fs::rename(f.data() + "backup", f.save());
     },
     [](const Folder& f, const LaunchOutcome& o) {
         EXPECT_NE(o.menuRecord.find("\"bestScore\":99,"), std::string::npos) << "the menu did not read the restored save";
         EXPECT_EQ(Count(o.lines, "not written"), 0) << ::testing::PrintToString(o.lines);
         ExpectTheSaveWasWritten(f);
         EXPECT_EQ(test::LoadedFrom(f.save()).bestScore, 99);
         EXPECT_EQ(NamesIn(f.data()), std::vector<std::string>{"progress.sav"});
     },
     {false, false, true}},
    {"SaveIsALinkToAFileThatIsNoSave",
     [](const Folder& f) {
         test::WriteText(f.outside() + "notes.txt", "my notes");
         test::WriteText(f.outside() + "notes.txt.tmp", "keep me");
         test::WriteText(f.outside() + "notes.txt.tmp.7.0123456789abcdef", "keep me too");
         fs::create_symlink(f.outside() + "notes.txt", f.save());
     },
     nullptr,
     [](const Folder& f, const LaunchOutcome& o) {
         EXPECT_EQ(NamesIn(f.outside()),
                   (std::vector<std::string>{"notes.txt", "notes.txt.tmp", "notes.txt.tmp.7.0123456789abcdef"}))
             << "the launch deleted files outside the data directory";
         EXPECT_EQ(test::ReadTextFile(f.outside() + "notes.txt"), "my notes");
         EXPECT_TRUE(IsLink(f.save() + ".corrupt")) << "the link is kept aside as the link";
         EXPECT_EQ(Count(o.lines, "kept as progress.sav.corrupt"), 1) << ::testing::PrintToString(o.lines);
         ExpectTheSaveWasWritten(f);
     }},
    {"EveryAsideNameIsTaken",
     [](const Folder& f) {
         test::WriteText(f.save() + ".corrupt", "casualty 1");
         for (int n = 2; n <= 999; ++n) {
             test::WriteText(f.save() + ".corrupt." + std::to_string(n), "casualty " + std::to_string(n));
         }
         // The first one was looked at since (its inode changed): the second is the oldest now.
         std::this_thread::sleep_for(std::chrono::milliseconds(30));
         ::chmod((f.save() + ".corrupt").c_str(), 0600);
         test::WriteText(f.save(), "#### damaged ####");
     },
     nullptr,
     [](const Folder& f, const LaunchOutcome& o) {
         EXPECT_EQ(test::ReadTextFile(f.save() + ".corrupt.2"), "#### damaged ####");
         EXPECT_EQ(Count(o.lines, "kept as progress.sav.corrupt.2, in place of the oldest file kept there"), 1)
             << ::testing::PrintToString(o.lines);
         EXPECT_EQ(test::ReadTextFile(f.save() + ".corrupt"), "casualty 1");
         EXPECT_EQ(test::ReadTextFile(f.save() + ".corrupt.3"), "casualty 3");
         EXPECT_EQ(test::ReadTextFile(f.save() + ".corrupt.999"), "casualty 999");
         EXPECT_EQ(NamesIn(f.data()).size(), 1000u);
         ExpectTheSaveWasWritten(f);
     }},
    {"WellFormedSaveOfExactlyOneMebibyteLoads", [](const Folder& f) { test::WriteAll(f.save(), StreamOfSize(1024 * 1024)); },
     nullptr,
     [](const Folder& f, const LaunchOutcome& o) {
         ASSERT_FALSE(o.lines.empty());
         EXPECT_EQ(o.lines[0], "1048576");
         EXPECT_EQ(Count(o.lines, "unreadable"), 0) << ::testing::PrintToString(o.lines);
         EXPECT_NE(o.record.find("\"bestScore\":77,"), std::string::npos) << "the save was not loaded";
         EXPECT_FALSE(fs::exists(f.save() + ".corrupt"));
         ExpectTheSaveWasWritten(f);
     }},
    {"WellFormedSaveOfOneByteMoreIsKeptAside", [](const Folder& f) { test::WriteAll(f.save(), StreamOfSize(1024 * 1024 + 1)); },
     nullptr,
     [](const Folder& f, const LaunchOutcome& o) {
         EXPECT_EQ(o.record.find("\"bestScore\":77,"), std::string::npos) << "a save over the limit was loaded";
         ExpectSetAside(f, o, fs::file_type::regular, "larger than 1048576 bytes");
         EXPECT_EQ(fs::file_size(f.save() + ".corrupt"), 1024u * 1024 + 1);
     }},
    {"SaveOfAnotherUserKeepsItsOwnerWhenRootSavesIt",
     [](const Folder& f) {
         f.Store(PlayedRecord(), f.save());
         ASSERT_EQ(::lchown(f.save().c_str(), static_cast<uid_t>(Nobody().uid), static_cast<gid_t>(Nobody().gid)), 0);
     },
     nullptr,
     [](const Folder& f, const LaunchOutcome& o) {
         ExpectTheSaveWasWritten(f);
         EXPECT_EQ(OwnerOf(f.save()), static_cast<uid_t>(Nobody().uid)) << "the player's save became root's";
         EXPECT_EQ(GroupOf(f.save()), static_cast<gid_t>(Nobody().gid));
         EXPECT_EQ(Count(o.lines, "owner"), 0) << ::testing::PrintToString(o.lines);
     },
     {},
     true},
    {"SaveOfAnotherUserRewrittenWithoutTheRightToKeepItsOwnerSaysWhoseItIs",
     [](const Folder& f) {
         f.Store(PlayedRecord(), f.save());
         // The folder is the player's (nobody's); the save in it is root's.
         test::HandOver(f.dir.path(), Nobody());
         ASSERT_EQ(::lchown(f.save().c_str(), 0, 0), 0);
     },
     nullptr,
     [](const Folder& f, const LaunchOutcome& o) {
         ExpectTheSaveWasWritten(f);
         EXPECT_EQ(OwnerOf(f.save()), static_cast<uid_t>(Nobody().uid));
         EXPECT_EQ(Count(o.lines, "save file written, but its owner 0:0 could not be kept (Operation not permitted)"), 1)
             << ::testing::PrintToString(o.lines);
     },
     {false, true},
     true},
};

class HostileDataFolder : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HostileDataFolder, LaunchFinishesSavesAndHarmsNothing) {
    const HostileCase& c = GetParam();
    if (c.needsRoot && (::geteuid() != 0 || !Nobody().error.empty())) {
        GTEST_SKIP() << "files of another user need the tests to run as root, with a user nobody";
    }
    Folder f;
    c.plant(f);
    if (HasFatalFailure()) {
        return;
    }
    const LaunchOutcome o = LaunchInChild(
        f.save(), c.duringTheRun ? std::function<void()>([&] { c.duringTheRun(f); }) : std::function<void()>(), c.manner);
    ASSERT_TRUE(o.finished) << "the launch did not finish (hung, ran away with memory, or crashed)";
    c.check(f, o);
}

INSTANTIATE_TEST_SUITE_P(Cases, HostileDataFolder, ::testing::ValuesIn(kCases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
}  // namespace qr
