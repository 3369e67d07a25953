/*
 * Keeps one set of voice calls working before and after the sound starts, and turns the mixer's
 * output into the browser's sample rate. Before the first Render, looped voices live in `noted_`;
 * that Render makes the remaining clips, starts the noted voices in the mixer and records their
 * new ids in `startedAs_`, so ids handed out earlier stay good. Later calls go through Real to the
 * mixer.
 */
#include "app/web/web_audio.h"

#include <algorithm>
#include <cmath>

namespace qr::web {

WebAudio::WebAudio() : mixer_(clips_) {}

bool WebAudio::MakeClips() {
    if (clipsMade_ == view::kClipCount) {
        return false;
    }
    clips_[clipsMade_] = view::StoreClip(view::SynthesizeClip(static_cast<view::ClipId>(clipsMade_)));
    ++clipsMade_;
    return true;
}

view::VoiceId WebAudio::Real(view::VoiceId voice) const {
    const auto it = startedAs_.find(voice);
    return it != startedAs_.end() ? it->second : voice;
}

view::VoiceId WebAudio::Start(view::ClipId clip, bool loop, float volume) {
    if (started_) {
        return mixer_.Start(clip, loop, volume);
    }
    if (!loop) {
        return view::kNoVoice;
    }
    const view::VoiceId id = nextNoted_--;
    noted_[id] = Noted{clip, volume};
    return id;
}

void WebAudio::Stop(view::VoiceId voice) {
    if (noted_.erase(voice) == 0) {
        mixer_.Stop(Real(voice));
    }
}

void WebAudio::SetVolume(view::VoiceId voice, float volume) {
    if (const auto it = noted_.find(voice); it != noted_.end()) {
        it->second.volume = volume;
        return;
    }
    mixer_.SetVolume(Real(voice), volume);
}

void WebAudio::StopAll() {
    noted_.clear();
    mixer_.StopAll();
}

bool WebAudio::IsActive(view::VoiceId voice) const { return noted_.count(voice) != 0 || mixer_.IsActive(Real(voice)); }

const float* WebAudio::Render(std::size_t count, double sampleRate) {
    if (!started_) {
        while (MakeClips()) {
        }
        started_ = true;
        for (const auto& [id, voice] : noted_) {
            startedAs_[id] = mixer_.Start(voice.clip, true, voice.volume);
        }
        noted_.clear();
    }
    out_.resize(count);
    // Without a usable rate the block is silence, and the mixer and the position stay where they
    // are.
    if (sampleRate <= 0.0) {
        std::fill(out_.begin(), out_.end(), 0.0f);
        return out_.data();
    }
    const double step = static_cast<double>(view::kSampleRate) / sampleRate;
    // Empty only until the first resampled block, which then rises from silence.
    if (source_.empty()) {
        source_.push_back(0.0f);
    }
    // Enough mixed samples for the whole block, plus the one each output sample reads after its
    // position.
    const auto needed = static_cast<std::size_t>(std::ceil(phase_ + step * static_cast<double>(count))) + 2;
    // At step 0.5, phase 0 and count 4, `needed` is 2 + 2 = 4. Only what the last block left short
    // is mixed, so no sample is rendered twice.
    if (source_.size() < needed) {
        const std::size_t have = source_.size();
        source_.resize(needed);
        mixer_.Render(source_.data() + have, needed - have);
    }
    for (std::size_t i = 0; i < count; ++i) {
        const auto k = static_cast<std::size_t>(phase_);
        const auto frac = static_cast<float>(phase_ - static_cast<double>(k));
        out_[i] = source_[k] + (source_[k + 1] - source_[k]) * frac;
        phase_ += step;
    }
    // Keep the samples from the one before the next position on.
    const auto consumed = static_cast<std::size_t>(phase_);
    source_.erase(source_.begin(), source_.begin() + static_cast<std::ptrdiff_t>(consumed));
    // Dropping whole samples leaves the fraction, so the next block carries on without a jump:
    // 441.25 becomes 0.25.
    phase_ -= static_cast<double>(consumed);
    return out_.data();
}

}  // namespace qr::web
