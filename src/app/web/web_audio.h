// WebAudio: the game's mixer (src/app/desktop/sound_mixer.h, the same voices and clips as the
// window's) played through the browser's Web Audio. web_glue.js makes the AudioContext on the
// player's first touch, click or key (browsers keep it suspended until then) and pulls blocks of
// samples from Render() in its audio callback, at the context's own sample rate: the clips are
// made at kSampleRate, and Render() resamples them linearly to whatever the context runs at.
//
// The audio callback runs on the page's main thread, between frames, so the mixer needs no lock.
// Until sound has started, only looped voices (the music, the hums) are kept: a one-shot the
// player could not hear then would otherwise all sound at once on the first touch.
//
// Who calls it: the web host hands it to SoundTracker::Sync() once a frame; web_glue.js calls
// qr_web_audio_render() (web_host.cpp) which calls Render().
#pragma once

#include <cstddef>
#include <vector>

#include "app/desktop/sound_clips.h"
#include "app/desktop/sound_mixer.h"

namespace qr::web {

class WebAudio : public desktop::VoiceControl {
public:
    WebAudio();

    desktop::VoiceId Start(desktop::ClipId clip, bool loop, float volume) override;
    void Stop(desktop::VoiceId voice) override;
    void SetVolume(desktop::VoiceId voice, float volume) override;
    void StopAll() override;
    [[nodiscard]] bool IsActive(desktop::VoiceId voice) const override;

    // Fills `count` mono samples at `sampleRate` and returns them (valid until the next call).
    const float* Render(std::size_t count, double sampleRate);
    [[nodiscard]] bool started() const { return started_; }

private:
    desktop::ClipBank clips_;
    desktop::Mixer mixer_;
    bool started_ = false;
    std::vector<float> source_;  // mixed at kSampleRate; source_[0] is the sample before phase_
    double phase_ = 0.0;         // position in source_ of the next output sample
    std::vector<float> out_;
};

}  // namespace qr::web
