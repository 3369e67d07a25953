// MotionPoser: how each MeshRenderer is drawn this frame. The scene says only what a part is
// (its Motion hint); the poser reads the game state that drives it (the animator's "Use",
// "Disturbed" and "WakeUp", an Animation that plays, an AudioSource that sounds, a Light that is
// on) on the part's object or its nearest ancestor, and turns it into a model matrix and a colour.
// Changes are eased over a fraction of a second from the moment the animator reports them, in game
// time, so a paused level freezes mid-movement.
//
// Who calls it: the room renderer, once per shown MeshRenderer per frame, after engine.Frame().
// Nothing here touches GL, so the poses can be checked without a window.
#pragma once

#include <cstdint>
#include <map>

#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/mesh.h"
#include "engine/types.h"

namespace qr {
class Animator;
class Scene;
}  // namespace qr

namespace qr::view {

struct Pose {
    Mat4 model = Identity();
    Color color;
    bool unlit = false;  // drawn in its colour, not lit (a glowing screen or bulb)
};

// The "Use" value a room object or the chair rests in: true until the game first sets it, so a
// scene that never touches the parameter shows its objects in their quiet state.
[[nodiscard]] bool UseOrResting(const Animator* animator);

// The model matrix of a part that does not move: at its object's world position plus its offset,
// rotated by the object's Euler angles, scaled by its size and the object's scale.
[[nodiscard]] Mat4 RestingModel(const MeshRenderer& mesh);

// The axis-aligned box (ignoring rotation) around every shown MeshRenderer of an object and its
// descendants; false when there is none.
bool SubtreeBounds(const GameObject& root, Vec3& low, Vec3& high);

class MotionPoser {
public:
    // Fan blades at full speed, degrees a second.
    static constexpr float kFanSpeed = 540.0f;
    // The boss's shake at a decoy tap: how far he sways at most (world units) and for how long.
    static constexpr float kShakeReach = 0.38f;
    static constexpr float kShakeSeconds = 1.2f;

    // Starts a frame: `gameTime` is the engine's time().time, `gameDt` its deltaTime. A new
    // `sceneGeneration` forgets everything about the last scene.
    void BeginFrame(double gameTime, float gameDt, std::uint64_t sceneGeneration);

    [[nodiscard]] Pose PoseOf(const MeshRenderer& mesh);

    // The camera's own animation: its eye eased a little towards what it looks at once its "Use"
    // is true. `allowMove` false keeps the camera still (response buttons still stand over the
    // room, and they must stay over what they belong to).
    [[nodiscard]] Mat4 ViewOf(const Camera& camera, bool allowMove) const;

private:
    struct PartState {
        float fanAngle = 0.0f;
        float fanSpeed = -1.0f;  // -1: not seen yet
        int disturbedSets = -1;  // the boss's "Disturbed" set count last seen
        double twitchStart = -1.0;
    };
    // 0..1: how far the parameter has gone towards true, eased over `seconds` from its change.
    [[nodiscard]] float Blend(const Animator* animator, const char* parameter, bool resting, float seconds) const;

    double time_ = 0.0;
    float dt_ = 0.0f;
    std::uint64_t generation_ = 0;
    std::map<const MeshRenderer*, PartState> state_;
};

}  // namespace qr::view
