// The window's sound, in two halves that know nothing of SDL:
//
// Mixer: the voices that sound now (one clip each, looped or once, with a volume) mixed into mono
// float samples. The audio device's callback calls Render() on its own thread; the main thread
// starts and stops voices between frames. The caller serialises the two (the SDL device lock).
//
// SoundTracker: once a frame, after engine.Frame(), reads every AudioSource of the scene and
// tells the mixer what changed: a new Play() (the play counter grew) starts the source's clip,
// Stop() or the clip's end stops it, every new one-shot starts a voice of its own that overlaps
// the others, and the volume follows the source every frame. A new scene silences the old one.
// While the engine holds the game's sound (Engine::audioPaused(), a rewarded video on screen) the
// mixer is paused: every voice, music included, stands where it is and goes on afterwards.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "app/view/sound_clips.h"
#include "engine/audio_source.h"
#include "engine/scene.h"

namespace qr::view {

using VoiceId = std::uint64_t;  // 0: no voice
inline constexpr VoiceId kNoVoice = 0;

class Mixer {
public:
    static constexpr std::size_t kMaxVoices = 48;
    // What the music source's volume is scaled by, so it sits under the effects.
    static constexpr float kMusicGain = 0.6f;
    // What the television's hum is scaled by: a background noise that sits well under the music.
    static constexpr float kHumGain = 0.1f;

    explicit Mixer(const ClipBank& clips) : clips_(clips) {}

    // Starts a voice; when all voices sound, the oldest one-shot makes room. kNoVoice for an
    // empty clip.
    VoiceId Start(ClipId clip, bool loop, float volume);
    void Stop(VoiceId voice);
    void SetVolume(VoiceId voice, float volume);
    void StopAll();
    // Paused: Render() writes silence and no voice moves on.
    void SetPaused(bool paused) { paused_ = paused; }
    [[nodiscard]] bool paused() const { return paused_; }
    [[nodiscard]] bool IsActive(VoiceId voice) const;
    [[nodiscard]] std::size_t ActiveVoices() const { return voices_.size(); }

    // Writes `count` mono samples (overwrites `out`). Voices that ran out are dropped.
    void Render(float* out, std::size_t count);

private:
    struct Voice {
        VoiceId id = kNoVoice;
        ClipId clip = ClipId::Click;
        std::size_t position = 0;
        bool loop = false;
        float volume = 1.0f;  // target
        float gain = 0.0f;    // follows the target a little each sample, so changes do not click
    };
    const ClipBank& clips_;
    std::vector<Voice> voices_;
    VoiceId nextId_ = 1;
    bool paused_ = false;
};

// What the tracker asks of a mixer; the device wrapper forwards to its Mixer under its lock.
class VoiceControl {
public:
    virtual ~VoiceControl() = default;
    virtual VoiceId Start(ClipId clip, bool loop, float volume) = 0;
    virtual void Stop(VoiceId voice) = 0;
    virtual void SetVolume(VoiceId voice, float volume) = 0;
    virtual void StopAll() = 0;
    virtual void SetPaused(bool /*paused*/) {}
    [[nodiscard]] virtual bool IsActive(VoiceId voice) const = 0;
};

// How loud a source's clip plays at the source's volume: the music under the effects, the hum
// far under the music, everything else as it was made.
[[nodiscard]] float SourceGain(const AudioSource& source);

class SoundTracker {
public:
    // At most this many one-shots of one source start in one frame (a burst of presses).
    static constexpr int kMaxOneShotsPerFrame = 4;

    // `sceneGeneration` changes with every scene load (source pointers may be reused by the next
    // scene, so they cannot tell scenes apart).
    void Sync(const Scene* scene, std::uint64_t sceneGeneration, VoiceControl& voices);

private:
    struct Tracked {
        int playCount = 0;
        int oneShotCount = 0;
        VoiceId main = kNoVoice;
        std::vector<VoiceId> oneShots;
        bool seen = false;
    };
    std::map<const AudioSource*, Tracked> tracked_;
    std::uint64_t generation_ = 0;
    bool started_ = false;
};

}  // namespace qr::view
