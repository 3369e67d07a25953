// OnAppLaunch: the launch scene's one component. When the launch scene starts (the engine calls
// Start() once, at application start), it finds the save file, loads the record or sets up a
// first launch, starts the advertising SDK, counts the launch for the rate prompt, saves, and asks
// for the menu scene "Menu" (which replaces the launch scene at the end of that frame).
// RepeatStart() is the same sequence without the SDK start; nothing in the game calls it.
#pragma once

#include <array>
#include <string>

#include "engine/component.h"
#include "state/save_file.h"
#include "state/save_system.h"

namespace qr {

class OnAppLaunch : public Component {
public:
    OnAppLaunch(SaveSystem& record, SaveFile& file, std::string fileName)
        : saveData(record), save(file), folder(std::move(fileName)) {}

    SaveSystem& saveData;
    SaveFile& save;  // the run's save (the game context's)
    // The eight button colour themes; entry 2 is the one a new or emptied save starts with.
    std::array<Color, kThemeCount> ColorsAvailable = kThemeColors;
    std::string folder;  // the save file's name (and any separator before it) in the data directory
    std::string path;    // data directory + folder, resolved at the start

    // The launch sequence.
    void Start() override;
    void RepeatStart();

    // First-launch initialisation of saveData (the launch load runs it for a missing or empty file).
    void RestartSaveData();
    // Writes saveData if the save file exists, logging "exists"; otherwise does nothing.
    void SaveToFile();

private:
    void ResolvePath();
    void Load();
    void InitialiseAds();
    void CountLaunch();
    void GoToMenu();
    void Log(std::string_view line) const;
};

}  // namespace qr
