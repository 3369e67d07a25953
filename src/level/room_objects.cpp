#include "level/room_objects.h"

#include "engine/animation.h"
#include "engine/animator.h"
#include "engine/audio_source.h"
#include "engine/game_object.h"
#include "engine/light.h"
#include "game/names.h"
#include "game/room_object_names.h"

namespace qr {

namespace {

// Each step does nothing when the scene left the component out: a room built without it shows a
// button that restores nothing, rather than a crash in the middle of a level.

void PlayClip(GameObject& o) {
    if (auto* clip = o.GetComponentInChildren<Animation>()) {
        clip->Play();
    }
}
void StopClip(GameObject& o) {
    if (auto* clip = o.GetComponentInChildren<Animation>()) {
        clip->Stop();
    }
}
void PlaySound(GameObject& o) {
    if (auto* sound = o.GetComponent<AudioSource>()) {
        sound->Play();
    }
}
void StopSound(GameObject& o) {
    if (auto* sound = o.GetComponent<AudioSource>()) {
        sound->Stop();
    }
}
void SetUse(GameObject& o, bool use) {
    if (auto* animator = o.GetComponent<Animator>()) {
        animator->SetBool(anim::kUse, use);
    }
}
void UseOff(GameObject& o) { SetUse(o, false); }
void UseOn(GameObject& o) { SetUse(o, true); }
void SwitchLight(GameObject& o, bool on) {
    if (auto* light = o.GetComponentInChildren<Light>()) {
        light->enabled = on;
    }
}
void Nothing(GameObject& /*o*/) {}

void LampDisturb(GameObject& o) { PlayClip(o); }
void LampRestore(GameObject& o) {
    StopClip(o);
    PlaySound(o);
}
void LightDisturb(GameObject& o) { SwitchLight(o, false); }
void LightRestore(GameObject& o) {
    SwitchLight(o, true);
    PlaySound(o);
}
void TelephoneDisturb(GameObject& o) {
    PlaySound(o);
    UseOff(o);
}

constexpr std::array<RoomObjectRule, kRoomObjectCount> kRules = {{
    {LampDisturb, LampRestore, nullptr},
    {LightDisturb, LightRestore, nullptr},
    {UseOff, UseOn, nullptr},
    {UseOff, UseOn, nullptr},
    // The telephone stops ringing at once but picks its animation up only after its timer is reset.
    {TelephoneDisturb, StopSound, UseOn},
    {UseOff, UseOn, nullptr},
    // The television hums while all is well: the disturbance is the silence.
    {StopSound, PlaySound, nullptr},
    // The food shows only its button; answering it plays the munch.
    {Nothing, PlaySound, nullptr},
    {PlaySound, PlaySound, nullptr},
}};

}  // namespace

const std::array<RoomObjectRule, kRoomObjectCount>& RoomObjectRules() { return kRules; }

}  // namespace qr
