// HeadlessHost: runs the engine with no window, for scripts, tests and the command line's
// --headless. It owns the headless platform services and the engine, and runs frames of exactly
// 1/60 s of real time each as fast as the machine allows (the engine turns that into game time
// through the time scale, so a paused game stays paused however many frames run).
//
// Who calls it: main() for --headless, the app tests through the binary, and engine tests. The
// caller registers its scenes on engine(), then calls RunLaunch() once and either hands the host
// to a ScriptRunner (MakeScriptHooks()) or runs a few frames itself.
#pragma once

#include <iosfwd>
#include <string>

#include "engine/engine.h"
#include "engine/headless/headless_platform.h"
#include "engine/script/script_runner.h"
#include "engine/time.h"

namespace qr {

class HeadlessHost {
public:
    static constexpr float kFrameSeconds = kFixedFrameSeconds;
    // Log lines kept in memory on long runs; every line still goes to the stream.
    static constexpr std::size_t kLogKeepLimit = 10000;

    // `dataDir` ends with a separator. Log lines go to `logOut` (may be null: kept only).
    HeadlessHost(std::string dataDir, std::ostream* logOut);
    HeadlessHost(const HeadlessHost&) = delete;
    HeadlessHost& operator=(const HeadlessHost&) = delete;

    [[nodiscard]] Engine& engine() { return engine_; }
    [[nodiscard]] HeadlessLog& log() { return log_; }
    [[nodiscard]] HeadlessNetwork& network() { return network_; }
    [[nodiscard]] HeadlessUrlOpener& urls() { return urls_; }
    [[nodiscard]] HeadlessRewardedVideo& ads() { return ads_; }
    [[nodiscard]] HeadlessCopyShelf& copies() { return copies_; }
    [[nodiscard]] const std::string& dataDir() const { return dataDir_; }

    // One frame of kFrameSeconds of real time.
    void Frame();
    void Frames(long long count);

    // Builds and starts `launchScene`, then runs frames until the launch sequence has handed
    // over: `nextScene` is the current scene and no other load is pending. False if that has not
    // happened within `frameLimit` frames (the launch is stuck); the host is still usable.
    [[nodiscard]] bool RunLaunch(const std::string& launchScene, const std::string& nextScene,
                                 int frameLimit = kLaunchFrameLimit);

    // What a ScriptRunner needs, wired to this host's engine and services.
    [[nodiscard]] ScriptHooks MakeScriptHooks();

    // Runs `runner` to its end, one frame of this host between its waits; returns the exit
    // status (0: the script ended or quit; 2: a script error).
    [[nodiscard]] int RunScript(ScriptRunner& runner);

private:
    std::string dataDir_;
    HeadlessLog log_;
    HeadlessNetwork network_;
    HeadlessUrlOpener urls_;
    HeadlessRewardedVideo ads_;
    HeadlessCopyShelf copies_;
    Engine engine_;
};

}  // namespace qr
