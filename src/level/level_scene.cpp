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
// fingers (blocks/widgets.h). On a phone taller than that the score bar keeps to the top edge and the
// dimmed panels cover the whole screen.
#include <array>
#include <functional>
#include <string>

#include "blocks/widgets.h"
#include "engine/animation.h"
#include "engine/audio_source.h"
#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/scene.h"
#include "engine/ui.h"
#include "game/names.h"
#include "game/room_object_names.h"
#include "level/ad_mob_rewarded.h"
#include "level/end_level.h"
#include "level/level_hud.h"
#include "level/level_main.h"
#include "level/level_scene.h"
#include "level/object_properties.h"
#include "room/room.h"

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
        Text& plusOne = MakeLabel(scene, {.name = room.objects[i]->name() + "PlusOne",
                                          .rect = Rect{main.buttons[i]->gameObject().rect.center, {90.0f, 48.0f}},
                                          .text = "+1",
                                          .size = 36.0f,
                                          .color = kPlusOneColor});
        plusOne.gameObject().SetActive(false);
        hud.plusOnes[i] = &plusOne;
    }
}

// The score bar at the top. Its coin and the pause button sit on the score label's object: the
// level end hides the label and with it both, so no pause can be asked for once the level is over
// (its time scale 0 would be carried into the next level).
void BuildScoreBar(Scene& scene, Main& main, LevelHud& hud) {
    GameObject& bar = MakePanel(
        scene,
        {.name = "ScoreBar", .rect = Rect{{270.0f, 50.0f}, {540.0f, 100.0f}}, .fill = kBarColor, .shape = ImageShape::Rect});
    bar.anchor = Anchor::Top;
    // The lives left, on the left of the bar: a heart each, a lost one fades.
    for (std::size_t i = 0; i < hud.hearts.size(); ++i) {
        GameObject& heart = MakeObject(scene, "Heart" + std::to_string(i), &bar,
                                       Rect{{34.0f + 40.0f * static_cast<float>(i), 50.0f}, {34.0f, 34.0f}});
        Image& image = heart.AddComponent<Image>(hud.heartColor);
        image.sprite = sprites::kHeart;
        hud.hearts[i] = &image;
    }
    Text& score = MakeLabel(scene, {.name = "Score",
                                    .rect = Rect{{290.0f, 50.0f}, {120.0f, 60.0f}},
                                    .text = "0",
                                    .size = 40.0f,
                                    .color = kWhite,
                                    .align = TextAlign::Left});
    GameObject& scoreObject = score.gameObject();
    scoreObject.anchor = Anchor::Top;
    scoreObject.AddComponent<Animation>("score_pop", 0.25f, false);
    scoreObject.AddComponent<AudioSource>("click", false).clipLength = 0.1f;
    main._score = &score;

    GameObject& coin = MakeObject(scene, "ScoreCoin", &scoreObject, Rect{{208.0f, 50.0f}, {40.0f, 40.0f}});
    coin.AddComponent<Image>(kWhite).sprite = sprites::kCoin;
    Main* m = &main;
    MakeButton(scene, {.name = "PauseButton",
                       .parent = &scoreObject,
                       .rect = Rect{{470.0f, 50.0f}, {116.0f, kFingerTarget}},
                       .label = "Pause",
                       .size = 24.0f,
                       .bind = {op::kPauseGame, arg::kTrue, [m] { m->PauseGame(true); }}});
}

void BuildPausePanel(Scene& scene, Main& main) {
    GameObject& panel = MakeScreenPanel(scene, "PausePan");
    main.PausePan = &panel;
    GameObject& card =
        MakePanel(scene, {.name = "PauseCard", .parent = &panel, .rect = Rect{{270.0f, 480.0f}, {400.0f, 330.0f}}});
    MakeLabel(scene, {.name = "PauseTitle",
                      .parent = &card,
                      .rect = Rect{{270.0f, 365.0f}, {340.0f, 50.0f}},
                      .text = "Paused",
                      .size = 36.0f});
    MakeLabel(scene, {.name = "PauseHint",
                      .parent = &card,
                      .rect = Rect{{270.0f, 410.0f}, {360.0f, 30.0f}},
                      .text = "The boss is still asleep.",
                      .size = 20.0f});
    Main* m = &main;
    MakeButton(scene, {.name = "ResumeButton",
                       .parent = &card,
                       .rect = Rect{{270.0f, 490.0f}, {260.0f, kFingerTarget}},
                       .fill = kPlayColor,
                       .label = "Resume",
                       .size = 30.0f,
                       .bind = {op::kPauseGame, arg::kFalse, [m] { m->PauseGame(false); }}});
    MakeButton(scene, {.name = "FinishButton",
                       .parent = &card,
                       .rect = Rect{{270.0f, 578.0f}, {260.0f, kFingerTarget}},
                       .fill = kQuietColor,
                       .label = "Finish level",
                       .size = 24.0f,
                       .bind = {op::kFinishLevel, "", [m] { m->FinishLevel(); }}});
}

void BuildEndPanel(Scene& scene, Main& main, endLevel*& endComponent) {
    GameObject& panel = MakeScreenPanel(scene, "LevelEndPanel");
    main.LevelEndPanel = &panel;
    endComponent = &panel.AddComponent<endLevel>();
    endComponent->mainScript = &main;
    main.end = endComponent;

    GameObject& card = MakePanel(scene, {.name = "EndCard", .parent = &panel, .rect = Rect{{270.0f, 480.0f}, {470.0f, 620.0f}}});
    main.EndTitle = &MakeLabel(scene, {.name = "EndTitle",
                                       .parent = &card,
                                       .rect = Rect{{270.0f, 212.0f}, {440.0f, 48.0f}},
                                       .text = main.timeoutTitle,
                                       .size = 28.0f});

    GameObject& picture = MakeObject(scene, "Coins_IMG", &card, Rect{{200.0f, 296.0f}, {96.0f, 80.0f}});
    Image& coins = picture.AddComponent<Image>(kWhite);
    coins.sprite = sprites::kSmallCoins;
    main.Coins_IMG = &coins;
    main.CoinsText = &MakeLabel(scene, {.name = objects::kEndCoins,
                                        .parent = &card,
                                        .rect = Rect{{330.0f, 296.0f}, {150.0f, 76.0f}},
                                        .text = "0",
                                        .size = 56.0f,
                                        .align = TextAlign::Left});
    MakeLabel(scene, {.name = "CoinsCaption",
                      .parent = &card,
                      .rect = Rect{{270.0f, 352.0f}, {400.0f, 28.0f}},
                      .text = "coins this level",
                      .size = 20.0f});

    MakeLabel(scene, {.name = "BestScoreCaption",
                      .parent = &card,
                      .rect = Rect{{170.0f, 404.0f}, {200.0f, 36.0f}},
                      .text = "Best score:",
                      .size = 24.0f,
                      .align = TextAlign::Right});
    main.BestScoreTXT = &MakeLabel(scene, {.name = "BestScoreTXT",
                                           .parent = &card,
                                           .rect = Rect{{335.0f, 404.0f}, {110.0f, 36.0f}},
                                           .text = "1",
                                           .size = 28.0f,
                                           .align = TextAlign::Left});
    GameObject& newBest = MakePanel(
        scene, {.name = "NewBestMark", .parent = &card, .rect = Rect{{445.0f, 404.0f}, {104.0f, 38.0f}}, .fill = kNewBestColor});
    newBest.AddComponent<Text>("New best!", 18.0f).color = kWhite;
    newBest.SetActive(false);
    main.NewBestMark = &newBest;
    main.BestScorePercent = &MakeLabel(scene, {.name = "BestScorePercent",
                                               .parent = &card,
                                               .rect = Rect{{270.0f, 466.0f}, {420.0f, 70.0f}},
                                               .text = "You've earned 1.00%\nof your best score",
                                               .size = 22.0f});
    GameObject& offline = MakePanel(
        scene,
        {.name = "OfflineNote", .parent = &card, .rect = Rect{{270.0f, 522.0f}, {460.0f, 32.0f}}, .fill = kOfflineNoteColor});
    Text& offlineText = offline.AddComponent<Text>(main.offlineBothNote, kSmallestText);
    offlineText.color = kWhite;
    offline.SetActive(false);
    main.OfflineNote = &offlineText;

    Main* m = &main;
    main.x3But = &MakeButton(scene, {.name = "x3But",
                                     .parent = &card,
                                     .rect = Rect{{270.0f, 584.0f}, {340.0f, 72.0f}},
                                     .fill = kGoldColor,
                                     .label = "Watch a video: x3 coins",
                                     .size = 24.0f,
                                     .bind = {op::kViewX3Ad, "", [m] { m->ViewX3Ad(); }}});
    MakeButton(scene, {.name = "RestartLevel",
                       .parent = &card,
                       .rect = Rect{{165.0f, 690.0f}, {190.0f, kFingerTarget}},
                       .fill = kPlayColor,
                       .label = "Play again",
                       .size = 26.0f,
                       .bind = {op::kRestartLevel, "", [m] { m->RestartLevel(); }}});
    MakeButton(scene, {.name = "GoToMenu",
                       .parent = &card,
                       .rect = Rect{{375.0f, 690.0f}, {190.0f, kFingerTarget}},
                       .label = "Menu",
                       .size = 26.0f,
                       .bind = {op::kGoToMenu, "", [m] { m->GoToMenu(); }}});
}

// The tripled-coins panel, over the end panel: greatPan of endLevel, YouGotx3Coins of Main.
void BuildTripledCoinsPanel(Scene& scene, Main& main, endLevel& end) {
    GameObject& panel = MakeScreenPanel(scene, "YouGotx3Coins");
    main.YouGotx3Coins = &panel;
    end.greatPan = &panel;
    // As large as the end panel's card, which it covers whole: none of that card's text may show
    // round it.
    GameObject& card = MakePanel(scene, {.name = "X3Card", .parent = &panel, .rect = Rect{{270.0f, 480.0f}, {470.0f, 620.0f}}});
    MakeLabel(scene, {.name = "X3Title",
                      .parent = &card,
                      .rect = Rect{{270.0f, 352.0f}, {360.0f, 44.0f}},
                      .text = "Thanks for watching!",
                      .size = 30.0f});
    GameObject& coin = MakeObject(scene, "X3Coin", &card, Rect{{200.0f, 440.0f}, {64.0f, 64.0f}});
    coin.AddComponent<Image>(kWhite).sprite = sprites::kCoin;
    end.coinsText = &MakeLabel(scene, {.name = "X3CoinsText",
                                       .parent = &card,
                                       .rect = Rect{{320.0f, 440.0f}, {160.0f, 76.0f}},
                                       .text = "0",
                                       .size = 56.0f,
                                       .align = TextAlign::Left});
    MakeLabel(scene, {.name = "X3Caption",
                      .parent = &card,
                      .rect = Rect{{270.0f, 505.0f}, {360.0f, 30.0f}},
                      .text = "coins this level, tripled",
                      .size = 20.0f});
    Main* m = &main;
    MakeButton(scene, {.name = "X3Close",
                       .parent = &card,
                       .rect = Rect{{270.0f, 585.0f}, {220.0f, kFingerTarget}},
                       .fill = kPlayColor,
                       .label = "Great!",
                       .size = 28.0f,
                       .bind = {op::kCloseYouEarnedX3, "", [m] { m->CloseYouEarnedX3(); }}});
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
