// Component: the unit of game behaviour, attached to one GameObject.
//
// The engine calls Start() once, before the component's first Update(), in the first frame in
// which its object is active in the hierarchy (for a scene's initially active objects: right after
// the scene is built, in creation order). Update(dt) runs every frame while the object is active
// and the component enabled; dt is the frame's game time (real time x time scale). Components read
// no clock of their own.
//
// Timed sequences belong to the component that started them: StartCoroutine() runs a sequence up
// to its first wait at once; the frame loop resumes it in game time; StopAllCoroutines() drops them.
#pragma once

#include <memory>
#include <vector>

#include "engine/timed_coroutine.h"

namespace qr {

class Engine;
class GameObject;
class Scene;
struct Time;

class Component {
public:
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;
    virtual ~Component();

    virtual void Start() {}
    virtual void Update(float /*dt*/) {}

    [[nodiscard]] GameObject& gameObject() const { return *gameObject_; }
    [[nodiscard]] Scene& scene() const;
    [[nodiscard]] Engine& engine() const;
    [[nodiscard]] Time& time() const;

    bool enabled = true;

    // Timed sequences.
    void StartCoroutine(Coroutine coroutine);
    void StopAllCoroutines();
    [[nodiscard]] std::size_t RunningCoroutines() const;

    // Called by the frame loop: resumes every sequence whose wait has ended at game time `now`.
    void ResumeCoroutines(double now);

    // Engine bookkeeping.
    void Attach(GameObject* owner) { gameObject_ = owner; }
    [[nodiscard]] bool attached() const { return gameObject_ != nullptr; }
    [[nodiscard]] bool Started() const { return started_; }
    void MarkStarted() { started_ = true; }

private:
    struct Running {
        Coroutine coroutine;
        double deadline = 0.0;
        bool stopped = false;
    };
    void Advance(Running& running, double now);

    GameObject* gameObject_ = nullptr;
    bool started_ = false;
    // unique_ptr so that an entry stays put while a resumed sequence starts another one.
    std::vector<std::unique_ptr<Running>> coroutines_;
    int resumeDepth_ = 0;
};

}  // namespace qr
