// WebAudio: the game's mixer (src/app/view/sound_mixer.h, the same voices and clips as the
// window's) played through the browser's Web Audio. web_glue.js makes the AudioContext on the
// player's first touch, click or key (browsers keep it suspended until then) and pulls blocks of
// samples from Render() in its audio callback, at the context's own sample rate: the clips are
// made at kSampleRate, and Render() resamples them linearly to whatever the context runs at.
//
// The audio callback runs on the page's main thread, between frames, so the mixer needs no lock.
// Until sound has started, the voices are only noted: the looped ones (the music, the hums) start
// in the mixer with the sound, one-shots are dropped (the player could not have heard them, and
// they would otherwise all sound at once on the first touch). The clips are made a few at a time
// between frames (MakeClips()), so the first frame does not wait for them; what is missing when
// the sound starts is made then.
//
// Who calls it: the web host hands it to SoundTracker::Sync() once a frame; web_glue.js calls
// qr_web_audio_render() (web_host.cpp) which calls Render().
#pragma once

#include <cstddef>
#include <map>
#include <vector>

#include "app/view/sound_clips.h"
#include "app/view/sound_mixer.h"

namespace qr::web {

class WebAudio : public view::VoiceControl {
public:
    WebAudio();

    view::VoiceId Start(view::ClipId clip, bool loop, float volume) override;
    void Stop(view::VoiceId voice) override;
    void SetVolume(view::VoiceId voice, float volume) override;
    void StopAll() override;
    [[nodiscard]] bool IsActive(view::VoiceId voice) const override;

    // Fills `count` mono samples at `sampleRate` and returns them (valid until the next call).
    const float* Render(std::size_t count, double sampleRate);
    [[nodiscard]] bool started() const { return started_; }

    // Makes the next clip not made yet; false once all are there. Called once a frame.
    bool MakeClips();

private:
    struct Noted {
        view::ClipId clip = view::ClipId::Click;
        float volume = 1.0f;
    };
    // A voice id handed out before the sound started: the mixer's own once it has.
    [[nodiscard]] view::VoiceId Real(view::VoiceId voice) const;

    view::ClipBank clips_;
    std::size_t clipsMade_ = 0;
    view::Mixer mixer_;
    bool started_ = false;
    // Ids of noted voices count down from the top, far from the mixer's, which count up from 1.
    view::VoiceId nextNoted_ = ~view::VoiceId{0};
    std::map<view::VoiceId, Noted> noted_;
    std::map<view::VoiceId, view::VoiceId> startedAs_;
    std::vector<float> source_;  // mixed at kSampleRate; source_[0] is the sample before phase_
    double phase_ = 0.0;         // position in source_ of the next output sample
    std::vector<float> out_;
};

}  // namespace qr::web
