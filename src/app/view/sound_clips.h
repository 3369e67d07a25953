// The game's sounds, made in code when the window starts: no sound files to ship or to lose.
// Every clip is synthesised as mono float samples at kSampleRate and kept as 16-bit ones (half the
// memory; the mixer works in float again). The scenes name their clips freely ("click", "ring",
// "tv_noise" ...); ClipForName() maps a name to the nearest sound we have and falls back to the
// click, so a new clip name is heard as something rather than as silence.
//
// ClipLibrary makes the clips on a thread of its own from the moment it is created, so the window
// opens and draws its first frames meanwhile; the first sound waits for them if it comes first.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <thread>
#include <vector>

namespace qr::view {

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

// A clip as it is kept: 16-bit samples, full scale at ±1.0.
using ClipSamples = std::vector<std::int16_t>;
inline constexpr float kSampleScale = 32767.0f;
[[nodiscard]] inline float SampleValue(std::int16_t s) { return static_cast<float>(s) * (1.0f / kSampleScale); }
// Rounds to the nearest 16-bit step; anything beyond ±1.0 is held at full scale.
[[nodiscard]] ClipSamples StoreClip(const std::vector<float>& samples);

// All clips, indexed by ClipId.
using ClipBank = std::array<ClipSamples, kClipCount>;
[[nodiscard]] ClipBank SynthesizeAllClips();

class ClipLibrary {
public:
    // Starts making the clips on a worker thread.
    ClipLibrary();
    // Waits for the worker.
    ~ClipLibrary();
    ClipLibrary(const ClipLibrary&) = delete;
    ClipLibrary& operator=(const ClipLibrary&) = delete;

    // The clips, once made; the first call waits for the worker. Call from one thread (the
    // main one); the bank's address is the same before and after, so a Mixer can hold it from the
    // start as long as it starts no voice before this returned.
    const ClipBank& Get();
    [[nodiscard]] const ClipBank& bank() const { return bank_; }

private:
    ClipBank bank_;
    std::thread worker_;
};

}  // namespace qr::view
