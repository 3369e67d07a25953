// The room scene "Main" as data: the room, a timer on each room object, the decoy buttons and,
// over them, the response buttons; the score bar with the pause button; the pause panel; the end
// panel with its scoring, the tripled-coins offer, restart and menu; the tripled-coins panel; the
// sounds and the music; and the level controller Main with the rewarded video beside it.
//
// Scene order is drawing order (later on top) and the order taps are tried in, so the decoys come
// first, the response buttons over them, and the panels last: the end panel covers the whole
// screen, so nothing of the level beneath it can be tapped once the level is over.
//
// Layout is for the 540x960 reference screen, origin top left; targets and texts are sized for
// fingers (widgets.h). On a phone taller than that the score bar keeps to the top edge and the
// dimmed panels cover the whole screen.
#include <array>
#include <functional>
#include <string>

#include "engine/animation.h"
#include "engine/audio_source.h"
#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/scene.h"
#include "engine/ui.h"
#include "game/names.h"
#include "game/room_objects.h"
#include "level/ad_mob_rewarded.h"
#include "level/end_level.h"
#include "level/level_hud.h"
#include "level/main.h"
#include "level/object_properties.h"
#include "room/room.h"
#include "scenes/game.h"
#include "scenes/widgets.h"

namespace qr {

namespace {

using namespace widgets;

// ---- Look

constexpr Color kGoldColor{0.90f, 0.66f, 0.12f, 1.0f};
constexpr Color kDecoyTint{1.0f, 1.0f, 1.0f, 0.0f};

constexpr float kResponseDiameter = 84.0f;
constexpr float kInnerDiameter = 50.0f;
constexpr float kDecoySize = 96.0f;
// The countdown ring round a response button: clear of the button's white edge, thick enough to
// read at a glance.
constexpr float kRingDiameter = 112.0f;
constexpr float kRingWidth = 9.0f;
constexpr Color kRingColor{1.0f, 0.78f, 0.15f, 1.0f};
constexpr Color kNewBestColor{0.28f, 0.66f, 0.40f, 1.0f};
constexpr Color kOfflineNoteColor{0.82f, 0.30f, 0.27f, 1.0f};
constexpr Color kPlusOneColor{1.0f, 0.84f, 0.25f, 1.0f};

// How each response operation is reached from its button, by room-object index.
using Response = void (Main::*)();
constexpr std::array<Response, kRoomObjectCount> kResponses = {
    &Main::OnClickLightN1, &Main::OnClickLightN2, &Main::OnClickShtora, &Main::OnClickVentilator, &Main::OnClickTelefon,
    &Main::OnClickKreslo,  &Main::OnClickTV,      &Main::OnClickFood,   &Main::OnClickMed,
};

// ---- The parts of the scene

void AddTimers(const Room& room, Main& main) {
    for (GameObject* object : room.objects) {
        object->AddComponent<ObjectProperties>().mainScript = &main;
    }
    // The floor lamp takes the first light's part while it is in use, timer and all.
    room.furniture[4]->AddComponent<ObjectProperties>().mainScript = &main;
}

// The decoys: invisible tap areas, one over each room object, under the response buttons.
void BuildDecoys(Scene& scene, const Room& room, const Camera& camera, Main& main) {
    for (std::size_t i = 0; i < kRoomObjectCount; ++i) {
        const Vec3 at = camera.WorldToScreenPoint(room.objects[i]->worldPosition());
        GameObject& decoy =
            MakeObject(scene, room.objects[i]->name() + "Decoy", nullptr, Rect{{at.x, at.y}, {kDecoySize, kDecoySize}});
        decoy.AddComponent<Image>(kDecoyTint);
        Button& button = decoy.AddComponent<Button>();
        button.style = ButtonStyle::Invisible;
        const int id = static_cast<int>(i);
        Main* m = &main;
        button.Bind(op::kDecoy, kRoomObjects[i].decoyArg, [m, id] { m->fakeButClick(id); });
        main.fakeButtons[i] = &button;
    }
}

// The response buttons: a round button in the player's button colour with a ringed inner disc,
// hidden until its room object is disturbed, and round it the ring of the time left.
void BuildResponseButtons(Scene& scene, const Room& room, const Camera& camera, Main& main, const SaveSystem& record,
                          LevelHud& hud) {
    for (std::size_t i = 0; i < kRoomObjectCount; ++i) {
        const Vec3 at = camera.WorldToScreenPoint(room.objects[i]->worldPosition());
        const Vec2 center{at.x, at.y};
        GameObject& object =
            MakeObject(scene, room.objects[i]->name() + "Button", nullptr, Rect{center, {kResponseDiameter, kResponseDiameter}});
        object.AddComponent<Image>(record.buttonsColor, ImageShape::Circle);
        Outline& edge = object.AddComponent<Outline>();
        edge.effectColor = kWhite;
        edge.width = 4.0f;
        Button& button = object.AddComponent<Button>();
        button.style = ButtonStyle::Round;
        Main* m = &main;
        const Response response = kResponses[i];
        button.Bind(kRoomObjects[i].response, "", [m, response] { (m->*response)(); });
        object.SetActive(false);
        main.buttons[i] = &button;

        GameObject& inner = MakeObject(scene, object.name() + "Inner", &object, Rect{center, {kInnerDiameter, kInnerDiameter}});
        Image& innerImage = inner.AddComponent<Image>(record.buttonsColor, ImageShape::Circle);
        Outline& ring = inner.AddComponent<Outline>();
        ring.effectColor = kWhite;
        ring.width = 3.0f;
        main.InnerButtons[i] = &innerImage;

        GameObject& countdown = MakeObject(scene, object.name() + "Ring", &object, Rect{center, {kRingDiameter, kRingDiameter}});
        Image& arc = countdown.AddComponent<Image>(kRingColor, ImageShape::Ring);
        arc.ringWidth = kRingWidth;
        hud.rings[i] = &arc;
    }
    // Over every button: the "+1" an answer sends up.
    for (std::size_t i = 0; i < kRoomObjectCount; ++i) {
        Text& plusOne = MakeLabel(scene, room.objects[i]->name() + "PlusOne", nullptr,
                                  Rect{main.buttons[i]->gameObject().rect.center, {90.0f, 48.0f}}, "+1", 36.0f, kPlusOneColor);
        plusOne.gameObject().SetActive(false);
        hud.plusOnes[i] = &plusOne;
    }
}

// The score bar at the top. Its coin and the pause button sit on the score label's object: the
// level end hides the label and with it both, so no pause can be asked for once the level is over
// (its time scale 0 would be carried into the next level).
void BuildScoreBar(Scene& scene, Main& main, LevelHud& hud) {
    GameObject& bar = MakePanel(scene, "ScoreBar", nullptr, Rect{{270.0f, 50.0f}, {540.0f, 100.0f}}, kBarColor, ImageShape::Rect);
    bar.anchor = Anchor::Top;
    // The lives left, on the left of the bar: a heart each, a lost one fades.
    for (std::size_t i = 0; i < hud.hearts.size(); ++i) {
        GameObject& heart = MakeObject(scene, "Heart" + std::to_string(i), &bar,
                                       Rect{{34.0f + 40.0f * static_cast<float>(i), 50.0f}, {34.0f, 34.0f}});
        Image& image = heart.AddComponent<Image>(hud.heartColor);
        image.sprite = sprites::kHeart;
        hud.hearts[i] = &image;
    }
    Text& score = MakeLabel(scene, "Score", nullptr, Rect{{290.0f, 50.0f}, {120.0f, 60.0f}}, "0", 40.0f, kWhite, TextAlign::Left);
    GameObject& scoreObject = score.gameObject();
    scoreObject.anchor = Anchor::Top;
    scoreObject.AddComponent<Animation>("score_pop", 0.25f, false);
    scoreObject.AddComponent<AudioSource>("click", false).clipLength = 0.1f;
    main._score = &score;

    GameObject& coin = MakeObject(scene, "ScoreCoin", &scoreObject, Rect{{208.0f, 50.0f}, {40.0f, 40.0f}});
    coin.AddComponent<Image>(kWhite).sprite = sprites::kCoin;
    Main* m = &main;
    MakeButton(scene, "PauseButton", &scoreObject, Rect{{470.0f, 50.0f}, {116.0f, kFingerTarget}}, kButtonColor, "Pause", 24.0f,
               op::kPauseGame, arg::kTrue, [m] { m->PauseGame(true); });
}

void BuildPausePanel(Scene& scene, Main& main) {
    GameObject& panel = MakeScreenPanel(scene, "PausePan");
    main.PausePan = &panel;
    GameObject& card = MakePanel(scene, "PauseCard", &panel, Rect{{270.0f, 480.0f}, {400.0f, 330.0f}}, kPanelColor);
    MakeLabel(scene, "PauseTitle", &card, Rect{{270.0f, 365.0f}, {340.0f, 50.0f}}, "Paused", 36.0f);
    MakeLabel(scene, "PauseHint", &card, Rect{{270.0f, 410.0f}, {360.0f, 30.0f}}, "The boss is still asleep.", 20.0f);
    Main* m = &main;
    MakeButton(scene, "ResumeButton", &card, Rect{{270.0f, 490.0f}, {260.0f, kFingerTarget}}, kPlayColor, "Resume", 30.0f,
               op::kPauseGame, arg::kFalse, [m] { m->PauseGame(false); });
    MakeButton(scene, "FinishButton", &card, Rect{{270.0f, 578.0f}, {260.0f, kFingerTarget}}, kQuietColor, "Finish level", 24.0f,
               op::kFinishLevel, "", [m] { m->FinishLevel(); });
}

void BuildEndPanel(Scene& scene, Main& main, endLevel*& endComponent) {
    GameObject& panel = MakeScreenPanel(scene, "LevelEndPanel");
    main.LevelEndPanel = &panel;
    endComponent = &panel.AddComponent<endLevel>();
    endComponent->mainScript = &main;
    main.end = endComponent;

    GameObject& card = MakePanel(scene, "EndCard", &panel, Rect{{270.0f, 480.0f}, {470.0f, 620.0f}}, kPanelColor);
    main.EndTitle = &MakeLabel(scene, "EndTitle", &card, Rect{{270.0f, 212.0f}, {440.0f, 48.0f}}, main.timeoutTitle, 28.0f);

    GameObject& picture = MakeObject(scene, "Coins_IMG", &card, Rect{{200.0f, 296.0f}, {96.0f, 80.0f}});
    Image& coins = picture.AddComponent<Image>(kWhite);
    coins.sprite = sprites::kSmallCoins;
    main.Coins_IMG = &coins;
    main.CoinsText =
        &MakeLabel(scene, objects::kEndCoins, &card, Rect{{330.0f, 296.0f}, {150.0f, 76.0f}}, "0", 56.0f, kInk, TextAlign::Left);
    MakeLabel(scene, "CoinsCaption", &card, Rect{{270.0f, 352.0f}, {400.0f, 28.0f}}, "coins this level", 20.0f);

    MakeLabel(scene, "BestScoreCaption", &card, Rect{{170.0f, 404.0f}, {200.0f, 36.0f}}, "Best score:", 24.0f, kInk,
              TextAlign::Right);
    main.BestScoreTXT =
        &MakeLabel(scene, "BestScoreTXT", &card, Rect{{335.0f, 404.0f}, {110.0f, 36.0f}}, "1", 28.0f, kInk, TextAlign::Left);
    GameObject& newBest = MakePanel(scene, "NewBestMark", &card, Rect{{445.0f, 404.0f}, {104.0f, 38.0f}}, kNewBestColor);
    newBest.AddComponent<Text>("New best!", 18.0f).color = kWhite;
    newBest.SetActive(false);
    main.NewBestMark = &newBest;
    main.BestScorePercent = &MakeLabel(scene, "BestScorePercent", &card, Rect{{270.0f, 466.0f}, {420.0f, 70.0f}},
                                       "You've earned 1.00%\nof your best score", 22.0f);
    GameObject& offline = MakePanel(scene, "OfflineNote", &card, Rect{{270.0f, 522.0f}, {460.0f, 32.0f}}, kOfflineNoteColor);
    Text& offlineText = offline.AddComponent<Text>(main.offlineBothNote, kSmallestText);
    offlineText.color = kWhite;
    offline.SetActive(false);
    main.OfflineNote = &offlineText;

    Main* m = &main;
    main.x3But = &MakeButton(scene, "x3But", &card, Rect{{270.0f, 584.0f}, {340.0f, 72.0f}}, kGoldColor,
                             "Watch a video: x3 coins", 24.0f, op::kViewX3Ad, "", [m] { m->ViewX3Ad(); });
    MakeButton(scene, "RestartLevel", &card, Rect{{165.0f, 690.0f}, {190.0f, kFingerTarget}}, kPlayColor, "Play again", 26.0f,
               op::kRestartLevel, "", [m] { m->RestartLevel(); });
    MakeButton(scene, "GoToMenu", &card, Rect{{375.0f, 690.0f}, {190.0f, kFingerTarget}}, kButtonColor, "Menu", 26.0f,
               op::kGoToMenu, "", [m] { m->GoToMenu(); });
}

// The tripled-coins panel, over the end panel: greatPan of endLevel, YouGotx3Coins of Main.
void BuildTripledCoinsPanel(Scene& scene, Main& main, endLevel& end) {
    GameObject& panel = MakeScreenPanel(scene, "YouGotx3Coins");
    main.YouGotx3Coins = &panel;
    end.greatPan = &panel;
    // As large as the end panel's card, which it covers whole: none of that card's text may show
    // round it.
    GameObject& card = MakePanel(scene, "X3Card", &panel, Rect{{270.0f, 480.0f}, {470.0f, 620.0f}}, kPanelColor);
    MakeLabel(scene, "X3Title", &card, Rect{{270.0f, 352.0f}, {360.0f, 44.0f}}, "Thanks for watching!", 30.0f);
    GameObject& coin = MakeObject(scene, "X3Coin", &card, Rect{{200.0f, 440.0f}, {64.0f, 64.0f}});
    coin.AddComponent<Image>(kWhite).sprite = sprites::kCoin;
    end.coinsText =
        &MakeLabel(scene, "X3CoinsText", &card, Rect{{320.0f, 440.0f}, {160.0f, 76.0f}}, "0", 56.0f, kInk, TextAlign::Left);
    MakeLabel(scene, "X3Caption", &card, Rect{{270.0f, 505.0f}, {360.0f, 30.0f}}, "coins this level, tripled", 20.0f);
    Main* m = &main;
    MakeButton(scene, "X3Close", &card, Rect{{270.0f, 585.0f}, {220.0f, kFingerTarget}}, kPlayColor, "Great!", 28.0f,
               op::kCloseYouEarnedX3, "", [m] { m->CloseYouEarnedX3(); });
}

}  // namespace

void BuildMainScene(Scene& scene, GameContext& context) {
    SaveSystem& record = context.record;
    const Room room = BuildRoom(scene);
    const Camera& camera = *room.camera->GetComponent<Camera>();

    // The controller first, so the parts below can be wired to it as they are made.
    GameObject& controller = scene.CreateObject("LevelController");
    Main& main = controller.AddComponent<Main>();
    main.saveData = &record;
    main.folder = context.settings.folder;
    main.save = &context.save;
    main.Chair = room.chair;
    main.Boss = room.boss;
    main.mainCamera = room.camera->GetComponent<Camera>();
    main.additiveFurniture = room.furniture;
    main.OldTV = room.oldTV;
    main.OldLamp = room.oldLamp;
    main.ObjectsInScene = room.objects;
    AddTimers(room, main);
    main.BossVoice = &room.boss->AddComponent<AudioSource>("boss", false);

    // After the room, so its timers have counted this frame down when the rings read them.
    GameObject& hudObject = scene.CreateObject("LevelHud");
    LevelHud& hud = hudObject.AddComponent<LevelHud>();
    hud.mainScript = &main;

    BuildDecoys(scene, room, camera, main);
    BuildResponseButtons(scene, room, camera, main, record, hud);
    BuildScoreBar(scene, main, hud);
    BuildPausePanel(scene, main);
    endLevel* end = nullptr;
    BuildEndPanel(scene, main, end);
    BuildTripledCoinsPanel(scene, main, *end);
    AddSaveNotice(scene, context.save);

    GameObject& adsObject = scene.CreateObject("AdMobRewarded");
    AdMobRewarded& ads = adsObject.AddComponent<AdMobRewarded>();
    ads.endLevelScript = end;
    ads.saveData = &record;
    ads.mainScript = &main;
    ads.adUnitId = context.settings.rewardedAdUnitId;
    main.rewardedAds = &ads;

    GameObject& music = scene.CreateObject("LevelMusic");
    AudioSource& musicSource = music.AddComponent<AudioSource>("level_music", true);
    musicSource.isMusic = true;
    musicSource.Play();
    main.MusicSource = &musicSource;
    AddUiClicks(scene);

    // Every other sound of the scene follows the sound volume: the room objects' and the click.
    for (AudioSource* source : scene.FindComponents<AudioSource>()) {
        if (source != &musicSource) {
            main.AllAudios.push_back(source);
        }
    }
}

}  // namespace qr
