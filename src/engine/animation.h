// Animation: one clip played directly (not through an animator): the first light's swing, the
// score label's pop. Play() restarts it; a clip that does not loop stops by itself after its
// length of game time; Stop() stops it at once.
#pragma once

#include <string>

#include "engine/component.h"

namespace qr {

class Animation : public Component {
public:
    Animation() = default;
    Animation(std::string clipName, float clipLength, bool loops) : clip(std::move(clipName)), length(clipLength), loop(loops) {}

    void Play();
    void Stop();
    [[nodiscard]] bool isPlaying() const { return playing_; }
    // Game seconds since the last Play().
    [[nodiscard]] float playTime() const { return playTime_; }
    [[nodiscard]] int playCount() const { return playCount_; }

    void Update(float dt) override;

    std::string clip;
    float length = 1.0f;
    bool loop = false;

private:
    bool playing_ = false;
    float playTime_ = 0.0f;
    int playCount_ = 0;
};

}  // namespace qr
