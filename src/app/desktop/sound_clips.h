// The game's sounds, made in code when the window starts: no sound files to ship or to lose.
// Every clip is mono float samples at kSampleRate. The scenes name their clips freely ("click",
// "ring", "tv_noise" ...); ClipForName() maps a name to the nearest sound we have and falls back
// to the click, so a new clip name is heard as something rather than as silence.
#pragma once

#include <array>
#include <string_view>
#include <vector>

namespace qr::desktop {

inline constexpr int kSampleRate = 44100;

enum class ClipId {
    Click,
    TelephoneRing,
    TelevisionHum,
    LampBuzz,
    Switch,
    Food,
    Medicine,
    Boss,
    Music,
    Wrong,   // a decoy tap: a short, low "no"
    WakeUp,  // the level's end: the boss's alarm going off
};
inline constexpr std::size_t kClipCount = 11;

[[nodiscard]] ClipId ClipForName(std::string_view name);

// Synthesises one clip. Deterministic: the same clip every time.
[[nodiscard]] std::vector<float> SynthesizeClip(ClipId id);

// All clips, indexed by ClipId.
using ClipBank = std::array<std::vector<float>, kClipCount>;
[[nodiscard]] ClipBank SynthesizeAllClips();

}  // namespace qr::desktop
