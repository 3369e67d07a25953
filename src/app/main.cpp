// quietroom: parses the command line and runs what it asks for: the save tools, the window, or
// the headless game (the launch, then a script or a few frames of the menu).
//
// Standard output carries the game's log lines, one a line, exactly as the game writes them (and
// what a script's `scene` and `record` print); everything else goes to standard error. A run whose
// standard output could not be written ends with status 1 and says so on standard error.
#include <csignal>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "app/cli.h"
#include "app/game_session.h"
#include "app/players/autoplay.h"
#include "engine/game_object.h"
#include "engine/headless/host.h"
#include "engine/scene.h"
#include "engine/scene_query.h"
#include "engine/ui.h"
#include "engine/script/script_runner.h"
#include "engine/script/script_source.h"
#include "scenes/game.h"
#include "state/save_copy.h"
#include "state/data_dir_lock.h"
#include "state/save_file.h"
#include "state/save_system.h"
#include "state/save_tool.h"

namespace qr {
namespace {

// Frames of the menu a headless run without a script shows before it ends.
constexpr int kMenuFramesWithoutScript = 10;
// Frames the menu has to take up a copy handed over at the start, and to start again with it.
constexpr int kCopyFrames = 10;

// --load-copy headless: the copy goes through the menu as a player's would (the check, the
// question, the save), with the command line's yes for the question. False, said on standard
// error, when the copy is refused or cannot be written.
bool LoadCopyHeadless(HeadlessHost& host, const std::string& file) {
    host.copies().Offer(ReadCopyFile(file));
    const auto shown = [&host](const char* name) {
        Scene* scene = host.engine().currentScene();
        GameObject* object = scene != nullptr ? scene->Find(name) : nullptr;
        return object != nullptr && object->activeSelf();
    };
    const auto refused = [&host, &file] {
        GameObject* note = host.engine().currentScene()->Find(objects::kCopyNoteText);
        const Text* text = note != nullptr ? note->GetComponent<Text>() : nullptr;
        std::cerr << "quietroom: " << file << ": " << (text != nullptr ? text->text : "the menu took no copy") << "\n";
        return false;
    };
    for (int frame = 0; frame < kCopyFrames && !shown(objects::kCopyAskPan) && !shown(objects::kCopyNotePan); ++frame) {
        host.Frame();
    }
    Button* yes = shown(objects::kCopyAskPan) ? FindButton(*host.engine().currentScene(), op::kConfirmLoadCopy, "") : nullptr;
    if (yes == nullptr || !yes->Press()) {
        return refused();
    }
    // A good copy starts the menu again; a copy that could not be written leaves a note at once.
    if (shown(objects::kCopyNotePan)) {
        return refused();
    }
    for (int frame = 0; frame < kCopyFrames && host.engine().SceneLoadPending(); ++frame) {
        host.Frame();
    }
    return true;
}

int RunHeadless(const CliOptions& options, GameSession& session) {
    // The session outlives the host: the scenes it owns refer to the session's record.
    // The bot's summary lines stand alone on standard output unless the log is asked for.
    const bool quietLog = options.autoplay != 0 && !options.verbose;
    HeadlessHost host(options.dataDir, quietLog ? nullptr : &std::cout);
    host.network().Set(options.network);
    session.Attach(host.engine(), options.seed);

    // The script is read and checked before the launch, so a typo costs no launch and no save.
    std::optional<ScriptRunner> runner;
    if (!options.script.empty()) {
        runner.emplace(host.MakeScriptHooks());
        AddGameScriptCommands(*runner, session.context(), options.dataDir, std::cout);
        AddCopyScriptCommands(*runner, host.copies());
        if (!runner->LoadText(options.scriptText)) {
            return kExitUsage;
        }
    }

    if (!host.RunLaunch(kLaunchScene, kMenuScene)) {
        const Scene* scene = host.engine().currentScene();
        std::cerr << "quietroom: the launch did not hand over to \"" << kMenuScene << "\" within " << kLaunchFrameLimit
                  << " frames (scene now: \"" << (scene != nullptr ? scene->name() : "") << "\")\n";
        return kExitFailure;
    }
    if (!options.loadCopy.empty() && !LoadCopyHeadless(host, options.loadCopy)) {
        return kExitFailure;
    }
    if (options.autoplay != 0) {
        AutoplayOptions bot;
        bot.levels = options.autoplay;
        bot.reactionSeconds = options.reaction;
        bot.mistakeRate = options.mistakes;
        bot.reportMemory = options.reportMemory;
        bot.seed = options.seed.value_or(std::random_device{}());
        return RunAutoplay(host, session.record(), bot, std::cout, std::cerr);
    }
    if (!runner) {
        host.Frames(kMenuFramesWithoutScript);
        return kExitOk;
    }
    return host.RunScript(*runner);
}

int Run(int argc, char** argv) {
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    CliParseResult parsed = ParseCommandLine(args);
    if (!parsed.ok) {
        std::cerr << "quietroom: " << parsed.error << "\n" << kUsageHint << "\n";
        return kExitUsage;
    }
    CliOptions& options = parsed.options;

    switch (options.mode) {
    case CliOptions::Mode::Help:
        std::cout << UsageText();
        return kExitOk;
    case CliOptions::Mode::PrintSave:
        return PrintSaveFile(options.saveFile, std::cout, std::cerr);
    case CliOptions::Mode::WriteSave:
        return WriteSaveFile(options.jsonFile, options.saveFile, std::cerr);
    case CliOptions::Mode::Play:
        break;
    }

    std::string error;
    // The script is read before anything touches the data directory: a script that never comes
    // (a FIFO nobody writes to) must not hold the folder's lock while the game waits for it.
    if (!options.script.empty()) {
        if (const std::string unread = script::ReadScriptFile(options.script, options.scriptText); !unread.empty()) {
            std::cerr << "script: " << unread << "\n";
            return kExitUsage;
        }
    }
    if (options.dataDir.empty()) {
        const std::optional<std::string> dir = DefaultDataDir([](const char* name) { return std::getenv(name); }, error);
        if (!dir) {
            std::cerr << "quietroom: " << error << "\n";
            return kExitFailure;
        }
        options.dataDir = *dir;
    }
    if (!PrepareDataDir(options.dataDir, error)) {
        std::cerr << "quietroom: " << error << "\n";
        return kExitFailure;
    }
    // The game as both hosts hold it; it outlives the host, to say at the end whether the run saved.
    GameSession session;
    // Held until Run returns: a second copy on this directory, or on another one whose save leads
    // here, stops here, before any load or save. The folders it takes are the session's save's.
    DataDirLock lock(session.save());
    DataDirLock::Result locked = lock.Acquire(options.dataDir, error);
    if (locked == DataDirLock::Result::Locked) {
        locked = lock.AcquireSaveFolder(options.dataDir, GameSettings{}.folder, error);
    }
    const DataDirLock::Holder& holder = lock.holder();
    const std::string through =
        holder.dir == options.dataDir ? "" : " (where " + options.dataDir + GameSettings{}.folder + " leads)";
    switch (locked) {
    case DataDirLock::Result::Locked:
    case DataDirLock::Result::ReadOnly:
        // A read-only folder plays on: the scenes say that progress is not saved.
        break;
    case DataDirLock::Result::Busy:
        std::cerr << "quietroom: another copy is using " << holder.dir << through << "\n";
        return kExitFailure;
    case DataDirLock::Result::HeldByOtherUser:
        std::cerr << "quietroom: " << holder.dir << through << " is locked by a program of another user (uid " << holder.uid
                  << ", process " << holder.pid << "), not by a copy of the game of this user\n";
        return kExitFailure;
    case DataDirLock::Result::Failed:
        std::cerr << "quietroom: " << error << "\n";
        return kExitFailure;
    }

    int status = kExitOk;
#if defined(QR_HAVE_DESKTOP)
    status = options.headless ? RunHeadless(options, session) : RunDesktop(options, session);
#else
    if (!options.headless) {
        std::cerr << "quietroom: this build has no window; running headless\n";
    }
    status = RunHeadless(options, session);
#endif
    // A run that stopped saving (another copy took the folder, a link was put at the save) lost
    // progress the player may have thought kept: it does not end as a success.
    if (SavingStopped(session.save())) {
        std::cerr << "quietroom: " << NotSavedNotice(session.save()) << "\n";
        return status == kExitOk ? kExitFailure : status;
    }
    return status;
}

}  // namespace
}  // namespace qr

namespace qr {
namespace {

// Standard output is what the game has to say (the log, the save's text, the bot's lines): a run
// whose output was lost did not do what it was asked, whatever else went well.
int CheckStandardOutput(int status) {
    std::cout.flush();
    if (!std::cout) {
        std::cerr << "quietroom: cannot write to standard output\n";
        return status == kExitOk ? kExitFailure : status;
    }
    return status;
}

}  // namespace
}  // namespace qr

int main(int argc, char** argv) {
    // A file-size limit smaller than a save makes the write fail like a full disk (the save is not
    // written, the game says so and plays on) instead of killing the game half-way through it.
    std::signal(SIGXFSZ, SIG_IGN);
    int status = qr::kExitFailure;
    try {
        status = qr::Run(argc, argv);
    } catch (const std::exception& e) {
        std::cerr << "quietroom: " << e.what() << "\n";
    }
    return qr::CheckStandardOutput(status);
}
