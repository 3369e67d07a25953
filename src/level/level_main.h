// Main: the level controller of the room scene "Main". It runs one level: the level start
// (buttons over the room objects, their colour, volumes, lives, the first coin, the furniture in
// use, the scheduler), the disturbance scheduler CoolDown, the nine responses and the decoy
// presses, the level end with its scoring and save, pause, the scene changes and the two
// operations of the tripled-coins offer.
//
// Who calls it, and when: the engine calls Start() once when the room scene starts; CoolDown runs
// as a timed sequence of this component until the level ends; the response, decoy, pause, finish,
// restart, menu and tripled-coins buttons call the operation they are bound to; the room objects'
// ObjectProperties call EndLevel() when their time runs out; endLevel calls SaveAll() when it shows
// the tripled coins. The scene holds exactly one Main and sets every reference below.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/timed_coroutine.h"
#include "engine/ui.h"
#include "game/names.h"
#include "room/room.h"
#include "state/save_file.h"
#include "state/save_system.h"

namespace qr {

class AdMobRewarded;
class AudioSource;
class Camera;
class GameObject;
class ObjectProperties;
class endLevel;

// How a level ended: the end panel's title says which. None while the level runs.
enum class LevelEndCause { None, Timeout, LastDecoy, Finished };

class Main : public Component, public SceneFurniture {
public:
    // ---- The level's own state and what the scene sets, in this order.
    float timeForCoolDown = 3.0f;   // the scheduler's next wait, in seconds of game time
    int randomNumberOfObjects = 0;  // the room object the scheduler picked last
    int earnedCoins = 0;            // this level's coins
    int livesLeft = 3;
    bool alreadyEndedLevel = false;
    endLevel* end = nullptr;
    SaveSystem* saveData = nullptr;
    SaveFile* save = nullptr;  // the run's save (the game context's)
    std::string folder;        // the save file's name inside the data directory
    std::string path;          // built at the level start
    AdMobRewarded* rewardedAds = nullptr;
    GameObject* YouGotx3Coins = nullptr;
    Button* x3But = nullptr;
    Text* _score = nullptr;  // its object also carries an Animation and an AudioSource
    GameObject* Chair = nullptr;
    GameObject* Boss = nullptr;
    GameObject* LevelEndPanel = nullptr;
    Text* BestScoreTXT = nullptr;
    double percentCount = 0.0;
    Text* BestScorePercent = nullptr;
    Text* CoinsText = nullptr;
    Image* Coins_IMG = nullptr;
    std::string small_coins{sprites::kSmallCoins};
    std::string med_coins{sprites::kMedCoins};
    std::string big_coins{sprites::kBigCoins};
    GameObject* PausePan = nullptr;
    std::vector<AudioSource*> AllAudios;
    AudioSource* MusicSource = nullptr;
    std::string clickBut{"click"};
    std::array<GameObject*, kRoomObjectCount> ObjectsInScene{};
    std::array<Button*, kRoomObjectCount> buttons{};
    std::array<Button*, kRoomObjectCount> fakeButtons{};
    std::array<Image*, kRoomObjectCount> InnerButtons{};
    // The end panel's title, and what it says for each way a level ends.
    Text* EndTitle = nullptr;
    std::string timeoutTitle{"Too slow: the boss woke up!"};
    std::string lastDecoyTitle{"Too noisy: the boss woke up!"};
    std::string finishedTitle{"Level finished"};
    // Beside the best score when this level beat it: the best-score label still shows the best
    // before the level, and without the mark a record reads like any other level.
    GameObject* NewBestMark = nullptr;
    // One line under the share when the level ran offline: why the coins were quartered and why
    // the video is greyed out.
    Text* OfflineNote = nullptr;
    std::string offlineBothNote{"Offline: coins quartered; the video needs internet"};
    std::string offlineCoinsNote{"Offline: coins quartered"};
    std::string offlineVideoNote{"The video needs an internet connection"};
    // The boss's own sounds: the grumble of a decoy tap, the waking at the level end.
    AudioSource* BossVoice = nullptr;
    // The main camera, through which the buttons are put over the room objects and whose
    // animator's "Use" the level end sets.
    Camera* mainCamera = nullptr;

    // The level start.
    void Start() override;

    // One run of the disturbance scheduler: pick, wait, disturb, start the next run.
    Coroutine CoolDown();
    // The score label: pop, click, the coin count.
    void UpdateScore();

    // The responses, one per room object (index in brackets).
    void OnClickLightN1();     // (0) first light
    void OnClickLightN2();     // (1) second light
    void OnClickShtora();      // (2) curtain
    void OnClickVentilator();  // (3) fan
    void OnClickTelefon();     // (4) telephone
    void OnClickKreslo();      // (5) armchair
    void OnClickTV();          // (6) television
    void OnClickFood();        // (7) food
    void OnClickMed();         // (8) medicine
    // The response of room object `index`; the nine above call it. Out of range does nothing.
    void Respond(int index);

    // A decoy press on room object `ID` (0..8).
    void fakeButClick(int ID);

    // Ends the level: stops everything, scores, pays and saves. Runs at most once per level.
    void EndLevel();
    // true pauses (pause panel shown, game time stopped), false resumes.
    void PauseGame(bool action);
    // The pause panel's finish: resumes game time and ends the level.
    void FinishLevel();
    // Scene changes. None saves or touches the time scale.
    void GoToMenu();
    void RestartLevel();
    // Saves the record to the save file, with its log lines.
    void SaveAll();

    // The tripled-coins offer: used up on the first press, then the video if one is ready.
    void ViewX3Ad();
    // Closes the tripled-coins panel and saves the reward.
    void CloseYouEarnedX3();

    // The timer of room object `index` as the level sees it now (index 0 may be the floor lamp).
    [[nodiscard]] ObjectProperties* PropertiesOf(int index) const;
    [[nodiscard]] LevelEndCause endCause() const { return endCause_; }

private:
    void FurnitureRefresh();
    // Puts response and decoy button `index` where the camera shows room object `index`.
    void PlaceButtonsOver(std::size_t index);

    // EndLevel's own guard: alreadyEndedLevel is set by a timeout before it calls EndLevel, so it
    // cannot tell EndLevel whether the level end has already run.
    bool levelEndDone_ = false;
    // Set by whoever ends the level before EndLevel runs; a timer running out leaves it to
    // EndLevel, which then takes it for a timeout.
    LevelEndCause endCause_ = LevelEndCause::None;
};

}  // namespace qr
