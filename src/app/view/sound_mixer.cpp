/*
 * Keeps a list of sounding voices, mixes them into a mono buffer, and at each Sync turns the state
 * of the scene's audio sources into starts, stops and volume changes. Voices stay in the vector in
 * the order they were started, which the eviction in Start relies on. Ids only count up, so a
 * voice that has ended or made room leaves a stale id that matches nothing: Stop and SetVolume
 * then do nothing, and the tracker learns of it through IsActive.
 */
#include "app/view/sound_mixer.h"

#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "engine/game_object.h"

namespace qr::view {

namespace {

// Per-sample step of a voice's gain towards its volume: about 10 ms from silence to full.
constexpr float kGainStep = 1.0f / 441.0f;

}  // namespace

VoiceId Mixer::Start(ClipId clip, bool loop, float volume) {
    if (clips_[static_cast<std::size_t>(clip)].empty()) {
        return kNoVoice;
    }
    if (voices_.size() >= kMaxVoices) {
        // The vector is in starting order, so the first voice that does not loop is the oldest
        // one-shot. If all 48 voices loop, the oldest loop goes instead.
        auto oldest = std::find_if(voices_.begin(), voices_.end(), [](const Voice& v) { return !v.loop; });
        voices_.erase(oldest != voices_.end() ? oldest : voices_.begin());
    }
    Voice v;
    v.id = nextId_++;
    v.clip = clip;
    v.loop = loop;
    v.volume = std::clamp(volume, 0.0f, 1.0f);
    v.gain = v.volume;  // a new sound starts at once; only changes are eased
    voices_.push_back(v);
    return v.id;
}

void Mixer::Stop(VoiceId voice) {
    std::erase_if(voices_, [voice](const Voice& v) { return v.id == voice; });
}

void Mixer::SetVolume(VoiceId voice, float volume) {
    for (Voice& v : voices_) {
        if (v.id == voice) {
            v.volume = std::clamp(volume, 0.0f, 1.0f);
        }
    }
}

void Mixer::StopAll() { voices_.clear(); }

bool Mixer::IsActive(VoiceId voice) const {
    return voice != kNoVoice && std::any_of(voices_.begin(), voices_.end(), [voice](const Voice& v) { return v.id == voice; });
}

void Mixer::Render(float* out, std::size_t count) {
    std::fill(out, out + count, 0.0f);
    if (paused_) {
        return;
    }
    for (Voice& v : voices_) {
        const ClipSamples& clip = clips_[static_cast<std::size_t>(v.clip)];
        for (std::size_t i = 0; i < count; ++i) {
            // Tested before the read, so a loop wraps to 0 and a finished one-shot stops at its
            // end. Reading at 0 is valid because Start refuses empty clips.
            if (v.position >= clip.size()) {
                if (!v.loop) {
                    break;
                }
                v.position = 0;
            }
            // The min and max keep the gain from stepping past its target: going from 1.0 to 0.6
            // takes about 177 samples, roughly 4 ms.
            if (v.gain < v.volume) {
                v.gain = std::min(v.volume, v.gain + kGainStep);
            } else if (v.gain > v.volume) {
                v.gain = std::max(v.volume, v.gain - kGainStep);
            }
            out[i] += SampleValue(clip[v.position++]) * v.gain;
        }
    }
    std::erase_if(voices_,
                  [this](const Voice& v) { return !v.loop && v.position >= clips_[static_cast<std::size_t>(v.clip)].size(); });
    // Many overlapping sounds bend softly instead of clipping hard.
    for (std::size_t i = 0; i < count; ++i) {
        // A lone full-scale sample comes out at about 0.76 and two in step at about 0.96, while a
        // quiet 0.1 is nearly unchanged.
        out[i] = std::tanh(out[i]);
    }
}

float SourceGain(const AudioSource& source) {
    if (source.isMusic) {
        return Mixer::kMusicGain;
    }
    return ClipForName(source.clip) == ClipId::TelevisionHum ? Mixer::kHumGain : 1.0f;
}

void SoundTracker::Sync(const Scene* scene, std::uint64_t sceneGeneration, VoiceControl& voices) {
    if (!started_ || sceneGeneration != generation_) {
        // The scene that owned these sounds is gone.
        voices.StopAll();
        tracked_.clear();
        generation_ = sceneGeneration;
        started_ = true;
    }
    if (scene == nullptr) {
        return;
    }
    voices.SetPaused(scene->engine().audioPaused());
    for (const AudioSource* source : scene->FindComponents<AudioSource>()) {
        // A source met for the first time gets zeroed counters, so a Play() or one-shots made
        // before this look still count as new.
        Tracked& t = tracked_[source];
        const bool audible = source->gameObject().activeInHierarchy();
        const float volume = std::clamp(source->volume, 0.0f, 1.0f) * SourceGain(*source);
        const bool firstLook = !t.seen;
        t.seen = true;

        // Play() and Stop() of the source's own clip.
        const bool newPlay = source->playCount() != t.playCount;
        // Noted even while the object is hidden, so a non-looping Play() made then is not started
        // late when the object shows.
        t.playCount = source->playCount();
        if (!audible || !source->isPlaying()) {
            if (t.main != kNoVoice) {
                voices.Stop(t.main);
                t.main = kNoVoice;
            }
        } else if (newPlay || (firstLook && source->isPlaying()) || (source->loop && !voices.IsActive(t.main))) {
            // A new Play() restarts the clip; a looping clip that was silenced while its object was
            // hidden comes back when the object shows again.
            if (t.main != kNoVoice) {
                voices.Stop(t.main);
            }
            t.main = voices.Start(ClipForName(source->clip), source->loop, volume);
        }
        if (t.main != kNoVoice) {
            voices.SetVolume(t.main, volume);
        }

        // One-shots overlap: each new one is a voice of its own.
        const int newShots = std::max(0, source->oneShotCount() - t.oneShotCount);
        // The whole jump is consumed here, even if the source is hidden or the cap cuts it: a
        // counter going from 2 to 8 gives 6 new shots, of which at most 4 start and the rest are
        // never heard.
        t.oneShotCount = source->oneShotCount();
        std::erase_if(t.oneShots, [&voices](VoiceId v) { return !voices.IsActive(v); });
        if (audible) {
            for (int i = 0; i < std::min(newShots, kMaxOneShotsPerFrame); ++i) {
                const VoiceId v = voices.Start(ClipForName(source->lastOneShotClip()), false, volume);
                if (v != kNoVoice) {
                    t.oneShots.push_back(v);
                }
            }
        }
        for (VoiceId v : t.oneShots) {
            voices.SetVolume(v, volume);
        }
    }
}

}  // namespace qr::view
