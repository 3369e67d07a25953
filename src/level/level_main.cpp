#include "level/level_main.h"

#include <algorithm>
#include <string>

#include "engine/animation.h"
#include "engine/animator.h"
#include "engine/audio_source.h"
#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/text_format.h"
#include "game/names.h"
#include "level/ad_mob_rewarded.h"
#include "level/end_level.h"
#include "level/object_properties.h"
#include "level/room_objects.h"
#include "room/room.h"
#include "state/save_file.h"
#include "state/save_path.h"

namespace qr {

namespace {

void SetAnimatorBool(GameObject* object, const char* parameter, bool value) {
    if (object == nullptr) {
        return;
    }
    if (auto* animator = object->GetComponent<Animator>()) {
        animator->SetBool(parameter, value);
    }
}

}  // namespace

// ---- Level start

void Main::Start() {
    alreadyEndedLevel = false;
    time().targetFrameRate = 60;
    path = SavePath(engine().platform(), folder);

    for (std::size_t i = 0; i < kRoomObjectCount; ++i) {
        PlaceButtonsOver(i);
        if (buttons[i] != nullptr) {
            if (auto* own = buttons[i]->gameObject().GetComponent<Image>()) {
                own->color = saveData->buttonsColor;
            }
        }
        if (InnerButtons[i] != nullptr) {
            InnerButtons[i]->color = saveData->buttonsColor;
        }
    }
    for (AudioSource* source : AllAudios) {
        source->volume = saveData->sound;
    }
    livesLeft = 3;
    if (MusicSource != nullptr) {
        MusicSource->volume = saveData->music;
    }
    earnedCoins = SaturatingAdd(earnedCoins, 1);
    UpdateScore();
    FurnitureRefresh();
    StartCoroutine(CoolDown());
}

void Main::PlaceButtonsOver(std::size_t index) {
    const GameObject* object = ObjectsInScene[index];
    if (mainCamera == nullptr || object == nullptr) {
        return;
    }
    const Vec3 screen = mainCamera->WorldToScreenPoint(object->worldPosition());
    const Vec2 center{screen.x, screen.y};
    if (Button* response = buttons[index]) {
        response->gameObject().rect.center = center;
        // A child's rectangle is in screen units, not relative to its parent: the inner picture
        // has to be moved along with its button.
        for (GameObject* child : response->gameObject().children()) {
            child->rect.center = center;
        }
    }
    if (Button* decoy = fakeButtons[index]) {
        decoy->gameObject().rect.center = center;
    }
}

void Main::UpdateScore() {
    if (_score == nullptr) {
        return;
    }
    GameObject& label = _score->gameObject();
    if (auto* pop = label.GetComponent<Animation>()) {
        pop->Play();
    }
    // A one-shot, so a quick second response does not cut off the first click.
    if (auto* click = label.GetComponent<AudioSource>()) {
        click->PlayOneShot(clickBut);
    }
    _score->text = std::to_string(earnedCoins);
}

void Main::FurnitureRefresh() {
    ShowInUse(saveData->furnitureInUse);
    if (FurnitureInUse(saveData->furnitureInUse, 4) && additiveFurniture[4] != nullptr) {
        // From here on the floor lamp is room object 0. The buttons were placed over the hanging
        // lamp before the swap: index 0's are moved over the floor lamp, or they would stand over
        // empty ceiling.
        ObjectsInScene[0] = additiveFurniture[4];
        PlaceButtonsOver(0);
    }
}

// ---- The disturbance scheduler

Coroutine Main::CoolDown() {
    randomNumberOfObjects = engine().random().Range(0, static_cast<int>(ObjectsInScene.size()));
    const int picked = randomNumberOfObjects;
    engine().Log(std::to_string(picked));
    co_await WaitForSeconds{static_cast<double>(timeForCoolDown)};

    const auto index = static_cast<std::size_t>(picked);
    // An object picked again while disturbed stays disturbed; its time runs on untouched.
    if (ObjectProperties* properties = PropertiesOf(picked)) {
        properties->needToTick = true;
    }
    // Tested before the multiplication, so the last shortening takes the wait just below 0.3.
    if (timeForCoolDown > 0.3f) {
        timeForCoolDown *= 0.9f;
    }
    if (GameObject* object = ObjectsInScene[index]) {
        RoomObjectRules()[index].disturb(*object);
    }
    if (buttons[index] != nullptr) {
        buttons[index]->gameObject().SetActive(true);
    }
    StartCoroutine(CoolDown());
}

ObjectProperties* Main::PropertiesOf(int index) const {
    if (index < 0 || index >= static_cast<int>(kRoomObjectCount)) {
        return nullptr;
    }
    const GameObject* object = ObjectsInScene[static_cast<std::size_t>(index)];
    return object != nullptr ? object->GetComponent<ObjectProperties>() : nullptr;
}

// ---- Responses and decoys

void Main::Respond(int index) {
    ObjectProperties* properties = PropertiesOf(index);
    if (properties == nullptr || !properties->needToTick) {
        return;
    }
    const auto i = static_cast<std::size_t>(index);
    const RoomObjectRule& rule = RoomObjectRules()[i];
    GameObject& object = *ObjectsInScene[i];
    rule.restore(object);
    properties->timeLeftToClick = 3.0f;
    properties->needToTick = false;
    if (rule.afterReset != nullptr) {
        rule.afterReset(object);
    }
    earnedCoins = SaturatingAdd(earnedCoins, 1);
    if (buttons[i] != nullptr) {
        buttons[i]->gameObject().SetActive(false);
    }
    UpdateScore();
}

void Main::OnClickLightN1() { Respond(0); }
void Main::OnClickLightN2() { Respond(1); }
void Main::OnClickShtora() { Respond(2); }
void Main::OnClickVentilator() { Respond(3); }
void Main::OnClickTelefon() { Respond(4); }
void Main::OnClickKreslo() { Respond(5); }
void Main::OnClickTV() { Respond(6); }
void Main::OnClickFood() { Respond(7); }
void Main::OnClickMed() { Respond(8); }

void Main::fakeButClick(int ID) {
    ObjectProperties* properties = PropertiesOf(ID);
    if (properties == nullptr) {
        // Only a script can ask for an index the scene has no decoy for.
        engine().Log("fakeButClick: no room object " + std::to_string(ID));
        return;
    }
    // The decoys stay under the end panel; one still reached after the end must neither cost a
    // life nor pay the level out a second time.
    if (alreadyEndedLevel) {
        return;
    }
    if (properties->needToTick) {
        return;
    }
    if (livesLeft < 2) {
        endCause_ = LevelEndCause::LastDecoy;
        EndLevel();
        return;
    }
    SetAnimatorBool(Boss, anim::kDisturbed, true);
    if (BossVoice != nullptr) {
        BossVoice->PlayOneShot(clips::kWrong);
    }
    livesLeft -= 1;
}

// ---- Level end

void Main::EndLevel() {
    // A level pays out once, however many ways of ending it are tried.
    if (levelEndDone_) {
        return;
    }
    levelEndDone_ = true;
    if (endCause_ == LevelEndCause::None) {
        endCause_ = LevelEndCause::Timeout;
    }

    alreadyEndedLevel = true;
    engine().Log("earned " + std::to_string(earnedCoins) + " coins");
    for (GameObject* object : ObjectsInScene) {
        if (object == nullptr) {
            continue;
        }
        if (auto* properties = object->GetComponent<ObjectProperties>()) {
            properties->needToTick = false;
        }
    }
    StopAllCoroutines();
    if (_score != nullptr) {
        _score->gameObject().SetActive(false);
    }
    const bool quartered = engine().Reachability() == NetworkReachability::NotReachable;
    if (quartered) {
        earnedCoins = earnedCoins / 4;
    }
    SetAnimatorBool(Chair, anim::kUse, false);
    SetAnimatorBool(Boss, anim::kWakeUp, true);
    if (BossVoice != nullptr) {
        BossVoice->PlayOneShot(clips::kWakeUp);
    }
    if (mainCamera != nullptr) {
        SetAnimatorBool(&mainCamera->gameObject(), anim::kUse, true);
    }
    if (LevelEndPanel != nullptr) {
        LevelEndPanel->SetActive(true);
    }
    if (EndTitle != nullptr) {
        EndTitle->text = endCause_ == LevelEndCause::Finished    ? finishedTitle
                         : endCause_ == LevelEndCause::LastDecoy ? lastDecoyTitle
                                                                 : timeoutTitle;
    }
    if (CoinsText != nullptr) {
        CoinsText->text = std::to_string(earnedCoins);
    }
    if (rewardedAds != nullptr) {
        rewardedAds->earnedCoins = earnedCoins;
    }
    if (BestScoreTXT != nullptr) {
        BestScoreTXT->text = std::to_string(saveData->bestScore);
    }
    // In 32-bit floats, as the share has always been computed. A best below 1 (only a hand-made
    // file holds one) counts as 1: a 0 would make the share "nan" or "inf".
    const int shareOf = std::max(saveData->bestScore, 1);
    float p = static_cast<float>(earnedCoins) / static_cast<float>(shareOf) * 100.0f;
    p = std::max(p, 1.0f);
    percentCount = static_cast<double>(p);
    if (BestScorePercent != nullptr) {
        BestScorePercent->text = "You've earned " + FormatTwoDecimals(percentCount) + "%\nof your best score";
    }
    const bool newBest = earnedCoins > saveData->bestScore;
    SetShown(NewBestMark, newBest);
    if (newBest) {
        engine().Log("New high score");
        saveData->bestScore = earnedCoins;
    }
    if (Coins_IMG != nullptr) {
        if (earnedCoins >= 50) {
            Coins_IMG->sprite = big_coins;
        } else if (earnedCoins < 30) {
            Coins_IMG->sprite = small_coins;
        } else {
            Coins_IMG->sprite = med_coins;
        }
    }
    saveData->coins = SaturatingAdd(saveData->coins, earnedCoins);
    saveData->totallyEarnedCoins = SaturatingAdd(saveData->totallyEarnedCoins, earnedCoins);
    for (Button* button : buttons) {
        if (button != nullptr) {
            button->gameObject().SetActive(false);
        }
    }
    if (x3But != nullptr) {
        x3But->interactable = saveData->internetConnection;
    }
    if (OfflineNote != nullptr) {
        const bool noVideo = !saveData->internetConnection;
        OfflineNote->text = quartered && noVideo ? offlineBothNote : quartered ? offlineCoinsNote : offlineVideoNote;
        OfflineNote->gameObject().SetActive(quartered || noVideo);
    }
    SaveAll();
}

void Main::PauseGame(bool action) {
    if (PausePan != nullptr) {
        PausePan->SetActive(action);
    }
    time().timeScale = action ? 0.0f : 1.0f;
}

void Main::FinishLevel() {
    if (alreadyEndedLevel) {
        return;
    }
    if (PausePan != nullptr) {
        PausePan->SetActive(false);
    }
    time().timeScale = 1.0f;
    if (!levelEndDone_) {
        endCause_ = LevelEndCause::Finished;
    }
    EndLevel();
}

void Main::GoToMenu() { engine().LoadScene(kMenuScene); }
void Main::RestartLevel() { engine().LoadScene(kMainScene); }

void Main::SaveAll() { qr::SaveAll(*saveData, *save, engine().LogLines()); }

// ---- The tripled-coins offer

void Main::ViewX3Ad() {
    if (x3But != nullptr) {
        x3But->interactable = false;
    }
    if (rewardedAds != nullptr) {
        rewardedAds->ShowAd();
    }
}

void Main::CloseYouEarnedX3() {
    if (end != nullptr) {
        end->coinsBeforeAd = end->coinsAfterAd;
    }
    if (YouGotx3Coins != nullptr) {
        YouGotx3Coins->SetActive(false);
    }
    SaveAll();
}

}  // namespace qr
