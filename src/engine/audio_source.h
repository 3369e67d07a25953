// AudioSource: plays one clip (Play/Stop), or any clip once on top (PlayOneShot: a one-shot does
// not cut off one still sounding). The sound itself is the desktop mixer's; the source keeps the
// state the mixer reads every frame: whether the clip is playing, the volume, and counters that
// grow with each Play() and each one-shot, so a mixer (or a test) sees every request even when two
// come in one frame.
#pragma once

#include <string>

#include "engine/component.h"

namespace qr {

class AudioSource : public Component {
public:
    AudioSource() = default;
    AudioSource(std::string clipName, bool loops) : clip(std::move(clipName)), loop(loops) {}

    void Play();
    void Stop();
    void PlayOneShot(const std::string& oneShotClip);

    [[nodiscard]] bool isPlaying() const { return playing_; }
    [[nodiscard]] int playCount() const { return playCount_; }
    [[nodiscard]] int oneShotCount() const { return oneShotCount_; }
    [[nodiscard]] const std::string& lastOneShotClip() const { return lastOneShot_; }
    // Game seconds since the last Play().
    [[nodiscard]] float playTime() const { return playTime_; }

    void Update(float dt) override;

    std::string clip;  // the clip Play() plays
    bool loop = false;
    float clipLength = 0.0f;  // seconds; 0 keeps a non-looping clip "playing" until Stop()
    float volume = 1.0f;      // 0..1
    bool isMusic = false;     // the host may route music apart from effects

private:
    bool playing_ = false;
    float playTime_ = 0.0f;
    int playCount_ = 0;
    int oneShotCount_ = 0;
    std::string lastOneShot_;
};

}  // namespace qr
