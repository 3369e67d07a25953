#include "engine/headless/host.h"

#include <utility>

namespace qr {

namespace {

Platform WithCopies(Platform platform, CopyShelf& copies) {
    platform.copies = &copies;
    return platform;
}

}  // namespace

HeadlessHost::HeadlessHost(std::string dataDir, std::ostream* logOut)
    : dataDir_(std::move(dataDir)), log_(logOut), engine_(WithCopies(MakePlatform(dataDir_, log_, network_, urls_, ads_), copies_)) {
    log_.SetKeepLimit(kLogKeepLimit);
}

void HeadlessHost::Frame() { engine_.Frame(kFrameSeconds); }

void HeadlessHost::Frames(long long count) {
    for (long long i = 0; i < count; ++i) {
        Frame();
    }
}

bool HeadlessHost::RunLaunch(const std::string& launchScene, const std::string& nextScene, int frameLimit) {
    engine_.LoadSceneNow(launchScene);
    // The launch asks for the next scene from its start; the load lands at the end of a frame.
    for (int frame = 0; frame < frameLimit; ++frame) {
        const Scene* scene = engine_.currentScene();
        // If both names are the same, this never succeeds early: all the frames run and the check
        // after the loop decides.
        if (scene != nullptr && scene->name() == nextScene && scene->name() != launchScene && !engine_.SceneLoadPending()) {
            return true;
        }
        Frame();
    }
    // The last frame may have completed the load after the loop's final check, so look once more.
    const Scene* scene = engine_.currentScene();
    return scene != nullptr && scene->name() == nextScene && !engine_.SceneLoadPending();
}

ScriptHooks HeadlessHost::MakeScriptHooks() {
    ScriptHooks hooks;
    hooks.engine = &engine_;
    // The hooks point back into this host, so it must outlive them.
    hooks.setNetwork = [this](NetworkReachability r) { network_.Set(r); };
    hooks.setNextAdLoad = [this](bool ok, const std::string& message) { ads_.SetNextLoad(AdOutcome{ok, message}); };
    hooks.setNextAdShow = [this](bool ok, const std::string& message) { ads_.SetNextShow(AdOutcome{ok, message}); };
    hooks.setAdLoadDelay = [this](float seconds) { ads_.SetLoadDelay(seconds); };
    return hooks;
}

int HeadlessHost::RunScript(ScriptRunner& runner) {
    // The runner acts before each frame; any state other than RunFrame ends the run.
    while (runner.BeforeFrame() == ScriptState::RunFrame) {
        Frame();
    }
    return runner.exitStatus();
}

}  // namespace qr
