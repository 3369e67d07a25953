// The save under faults the machine can throw at it: the game launched with the fault shim
// (tests/soak/save_fault_preload.c, LD_PRELOAD), which traces the writes, syncs, closes and
// renames of every save and can make any one of them fail.
//
//   - A save is write, fsync of the temporary file, close, rename over the save file, fsync of
//     the folder, in that order: anything less is lost to a power cut, which a kill never shows.
//   - Each failing step logs its one line, and the previous save keeps its exact bytes.
//   - A power cut at any point of a session, modelled from the trace (what was not fsynced is
//     gone, a rename the folder's fsync has not covered may or may not have happened), leaves the
//     save file holding the last finished save or the one being written, nothing else; once a
//     save is done, only that one.
//   - A save the player cannot read and the game cannot move aside survives a launch as it was.
//
// Temporary files are told by their prefix in the save's folder, ".quietroom-", whatever follows it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "state/save_file.h"
#include "state/save_json.h"
#include "state/save_stream.h"
#include "state_test_util.h"
#include "support/child_process.h"
#include "support/temp_dir.h"
#include "support/unprivileged.h"

namespace qr {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// ---- The shim's trace.

struct Call {
    std::string op;    // open, write, fsync, close, rename
    std::string kind;  // temp, save, dir (for a rename: what is renamed)
    std::string to;    // for a rename: what it is renamed over (temp, save or other)
    unsigned long inode = 0;
    unsigned flags = 0;  // for an open: its flags
    bool ok = false;
    std::string snapshot;  // file of the trace folder: the bytes synced, or put in place

    [[nodiscard]] std::string label() const {
        return op == "rename" ? "rename(" + kind + "->" + to + ")" : op + "(" + kind + ")";
    }
};

[[nodiscard]] std::vector<Call> ReadTrace(const std::string& traceDir) {
    std::vector<Call> calls;
    std::istringstream in(test::ReadTextFile(traceDir + "trace"));
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        Call call;
        std::string result;
        words >> call.op >> call.kind;
        if (call.op == "rename") {
            words >> call.inode >> call.to >> result;
        } else if (call.op == "open") {
            words >> call.inode >> std::hex >> call.flags >> std::dec >> result;
        } else {
            words >> call.inode >> result;
        }
        words >> call.snapshot;
        call.ok = result == "ok";
        calls.push_back(call);
    }
    return calls;
}

// The labels in order, each run of writes to one file counted once.
[[nodiscard]] std::vector<std::string> Sequence(const std::vector<Call>& calls) {
    std::vector<std::string> labels;
    for (std::size_t i = 0; i < calls.size(); ++i) {
        const Call& c = calls[i];
        if (c.op == "write" && i > 0 && calls[i - 1].op == "write" && calls[i - 1].inode == c.inode) {
            continue;
        }
        labels.push_back(c.label() + (c.ok ? "" : " failed"));
    }
    return labels;
}

// Every open of a temporary file makes a new file, never one that is there, never through a link.
[[nodiscard]] std::vector<std::string> TemporaryOpensWithoutExclusiveCreate(const std::vector<Call>& calls) {
    std::vector<std::string> bad;
    constexpr unsigned kNeeded = O_CREAT | O_EXCL | O_NOFOLLOW;
    for (const Call& c : calls) {
        if (c.op == "open" && c.kind == "temp" && (c.flags & kNeeded) != kNeeded) {
            std::ostringstream flags;
            flags << std::hex << c.flags;
            bad.push_back("a temporary file opened with flags 0x" + flags.str());
        }
    }
    return bad;
}

// ---- The power-cut model.
//
// Replays the trace and, before the first call and after each one, works out every state the
// folder could be found in after a power cut at that moment:
//   - a file holds what it held at its last fsync, and nothing if it was never synced; a file
//     written in place (a write to the save file itself, or an open of it that cuts it) holds a
//     torn mix until its next fsync;
//   - the names are as the last fsync of the folder left them, with any of the renames made
//     since then carried out or not, in any combination (a file system may write metadata early,
//     and in its own order): the renames of temporary files over the save, and of the save to a
//     name beside it (setting a damaged file aside).
// In each such state the save file must be the last finished save (the one from before the launch
// until then) or a save being put in place, or, once the save from before has been set aside,
// missing; with `finished` set, after the last call it must be `finished` and nothing else. A
// save from before the launch that was no record (damaged) must always be found under some name:
// it is set aside, never lost.

const Bytes kTorn = test::Bytes("\x01torn");

[[nodiscard]] std::string Describe(const std::optional<Bytes>& state, const Bytes& previous) {
    if (!state) {
        return "no file";
    }
    const Bytes& bytes = *state;
    if (bytes == kTorn) {
        return "a torn file (written in place)";
    }
    if (bytes.empty()) {
        return "an empty file";
    }
    if (bytes == previous) {
        return "the save from before the launch";
    }
    const DecodedStream decoded = DecodeStream(bytes);
    return std::to_string(bytes.size()) + " bytes (" + (decoded.ok ? "a record" : decoded.error) + ")";
}

[[nodiscard]] std::vector<std::string> PowerCutFaults(const std::vector<Call>& calls, const std::string& traceDir,
                                                      const Bytes& previous, const std::optional<Bytes>& finished) {
    // A file is its inode and how often that inode number came back for a new file; the save
    // from before the launch is "previous".
    using File = std::string;
    using Names = std::map<std::string, std::optional<File>>;  // "save", "aside1", ...
    struct Rename {
        std::string from;  // a name, or "" for a temporary file
        std::string to;
        File file;
    };
    std::map<unsigned long, int> lives;
    std::set<unsigned long> done;  // closed or renamed: a write to it again is a new file
    const auto fileOf = [&](const Call& c) { return std::to_string(c.inode) + "#" + std::to_string(lives[c.inode]); };

    const File kPrevious = "previous";
    const bool previousIsDamaged = !previous.empty() && !DecodeStream(previous).ok;
    std::map<File, Bytes> synced{{kPrevious, previous}};
    std::map<File, Bytes> intended;  // what a rename over the save meant to put in place
    std::set<File> torn;
    Names durable{{"save", previous.empty() ? std::optional<File>() : kPrevious}};
    Names live = durable;
    std::vector<Rename> pending;
    Bytes lastFinished = previous;
    bool setAside = false;
    int asides = 0;
    std::vector<std::string> faults;

    const auto contentOf = [&](const std::optional<File>& file) -> std::optional<Bytes> {
        if (!file) {
            return std::nullopt;
        }
        if (torn.count(*file) != 0) {
            return kTorn;
        }
        const auto it = synced.find(*file);
        return it == synced.end() ? Bytes{} : it->second;
    };
    const auto apply = [](Names& names, const Rename& r) {
        if (!r.from.empty() && names[r.from] == r.file) {
            names[r.from].reset();
        }
        names[r.to] = r.file;
    };
    const auto check = [&](const std::string& when, bool last) {
        // Up to ten renames may wait for one fsync of the folder; a save makes one or two.
        const std::size_t n = std::min<std::size_t>(pending.size(), 10);
        for (unsigned subset = 0; subset < (1u << n); ++subset) {
            Names names = durable;
            for (std::size_t k = 0; k < n; ++k) {
                if ((subset & (1u << k)) != 0) {
                    apply(names, pending[k]);
                }
            }
            const std::optional<Bytes> state = contentOf(names["save"]);
            bool expected = state == lastFinished || (!state && lastFinished.empty()) || (!state && setAside);
            for (const Rename& r : pending) {
                expected = expected || (r.to == "save" && state == intended[r.file]);
            }
            if (last && finished) {
                expected = state == *finished;
            }
            if (!expected) {
                faults.push_back("power cut " + when + ": the save file could hold " + Describe(state, previous));
            }
            if (previousIsDamaged) {
                const bool kept =
                    std::any_of(names.begin(), names.end(), [&](const auto& name) { return name.second == kPrevious; });
                if (!kept) {
                    faults.push_back("power cut " + when + ": the damaged save from before the launch could be lost");
                }
            }
        }
    };

    check("before the first call", calls.empty());
    for (std::size_t i = 0; i < calls.size(); ++i) {
        const Call& c = calls[i];
        if ((c.op == "write" || c.op == "open") && c.kind == "temp" && done.count(c.inode) != 0) {
            done.erase(c.inode);
            ++lives[c.inode];
        }
        const bool cutsTheSave = c.op == "open" && (c.flags & O_TRUNC) != 0;
        if (c.ok && c.kind == "save" && live["save"] && ((c.op == "write") || cutsTheSave)) {
            torn.insert(*live["save"]);
        } else if (c.ok && c.op == "fsync" && c.kind == "save" && live["save"]) {
            synced[*live["save"]] = test::ReadAll(traceDir + c.snapshot);
            torn.erase(*live["save"]);
        } else if (c.ok && c.op == "fsync" && c.kind == "temp") {
            synced[fileOf(c)] = test::ReadAll(traceDir + c.snapshot);
        } else if (c.ok && c.op == "fsync" && c.kind == "dir" && !pending.empty()) {
            for (const Rename& r : pending) {
                apply(durable, r);
                if (r.to == "save") {
                    lastFinished = intended[r.file];
                }
            }
            pending.clear();
        } else if (c.ok && c.op == "rename" && c.kind == "temp" && c.to == "save") {
            const File file = fileOf(c);
            intended[file] = test::ReadAll(traceDir + c.snapshot);
            pending.push_back({"", "save", file});
            apply(live, pending.back());
        } else if (c.ok && c.op == "rename" && c.kind == "save" && c.to == "other" && live["save"]) {
            setAside = true;
            pending.push_back({"save", "aside" + std::to_string(++asides), *live["save"]});
            apply(live, pending.back());
        }
        if (c.kind == "temp" && (c.op == "close" || (c.op == "rename" && c.ok))) {
            done.insert(c.inode);
        }
        check("after call " + std::to_string(i + 1) + ", " + c.label(), i + 1 == calls.size());
    }
    return faults;
}

// ---- Launching the game under the shim.

std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& l : lines) {
        text += l + "\n";
    }
    return text;
}

class SaveFaults : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(data());
        fs::create_directories(trace());
    }

    [[nodiscard]] std::string data() const { return dir.str() + "data/"; }
    [[nodiscard]] std::string trace() const { return dir.str() + "trace/"; }
    [[nodiscard]] std::string save() const { return data() + "progress.sav"; }

    // A save a player has had for a while, written before the shim is in the way.
    Bytes StorePlayed() { return Store(test::PlayedRecord()); }
    Bytes Store(const SaveSystem& record) {
        EXPECT_TRUE(WriteRecord(record, save(), [](std::string_view) {}));
        return test::ReadAll(save());
    }

    // One headless launch: the launch's load and save, a few frames of the menu (or the script,
    // with `script` set).
    test::CommandResult Launch(std::map<std::string, std::string> env, const test::UnprivilegedUser* user = nullptr,
                               const std::string& script = "") {
        std::string binary = QR_BINARY;
        std::string shim = QR_SAVE_FAULT_SHIM;
        if (user != nullptr && user->switches) {
            // The build tree may sit where the other user cannot reach (root's home, in CI).
            const fs::path tools = dir.path() / "tools";
            fs::create_directories(tools);
            fs::copy_file(binary, tools / "quietroom");
            fs::copy_file(shim, tools / "save_faults.so");
            binary = (tools / "quietroom").string();
            shim = (tools / "save_faults.so").string();
            test::HandOver(dir.path(), *user);
        }
        env["LD_PRELOAD"] = shim;
        env["QR_FAULT_SAVE"] = save();
        env["QR_FAULT_TRACE"] = trace();
        // The shim is loaded ahead of the sanitizer's runtime, which it leaves alone.
        AddSanitizerOptions(env);
        const bool switches = user != nullptr && user->switches;
        std::vector<std::string> argv = {binary, "--headless", "--seed", "4", "--data-dir", data()};
        if (!script.empty()) {
            test::WriteText(dir.str() + "session.script", script);
            argv.insert(argv.end(), {"--script", dir.str() + "session.script"});
        }
        return test::RunCommand(argv, trace(), env, switches ? user->uid : -1, switches ? user->gid : -1);
    }

    // The save tool packing `json` into `out`, under the shim watching `out`.
    test::CommandResult Pack(const std::string& json, const std::string& out, std::map<std::string, std::string> env) {
        test::WriteText(dir.str() + "in.json", json);
        env["LD_PRELOAD"] = QR_SAVE_FAULT_SHIM;
        env["QR_FAULT_SAVE"] = out;
        env["QR_FAULT_TRACE"] = trace();
        AddSanitizerOptions(env);
        return test::RunCommand({QR_BINARY, "--write-save", dir.str() + "in.json", out}, trace(), env);
    }

    static void AddSanitizerOptions(std::map<std::string, std::string>& env) {
#if defined(__SANITIZE_ADDRESS__)
        const char* asan = std::getenv("ASAN_OPTIONS");
        env["ASAN_OPTIONS"] =
            std::string(asan != nullptr ? asan : "") + (asan != nullptr && *asan ? ":" : "") + "verify_asan_link_order=0";
#else
        (void)env;
#endif
    }

    // What is left in the data folder besides the save file (a lock file does not count).
    [[nodiscard]] std::vector<std::string> Leftovers() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(data())) {
            const std::string name = entry.path().filename().string();
            if (name != "progress.sav" && name.find("lock") == std::string::npos) {
                names.push_back(name);
            }
        }
        return names;
    }

    // The log lines about the save file (its own lines start so; "exists" and the length do not).
    [[nodiscard]] static std::vector<std::string> SaveFileLines(const std::string& out) {
        std::vector<std::string> lines;
        for (const std::string& line : test::SplitLines(out)) {
            if (line.rfind("save file", 0) == 0) {
                lines.push_back(line);
            }
        }
        return lines;
    }

    test::TempDir dir;
};

// The record the launch writes over the played one: one launch more.
Bytes PlayedAfterALaunch() {
    SaveSystem r = test::PlayedRecord();
    ++r.launchedTime;
    return EncodeStream(RecordToJson(r));
}

const std::vector<std::string> kSaveSequence = {"open(temp)",  "write(temp)",        "fsync(temp)",
                                                "close(temp)", "rename(temp->save)", "fsync(dir)"};

// ---- The order of a save.

struct WriteMode {
    const char* name;
    std::map<std::string, std::string> env;
};

void PrintTo(const WriteMode& mode, std::ostream* os) { *os << mode.name; }

class SaveOrder : public SaveFaults, public ::testing::WithParamInterface<WriteMode> {};

TEST_P(SaveOrder, LaunchSaveWritesSyncsClosesRenamesThenSyncsTheFolder) {
    StorePlayed();
    const test::CommandResult run = Launch(GetParam().env);
    ASSERT_EQ(run.status, 0) << run.err;

    const std::vector<Call> calls = ReadTrace(trace());
    EXPECT_EQ(Sequence(calls), kSaveSequence);
    for (const Call& c : calls) {
        if (c.kind == "temp") {
            EXPECT_EQ(c.inode, calls.front().inode) << "one temporary file: " << c.label();
        }
    }
    EXPECT_TRUE(test::ReadAll(save()) == PlayedAfterALaunch())
        << "the save file holds " << Describe(test::ReadAll(save()), PlayedAfterALaunch());
    EXPECT_EQ(Leftovers(), std::vector<std::string>{});
    EXPECT_EQ(SaveFileLines(run.out), std::vector<std::string>{});
    EXPECT_EQ(TemporaryOpensWithoutExclusiveCreate(calls), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Writes, SaveOrder,
                         ::testing::Values(WriteMode{"Whole", {}},
                                           // The disk takes half of every write: the rest must follow, not be dropped.
                                           WriteMode{"Short", {{"QR_FAULT_SHORT_WRITES", "1"}}}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// ---- Each step failing.

struct StepFault {
    const char* name;
    const char* step;  // QR_FAULT_FAIL
    int error;
    const char* linePrefix;   // the one log line starts so
    const char* lineHas;      // and names the error
    bool newFileInPlace;      // the rename happened: the new save is on disk, not yet safe
    const char* failedLabel;  // the failed call, as the trace shows it
};

const StepFault kStepFaults[] = {
    {"Write", "write", ENOSPC, "save file not written (cannot write ", "No space left on device", false, "write(temp) failed"},
    {"SyncOfTheTemporary", "fsync", EIO, "save file not written (cannot sync ", "Input/output error", false,
     "fsync(temp) failed"},
    {"Close", "close", EDQUOT, "save file not written (cannot close ", "Disk quota exceeded", false, "close(temp) failed"},
    {"Rename", "rename", EXDEV, "save file not written (cannot rename over ", "Invalid cross-device link", false,
     "rename(temp->save) failed"},
    {"SyncOfTheFolder", "dirsync", EIO, "save file written, but not yet safe on disk (", "Input/output error", true,
     "fsync(dir) failed"},
};

void PrintTo(const StepFault& fault, std::ostream* os) { *os << fault.name; }

class FailingStep : public SaveFaults, public ::testing::WithParamInterface<StepFault> {};

TEST_P(FailingStep, LogsOneLineAndKeepsThePreviousSave) {
    const StepFault& fault = GetParam();
    const Bytes before = StorePlayed();
    const test::CommandResult run = Launch({{"QR_FAULT_FAIL", fault.step}, {"QR_FAULT_ERRNO", std::to_string(fault.error)}});
    ASSERT_EQ(run.status, 0) << "the game must go on: " << run.err;

    // The failure's line; and, where the launch's save did not land, the menu's start keeps the
    // launch's record instead of reloading the older file, and says so once.
    const std::vector<std::string> lines = SaveFileLines(run.out);
    ASSERT_EQ(lines.size(), fault.newFileInPlace ? 1u : 2u) << Joined(lines);
    EXPECT_EQ(lines[0].rfind(fault.linePrefix, 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find(fault.lineHas), std::string::npos) << lines[0];
    if (!fault.newFileInPlace) {
        EXPECT_EQ(lines[1], "save file not reloaded: the last save was not written, so the progress in memory is kept");
    }

    const std::vector<std::string> sequence = Sequence(ReadTrace(trace()));
    EXPECT_EQ(std::count(sequence.begin(), sequence.end(), fault.failedLabel), 1) << Joined(sequence);
    const Bytes expected = fault.newFileInPlace ? PlayedAfterALaunch() : before;
    EXPECT_TRUE(test::ReadAll(save()) == expected) << "the save file holds " << Describe(test::ReadAll(save()), before);
    EXPECT_EQ(Leftovers(), std::vector<std::string>{});
    // And no power cut during the failed save could have cost the previous one either.
    const std::vector<std::string> faults = PowerCutFaults(ReadTrace(trace()), trace(), before, std::nullopt);
    EXPECT_EQ(faults, std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Steps, FailingStep, ::testing::ValuesIn(kStepFaults),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// ---- A file-size limit smaller than one save: the same as a full disk.

TEST_F(SaveFaults, FileSizeLimitSmallerThanASaveIsASaveNotWritten) {
    const std::string prlimit = "/usr/bin/prlimit";
    if (!fs::exists(prlimit)) {
        GTEST_SKIP() << "no prlimit to set the limit with";
    }
    const Bytes before = StorePlayed();
    ASSERT_GT(before.size(), 2048u);
    const test::CommandResult run =
        test::RunCommand({prlimit, "--fsize=2048", "--", QR_BINARY, "--headless", "--data-dir", data()}, trace());

    EXPECT_EQ(run.status, 0) << "the game must go on (153 is a death by SIGXFSZ): " << run.err;
    const std::vector<std::string> lines = SaveFileLines(run.out);
    ASSERT_FALSE(lines.empty()) << run.out;
    EXPECT_EQ(lines[0].rfind("save file not written (cannot write ", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find("File too large"), std::string::npos) << lines[0];
    EXPECT_TRUE(test::ReadAll(save()) == before) << "the save file holds " << Describe(test::ReadAll(save()), before);
    EXPECT_EQ(Leftovers(), std::vector<std::string>{});
}

// ---- Power cuts.

TEST_F(SaveFaults, PowerCutAnywhereInALaunchSaveLeavesTheOldOrTheNewRecord) {
    const Bytes before = StorePlayed();
    const test::CommandResult run = Launch({});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<Call> calls = ReadTrace(trace());
    ASSERT_EQ(Sequence(calls), kSaveSequence);
    EXPECT_EQ(PowerCutFaults(calls, trace(), before, PlayedAfterALaunch()), std::vector<std::string>{});
}

TEST_F(SaveFaults, PowerCutAnywhereInAFirstLaunchLeavesALastOrACurrentSave) {
    // The first launch saves again and again (the launch, then the first-run set-up of the shop),
    // with no save on disk before it.
    const test::CommandResult run = Launch({});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<Call> calls = ReadTrace(trace());
    const std::vector<std::string> sequence = Sequence(calls);
    ASSERT_GE(std::count(sequence.begin(), sequence.end(), "rename(temp->save)"), 2) << Joined(sequence);
    EXPECT_EQ(PowerCutFaults(calls, trace(), Bytes{}, test::ReadAll(save())), std::vector<std::string>{});
}

TEST_F(SaveFaults, PowerCutDuringShortWritesLeavesTheOldOrTheNewRecord) {
    const Bytes before = StorePlayed();
    const test::CommandResult run = Launch({{"QR_FAULT_SHORT_WRITES", "1"}});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(PowerCutFaults(ReadTrace(trace()), trace(), before, PlayedAfterALaunch()), std::vector<std::string>{});
}

// ---- A save that cannot be read and cannot be moved aside.

struct LockedSave {
    const char* name;
    bool damaged;     // bytes that are no save stream; else a whole save
    fs::perms mode;   // the file's permissions for its owner, the unprivileged player
    bool asideFails;  // moving it aside fails too
};

const LockedSave kLockedSaves[] = {
    {"UnreadableCannotBeMovedAside", false, fs::perms::none, true},
    {"DamagedCannotBeMovedAside", true, fs::perms::owner_read | fs::perms::owner_write, true},
    {"UnreadableCanBeMovedAside", false, fs::perms::none, false},
};

void PrintTo(const LockedSave& locked, std::ostream* os) { *os << locked.name; }

class LockedSaveAtLaunch : public SaveFaults, public ::testing::WithParamInterface<LockedSave> {};

TEST_P(LockedSaveAtLaunch, KeepsItsBytes) {
    const LockedSave& locked = GetParam();
    const test::UnprivilegedUser user = test::FindUnprivilegedUser();
    ASSERT_EQ(user.error, "");
    const Bytes before = locked.damaged ? test::Bytes(std::string(300, '#') + "not a save") : StorePlayed();
    test::WriteAll(save(), before);
    std::map<std::string, std::string> env;
    if (locked.asideFails) {
        env = {{"QR_FAULT_FAIL", "aside"}, {"QR_FAULT_ERRNO", std::to_string(EACCES)}};
    }
    test::HandOver(dir.path(), user);
    fs::permissions(save(), locked.mode);
    const test::CommandResult run = Launch(env, &user);
    fs::permissions(save(), fs::perms::owner_read | fs::perms::owner_write);

    ASSERT_NE(run.status, 125) << "could not give up root";
    EXPECT_EQ(run.status, 0) << "the game must go on: " << run.err;
    EXPECT_NE(run.out.find("menu scene loaded"), std::string::npos) << run.out;
    if (locked.asideFails) {
        // Left where it is, as it is.
        EXPECT_TRUE(test::ReadAll(save()) == before)
            << "the save file now holds " << Describe(test::ReadAll(save()), before) << "; the game said:\n"
            << run.out;
    } else {
        // Kept somewhere in the folder: in place, or moved aside.
        bool kept = false;
        for (const auto& entry : fs::directory_iterator(data())) {
            kept = kept || test::ReadAll(entry.path().string()) == before;
        }
        EXPECT_TRUE(kept) << run.out;
    }
    for (const std::string& name : Leftovers()) {
        EXPECT_EQ(name.rfind(".quietroom-", 0), std::string::npos) << name;
    }
}

INSTANTIATE_TEST_SUITE_P(Files, LockedSaveAtLaunch, ::testing::ValuesIn(kLockedSaves),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// ---- A whole session: the launch, a level, the shop and the settings each save.

// A played record whose menu opens on nothing (no rate prompt due), so a script can go straight on.
SaveSystem SessionRecord() {
    SaveSystem r = test::PlayedRecord();
    r.needToRateTheApp = false;
    return r;
}

// A level left to time out (its first disturbance comes after 3 s and has 3 s), back to the menu,
// the plant bought in the shop (200 coins, furniture 2), the settings opened and closed.
constexpr const char* kSessionScript =
    "press Play\n"
    "wait 8\n"
    "press GoToMenu\n"
    "frames 2\n"
    "press Shop\n"
    "press Furniture 2\n"
    "press CloseShop\n"
    "press Settings\n"
    "press CloseSettings\n"
    "frames 2\n";

TEST_F(SaveFaults, PowerCutAnywhereInASessionOfLevelShopAndSettingsSavesLeavesALastOrACurrentSave) {
    const Bytes before = Store(SessionRecord());
    const test::CommandResult run = Launch({}, nullptr, kSessionScript);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("Data saved"), std::string::npos) << "the level did not end: " << run.out;

    const std::vector<Call> calls = ReadTrace(trace());
    const std::vector<std::string> sequence = Sequence(calls);
    // The launch, the level's end, the purchase, the settings' close.
    EXPECT_GE(std::count(sequence.begin(), sequence.end(), "rename(temp->save)"), 4) << Joined(sequence);
    EXPECT_TRUE(test::LoadedFrom(save()).furnitureBought[2]) << "the purchase is not in the save";
    EXPECT_EQ(PowerCutFaults(calls, trace(), before, test::ReadAll(save())), std::vector<std::string>{});
    EXPECT_EQ(TemporaryOpensWithoutExclusiveCreate(calls), std::vector<std::string>{});
}

TEST_F(SaveFaults, PowerCutWhileADamagedSaveIsSetAsideNeverLosesIt) {
    const Bytes damaged = test::Bytes(std::string(300, '#') + "not a save");
    test::WriteAll(save(), damaged);
    const test::CommandResult run = Launch({});
    ASSERT_EQ(run.status, 0) << run.err;

    const std::vector<Call> calls = ReadTrace(trace());
    const std::vector<std::string> sequence = Sequence(calls);
    ASSERT_EQ(std::count(sequence.begin(), sequence.end(), "rename(save->other)"), 1) << Joined(sequence);
    EXPECT_TRUE(test::ReadAll(save() + ".corrupt") == damaged);
    EXPECT_EQ(PowerCutFaults(calls, trace(), damaged, test::ReadAll(save())), std::vector<std::string>{});
}

// ---- A link planted at the very name a save's temporary file is about to get.

struct PlantedLink {
    const char* name;
    bool tool;  // --write-save; else the game's launch
};

void PrintTo(const PlantedLink& planted, std::ostream* os) { *os << planted.name; }

class LinkAtTheTemporaryName : public SaveFaults, public ::testing::WithParamInterface<PlantedLink> {};

TEST_P(LinkAtTheTemporaryName, IsNeverWrittenThroughAndTheSaveLandsAsAFile) {
    const std::string victim = dir.str() + "victim";
    test::WriteText(victim, "precious");
    const std::map<std::string, std::string> plant = {{"QR_FAULT_PLANT_LINK", victim}};
    std::string out = save();
    Bytes expected;
    test::CommandResult run;
    if (GetParam().tool) {
        out = dir.str() + "packed.sav";
        run = Pack("{\"coins\":5}", out, plant);
        expected = EncodeStream("{\"coins\":5}");
    } else {
        StorePlayed();
        run = Launch(plant);
        expected = PlayedAfterALaunch();
    }
    ASSERT_EQ(run.status, 0) << run.err;

    EXPECT_EQ(test::ReadTextFile(victim), "precious") << "written through the planted link";
    EXPECT_EQ(fs::symlink_status(out).type(), fs::file_type::regular);
    EXPECT_TRUE(test::ReadAll(out) == expected) << "the save holds " << Describe(test::ReadAll(out), expected);
    const std::vector<Call> calls = ReadTrace(trace());
    const std::vector<std::string> sequence = Sequence(calls);
    ASSERT_FALSE(sequence.empty());
    EXPECT_EQ(sequence.front(), "open(temp) failed") << "the planted name was opened: " << Joined(sequence);
    EXPECT_EQ(TemporaryOpensWithoutExclusiveCreate(calls), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Writers, LinkAtTheTemporaryName,
                         ::testing::Values(PlantedLink{"GameSave", false}, PlantedLink{"SaveTool", true}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// ---- A save that fails in the middle of a session: the progress stays in memory.

struct FailedSave {
    const char* name;
    const char* times;   // QR_FAULT_TIMES: how many writes fail from the level end's on (0: all)
    bool nextSaveLands;  // the shop's save, after the menu, is written
};

void PrintTo(const FailedSave& failed, std::ostream* os) { *os << failed.name; }

class FailedSaveInASession : public SaveFaults, public ::testing::WithParamInterface<FailedSave> {};

// The records a script printed with `record`, in order.
std::vector<SaveSystem> PrintedRecords(const std::string& out) {
    std::vector<SaveSystem> records;
    for (const std::string& line : test::SplitLines(out)) {
        if (line.rfind("record: ", 0) == 0) {
            SaveSystem r;
            EXPECT_TRUE(ApplyJson(r, line.substr(8)).ok) << line;
            records.push_back(r);
        }
    }
    return records;
}

TEST_P(FailedSaveInASession, MenuKeepsTheLevelsCoinsAndTheNextSaveTriesAgain) {
    const FailedSave& failed = GetParam();
    Store(SessionRecord());
    // The launch's save is the first write to a temporary file; the level end's is the second.
    const test::CommandResult run = Launch({{"QR_FAULT_FAIL", "write"},
                                            {"QR_FAULT_AT", "2"},
                                            {"QR_FAULT_TIMES", failed.times},
                                            {"QR_FAULT_ERRNO", std::to_string(ENOSPC)}},
                                           nullptr,
                                           "press Play\n"
                                           "wait 8\n"
                                           "record\n"  // the level's coins in the purse
                                           "press GoToMenu\n"
                                           "frames 2\n"
                                           "record\n"  // the menu's start
                                           "press Shop\n"
                                           "press Furniture 2\n"  // bought, and saved (or not)
                                           "record\n"
                                           "frames 2\n");
    ASSERT_EQ(run.status, 0) << run.err;

    const std::vector<SaveSystem> records = PrintedRecords(run.out);
    ASSERT_EQ(records.size(), 3u) << run.out;
    EXPECT_GT(records[0].coins, SessionRecord().coins) << "the level earned nothing";
    EXPECT_EQ(records[1].coins, records[0].coins) << "the menu took back the level's coins";
    EXPECT_EQ(records[1].totallyEarnedCoins, records[0].totallyEarnedCoins);
    const std::vector<std::string> lines = SaveFileLines(run.out);
    EXPECT_EQ(std::count(lines.begin(), lines.end(),
                         "save file not reloaded: the last save was not written, so the progress in memory is kept"),
              1)
        << Joined(lines);

    // On disk: the shop's save with everything, or still the launch's.
    const SaveSystem onDisk = test::LoadedFrom(save());
    if (failed.nextSaveLands) {
        EXPECT_EQ(onDisk, records[2]);
    } else {
        EXPECT_EQ(onDisk.coins, SessionRecord().coins);
        EXPECT_FALSE(onDisk.furnitureBought[2]);
    }
    EXPECT_EQ(Leftovers(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Sessions, FailedSaveInASession,
                         ::testing::Values(FailedSave{"DiskFullFromTheLevelEndOn", "0", false},
                                           FailedSave{"OnlyTheLevelEndsSaveFails", "1", true}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
}  // namespace qr
