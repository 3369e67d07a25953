// The room scene as data: what each room object carries, the room's materials, the view of the
// camera, the buttons' order, bindings and places, and the furniture in use.
#include <cmath>
#include <set>

#include "engine/animation.h"
#include "engine/camera.h"
#include "engine/light.h"
#include "engine/mesh.h"
#include "level_fixture.h"
#include "room/room.h"

namespace qr::test {
namespace {

using RoomScene = LevelTest;
using Furniture = LevelTest;

// Position in the scene's object list, which the tests below use as the stacking order: a later
// object lies over an earlier one.
std::size_t OrderOf(const Scene& scene, const GameObject& object) {
    const auto& objects = scene.objects();
    for (std::size_t i = 0; i < objects.size(); ++i) {
        // Compares addresses, not names, so two objects with the same name are still told apart.
        if (objects[i].get() == &object) {
            return i;
        }
    }
    // An object that is not in the scene ranks behind every real position instead of failing, so a
    // greater-than check alone does not prove that it is there.
    return objects.size();
}

TEST_F(RoomScene, EveryRoomObjectCarriesWhatItsDisturbanceAndRestoreNeed) {
    StartLevel();
    const auto& objects = main().ObjectsInScene;
    EXPECT_NE(objects[0]->GetComponentInChildren<Animation>(), nullptr);
    EXPECT_NE(objects[1]->GetComponentInChildren<Light>(), nullptr);
    // The four objects whose disturbance and response work through the animator's flag: curtain,
    // fan, telephone and armchair.
    for (std::size_t i : {2u, 3u, 4u, 5u}) {
        SCOPED_TRACE(i);
        ASSERT_NE(objects[i]->GetComponent<Animator>(), nullptr);
        // The telephone's flag at the level start is not pinned here. The other three must start
        // with it set, or clearing it on a disturbance would change nothing.
        if (i != 4) {
            EXPECT_TRUE(objects[i]->GetComponent<Animator>()->GetBool("Use"));
        }
    }
    // Curtain, fan and armchair are left out because their disturbance and response are not
    // checked by sound.
    for (std::size_t i : {0u, 1u, 4u, 6u, 7u, 8u}) {
        SCOPED_TRACE(i);
        EXPECT_NE(objects[i]->GetComponent<AudioSource>(), nullptr);
    }
    // Ringing and humming are states that last until something stops them. A clip that did not
    // loop would fall silent by itself and look like an answered telephone or a disturbed
    // television.
    EXPECT_TRUE(objects[4]->GetComponent<AudioSource>()->loop);
    EXPECT_TRUE(objects[6]->GetComponent<AudioSource>()->loop);
    EXPECT_TRUE(objects[6]->GetComponent<AudioSource>()->isPlaying()) << "the television hums until it is disturbed";
    for (std::size_t i = 0; i < kRoomObjectCount; ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(objects[i]->GetComponent<ObjectProperties>(), nullptr);
        // The link back to this level's Main, through which a timer that runs out can end the
        // level.
        EXPECT_EQ(objects[i]->GetComponent<ObjectProperties>()->mainScript, &main());
        EXPECT_TRUE(objects[i]->activeInHierarchy());
    }
    // A set drops duplicates, so its size reaches nine only when all the names differ.
    const std::set<std::string> names{objects[0]->name(), objects[1]->name(), objects[2]->name(),
                                      objects[3]->name(), objects[4]->name(), objects[5]->name(),
                                      objects[6]->name(), objects[7]->name(), objects[8]->name()};
    EXPECT_EQ(names.size(), kRoomObjectCount) << "the timeout line must say which one";
    EXPECT_NE(animatorOf(main().Chair).GetBool("Use"), false);
    EXPECT_NE(main().Boss->GetComponent<Animator>(), nullptr);
    EXPECT_NE(main().mainCamera->gameObject().GetComponent<Animator>(), nullptr);
}

// Every shop colour must show in the room, whichever furniture is in use.
class RoomMaterials : public LevelTest, public ::testing::WithParamInterface<bool> {};

// Furniture in use hides the standard lamp and television and shows the bought items, so a colour
// could lose its only visible part in either state. Both states are therefore run.
TEST_P(RoomMaterials, EveryCategoryPaintsAVisiblePart) {
    h.record.furnitureBought.assign(kFurnitureCount, GetParam());
    h.record.furnitureInUse.assign(kFurnitureCount, GetParam());
    StartLevel();
    // Materials are collected by address: a category counts as shown only if a mesh uses the very
    // object that RoomMaterial returns, not a copy with the same colour.
    std::set<const Material*> used;
    for (const MeshRenderer* mesh : h.scene().FindComponents<MeshRenderer>()) {
        // Meshes on hidden objects do not count, which is what makes the furniture setting matter.
        if (mesh->gameObject().activeInHierarchy() && mesh->material != nullptr) {
            used.insert(mesh->material);
        }
    }
    for (std::size_t c = 0; c < kCategoryCount; ++c) {
        const Material& material = RoomMaterial(h.engine, static_cast<Category>(c));
        EXPECT_TRUE(used.contains(&material)) << material.name;
    }
}

INSTANTIATE_TEST_SUITE_P(FurnitureInUse, RoomMaterials, ::testing::Bool());

TEST_F(RoomScene, MaterialsAreTheSharedOnesOfTheEngine) {
    StartLevel();
    // This reference is kept across the scene load below and read again at the end, which works
    // only because the engine, not the scene, owns the material.
    Material& walls = RoomMaterial(h.engine, Category::Walls);
    walls.color = Color{0.1f, 0.2f, 0.3f, 1.0f};
    h.engine.LoadSceneNow(kMainScene);
    // Fetched afresh after the load: the colour set before must still be there, so building the
    // scene may not reset it.
    EXPECT_EQ(RoomMaterial(h.engine, Category::Walls).color, (Color{0.1f, 0.2f, 0.3f, 1.0f}));
    EXPECT_EQ(walls.name, "_Walls");
}

// The response buttons must stand well inside the portrait screen and apart from each other.
class RoomView : public LevelTest, public ::testing::WithParamInterface<bool> {};

TEST_P(RoomView, ShowsEveryRoomObjectWellInsideTheScreen) {
    // Slot 4 is the floor lamp, which takes the place of object 0 and stands somewhere of its own,
    // so the layout has to hold for both lamps.
    h.record.furnitureBought[4] = GetParam();
    h.record.furnitureInUse[4] = GetParam();
    StartLevel();
    const Camera& camera = *main().mainCamera;
    std::vector<Vec2> at;
    for (std::size_t i = 0; i < kRoomObjectCount; ++i) {
        SCOPED_TRACE(main().ObjectsInScene[i]->name());
        const Vec3 p = camera.WorldToScreenPoint(main().ObjectsInScene[i]->worldPosition());
        // A point behind the camera can still give plausible x and y values, so the depth is
        // checked before they are used.
        EXPECT_GT(p.z, 0.0f);
        // Only the size comes from the button. The centre is the object's own projection, because
        // with the floor lamp in use the button of index 0 stays where the old lamp is.
        const Rect& r = main().buttons[i]->gameObject().rect;
        // Half the size is taken off so that the edge, not the centre, keeps the margin: a button
        // 100 wide would need its centre at x = 90 or more.
        EXPECT_GE(p.x - r.size.x * 0.5f, 40.0f);
        EXPECT_LE(p.x + r.size.x * 0.5f, kScreenWidth - 40.0f);
        EXPECT_GE(p.y - r.size.y * 0.5f, 100.0f) << "clear of the score bar";
        EXPECT_LE(p.y + r.size.y * 0.5f, kScreenHeight - 40.0f);
        at.push_back({p.x, p.y});
    }
    // The first button's width stands for all of them. Two circles of equal size stop overlapping
    // once their centres are one diameter apart.
    const float diameter = main().buttons[0]->gameObject().rect.size.x;
    for (std::size_t i = 0; i < at.size(); ++i) {
        // Starting at i + 1 compares each pair once, 36 pairs for nine objects, and never an
        // object with itself.
        for (std::size_t j = i + 1; j < at.size(); ++j) {
            const float d = std::hypot(at[i].x - at[j].x, at[i].y - at[j].y);
            EXPECT_GE(d, diameter) << main().ObjectsInScene[i]->name() << " and " << main().ObjectsInScene[j]->name();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(FloorLampInUse, RoomView, ::testing::Bool());

TEST_F(RoomScene, DecoysLieUnderTheResponseButtonsAndThePanelsOverAll) {
    StartLevel();
    const Scene& scene = h.scene();
    const Main& m = main();
    // The start values are neutral for the max and min below: the first position for the last
    // decoy, and one past the end for the first response button.
    std::size_t lastDecoy = 0;
    std::size_t firstResponse = scene.objects().size();
    for (std::size_t i = 0; i < kRoomObjectCount; ++i) {
        EXPECT_EQ(m.fakeButtons[i]->style, ButtonStyle::Invisible);
        EXPECT_EQ(m.buttons[i]->style, ButtonStyle::Round);
        // Being a child of the response button, the inner picture is moved, shown and hidden
        // together with it.
        EXPECT_EQ(m.InnerButtons[i]->gameObject().parent(), &m.buttons[i]->gameObject());
        lastDecoy = std::max(lastDecoy, OrderOf(scene, m.fakeButtons[i]->gameObject()));
        firstResponse = std::min(firstResponse, OrderOf(scene, m.buttons[i]->gameObject()));
    }
    // Comparing the two extremes settles every pair: if the last decoy comes before the first
    // response button, no decoy can take a press meant for a response.
    EXPECT_LT(lastDecoy, firstResponse);
    // The end panel covers the whole screen and comes after everything of the level.
    const std::size_t endPanel = OrderOf(scene, *m.LevelEndPanel);
    EXPECT_GT(endPanel, OrderOf(scene, *m.PausePan));
    // The tripled-coins panel opens while the end panel is showing, so it has to come later still.
    EXPECT_GT(OrderOf(scene, *m.YouGotx3Coins), endPanel);
    EXPECT_EQ(m.LevelEndPanel->rect.center, (Vec2{kScreenWidth * 0.5f, kScreenHeight * 0.5f}));
    EXPECT_EQ(m.LevelEndPanel->rect.size, (Vec2{kScreenWidth, kScreenHeight}));
    EXPECT_GT(m.LevelEndPanel->GetComponent<Image>()->color.a, 0.1f);
    EXPECT_EQ(m.end->gameObject().name(), m.LevelEndPanel->name());
    // Both scripts must point at the same panel, or one would open a panel that the other does not
    // know about.
    EXPECT_EQ(m.end->greatPan, m.YouGotx3Coins);
}

TEST_F(RoomScene, EveryButtonIsBoundToItsOperation) {
    StartLevel();
    const Scene& scene = h.scene();
    for (std::size_t i = 0; i < kRoomObjectCount; ++i) {
        const std::string response(kRoomObjects[i].response);
        // Exactly one match matters because tests press buttons by operation and argument; a
        // second match would make it unclear which one is meant.
        EXPECT_EQ(FindButtons(scene, response, "").size(), 1u) << response;
        EXPECT_EQ(FindButton(scene, response, ""), main().buttons[i]);
        // The decoys share one operation and differ only in the argument, the index written as
        // text from "0" to "8".
        EXPECT_EQ(FindButton(scene, "fakeButClick", std::to_string(i)), main().fakeButtons[i]);
    }
    // Pausing and resuming are the same operation on two buttons, told apart by the argument, so
    // PauseGame is listed twice.
    for (const auto& [operation, argument] : std::vector<std::pair<std::string, std::string>>{{"PauseGame", "true"},
                                                                                              {"PauseGame", "false"},
                                                                                              {"FinishLevel", ""},
                                                                                              {"ViewX3Ad", ""},
                                                                                              {"RestartLevel", ""},
                                                                                              {"GoToMenu", ""},
                                                                                              {"CloseYouEarnedX3", ""}}) {
        EXPECT_EQ(FindButtons(scene, operation, argument).size(), 1u) << operation << " " << argument;
    }
    EXPECT_EQ(FindButton(scene, "ViewX3Ad", ""), main().x3But);
    // Every control the desktop draws has somewhere to be.
    for (const Button* button : scene.FindComponents<Button>()) {
        const Rect& r = button->gameObject().rect;
        EXPECT_GT(r.size.x, 0.0f) << button->gameObject().name();
        EXPECT_GT(r.size.y, 0.0f) << button->gameObject().name();
    }
}

TEST_F(Furniture, FloorLampInUseIsTheFirstLight) {
    h.record.furnitureBought[4] = true;
    h.record.furnitureInUse[4] = true;
    StartLevelPicking({0});
    Main& m = main();
    GameObject& floorLamp = *m.additiveFurniture[4];
    ASSERT_EQ(m.ObjectsInScene[0], &floorLamp);
    EXPECT_TRUE(floorLamp.activeInHierarchy());
    EXPECT_FALSE(m.OldLamp->activeInHierarchy());
    EXPECT_TRUE(m.OldTV->activeInHierarchy());

    h.Frames(kFirstWaitFrames);
    ASSERT_TRUE(floorLamp.GetComponent<ObjectProperties>()->needToTick);
    Animation& clip = *floorLamp.GetComponentInChildren<Animation>();
    EXPECT_TRUE(clip.isPlaying());
    EXPECT_FALSE(m.OldLamp->GetComponentInChildren<Animation>()->isPlaying());
    h.Frames(60);
    Respond(0);
    EXPECT_FALSE(clip.isPlaying());
    EXPECT_EQ(floorLamp.GetComponent<AudioSource>()->playCount(), 1);
    EXPECT_EQ(m.earnedCoins, 2);
}

// The buttons of index 0 follow the floor lamp while it stands in for the hanging lamp: the
// response button, its inner picture and the decoy all stand where the camera shows the floor
// lamp, well away from the hidden hanging lamp, and a tap there answers it.
TEST_F(Furniture, FloorLampInUseHasIndexZerosButtonsOverIt) {
    h.record.furnitureBought[4] = true;
    h.record.furnitureInUse[4] = true;
    StartLevelPicking({0});
    Main& m = main();
    GameObject& floorLamp = *m.additiveFurniture[4];
    ASSERT_EQ(m.ObjectsInScene[0], &floorLamp);
    const Vec3 lamp = m.mainCamera->WorldToScreenPoint(floorLamp.worldPosition());
    const Vec3 ceiling = m.mainCamera->WorldToScreenPoint(m.OldLamp->worldPosition());
    const Vec2 at{lamp.x, lamp.y};
    ASSERT_GT(lamp.z, 0.0f);
    ASSERT_GT(std::hypot(lamp.x - ceiling.x, lamp.y - ceiling.y), m.buttons[0]->gameObject().rect.size.x)
        << "the two lamps are shown apart, so a button over one is not over the other";

    for (const GameObject* part : {&m.buttons[0]->gameObject(), &m.InnerButtons[0]->gameObject(), &m.fakeButtons[0]->gameObject()}) {
        SCOPED_TRACE(part->name());
        EXPECT_FLOAT_EQ(part->rect.center.x, at.x);
        EXPECT_FLOAT_EQ(part->rect.center.y, at.y);
    }

    // What the player sees when the lamp flickers: its button shows over it, and a tap on that
    // spot answers the floor lamp.
    h.Frames(kFirstWaitFrames);
    ASSERT_TRUE(shown(0));
    ASSERT_TRUE(floorLamp.GetComponent<ObjectProperties>()->needToTick);
    EXPECT_TRUE(m.buttons[0]->gameObject().rect.Contains(at));
}

TEST_F(Furniture, FloorLampInUseEndsTheLevelWhenItsTimeRunsOut) {
    h.record.furnitureBought[4] = true;
    h.record.furnitureInUse[4] = true;
    StartLevelPicking({0});
    // 3 s until the disturbance, 3 s on the timer and two spare frames. The second disturbance,
    // 2.7 s after the first, cannot change the outcome: a repeat of index 0 leaves the timer
    // running, and any other object starts with a full 3 s.
    h.Frames(kFirstWaitFrames + 3 * 60 + 2);
    // The line carries the name of the piece that is really in the room, not that of the lamp it
    // replaced.
    EXPECT_TRUE(h.Logged("level ended by " + main().additiveFurniture[4]->name()));
}

TEST_F(Furniture, FlatTelevisionHidesOnlyTheStandardOneAndTheTelevisionStillCounts) {
    h.record.furnitureBought[1] = true;
    h.record.furnitureInUse[1] = true;
    // Index 6 is the television as a room object. Unlike the lamp, it is not swapped for the
    // bought item, so its timer and name stay the same.
    StartLevelPicking({6});
    Main& m = main();
    EXPECT_TRUE(m.additiveFurniture[1]->activeInHierarchy());
    EXPECT_FALSE(m.OldTV->activeInHierarchy());
    EXPECT_TRUE(m.OldLamp->activeInHierarchy());
    // Slot 1 is the only item in use; the other five must stay hidden.
    for (std::size_t slot : {0u, 2u, 3u, 4u, 5u}) {
        EXPECT_FALSE(m.additiveFurniture[slot]->activeInHierarchy()) << slot;
    }
    // The television is the place the set stands, not the set: its timer still runs.
    ASSERT_TRUE(m.ObjectsInScene[6]->activeInHierarchy());
    h.Frames(kFirstWaitFrames + 3 * 60 + 2);
    EXPECT_TRUE(h.Logged("level ended by Television"));
}

TEST_F(Furniture, NoneInUseShowsBothStandardPiecesAndNoItem) {
    StartLevel();
    Main& m = main();
    EXPECT_TRUE(m.OldTV->activeInHierarchy());
    EXPECT_TRUE(m.OldLamp->activeInHierarchy());
    // With no floor lamp in use, index 0 stays the standard lamp, the counterpart of the swap
    // tested above.
    EXPECT_EQ(m.ObjectsInScene[0], m.OldLamp);
    for (GameObject* item : m.additiveFurniture) {
        EXPECT_FALSE(item->activeInHierarchy()) << item->name();
    }
}

TEST_F(Furniture, ItemsOtherThanTheTwoReplacementsTouchNeither) {
    // All the slots except 1, the flat television, and 4, the floor lamp, which are the only two
    // that hide a standard piece.
    for (std::size_t slot : {0u, 2u, 3u, 5u}) {
        h.record.furnitureBought[slot] = true;
        h.record.furnitureInUse[slot] = true;
    }
    StartLevel();
    Main& m = main();
    EXPECT_TRUE(m.OldTV->activeInHierarchy());
    EXPECT_TRUE(m.OldLamp->activeInHierarchy());
    for (std::size_t slot : {0u, 2u, 3u, 5u}) {
        EXPECT_TRUE(m.additiveFurniture[slot]->activeInHierarchy()) << slot;
    }
    // The two replacements were not switched on, so showing the other four must not bring them in.
    EXPECT_FALSE(m.additiveFurniture[1]->activeInHierarchy());
    EXPECT_FALSE(m.additiveFurniture[4]->activeInHierarchy());
}

}  // namespace
}  // namespace qr::test
