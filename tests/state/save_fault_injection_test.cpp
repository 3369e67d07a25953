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
// Temporary files are told by their prefix, "<save>.tmp", whatever follows it.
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
    std::string op;    // write, fsync, close, rename
    std::string kind;  // temp, save, dir (for a rename: what is renamed)
    std::string to;    // for a rename: what it is renamed over
    unsigned long inode = 0;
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

// ---- The power-cut model.
//
// Replays the trace and, before the first call and after each one, works out every state the
// save file could be found in after a power cut at that moment:
//   - a file holds what it held at its last fsync, and nothing if it was never synced;
//   - the save's name points at the file of the last rename the folder's fsync covered (the
//     previous save before any), or, since a file system may write metadata earlier, at the file
//     of any rename after it.
// Each such state must be the last finished save (the previous one before any) or a save being
// put in place; with `finished` set, after the last call it must be `finished` and nothing else.

[[nodiscard]] std::string Describe(const Bytes& bytes, const Bytes& previous) {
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
    // A file is its inode and how often that inode number came back for a new file.
    using File = std::string;
    std::map<unsigned long, int> lives;
    std::set<unsigned long> done;  // closed or renamed: a write to it again is a new file
    const auto fileOf = [&](const Call& c) { return std::to_string(c.inode) + "#" + std::to_string(lives[c.inode]); };

    std::map<File, Bytes> synced;
    std::optional<File> durable;  // none: still the previous save's file
    Bytes lastFinished = previous;
    std::vector<std::pair<File, Bytes>> pending;  // renamed in place, folder not yet synced
    std::vector<std::string> faults;

    const auto contentOf = [&](const std::optional<File>& file) -> Bytes {
        if (!file) {
            return previous;
        }
        const auto it = synced.find(*file);
        return it == synced.end() ? Bytes{} : it->second;
    };
    const auto check = [&](const std::string& when, bool last) {
        std::vector<Bytes> possible{contentOf(durable)};
        for (const auto& p : pending) {
            possible.push_back(contentOf(p.first));
        }
        for (const Bytes& state : possible) {
            bool expected = state == lastFinished;
            for (const auto& p : pending) {
                expected = expected || state == p.second;
            }
            if (last && finished) {
                expected = state == *finished;
            }
            if (!expected) {
                faults.push_back("power cut " + when + ": the save file could hold " + Describe(state, previous));
            }
        }
    };

    check("before the first call", calls.empty());
    for (std::size_t i = 0; i < calls.size(); ++i) {
        const Call& c = calls[i];
        if (c.op == "write" && done.count(c.inode) != 0) {
            done.erase(c.inode);
            ++lives[c.inode];
        }
        if (c.ok && c.op == "fsync" && c.kind != "dir") {
            synced[fileOf(c)] = test::ReadAll(traceDir + c.snapshot);
        } else if (c.ok && c.op == "fsync" && c.kind == "dir" && !pending.empty()) {
            durable = pending.back().first;
            lastFinished = pending.back().second;
            pending.clear();
        } else if (c.ok && c.op == "rename" && c.kind == "temp" && c.to == "save") {
            pending.emplace_back(fileOf(c), test::ReadAll(traceDir + c.snapshot));
        }
        if (c.op == "close" || (c.op == "rename" && c.ok)) {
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
    Bytes StorePlayed() {
        EXPECT_TRUE(WriteRecord(test::PlayedRecord(), save(), [](std::string_view) {}));
        return test::ReadAll(save());
    }

    // One headless launch: the launch's load and save, a few frames of the menu.
    test::CommandResult Launch(std::map<std::string, std::string> env, const test::UnprivilegedUser* user = nullptr) {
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
#if defined(__SANITIZE_ADDRESS__)
        // The shim is loaded ahead of the sanitizer's runtime, which it leaves alone.
        const char* asan = std::getenv("ASAN_OPTIONS");
        env["ASAN_OPTIONS"] = std::string(asan != nullptr ? asan : "") + (asan != nullptr && *asan ? ":" : "") +
                              "verify_asan_link_order=0";
#endif
        const bool switches = user != nullptr && user->switches;
        return test::RunCommand({binary, "--headless", "--data-dir", data()}, trace(), env, switches ? user->uid : -1,
                                switches ? user->gid : -1);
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

const std::vector<std::string> kSaveSequence = {"write(temp)", "fsync(temp)", "close(temp)", "rename(temp->save)",
                                                "fsync(dir)"};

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
}

INSTANTIATE_TEST_SUITE_P(
    Writes, SaveOrder,
    ::testing::Values(WriteMode{"Whole", {}},
                      // The disk takes half of every write: the rest must follow, not be dropped.
                      WriteMode{"Short", {{"QR_FAULT_SHORT_WRITES", "1"}}}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// ---- Each step failing.

struct StepFault {
    const char* name;
    const char* step;          // QR_FAULT_FAIL
    int error;
    const char* linePrefix;    // the one log line starts so
    const char* lineHas;       // and names the error
    bool newFileInPlace;       // the rename happened: the new save is on disk, not yet safe
    const char* failedLabel;   // the failed call, as the trace shows it
};

const StepFault kStepFaults[] = {
    {"Write", "write", ENOSPC, "save file not written (cannot write ", "No space left on device", false,
     "write(temp) failed"},
    {"SyncOfTheTemporary", "fsync", EIO, "save file not written (cannot sync ", "Input/output error", false,
     "fsync(temp) failed"},
    {"Close", "close", EDQUOT, "save file not written (cannot close ", "Disk quota exceeded", false,
     "close(temp) failed"},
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

    const std::vector<std::string> lines = SaveFileLines(run.out);
    ASSERT_EQ(lines.size(), 1u) << Joined(lines);
    EXPECT_EQ(lines[0].rfind(fault.linePrefix, 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find(fault.lineHas), std::string::npos) << lines[0];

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
    bool damaged;       // bytes that are no save stream; else a whole save
    fs::perms mode;     // the file's permissions for its owner, the unprivileged player
    bool asideFails;    // moving it aside fails too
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
            << "the save file now holds " << Describe(test::ReadAll(save()), before) << "; the game said:\n" << run.out;
    } else {
        // Kept somewhere in the folder: in place, or moved aside.
        bool kept = false;
        for (const auto& entry : fs::directory_iterator(data())) {
            kept = kept || test::ReadAll(entry.path().string()) == before;
        }
        EXPECT_TRUE(kept) << run.out;
    }
    for (const std::string& name : Leftovers()) {
        EXPECT_EQ(name.rfind("progress.sav.tmp", 0), std::string::npos) << name;
    }
}

INSTANTIATE_TEST_SUITE_P(Files, LockedSaveAtLaunch, ::testing::ValuesIn(kLockedSaves),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
}  // namespace qr
