#include "state/on_app_launch.h"

#include "engine/engine.h"
#include "game/names.h"
#include "state/save_file.h"
#include "state/save_load.h"
#include "state/save_path.h"

namespace qr {

void OnAppLaunch::Start() {
    ResolvePath();
    Load();
    InitialiseAds();
    CountLaunch();
    SaveToFile();
    GoToMenu();
}

void OnAppLaunch::RepeatStart() {
    // The SDK is started once per run of the application; a repeat leaves it alone.
    ResolvePath();
    Load();
    CountLaunch();
    SaveToFile();
    GoToMenu();
}

void OnAppLaunch::RestartSaveData() { qr::RestartSaveData(saveData); }

void OnAppLaunch::SaveToFile() {
    SaveToFileIfExists(saveData, save, [this](std::string_view line) { Log(line); });
}

void OnAppLaunch::ResolvePath() {
    // The platform's data directory ends with its separator; folder is appended as it is.
    path = SavePath(engine().platform(), folder);
}

void OnAppLaunch::Load() {
    LaunchLoad(saveData, save, ColorsAvailable[kDefaultTheme], [this](std::string_view line) { Log(line); });
}

void OnAppLaunch::InitialiseAds() {
    if (IRewardedVideoService* ads = engine().platform().ads) {
        // Whether the SDK comes up is its own business; the launch goes on either way.
        ads->Initialize([] {});
    }
}

void OnAppLaunch::CountLaunch() {
    // Until the rules have been read, every launch is the first one.
    if (saveData.FirstTimeInGame) {
        saveData.requiredLaunchedTime = 10;
        saveData.launchedTime = 0;
    }
    saveData.launchedTime = SaturatingAdd(saveData.launchedTime, 1);
    // Only the launch that reaches the count asks; one past it never does.
    if (saveData.requiredLaunchedTime == saveData.launchedTime) {
        saveData.needToRateTheApp = true;
    }
}

void OnAppLaunch::GoToMenu() { engine().LoadScene(kMenuScene); }

void OnAppLaunch::Log(std::string_view line) const { engine().Log(line); }

}  // namespace qr
