#include "app/view/motion.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "app/view/mat4.h"
#include "engine/animation.h"
#include "engine/animator.h"
#include "engine/audio_source.h"
#include "engine/light.h"
#include "game/motion_tags.h"
#include "game/names.h"

namespace qr::view {

namespace {

constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;

// The component that drives a part: on the part's object or the nearest ancestor carrying one,
// else one beside the part under the same parent (a lamp's clip may sit on its shade while the
// cord is drawn by a sibling).
template <typename T>
T* FindDriver(const GameObject& object) {
    if (T* own = object.GetComponentInParent<T>()) {
        return own;
    }
    if (const GameObject* parent = object.parent()) {
        return parent->GetComponentInChildren<T>();
    }
    return nullptr;
}

float SmoothStep(float x) {
    const float t = std::clamp(x, 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

Color Scaled(Color c, float k) { return Color{std::min(1.0f, c.r * k), std::min(1.0f, c.g * k), std::min(1.0f, c.b * k), c.a}; }

Vec3 Center(const MeshRenderer& mesh) { return mesh.gameObject().worldPosition() + mesh.offset; }

// Where the driving component's object is; the part's own when there is no driver.
Vec3 DriverPosition(const Component* driver, const MeshRenderer& mesh) {
    return driver != nullptr ? driver->gameObject().worldPosition() : Center(mesh);
}

}  // namespace

bool UseOrResting(const Animator* animator) {
    if (animator == nullptr || animator->ChangedAt(anim::kUse) < 0.0) {
        return true;
    }
    return animator->GetBool(anim::kUse);
}

Mat4 RestingModel(const MeshRenderer& mesh) {
    const GameObject& object = mesh.gameObject();
    const Vec3 s = object.transform.localScale;
    const Vec3 size{mesh.size.x * s.x, mesh.size.y * s.y, mesh.size.z * s.z};
    return Multiply(Translation(Center(mesh)), Multiply(RotationEuler(object.transform.localEulerDegrees), Scaling(size)));
}

bool SubtreeBounds(const GameObject& root, Vec3& low, Vec3& high) {
    bool any = false;
    const auto visit = [&](const GameObject& o, auto& self) -> void {
        if (!o.activeSelf()) {
            return;
        }
        for (const auto& component : o.components()) {
            const auto* mesh = dynamic_cast<const MeshRenderer*>(component.get());
            if (mesh == nullptr || !mesh->enabled) {
                continue;
            }
            const Vec3 s = o.transform.localScale;
            const Vec3 half{std::fabs(mesh->size.x * s.x) * 0.5f, std::fabs(mesh->size.y * s.y) * 0.5f,
                            std::fabs(mesh->size.z * s.z) * 0.5f};
            const Vec3 c = Center(*mesh);
            const Vec3 lo = c - half;
            const Vec3 hi = c + half;
            if (!any) {
                low = lo;
                high = hi;
                any = true;
            } else {
                low = {std::min(low.x, lo.x), std::min(low.y, lo.y), std::min(low.z, lo.z)};
                high = {std::max(high.x, hi.x), std::max(high.y, hi.y), std::max(high.z, hi.z)};
            }
        }
        for (const GameObject* child : o.children()) {
            self(*child, self);
        }
    };
    visit(root, visit);
    return any;
}

void MotionPoser::BeginFrame(double gameTime, float gameDt, std::uint64_t sceneGeneration) {
    if (sceneGeneration != generation_) {
        state_.clear();
        generation_ = sceneGeneration;
    }
    time_ = gameTime;
    dt_ = gameDt;
}

float MotionPoser::Blend(const Animator* animator, const char* parameter, bool resting, float seconds) const {
    if (animator == nullptr) {
        return resting ? 1.0f : 0.0f;
    }
    const double changed = animator->ChangedAt(parameter);
    if (changed < 0.0) {
        return resting ? 1.0f : 0.0f;
    }
    const float x = SmoothStep(static_cast<float>((time_ - changed) / static_cast<double>(seconds)));
    return animator->GetBool(parameter) ? x : 1.0f - x;
}

Pose MotionPoser::PoseOf(const MeshRenderer& mesh) {
    Pose pose;
    pose.model = RestingModel(mesh);
    pose.color = mesh.DrawColor();
    pose.unlit = mesh.emissive;
    const GameObject& object = mesh.gameObject();
    const float t = static_cast<float>(time_);

    switch (MotionOf(mesh.motion)) {
    case Motion::None:
        break;

    case Motion::LampSwing: {
        // A hanging lamp swings from its top while its clip plays, and hangs still otherwise.
        const Animation* clip = FindDriver<Animation>(object);
        if (clip != nullptr && clip->isPlaying()) {
            const GameObject& lamp = clip->gameObject();
            Vec3 low;
            Vec3 high;
            Vec3 pivot = lamp.worldPosition();
            if (SubtreeBounds(lamp, low, high)) {
                pivot.y = high.y;
            }
            const float fadeIn = std::min(1.0f, clip->playTime() / 0.3f);
            const float angle = 14.0f * fadeIn * std::sin(kTwoPi * 0.9f * clip->playTime());
            const float wobble = 5.0f * fadeIn * std::sin(kTwoPi * 0.9f * clip->playTime() + 1.3f);
            pose.model = Multiply(RotationAbout(pivot, {0.0f, 0.0f, 1.0f}, angle),
                                  Multiply(RotationAbout(pivot, {1.0f, 0.0f, 0.0f}, wobble), pose.model));
        }
        break;
    }

    case Motion::FanBlades: {
        // Spins up while "Use" is true and runs down when it goes false.
        const Animator* animator = FindDriver<Animator>(object);
        PartState& s = state_[&mesh];
        const float target = UseOrResting(animator) ? kFanSpeed : 0.0f;
        if (s.fanSpeed < 0.0f) {
            s.fanSpeed = target;
        }
        const float change = kFanSpeed * 1.5f * dt_;
        s.fanSpeed = s.fanSpeed < target ? std::min(target, s.fanSpeed + change) : std::max(target, s.fanSpeed - change);
        s.fanAngle = std::fmod(s.fanAngle + s.fanSpeed * dt_, 360.0f);
        // The blades turn about their hub (the driver's object), on the axis across their
        // thinnest side: upright for a ceiling fan, forwards for a desk fan.
        const Vec3 hub = DriverPosition(animator, mesh);
        const Vec3 size = mesh.size;
        Vec3 axis{0.0f, 1.0f, 0.0f};
        if (size.z <= size.x && size.z <= size.y) {
            axis = {0.0f, 0.0f, 1.0f};
        } else if (size.x <= size.y && size.x <= size.z) {
            axis = {1.0f, 0.0f, 0.0f};
        }
        pose.model = Multiply(RotationAbout(hub, axis, s.fanAngle), pose.model);
        break;
    }

    case Motion::Curtain: {
        // Open while "Use" is true: the cloth gathers towards its outer edge.
        const Animator* animator = FindDriver<Animator>(object);
        const float open = Blend(animator, anim::kUse, UseOrResting(animator), 0.6f);
        const Vec3 c = Center(mesh);
        const float width = mesh.size.x * object.transform.localScale.x;
        const Vec3 middle = DriverPosition(animator, mesh);
        const float edge = c.x <= middle.x ? c.x - width * 0.5f : c.x + width * 0.5f;
        const float squeeze = 1.0f - 0.7f * open;
        const Mat4 gather =
            Multiply(Translation({edge, 0.0f, 0.0f}), Multiply(Scaling({squeeze, 1.0f, 1.0f}), Translation({-edge, 0.0f, 0.0f})));
        pose.model = Multiply(gather, pose.model);
        break;
    }

    case Motion::Armchair: {
        // Tips back about its base while "Use" is false.
        const Animator* animator = FindDriver<Animator>(object);
        const float upright = Blend(animator, anim::kUse, UseOrResting(animator), 0.5f);
        Vec3 pivot = DriverPosition(animator, mesh);
        Vec3 low;
        Vec3 high;
        if (animator != nullptr && SubtreeBounds(animator->gameObject(), low, high)) {
            pivot = {(low.x + high.x) * 0.5f, low.y, low.z};  // the back feet
        }
        pose.model = Multiply(RotationAbout(pivot, {1.0f, 0.0f, 0.0f}, -18.0f * (1.0f - upright)), pose.model);
        break;
    }

    case Motion::Telephone: {
        const AudioSource* ring = FindDriver<AudioSource>(object);
        if (ring != nullptr && ring->isPlaying()) {
            const Vec3 c = DriverPosition(ring, mesh);
            const Vec3 jump{0.012f * std::sin(t * 83.0f), 0.01f * std::fabs(std::sin(t * 61.0f)), 0.0f};
            pose.model = Multiply(Translation(jump),
                                  Multiply(RotationAbout(c, {0.0f, 0.0f, 1.0f}, 4.0f * std::sin(t * 70.0f)), pose.model));
        }
        break;
    }

    case Motion::TelevisionScreen: {
        const AudioSource* sound = FindDriver<AudioSource>(object);
        if (sound != nullptr && sound->isPlaying()) {
            pose.unlit = true;
            pose.color = Scaled(pose.color, 1.15f + 0.12f * std::sin(t * 23.0f) + 0.05f * std::sin(t * 57.0f));
        } else {
            pose.unlit = false;
            pose.color = Scaled(pose.color, 0.18f);
        }
        break;
    }

    case Motion::LightBulb: {
        // The bulb belongs to the light beneath its own object; else to the nearest one above.
        const Light* light = object.GetComponentInChildren<Light>();
        if (light == nullptr) {
            light = FindDriver<Light>(object);
        }
        const bool on = light != nullptr && light->enabled && light->gameObject().activeInHierarchy();
        pose.unlit = on;
        pose.color = on ? Scaled(pose.color, 1.3f) : Scaled(pose.color, 0.3f);
        break;
    }

    case Motion::Boss: {
        const Animator* animator = FindDriver<Animator>(object);
        PartState& s = state_[&mesh];
        Vec3 base = DriverPosition(animator, mesh);
        Vec3 low;
        Vec3 high;
        if (animator != nullptr && SubtreeBounds(animator->gameObject(), low, high)) {
            base = {(low.x + high.x) * 0.5f, low.y, (low.z + high.z) * 0.5f};
        }
        const float awake = Blend(animator, anim::kWakeUp, false, 1.2f);
        // Asleep: slow breathing, the whole body rising and falling a little.
        const float breath = (1.0f - awake) * 0.025f * std::sin(kTwoPi * 0.28f * t);
        Mat4 m = Multiply(Translation(base), Multiply(Scaling({1.0f, 1.0f + breath, 1.0f}), Translation(base * -1.0f)));
        // Disturbed: a startled twitch each time the game sets the parameter.
        if (animator != nullptr) {
            const int sets = animator->SetCount(anim::kDisturbed);
            if (s.disturbedSets >= 0 && sets != s.disturbedSets && animator->GetBool(anim::kDisturbed)) {
                s.twitchStart = time_;
            }
            s.disturbedSets = sets;
        }
        if (s.twitchStart >= 0.0) {
            // A startled shake from side to side, big enough to catch the eye from across the
            // room (a few tens of pixels at the start), dying away within about a second.
            const float since = static_cast<float>(time_ - s.twitchStart);
            if (since < kShakeSeconds) {
                const float fade = std::exp(-since * 3.5f);
                const float sway = kShakeReach * fade * std::sin(since * 38.0f);
                const float tilt = 9.0f * fade * std::sin(since * 38.0f + 0.6f);
                m = Multiply(Translation({sway, 0.0f, 0.0f}), Multiply(RotationAbout(base, {0.0f, 0.0f, 1.0f}, tilt), m));
            }
        }
        // Woken: stands up straight, a head taller.
        m = Multiply(Translation({0.0f, 0.35f * awake, 0.0f}),
                     Multiply(RotationAbout(base, {1.0f, 0.0f, 0.0f}, -12.0f * awake), m));
        pose.model = Multiply(m, pose.model);
        break;
    }

    case Motion::Chair: {
        // Turns away when "Use" goes false (the boss gets up at the level's end).
        const Animator* animator = FindDriver<Animator>(object);
        const float facing = Blend(animator, anim::kUse, UseOrResting(animator), 0.8f);
        pose.model =
            Multiply(RotationAbout(DriverPosition(animator, mesh), {0.0f, 1.0f, 0.0f}, 60.0f * (1.0f - facing)), pose.model);
        break;
    }
    }
    return pose;
}

Mat4 MotionPoser::ViewOf(const Camera& camera, bool allowMove) const {
    const Animator* animator = camera.gameObject().GetComponent<Animator>();
    const float move = allowMove ? Blend(animator, anim::kUse, false, 1.5f) : 0.0f;
    if (move <= 0.0f) {
        return camera.View();
    }
    // The camera's own look-at, from an eye moved towards the target and up a little.
    const Vec3 eye0 = camera.gameObject().worldPosition();
    const Vec3 eye = eye0 + (camera.target - eye0) * (0.15f * move) + Vec3{0.0f, 0.25f * move, 0.0f};
    return LookAt(eye, camera.target, camera.up);
}

}  // namespace qr::view
