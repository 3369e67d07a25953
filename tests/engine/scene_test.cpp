// Scenes and objects: deferred loads, deferred Start, hidden parents, finding components.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine_fixture.h"

namespace qr::test {
namespace {

// Notes when it started and how often it was updated; can ask for a load in a given frame.
class Probe : public Component {
public:
    // The flag is written from the destructor, so it must outlive the scene that owns the probe;
    // null means nobody is watching.
    explicit Probe(bool* destroyedFlag = nullptr) : destroyed(destroyedFlag) {}
    ~Probe() override {
        if (destroyed != nullptr) {
            *destroyed = true;
        }
    }
    // Counts calls instead of setting a flag, so that a second Start would show up as 2. The frame
    // number tells a Start made while loading from one made in a later frame.
    void Start() override {
        ++starts;
        startedIn = time().frameCount;
    }
    // The two triggers compare with the exact frame number, so each acts in a single frame, and
    // not at all if the probe gets no Update in that frame.
    void Update(float dt) override {
        ++updates;
        lastDt = dt;
        if (loadInFrame == time().frameCount) {
            engine().LoadScene(loadScene);
        }
        if (showInFrame == time().frameCount && toShow != nullptr) {
            toShow->SetActive(true);
        }
    }

    bool* destroyed;
    int starts = 0;
    // -1 stands for "not yet" or "no such frame" here and in the two trigger fields, as frames
    // count up from 0.
    long long startedIn = -1;
    int updates = 0;
    // Starts at -1 so that a delta time of 0 in a paused game can be told from no Update at all.
    float lastDt = -1.0f;
    long long loadInFrame = -1;
    std::string loadScene;
    long long showInFrame = -1;
    GameObject* toShow = nullptr;
};

TEST_F(EngineTest, SceneLoadTakesEffectAtTheEndOfTheFrameAndReplacesTheScene) {
    // Notes, outside the scene, which scene each of its Updates ran in.
    class Recorder : public Component {
    public:
        // Keeps a reference to a vector owned by the test, because the component itself is
        // destroyed with the old scene before the notes are read.
        explicit Recorder(std::vector<std::string>& seenScenes) : seen(seenScenes) {}
        void Update(float /*dt*/) override { seen.push_back(scene().name()); }
        std::vector<std::string>& seen;
    };
    bool oldDestroyed = false;
    std::vector<std::string> laterSaw;
    Load([&](Scene& s) {
        // This reference dies with the scene at the end of frame 3; after that the test looks only
        // at the flag and the vector outside it.
        Probe& asker = s.CreateObject("asker").AddComponent<Probe>(&oldDestroyed);
        asker.loadInFrame = 3;
        asker.loadScene = "Other";
        s.CreateObject("later").AddComponent<Recorder>(laterSaw);
    });
    Probe* next = nullptr;
    // Must be set before frame 3, since the builder runs when the load lands; that run is also
    // what fills in next.
    buildOther = [&](Scene& s) { next = &s.CreateObject("next").AddComponent<Probe>(); };

    Frames(2);
    // If the load took effect at once, the third note would be missing or would name the new
    // scene.
    Frames(1);  // the load is asked for in here
    // The rest of the frame still ran on the old scene...
    EXPECT_EQ(laterSaw, (std::vector<std::string>{"Test", "Test", "Test"}));
    // ...and at its end the new scene replaced it and started, without an Update yet.
    EXPECT_TRUE(oldDestroyed);
    ASSERT_EQ(scene().name(), "Other");
    EXPECT_EQ(scene().Find("asker"), nullptr);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->starts, 1);
    // The new scene is started as part of the swap, but its first Update waits for the next frame,
    // which the last check confirms.
    EXPECT_EQ(next->updates, 0);
    EXPECT_FALSE(engine.SceneLoadPending());

    Frames(1);
    EXPECT_EQ(next->updates, 1);
}

TEST_F(EngineTest, SceneLoadAskedForDuringStartLandsAtTheEndOfTheNextFrame) {
    // The launch sequence's shape: its Start asks for the menu.
    class AsksInStart : public Component {
    public:
        void Start() override { engine().LoadScene("Other"); }
    };
    // Load already runs Start, so the request is pending when it returns, although no frame has
    // run. The scene is swapped at the end of the first frame, not inside Load.
    Load([](Scene& s) { s.CreateObject("launch").AddComponent<AsksInStart>(); });
    EXPECT_EQ(scene().name(), "Test");
    EXPECT_TRUE(engine.SceneLoadPending());
    Frames(1);
    EXPECT_EQ(scene().name(), "Other");
    EXPECT_FALSE(engine.SceneLoadPending());
}

TEST_F(EngineTest, LoadingASceneThatIsNotRegisteredThrows) {
    Load([](Scene&) {});
    // Both ways of loading check the name before they change anything: after the throw no load is
    // pending and the current scene is still there.
    EXPECT_THROW(engine.LoadScene("Nowhere"), std::invalid_argument);
    EXPECT_THROW(engine.LoadSceneNow("Nowhere"), std::invalid_argument);
    EXPECT_FALSE(engine.SceneLoadPending());
    EXPECT_EQ(scene().name(), "Test");
}

TEST_F(EngineTest, ComponentOnAHiddenPanelStartsTheFrameAfterThePanelIsShown) {
    GameObject* panel = nullptr;
    Probe* onPanel = nullptr;
    Load([&](Scene& s) {
        panel = &s.CreateObject("panel");
        // Hidden before the control is added, so the control has not been active for a moment when
        // the scene starts.
        panel->SetActive(false);
        onPanel = &s.CreateObject("control", panel).AddComponent<Probe>();
    });

    Frames(5);
    EXPECT_EQ(onPanel->starts, 0);
    EXPECT_EQ(onPanel->updates, 0);

    panel->SetActive(true);  // between frames 5 and 6
    Frames(1);
    EXPECT_EQ(onPanel->starts, 1);
    // Five frames ran while the panel was hidden, so the first one after showing it is number 6.
    // Start and the first Update both fall in that frame.
    EXPECT_EQ(onPanel->startedIn, 6);
    EXPECT_EQ(onPanel->updates, 1);

    // Hidden and shown again: no second Start.
    panel->SetActive(false);
    // The two hidden frames add no Update, so the count goes from 1 to 2 with the single frame
    // after the panel is shown again.
    Frames(2);
    panel->SetActive(true);
    Frames(1);
    EXPECT_EQ(onPanel->starts, 1);
    EXPECT_EQ(onPanel->updates, 2);
}

TEST_F(EngineTest, PanelShownDuringAFrameStartsItsComponentsInTheNextFrame) {
    GameObject* panel = nullptr;
    Probe* onPanel = nullptr;
    Load([&](Scene& s) {
        Probe& shower = s.CreateObject("shower").AddComponent<Probe>();
        panel = &s.CreateObject("panel");
        panel->SetActive(false);
        onPanel = &s.CreateObject("control", panel).AddComponent<Probe>();
        // The panel is shown from inside an Update of frame 4, so it is already active when that
        // frame ends, yet its control is left alone until frame 5, where it gets Start and then
        // Update.
        shower.showInFrame = 4;
        shower.toShow = panel;
    });

    Frames(4);
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_EQ(onPanel->starts, 0);
    EXPECT_EQ(onPanel->updates, 0);
    Frames(1);
    EXPECT_EQ(onPanel->startedIn, 5);
    EXPECT_EQ(onPanel->updates, 1);
}

TEST_F(EngineTest, HiddenParentHidesItsChildrenAllTheWayDown) {
    GameObject* parent = nullptr;
    GameObject* child = nullptr;
    GameObject* grandchild = nullptr;
    Probe* childProbe = nullptr;
    Probe* grandchildProbe = nullptr;
    Load([&](Scene& s) {
        parent = &s.CreateObject("parent");
        child = &s.CreateObject("child", parent);
        grandchild = &s.CreateObject("grandchild", child);
        childProbe = &child->AddComponent<Probe>();
        grandchildProbe = &grandchild->AddComponent<Probe>();
    });
    Frames(1);
    ASSERT_EQ(grandchildProbe->updates, 1);

    parent->SetActive(false);
    Frames(3);
    // activeSelf is the object's own switch and is not touched by hiding a parent;
    // activeInHierarchy also takes the ancestors into account, and that is what decides whether
    // Update runs. Showing the parent again therefore needs no change to the children.
    EXPECT_TRUE(child->activeSelf());
    EXPECT_FALSE(child->activeInHierarchy());
    EXPECT_FALSE(grandchild->activeInHierarchy());
    EXPECT_EQ(childProbe->updates, 1);
    EXPECT_EQ(grandchildProbe->updates, 1);

    parent->SetActive(true);
    Frames(1);
    EXPECT_EQ(grandchildProbe->updates, 2);
}

TEST_F(EngineTest, DisabledComponentGetsNoUpdateAndPausedGameGetsZeroTime) {
    Probe* probe = nullptr;
    Load([&](Scene& s) { probe = &s.CreateObject("probe").AddComponent<Probe>(); });
    probe->enabled = false;
    Frames(2);
    EXPECT_EQ(probe->updates, 0);

    probe->enabled = true;
    // A time scale of 0 does not stop the updates: the component is still called, with a delta
    // time of 0, while the unscaled delta time stays at a full frame.
    engine.time().timeScale = 0.0f;
    Frames(1);
    EXPECT_EQ(probe->updates, 1);
    EXPECT_EQ(probe->lastDt, 0.0f);
    EXPECT_FLOAT_EQ(engine.time().unscaledDeltaTime, kFrame);
}

class Tag : public Component {
public:
    explicit Tag(int tagId) : id(tagId) {}
    int id;
};

TEST_F(EngineTest, GetComponentInChildrenLooksAtItselfThenDepthFirst) {
    GameObject* root = nullptr;
    GameObject* childA = nullptr;
    // The tree is root with children a and b, and a1 under a. Depth first visits root, a, a1, b,
    // so tag 1 on a1 comes before tag 2 on b although b is nearer to the root.
    Load([&](Scene& s) {
        root = &s.CreateObject("root");
        childA = &s.CreateObject("a", root);
        GameObject& grandchild = s.CreateObject("a1", childA);
        GameObject& childB = s.CreateObject("b", root);
        childB.AddComponent<Tag>(2);      // a breadth-first search would find this one
        grandchild.AddComponent<Tag>(1);  // depth first finds this one
        grandchild.SetActive(false);      // hidden ones count
    });

    ASSERT_NE(root->GetComponentInChildren<Tag>(), nullptr);
    EXPECT_EQ(root->GetComponentInChildren<Tag>()->id, 1);

    // Now a has a tag of its own, which is met before the one on its child a1, so both searches
    // change their answer from 1 to 3.
    childA->AddComponent<Tag>(3);
    EXPECT_EQ(root->GetComponentInChildren<Tag>()->id, 3);
    EXPECT_EQ(childA->GetComponentInChildren<Tag>()->id, 3);  // itself first

    EXPECT_EQ(scene().Find("b")->GetComponentInChildren<Probe>(), nullptr);
}

TEST_F(EngineTest, ObjectsCreatedDuringAnUpdateStartInTheNextFrame) {
    // A component that adds an object of its own mid-frame must not upset the frame's walk.
    class Spawner : public Component {
    public:
        // Adds one object per Update up to 40, so the scene's objects grow while the frame is
        // walking over them. The stored pointers are used many frames later, which requires that
        // components stay where they are as more objects are added.
        void Update(float /*dt*/) override {
            if (spawned.size() < 40) {
                GameObject& o = scene().CreateObject("spawned");
                spawned.push_back(&o.AddComponent<Probe>());
            }
        }
        std::vector<Probe*> spawned;
    };
    Spawner* spawner = nullptr;
    Load([&](Scene& s) { spawner = &s.CreateObject("spawner").AddComponent<Spawner>(); });

    Frames(1);
    ASSERT_EQ(spawner->spawned.size(), 1u);
    EXPECT_EQ(spawner->spawned[0]->starts, 0);
    EXPECT_EQ(spawner->spawned[0]->updates, 0);
    Frames(1);
    EXPECT_EQ(spawner->spawned[0]->startedIn, 2);
    EXPECT_EQ(spawner->spawned[0]->updates, 1);
    // 52 frames have run by now, and spawning stopped after the 40th, so the last probe has had
    // time to start.
    Frames(50);
    EXPECT_EQ(spawner->spawned.size(), 40u);
    EXPECT_EQ(spawner->spawned.back()->starts, 1);
}

TEST_F(EngineTest, WorldPositionAddsTheParentsUp) {
    Load([](Scene& s) {
        GameObject& a = s.CreateObject("a");
        a.transform.localPosition = {1.0f, 2.0f, 3.0f};
        GameObject& b = s.CreateObject("b", &a);
        b.transform.localPosition = {0.5f, 0.0f, -1.0f};
    });
    GameObject* b = scene().Find("b");
    EXPECT_EQ(b->worldPosition(), (Vec3{1.5f, 2.0f, 2.0f}));
    // Only the local position is stored anew: it becomes the wanted world position minus the
    // parent's, here 0 - 1, 0 - 2 and 0 - 3.
    b->SetWorldPosition({0.0f, 0.0f, 0.0f});
    EXPECT_EQ(b->transform.localPosition, (Vec3{-1.0f, -2.0f, -3.0f}));
    EXPECT_EQ(b->worldPosition(), (Vec3{0.0f, 0.0f, 0.0f}));
}

}  // namespace
}  // namespace qr::test
