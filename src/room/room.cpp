// The room: a box of walls, floor and ceiling seen from just inside its front, the boss asleep at
// his desk in the middle, and around him the nine things that keep him asleep. Everything is made
// of plain boxes, cylinders and spheres; the Motion hint on each part tells the desktop renderer
// which piece of game state moves it.
//
// Layout (metres): x from -2 (left wall) to 2 (right wall), y from 0 (floor) to 3 (ceiling),
// z from -3 (back wall) towards the camera. The camera stands at the front, a little above eye
// height, and looks slightly down so the portrait screen holds ceiling, back wall and floor.
#include "room/room.h"

#include <string>

#include "engine/animation.h"
#include "engine/animator.h"
#include "engine/audio_source.h"
#include "engine/light.h"
#include "engine/mesh.h"
#include "game/motion_tags.h"
#include "game/names.h"

namespace qr {

namespace {

struct CategoryLook {
    const char* materialName;
    Color initial;  // what a level started without the menu shows; the menu puts the record's on
};

// By Category, in the record's order.
constexpr std::array<CategoryLook, kCategoryCount> kCategoryLooks = {{
    {"_Walls", {0.87f, 0.82f, 0.74f, 1.0f}},
    {"_Ceiling", {0.95f, 0.94f, 0.90f, 1.0f}},
    {"_Floor", {0.55f, 0.38f, 0.24f, 1.0f}},
    {"_Plinth", {0.92f, 0.90f, 0.86f, 1.0f}},
    {"_Table", {0.45f, 0.30f, 0.20f, 1.0f}},
    {"_Curtains", {0.20f, 0.45f, 0.50f, 1.0f}},
    {"_Fan", {0.80f, 0.80f, 0.82f, 1.0f}},
    {"_LampUp", {0.96f, 0.90f, 0.75f, 1.0f}},
    {"_LampDown", {0.72f, 0.58f, 0.32f, 1.0f}},
    {"_Armchair", {0.55f, 0.18f, 0.22f, 1.0f}},
    {"_ArmRest", {0.35f, 0.22f, 0.15f, 1.0f}},
    {"_Clock", {0.15f, 0.15f, 0.17f, 1.0f}},
    {"_Shelf", {0.70f, 0.55f, 0.38f, 1.0f}},
    {"_Door", {0.78f, 0.68f, 0.55f, 1.0f}},
    {"_Carpet", {0.20f, 0.25f, 0.45f, 1.0f}},
    {"_Locker", {0.50f, 0.56f, 0.50f, 1.0f}},
}};

// Fixed colours of parts that no shop category paints.
constexpr Color kGlass{0.62f, 0.78f, 0.90f, 1.0f};
constexpr Color kSky{0.70f, 0.84f, 0.95f, 1.0f};
constexpr Color kWhite{0.97f, 0.97f, 0.95f, 1.0f};
constexpr Color kBlack{0.08f, 0.08f, 0.09f, 1.0f};
constexpr Color kDarkGrey{0.22f, 0.22f, 0.24f, 1.0f};
constexpr Color kMetal{0.62f, 0.63f, 0.66f, 1.0f};
constexpr Color kScreen{0.35f, 0.55f, 0.75f, 1.0f};
constexpr Color kBulb{1.0f, 0.93f, 0.70f, 1.0f};
constexpr Color kSkin{0.93f, 0.76f, 0.62f, 1.0f};
constexpr Color kSuit{0.20f, 0.22f, 0.30f, 1.0f};
constexpr Color kHair{0.25f, 0.18f, 0.12f, 1.0f};
constexpr Color kRed{0.80f, 0.20f, 0.18f, 1.0f};
constexpr Color kPlate{0.95f, 0.95f, 0.93f, 1.0f};
constexpr Color kBread{0.85f, 0.62f, 0.30f, 1.0f};
constexpr Color kApple{0.75f, 0.15f, 0.15f, 1.0f};
constexpr Color kPillBottle{0.95f, 0.60f, 0.15f, 1.0f};
constexpr Color kLeaf{0.25f, 0.55f, 0.28f, 1.0f};
constexpr Color kPot{0.70f, 0.40f, 0.28f, 1.0f};
constexpr Color kWater{0.30f, 0.60f, 0.85f, 0.55f};
constexpr Color kFish{1.0f, 0.55f, 0.10f, 1.0f};
constexpr Color kFrame{0.55f, 0.42f, 0.22f, 1.0f};
constexpr Color kCanvas{0.40f, 0.62f, 0.52f, 1.0f};
constexpr Color kSun{0.98f, 0.80f, 0.30f, 1.0f};
constexpr Color kBookA{0.65f, 0.20f, 0.22f, 1.0f};
constexpr Color kBookB{0.22f, 0.40f, 0.62f, 1.0f};
constexpr Color kBookC{0.85f, 0.72f, 0.30f, 1.0f};

// Builds the room into one scene; keeps the shared materials at hand.
class RoomBuilder {
public:
    explicit RoomBuilder(Scene& scene) : scene_(scene) {}

    Room Build();

private:
    Material* Mat(Category category) { return &RoomMaterial(scene_.engine(), category); }

    GameObject& Object(const std::string& name, GameObject* parent, Vec3 localPosition) {
        GameObject& object = scene_.CreateObject(name, parent);
        object.transform.localPosition = localPosition;
        return object;
    }

    // One drawn part on `object`, `offset` from the object's position.
    static MeshRenderer& Part(GameObject& object, Shape shape, Vec3 offset, Vec3 size, Material* material,
                              Motion motion = Motion::None) {
        MeshRenderer& mesh = object.AddComponent<MeshRenderer>(shape, size, material);
        mesh.offset = offset;
        mesh.motion = MotionTag(motion);
        return mesh;
    }
    static MeshRenderer& Part(GameObject& object, Shape shape, Vec3 offset, Vec3 size, Color color,
                              Motion motion = Motion::None) {
        MeshRenderer& mesh = Part(object, shape, offset, size, nullptr, motion);
        mesh.color = color;
        return mesh;
    }

    void Shell(GameObject& root);
    void Window(GameObject& root, Room& room);
    void WallDecor(GameObject& root);
    void Desk(GameObject& root, Room& room);
    GameObject& HangingLamp(GameObject& root);
    GameObject& DeskLamp(GameObject& desk);
    GameObject& CeilingFan(GameObject& root);
    GameObject& Telephone(GameObject& desk);
    GameObject& Armchair(GameObject& root);
    GameObject& Television(GameObject& root, Room& room);
    GameObject& Food(GameObject& root);
    GameObject& Medicine(GameObject& root);
    void Furniture(GameObject& root, Room& room);

    Scene& scene_;
};

void RoomBuilder::Shell(GameObject& root) {
    GameObject& shell = Object("RoomShell", &root, {});
    Part(shell, Shape::Box, {0.0f, -0.05f, -0.5f}, {4.2f, 0.1f, 7.0f}, Mat(Category::Floor));
    Part(shell, Shape::Box, {0.0f, 3.05f, -0.5f}, {4.2f, 0.1f, 7.0f}, Mat(Category::Ceiling));
    Part(shell, Shape::Box, {0.0f, 1.5f, -3.05f}, {4.2f, 3.2f, 0.1f}, Mat(Category::Walls));
    Part(shell, Shape::Box, {-2.05f, 1.5f, -0.5f}, {0.1f, 3.2f, 7.0f}, Mat(Category::Walls));
    Part(shell, Shape::Box, {2.05f, 1.5f, -0.5f}, {0.1f, 3.2f, 7.0f}, Mat(Category::Walls));
    // The skirting along the three walls.
    Part(shell, Shape::Box, {0.0f, 0.07f, -2.98f}, {4.0f, 0.14f, 0.04f}, Mat(Category::Plinth));
    Part(shell, Shape::Box, {-1.98f, 0.07f, -0.5f}, {0.04f, 0.14f, 5.0f}, Mat(Category::Plinth));
    Part(shell, Shape::Box, {1.98f, 0.07f, -0.5f}, {0.04f, 0.14f, 5.0f}, Mat(Category::Plinth));
    // The rug under the desk and the armchair.
    Part(shell, Shape::Box, {0.1f, 0.01f, -1.2f}, {3.0f, 0.02f, 2.4f}, Mat(Category::Carpet));
}

void RoomBuilder::Window(GameObject& root, Room& room) {
    GameObject& window = Object("Window", &root, {-1.2f, 1.6f, -2.97f});
    Part(window, Shape::Box, {}, {1.1f, 1.1f, 0.02f}, kSky).emissive = true;
    Part(window, Shape::Box, {0.0f, 0.0f, 0.01f}, {0.05f, 1.1f, 0.03f}, kWhite);
    Part(window, Shape::Box, {0.0f, 0.0f, 0.01f}, {1.1f, 0.05f, 0.03f}, kWhite);
    Part(window, Shape::Box, {0.0f, -0.58f, 0.04f}, {1.25f, 0.06f, 0.1f}, kWhite);

    // Room object 2: the curtain. Closed while its "Use" is false; each half gathers to its side.
    GameObject& curtain = Object(kRoomObjects[2].name, &root, {-1.2f, 1.65f, -2.9f});
    curtain.AddComponent<Animator>().SetInitialBool(anim::kUse, true);
    Part(curtain, Shape::Box, {0.0f, 0.72f, 0.0f}, {1.5f, 0.03f, 0.03f}, kMetal);
    GameObject& left = Object("CurtainLeft", &curtain, {-0.34f, 0.0f, 0.02f});
    Part(left, Shape::Box, {}, {0.68f, 1.4f, 0.04f}, Mat(Category::Curtains), Motion::Curtain);
    GameObject& right = Object("CurtainRight", &curtain, {0.34f, 0.0f, 0.02f});
    Part(right, Shape::Box, {}, {0.68f, 1.4f, 0.04f}, Mat(Category::Curtains), Motion::Curtain);
    room.objects[2] = &curtain;
}

void RoomBuilder::WallDecor(GameObject& root) {
    // The clock over the boss's head, a face turned to the room.
    GameObject& clock = Object("WallClock", &root, {0.15f, 2.45f, -2.97f});
    Part(clock, Shape::Cylinder, {}, {0.46f, 0.05f, 0.46f}, Mat(Category::Clock));
    clock.transform.localEulerDegrees = {90.0f, 0.0f, 0.0f};
    GameObject& face = Object("ClockFace", &clock, {0.0f, 0.0f, 0.03f});
    face.transform.localEulerDegrees = {90.0f, 0.0f, 0.0f};
    Part(face, Shape::Cylinder, {}, {0.38f, 0.02f, 0.38f}, kWhite);
    GameObject& hands = Object("ClockHands", &clock, {0.0f, 0.0f, 0.05f});
    Part(hands, Shape::Box, {0.0f, 0.07f, 0.0f}, {0.02f, 0.15f, 0.01f}, kBlack);
    Part(hands, Shape::Box, {0.05f, 0.0f, 0.0f}, {0.1f, 0.02f, 0.01f}, kBlack);

    // The door at the right of the back wall.
    GameObject& door = Object("Door", &root, {1.4f, 1.05f, -2.97f});
    Part(door, Shape::Box, {}, {0.9f, 2.1f, 0.06f}, Mat(Category::Door));
    Part(door, Shape::Box, {0.0f, 0.45f, 0.035f}, {0.62f, 0.7f, 0.02f}, Mat(Category::Door));
    Part(door, Shape::Box, {0.0f, -0.45f, 0.035f}, {0.62f, 0.7f, 0.02f}, Mat(Category::Door));
    Part(door, Shape::Sphere, {-0.33f, 0.0f, 0.07f}, {0.07f, 0.07f, 0.07f}, kMetal);
    Part(door, Shape::Box, {0.0f, 0.03f, -0.01f}, {1.0f, 2.16f, 0.04f}, Mat(Category::Plinth));
}

GameObject& RoomBuilder::HangingLamp(GameObject& root) {
    // Room object 0 and the standard lamp OldLamp are one object: the lamp that hangs over the
    // desk. It swings while its clip plays. Furniture item 4 hides it and takes its place as room
    // object 0, so nothing index 0 needs is ever hidden while the hanging lamp is the one in use.
    GameObject& lamp = Object(kRoomObjects[0].name, &root, {-0.55f, 2.4f, -1.4f});
    lamp.AddComponent<Animation>("lamp_swing", 1.1f, true);
    lamp.AddComponent<AudioSource>("lamp_buzz", false).clipLength = 0.6f;
    Part(lamp, Shape::Cylinder, {0.0f, 0.575f, 0.0f}, {0.16f, 0.05f, 0.16f}, Mat(Category::LampDown), Motion::LampSwing);
    Part(lamp, Shape::Cylinder, {0.0f, 0.33f, 0.0f}, {0.015f, 0.46f, 0.015f}, kDarkGrey, Motion::LampSwing);
    Part(lamp, Shape::Cylinder, {0.0f, 0.0f, 0.0f}, {0.42f, 0.2f, 0.42f}, Mat(Category::LampUp), Motion::LampSwing);
    Part(lamp, Shape::Cylinder, {0.0f, -0.11f, 0.0f}, {0.44f, 0.03f, 0.44f}, Mat(Category::LampDown), Motion::LampSwing);
    GameObject& bulb = Object("LampBulb", &lamp, {0.0f, -0.1f, 0.0f});
    Part(bulb, Shape::Sphere, {}, {0.12f, 0.12f, 0.12f}, kBulb, Motion::LampSwing).emissive = true;
    Light& light = bulb.AddComponent<Light>();
    light.intensity = 0.55f;
    light.range = 4.5f;
    return lamp;
}

void RoomBuilder::Desk(GameObject& root, Room& room) {
    GameObject& desk = Object("Desk", &root, {0.0f, 0.0f, -1.6f});
    Part(desk, Shape::Box, {0.0f, 0.76f, 0.0f}, {1.7f, 0.06f, 0.85f}, Mat(Category::Table));
    for (const float x : {-0.78f, 0.78f}) {
        for (const float z : {-0.36f, 0.36f}) {
            Part(desk, Shape::Box, {x, 0.37f, z}, {0.06f, 0.74f, 0.06f}, Mat(Category::Table));
        }
    }
    Part(desk, Shape::Box, {0.0f, 0.45f, 0.4f}, {1.56f, 0.5f, 0.03f}, Mat(Category::Table));
    // Papers under the boss's arms.
    Part(desk, Shape::Box, {0.05f, 0.795f, -0.05f}, {0.32f, 0.01f, 0.24f}, kWhite);

    // The boss's chair behind the desk; it turns away when the level ends.
    GameObject& chair = Object("Chair", &root, {0.0f, 0.0f, -2.35f});
    chair.AddComponent<Animator>().SetInitialBool(anim::kUse, true);
    Part(chair, Shape::Box, {0.0f, 0.48f, 0.0f}, {0.6f, 0.1f, 0.55f}, kDarkGrey, Motion::Chair);
    Part(chair, Shape::Box, {0.0f, 0.95f, -0.26f}, {0.6f, 0.85f, 0.08f}, kDarkGrey, Motion::Chair);
    Part(chair, Shape::Cylinder, {0.0f, 0.23f, 0.0f}, {0.06f, 0.44f, 0.06f}, kMetal, Motion::Chair);
    Part(chair, Shape::Box, {0.0f, 0.03f, 0.0f}, {0.55f, 0.05f, 0.55f}, kMetal, Motion::Chair);
    room.chair = &chair;

    // The boss, asleep on his desk: head on his folded arms.
    GameObject& boss = Object("Boss", &root, {0.0f, 0.0f, -2.2f});
    boss.AddComponent<Animator>();
    Part(boss, Shape::Box, {0.0f, 0.95f, 0.05f}, {0.5f, 0.55f, 0.3f}, kSuit, Motion::Boss);
    Part(boss, Shape::Box, {0.0f, 0.62f, 0.15f}, {0.46f, 0.16f, 0.45f}, kSuit, Motion::Boss);
    Part(boss, Shape::Box, {0.0f, 0.85f, 0.42f}, {0.62f, 0.1f, 0.18f}, kSuit, Motion::Boss);
    Part(boss, Shape::Sphere, {0.0f, 1.0f, 0.38f}, {0.26f, 0.24f, 0.26f}, kSkin, Motion::Boss);
    Part(boss, Shape::Sphere, {0.0f, 1.06f, 0.34f}, {0.27f, 0.16f, 0.25f}, kHair, Motion::Boss);
    Part(boss, Shape::Box, {0.0f, 0.86f, 0.26f}, {0.06f, 0.18f, 0.02f}, kRed, Motion::Boss);
    room.boss = &boss;

    room.objects[1] = &DeskLamp(desk);
    room.objects[4] = &Telephone(desk);
}

GameObject& RoomBuilder::DeskLamp(GameObject& desk) {
    // Room object 1: the second light, a desk lamp on the right of the desk. The bulb carries the
    // light; switching it off darkens the bulb.
    GameObject& lamp = Object(kRoomObjects[1].name, &desk, {0.62f, 1.1f, -0.22f});
    lamp.AddComponent<AudioSource>("light_switch", false).clipLength = 0.25f;
    Part(lamp, Shape::Cylinder, {0.0f, -0.295f, 0.0f}, {0.2f, 0.03f, 0.2f}, Mat(Category::LampDown));
    Part(lamp, Shape::Cylinder, {0.0f, -0.11f, 0.0f}, {0.03f, 0.38f, 0.03f}, Mat(Category::LampDown));
    Part(lamp, Shape::Cylinder, {0.0f, 0.11f, 0.0f}, {0.26f, 0.16f, 0.26f}, Mat(Category::LampUp));
    GameObject& bulb = Object("LightBulb", &lamp, {0.0f, 0.04f, 0.0f});
    Part(bulb, Shape::Sphere, {}, {0.1f, 0.1f, 0.1f}, kBulb, Motion::LightBulb).emissive = true;
    Light& light = bulb.AddComponent<Light>();
    light.intensity = 0.8f;
    light.range = 3.5f;
    return lamp;
}

GameObject& RoomBuilder::Telephone(GameObject& desk) {
    // Room object 4: the telephone on the left of the desk. It shakes while it rings.
    GameObject& phone = Object(kRoomObjects[4].name, &desk, {-0.55f, 0.79f, 0.12f});
    phone.AddComponent<AudioSource>("phone_ring", true);
    phone.AddComponent<Animator>().SetInitialBool(anim::kUse, true);
    Part(phone, Shape::Box, {0.0f, 0.05f, 0.0f}, {0.26f, 0.1f, 0.2f}, kRed, Motion::Telephone);
    Part(phone, Shape::Box, {0.0f, 0.13f, 0.0f}, {0.3f, 0.05f, 0.07f}, kBlack, Motion::Telephone);
    Part(phone, Shape::Box, {0.0f, 0.105f, 0.06f}, {0.12f, 0.01f, 0.06f}, kWhite, Motion::Telephone);
    return phone;
}

GameObject& RoomBuilder::CeilingFan(GameObject& root) {
    // Room object 3: the ceiling fan; its blades turn while "Use" is true.
    GameObject& fan = Object(kRoomObjects[3].name, &root, {0.8f, 2.6f, -1.0f});
    fan.AddComponent<Animator>().SetInitialBool(anim::kUse, true);
    Part(fan, Shape::Cylinder, {0.0f, 0.22f, 0.0f}, {0.04f, 0.4f, 0.04f}, Mat(Category::Fan));
    Part(fan, Shape::Cylinder, {0.0f, 0.0f, 0.0f}, {0.2f, 0.12f, 0.2f}, Mat(Category::Fan));
    Part(fan, Shape::Box, {0.0f, -0.03f, 0.0f}, {1.2f, 0.02f, 0.14f}, Mat(Category::Fan), Motion::FanBlades);
    Part(fan, Shape::Box, {0.0f, -0.03f, 0.0f}, {0.14f, 0.02f, 1.2f}, Mat(Category::Fan), Motion::FanBlades);
    return fan;
}

GameObject& RoomBuilder::Armchair(GameObject& root) {
    // Room object 5: the armchair at the front right; it tips back while "Use" is false.
    // Its position is the seat, where its buttons stand.
    GameObject& chair = Object(kRoomObjects[5].name, &root, {0.8f, 0.45f, 0.5f});
    chair.AddComponent<Animator>().SetInitialBool(anim::kUse, true);
    Part(chair, Shape::Box, {0.0f, -0.2f, 0.0f}, {0.8f, 0.3f, 0.7f}, Mat(Category::Armchair), Motion::Armchair);
    Part(chair, Shape::Box, {0.0f, -0.03f, 0.05f}, {0.62f, 0.1f, 0.6f}, Mat(Category::Armchair), Motion::Armchair);
    Part(chair, Shape::Box, {0.0f, 0.27f, -0.3f}, {0.8f, 0.65f, 0.14f}, Mat(Category::Armchair), Motion::Armchair);
    Part(chair, Shape::Box, {-0.37f, 0.05f, 0.0f}, {0.12f, 0.22f, 0.7f}, Mat(Category::ArmRest), Motion::Armchair);
    Part(chair, Shape::Box, {0.37f, 0.05f, 0.0f}, {0.12f, 0.22f, 0.7f}, Mat(Category::ArmRest), Motion::Armchair);
    for (const float x : {-0.33f, 0.33f}) {
        for (const float z : {-0.28f, 0.28f}) {
            Part(chair, Shape::Cylinder, {x, -0.4f, z}, {0.06f, 0.1f, 0.06f}, Mat(Category::ArmRest), Motion::Armchair);
        }
    }
    return chair;
}

GameObject& RoomBuilder::Television(GameObject& root, Room& room) {
    // The locker at the left wall with the television on it.
    GameObject& locker = Object("Locker", &root, {-0.9f, 0.0f, 0.1f});
    Part(locker, Shape::Box, {0.0f, 0.33f, 0.0f}, {0.8f, 0.66f, 0.7f}, Mat(Category::Locker));
    Part(locker, Shape::Box, {-0.2f, 0.36f, 0.36f}, {0.36f, 0.5f, 0.02f}, Mat(Category::Locker));
    Part(locker, Shape::Box, {0.2f, 0.36f, 0.36f}, {0.36f, 0.5f, 0.02f}, Mat(Category::Locker));
    Part(locker, Shape::Sphere, {-0.04f, 0.4f, 0.38f}, {0.04f, 0.04f, 0.04f}, kMetal);
    Part(locker, Shape::Sphere, {0.04f, 0.4f, 0.38f}, {0.04f, 0.04f, 0.04f}, kMetal);

    // Room object 6 is the place the television stands, carrying its sound; the set drawn there
    // is either the standard one (OldTV) or furniture item 1. Hiding OldTV must not hide the room
    // object, or its timer would stop while its button still asks for a response.
    GameObject& tv = Object(kRoomObjects[6].name, &locker, {0.0f, 0.66f, 0.0f});
    AudioSource& hum = tv.AddComponent<AudioSource>("tv_hum", true);
    hum.Play();  // the boss sleeps to it; the disturbance is the sudden silence

    GameObject& oldTV = Object("OldTV", &tv, {});
    Part(oldTV, Shape::Box, {0.0f, 0.24f, -0.05f}, {0.6f, 0.46f, 0.44f}, kDarkGrey);
    Part(oldTV, Shape::Box, {-0.04f, 0.25f, 0.18f}, {0.42f, 0.34f, 0.02f}, kScreen, Motion::TelevisionScreen);
    Part(oldTV, Shape::Cylinder, {0.22f, 0.3f, 0.18f}, {0.05f, 0.02f, 0.05f}, kMetal);
    Part(oldTV, Shape::Cylinder, {0.22f, 0.18f, 0.18f}, {0.05f, 0.02f, 0.05f}, kMetal);
    Part(oldTV, Shape::Cylinder, {-0.08f, 0.58f, -0.05f}, {0.012f, 0.3f, 0.012f}, kMetal);
    Part(oldTV, Shape::Cylinder, {0.08f, 0.58f, -0.05f}, {0.012f, 0.3f, 0.012f}, kMetal);
    room.oldTV = &oldTV;
    return tv;
}

GameObject& RoomBuilder::Food(GameObject& root) {
    // Room object 7: the boss's lunch on a little side table in front of his desk.
    GameObject& table = Object("SideTable", &root, {0.0f, 0.0f, 0.9f});
    Part(table, Shape::Cylinder, {0.0f, 0.5f, 0.0f}, {0.45f, 0.04f, 0.45f}, Mat(Category::Table));
    Part(table, Shape::Cylinder, {0.0f, 0.25f, 0.0f}, {0.05f, 0.5f, 0.05f}, Mat(Category::Table));
    Part(table, Shape::Cylinder, {0.0f, 0.01f, 0.0f}, {0.3f, 0.02f, 0.3f}, Mat(Category::Table));

    GameObject& food = Object(kRoomObjects[7].name, &table, {0.0f, 0.52f, 0.0f});
    food.AddComponent<AudioSource>("food_munch", false).clipLength = 0.8f;
    Part(food, Shape::Cylinder, {0.0f, 0.01f, 0.0f}, {0.3f, 0.02f, 0.3f}, kPlate);
    Part(food, Shape::Box, {-0.04f, 0.05f, 0.0f}, {0.14f, 0.06f, 0.09f}, kBread);
    Part(food, Shape::Sphere, {0.07f, 0.06f, 0.03f}, {0.08f, 0.08f, 0.08f}, kApple);
    return food;
}

GameObject& RoomBuilder::Medicine(GameObject& root) {
    // The shelf between the clock and the door, with the boss's pills on it (room object 8).
    GameObject& shelf = Object("Shelf", &root, {0.7f, 1.95f, -2.85f});
    Part(shelf, Shape::Box, {}, {0.6f, 0.04f, 0.26f}, Mat(Category::Shelf));
    Part(shelf, Shape::Box, {-0.22f, -0.08f, -0.08f}, {0.03f, 0.14f, 0.08f}, Mat(Category::Shelf));
    Part(shelf, Shape::Box, {0.22f, -0.08f, -0.08f}, {0.03f, 0.14f, 0.08f}, Mat(Category::Shelf));
    Part(shelf, Shape::Box, {0.15f, 0.1f, 0.0f}, {0.05f, 0.16f, 0.13f}, kBookB);
    Part(shelf, Shape::Box, {0.21f, 0.09f, 0.0f}, {0.05f, 0.14f, 0.13f}, kBookC);

    GameObject& medicine = Object(kRoomObjects[8].name, &shelf, {-0.1f, 0.02f, 0.02f});
    medicine.AddComponent<AudioSource>("med_pills", false).clipLength = 0.5f;
    Part(medicine, Shape::Cylinder, {0.0f, 0.08f, 0.0f}, {0.09f, 0.16f, 0.09f}, kPillBottle);
    Part(medicine, Shape::Cylinder, {0.0f, 0.18f, 0.0f}, {0.095f, 0.04f, 0.095f}, kWhite);
    Part(medicine, Shape::Box, {0.0f, 0.08f, 0.046f}, {0.07f, 0.06f, 0.004f}, kWhite);
    return medicine;
}

void RoomBuilder::Furniture(GameObject& root, Room& room) {
    // Slot 0: a bookcase against the left wall.
    GameObject& bookcase = Object("Bookcase", &root, {-1.72f, 0.0f, -1.9f});
    Part(bookcase, Shape::Box, {0.0f, 0.9f, 0.0f}, {0.5f, 1.8f, 0.7f}, Mat(Category::Shelf));
    for (int shelfIndex = 0; shelfIndex < 4; ++shelfIndex) {
        const float y = 0.3f + 0.42f * static_cast<float>(shelfIndex);
        const std::array<Color, 3> books{kBookA, kBookB, kBookC};
        for (int b = 0; b < 3; ++b) {
            const float z = -0.2f + 0.17f * static_cast<float>(b);
            Part(bookcase, Shape::Box, {0.27f, y, z}, {0.02f, 0.28f, 0.13f},
                 books[static_cast<std::size_t>((shelfIndex + b) % 3)]);
        }
    }
    room.furniture[0] = &bookcase;

    // Slot 1: the flat television. It stands where the standard set stands (under room object 6,
    // so its screen glows with the television's sound).
    GameObject& flatTV = Object("FlatTV", room.objects[6], {});
    Part(flatTV, Shape::Box, {0.0f, 0.03f, -0.05f}, {0.3f, 0.04f, 0.18f}, kBlack);
    Part(flatTV, Shape::Box, {0.0f, 0.12f, -0.05f}, {0.05f, 0.16f, 0.04f}, kBlack);
    Part(flatTV, Shape::Box, {0.0f, 0.42f, -0.03f}, {0.78f, 0.46f, 0.04f}, kBlack);
    Part(flatTV, Shape::Box, {0.0f, 0.42f, 0.0f}, {0.72f, 0.4f, 0.01f}, kScreen, Motion::TelevisionScreen);
    room.furniture[1] = &flatTV;

    // Slot 2: a tall plant in front of the window, left of the desk.
    GameObject& plant = Object("Plant", &root, {-0.9f, 0.0f, -2.7f});
    Part(plant, Shape::Cylinder, {0.0f, 0.2f, 0.0f}, {0.3f, 0.4f, 0.3f}, kPot);
    Part(plant, Shape::Sphere, {0.0f, 0.8f, 0.0f}, {0.5f, 0.6f, 0.5f}, kLeaf);
    Part(plant, Shape::Sphere, {0.08f, 1.2f, 0.04f}, {0.36f, 0.42f, 0.36f}, kLeaf);
    room.furniture[2] = &plant;

    // Slot 3: a painting on the back wall between the window and the clock.
    GameObject& painting = Object("Painting", &root, {-0.25f, 1.6f, -2.98f});
    Part(painting, Shape::Box, {}, {0.42f, 0.52f, 0.03f}, kFrame);
    Part(painting, Shape::Box, {0.0f, 0.0f, 0.017f}, {0.34f, 0.44f, 0.01f}, kCanvas);
    Part(painting, Shape::Sphere, {0.07f, 0.1f, 0.024f}, {0.1f, 0.1f, 0.01f}, kSun);
    room.furniture[3] = &painting;

    // Slot 4: the floor lamp. When it is in use it is room object 0: its shade carries the clip
    // (so only the shade wobbles), the lamp itself the sound.
    // Its position is half way up, where index 0's buttons then stand.
    GameObject& floorLamp = Object("FloorLamp", &root, {1.3f, 1.2f, -1.5f});
    floorLamp.AddComponent<AudioSource>("lamp_buzz", false).clipLength = 0.6f;
    Part(floorLamp, Shape::Cylinder, {0.0f, -1.18f, 0.0f}, {0.34f, 0.04f, 0.34f}, Mat(Category::LampDown));
    Part(floorLamp, Shape::Cylinder, {0.0f, -0.4f, 0.0f}, {0.04f, 1.56f, 0.04f}, Mat(Category::LampDown));
    GameObject& shade = Object("FloorLampShade", &floorLamp, {0.0f, 0.45f, 0.0f});
    shade.AddComponent<Animation>("lamp_swing", 1.1f, true);
    Part(shade, Shape::Cylinder, {}, {0.44f, 0.32f, 0.44f}, Mat(Category::LampUp), Motion::LampSwing);
    Part(shade, Shape::Sphere, {0.0f, -0.08f, 0.0f}, {0.12f, 0.12f, 0.12f}, kBulb, Motion::LampSwing).emissive = true;
    Light& light = shade.AddComponent<Light>();
    light.intensity = 0.5f;
    light.range = 4.0f;
    room.furniture[4] = &floorLamp;

    // Slot 5: an aquarium on a stand against the right wall.
    GameObject& aquarium = Object("Aquarium", &root, {1.55f, 0.0f, -0.9f});
    Part(aquarium, Shape::Box, {0.0f, 0.35f, 0.0f}, {0.45f, 0.7f, 0.8f}, kDarkGrey);
    Part(aquarium, Shape::Box, {0.0f, 0.95f, 0.0f}, {0.42f, 0.5f, 0.76f}, kWater);
    Part(aquarium, Shape::Sphere, {-0.05f, 0.95f, 0.1f}, {0.05f, 0.04f, 0.1f}, kFish);
    Part(aquarium, Shape::Sphere, {0.02f, 1.05f, -0.15f}, {0.05f, 0.04f, 0.1f}, kFish);
    room.furniture[5] = &aquarium;

    for (GameObject* item : room.furniture) {
        item->SetActive(false);
    }
}

Room RoomBuilder::Build() {
    Room room;
    GameObject& root = Object("Room", nullptr, {});
    room.root = &root;

    Shell(root);
    Window(root, room);
    WallDecor(root);
    Desk(root, room);

    GameObject& lamp = HangingLamp(root);
    room.objects[0] = &lamp;
    room.oldLamp = &lamp;
    room.objects[3] = &CeilingFan(root);
    room.objects[5] = &Armchair(root);
    room.objects[6] = &Television(root, room);
    room.objects[7] = &Food(root);
    room.objects[8] = &Medicine(root);
    Furniture(root, room);

    GameObject& camera = Object("Main Camera", nullptr, kRoomCameraPosition);
    Camera& view = camera.AddComponent<Camera>();
    view.target = kRoomCameraTarget;
    view.fieldOfViewDegrees = kRoomCameraFieldOfView;
    camera.AddComponent<Animator>();
    room.camera = &camera;
    return room;
}

}  // namespace

Material& RoomMaterial(Engine& engine, Category category) {
    const CategoryLook& look = kCategoryLooks[static_cast<std::size_t>(category)];
    return engine.materials().Get(look.materialName, look.initial);
}

Room BuildRoom(Scene& scene) { return RoomBuilder(scene).Build(); }

void ShowFurnitureInUse(const std::vector<bool>& inUse, const std::array<GameObject*, kFurnitureCount>& items, GameObject* oldTV,
                        GameObject* oldLamp) {
    for (std::size_t slot = 0; slot < kFurnitureCount; ++slot) {
        SetShown(items[slot], FurnitureInUse(inUse, slot));
    }
    if (FurnitureInUse(inUse, 1)) {
        SetShown(oldTV, false);
    }
    if (FurnitureInUse(inUse, 4)) {
        SetShown(oldLamp, false);
    }
}

}  // namespace qr
