/*
 * Synthesizes the game's sounds as mono float samples from sines, noise and simple filters, and
 * picks a clip for a sound's name by the words in it. Each generator fills a buffer by computing
 * the time of every sample and shaping tones with envelopes; SynthesizeClip selects the generator,
 * and StoreClip turns its result into 16-bit samples. ClipLibrary runs this for the whole bank on
 * a worker thread started by its constructor. The bank belongs to that thread until Get or the
 * destructor has joined it.
 */
#include "app/view/sound_clips.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>

namespace qr::view {

namespace {

constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;

// Truncates to whole samples, so a length or start time can fall short by a fraction of one
// sample.
std::size_t Samples(float seconds) { return static_cast<std::size_t>(seconds * static_cast<float>(kSampleRate)); }
float TimeOf(std::size_t i) { return static_cast<float>(i) / static_cast<float>(kSampleRate); }

// A small deterministic noise source, so the clips come out the same on every start.
class Noise {
public:
    // A linear congruential step that relies on unsigned wrap-around. The top 24 bits are kept
    // because a float holds them exactly; dividing by 2^24 and stretching gives values from -1 up
    // to, but not including, 1.
    float Next() {
        state_ = state_ * 1664525u + 1013904223u;
        return static_cast<float>(state_ >> 8) / static_cast<float>(1u << 24) * 2.0f - 1.0f;
    }

private:
    // Each generator makes its own Noise and so starts from this same seed; a clip's noise does
    // not depend on which clips were made before it.
    std::uint32_t state_ = 0x1234567u;
};

// A one-pole low-pass: enough to turn noise into rumble or hiss.
class LowPass {
public:
    // Turns the cutoff into the share of the remaining distance to the input that the output
    // covers per sample. A positive cutoff gives a share between 0 and 1, so the output never
    // overshoots a steady input.
    explicit LowPass(float cutoffHz) : a_(1.0f - std::exp(-kTwoPi * cutoffHz / static_cast<float>(kSampleRate))) {}
    // Must be called once per output sample, in order: the result depends on the previous output,
    // and the cutoff holds only at that rate.
    float Step(float x) {
        y_ += a_ * (x - y_);
        return y_;
    }

private:
    float a_;
    float y_ = 0.0f;
};

// Blends the clip's last `fade` samples into its first ones and drops them, so the clip loops
// without a click at the seam.
void CloseLoop(std::vector<float>& s, std::size_t fade) {
    // The faded-in head and the dropped tail must not overlap. A clip too short for that is left
    // as it was, at its full length.
    if (s.size() <= 2 * fade) {
        return;
    }
    const std::size_t body = s.size() - fade;
    for (std::size_t i = 0; i < fade; ++i) {
        const float w = static_cast<float>(i) / static_cast<float>(fade);
        // At i = 0 the weight is 0, so the first sample becomes s[body], the one that followed the
        // last sample kept. The original head then takes over as the weight rises towards 1.
        s[i] = s[i] * w + s[body + i] * (1.0f - w);
    }
    s.resize(body);
}

std::vector<float> Click() {
    std::vector<float> s(Samples(0.05f));
    Noise noise;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const float t = TimeOf(i);
        // The noise dies away twice as fast as the tone, leaving a sharp onset and a short ping.
        // The two gains add up to 0.8, which stays below full scale.
        s[i] = 0.55f * std::sin(kTwoPi * 1800.0f * t) * std::exp(-t / 0.006f) + 0.25f * noise.Next() * std::exp(-t / 0.003f);
    }
    return s;
}

std::vector<float> TelephoneRing() {
    // An old bell telephone: two bursts of the clapper on two bells, then a pause; 2 s, looped.
    std::vector<float> s(Samples(2.0f));
    for (std::size_t i = 0; i < s.size(); ++i) {
        const float t = TimeOf(i);
        // The buffer starts at zero, so the samples skipped between and after the bursts are
        // already silent.
        const bool ringing = (t < 0.4f) || (t >= 0.6f && t < 1.0f);
        if (!ringing) {
            continue;
        }
        // Swings between 0.2 and 1.0 25 times a second, so each burst of 0.4 s holds ten strokes.
        const float clapper = 0.6f + 0.4f * std::sin(kTwoPi * 25.0f * t);
        const float bells = 0.55f * std::sin(kTwoPi * 1250.0f * t) + 0.35f * std::sin(kTwoPi * 1560.0f * t) +
                            0.1f * std::sin(kTwoPi * 3100.0f * t);
        // The 0.5 s boundary lies in the pause, so it separates the bursts cleanly. At t = 0.605
        // the attack is 0.005 / 0.01 = 0.5, and at t = 0.99 the release is 0.01 / 0.02 = 0.5.
        const float burstStart = t < 0.5f ? 0.0f : 0.6f;
        const float attack = std::min(1.0f, (t - burstStart) / 0.01f);
        const float release = std::min(1.0f, (burstStart + 0.4f - t) / 0.02f);
        s[i] = 0.4f * bells * clapper * attack * release;
    }
    return s;
}

std::vector<float> TelevisionHum() {
    std::vector<float> s(Samples(2.05f));
    Noise noise;
    LowPass hiss(3500.0f);
    for (std::size_t i = 0; i < s.size(); ++i) {
        const float t = TimeOf(i);
        s[i] = 0.18f * hiss.Step(noise.Next()) + 0.08f * std::sin(kTwoPi * 50.0f * t) + 0.02f * std::sin(kTwoPi * 15625.0f * t);
    }
    // Removes the extra 0.05 s, leaving 2 s. The 50 Hz tone makes 100 whole periods in that time,
    // so its head and tail are in phase when blended; the noise is what needs the fade.
    CloseLoop(s, Samples(0.05f));
    return s;
}

std::vector<float> LampBuzz() {
    // Mains buzz: 100 Hz and its overtones. A whole number of periods, so it loops by itself.
    std::vector<float> s(Samples(1.0f));
    for (std::size_t i = 0; i < s.size(); ++i) {
        const float t = TimeOf(i);
        float v = 0.0f;
        for (int k = 1; k <= 6; ++k) {
            // Higher overtones are weaker: the second has about 0.41 of the fundamental's
            // strength, the sixth about 0.10.
            v += std::sin(kTwoPi * 100.0f * static_cast<float>(k) * t) / std::pow(static_cast<float>(k), 1.3f);
        }
        s[i] = 0.1f * v;
    }
    return s;
}

std::vector<float> Switch() {
    std::vector<float> s(Samples(0.16f));
    Noise noise;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const float t = TimeOf(i);
        float v = 0.0f;
        // Two clacks 70 ms apart, each with its own clock u, so the second repeats the first's
        // attack. They are summed, letting the second start over the tail of the first.
        for (const float at : {0.0f, 0.07f}) {
            if (t >= at) {
                const float u = t - at;
                v += (0.5f * std::sin(kTwoPi * 900.0f * u) + 0.4f * noise.Next()) * std::exp(-u / 0.008f);
            }
        }
        s[i] = 0.6f * v;
    }
    return s;
}

std::vector<float> Food() {
    // Three bites: bursts of band-limited noise.
    std::vector<float> s(Samples(0.75f));
    Noise noise;
    LowPass low(2500.0f);
    LowPass lower(400.0f);
    for (std::size_t i = 0; i < s.size(); ++i) {
        const float t = TimeOf(i);
        const float x = noise.Next();
        // Subtracting the lower low-pass from the higher leaves roughly the band from 400 to 2500
        // Hz. Both filters take the same noise value and keep running through the gaps, so their
        // states stay continuous.
        const float band = low.Step(x) - lower.Step(x);
        const float phase = std::fmod(t, 0.25f);
        // Half a sine arch: each bite rises from zero, peaks at 0.07 s and is back at zero by 0.14
        // s, followed by 0.11 s of silence.
        const float env = phase < 0.14f ? std::sin(std::numbers::pi_v<float> * phase / 0.14f) : 0.0f;
        const float grain = 0.6f + 0.4f * std::sin(kTwoPi * 37.0f * t);
        s[i] = 1.4f * band * env * grain;
    }
    return s;
}

std::vector<float> Medicine() {
    // Pills rattling in a bottle: short bright ticks at uneven times.
    std::vector<float> s(Samples(0.6f));
    constexpr std::array<float, 9> kTicks{0.0f, 0.045f, 0.11f, 0.14f, 0.2f, 0.27f, 0.3f, 0.38f, 0.46f};
    for (std::size_t n = 0; n < kTicks.size(); ++n) {
        // The pitch cycles through 3200, 3550, 3900 and 4250 Hz while the gain falls from 0.45 to
        // 0.21 over the nine ticks.
        const float freq = 3200.0f + 350.0f * static_cast<float>(n % 4);
        const float gain = 0.45f - 0.03f * static_cast<float>(n);
        const std::size_t start = Samples(kTicks[n]);
        for (std::size_t i = start; i < s.size() && i < start + Samples(0.03f); ++i) {
            const float u = TimeOf(i - start);
            s[i] += gain * std::sin(kTwoPi * freq * u) * std::exp(-u / 0.004f);
        }
    }
    return s;
}

std::vector<float> Boss() {
    // A sleepy grumble: a falling, wobbling buzz, softened.
    std::vector<float> s(Samples(0.9f));
    LowPass soften(600.0f);
    float phase = 0.0f;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const float t = TimeOf(i);
        const float freq = (115.0f - 45.0f * t) * (1.0f + 0.04f * std::sin(kTwoPi * 6.0f * t));
        // The pitch changes all the time, so the phase is accumulated sample by sample;
        // multiplying the current frequency by t would bend the pitch wrongly. Wrapping it keeps
        // the phase in 0 to 1 and the saw within -1 to 1.
        phase += freq / static_cast<float>(kSampleRate);
        phase -= std::floor(phase);
        const float saw = 2.0f * phase - 1.0f;
        const float env = std::min(1.0f, t / 0.06f) * std::exp(-t / 0.5f);
        s[i] = 0.9f * soften.Step(saw) * env;
    }
    return s;
}

std::vector<float> Music() {
    // Eight seconds of a quiet arpeggio over C, A minor, F and G, 120 beats a minute. Notes are
    // added round the loop, so tails that run past the end sound at its start.
    std::vector<float> s(Samples(8.0f));
    constexpr std::array<std::array<int, 4>, 4> kChords{{
        {{60, 64, 67, 72}},
        {{57, 60, 64, 69}},
        {{53, 57, 60, 65}},
        {{55, 59, 62, 67}},
    }};
    // Note 69 is 440 Hz and twelve notes make an octave, so note 60 gives 440 * 2^(-9/12), about
    // 261.6 Hz.
    const auto midiHz = [](int note) { return 440.0f * std::pow(2.0f, static_cast<float>(note - 69) / 12.0f); };
    const auto addNote = [&](float at, int note, float gain, float decay, float length) {
        const float hz = midiHz(note);
        const std::size_t start = Samples(at);
        const std::size_t count = Samples(length);
        for (std::size_t i = 0; i < count; ++i) {
            const float u = TimeOf(i);
            const float env = std::min(1.0f, u / 0.005f) * std::exp(-u / decay);
            const float tone = std::sin(kTwoPi * hz * u) + 0.2f * std::sin(kTwoPi * 2.0f * hz * u);
            // Notes overlap, so they are added. The last one starts at 7.75 s and lasts 0.6 s; its
            // final 0.35 s wraps to the clip's start.
            s[(start + i) % s.size()] += gain * env * tone;
        }
    };
    // Indexes into the bar's chord: up its four notes and back down, eight steps of 0.25 s filling
    // the 2 s bar.
    constexpr std::array<int, 8> kPattern{0, 1, 2, 3, 2, 1, 2, 1};
    for (std::size_t bar = 0; bar < kChords.size(); ++bar) {
        const float barStart = 2.0f * static_cast<float>(bar);
        // The bass is the chord's first note an octave down, struck on the bar's start and again,
        // softer, halfway through.
        addNote(barStart, kChords[bar][0] - 12, 0.12f, 0.8f, 1.8f);
        addNote(barStart + 1.0f, kChords[bar][0] - 12, 0.08f, 0.6f, 1.0f);
        for (std::size_t step = 0; step < kPattern.size(); ++step) {
            addNote(barStart + 0.25f * static_cast<float>(step), kChords[bar][static_cast<std::size_t>(kPattern[step])], 0.07f,
                    0.25f, 0.6f);
        }
    }
    return s;
}

std::vector<float> Wrong() {
    // Two short descending square-ish buzzes, softened: unmistakably "that was not it".
    std::vector<float> s(Samples(0.32f));
    LowPass soften(1800.0f);
    for (std::size_t i = 0; i < s.size(); ++i) {
        const float t = TimeOf(i);
        const bool second = t >= 0.16f;
        const float u = second ? t - 0.16f : t;
        const float freq = second ? 196.0f : 247.0f;
        const float tone = std::sin(kTwoPi * freq * u) > 0.0f ? 1.0f : -1.0f;
        const float env = std::min(1.0f, u / 0.005f) * std::min(1.0f, (0.14f - u) / 0.02f);
        // After 0.14 s the filter is fed zero, so its output decays through the gap. Just one
        // branch runs per sample, so the filter still advances one step each time.
        s[i] = u < 0.14f ? 0.35f * soften.Step(tone) * std::max(0.0f, env) : soften.Step(0.0f) * 0.35f;
    }
    return s;
}

std::vector<float> WakeUp() {
    // An alarm clock: a bright bell rattling for a second, then ringing out.
    std::vector<float> s(Samples(1.4f));
    for (std::size_t i = 0; i < s.size(); ++i) {
        const float t = TimeOf(i);
        const float hammer = t < 1.0f ? 0.55f + 0.45f * std::sin(kTwoPi * 18.0f * t) : 1.0f;
        const float ring = 0.5f * std::sin(kTwoPi * 1480.0f * t) + 0.3f * std::sin(kTwoPi * 2220.0f * t) +
                           0.15f * std::sin(kTwoPi * 3700.0f * t);
        // The ring-out counts from t = 1, where it equals 1, so the envelope has no jump there. By
        // the end, 0.4 s later, it is down to about 4%.
        const float env = std::min(1.0f, t / 0.01f) * (t < 1.0f ? 1.0f : std::exp(-(t - 1.0f) / 0.12f));
        s[i] = 0.42f * ring * hammer * env;
    }
    return s;
}

bool Contains(const std::string& haystack, std::string_view needle) { return haystack.find(needle) != std::string::npos; }

}  // namespace

// Matches lower-cased substrings, and the first rule that fits wins, so the table's order matters:
// "alarm_ring" is the alarm, not the telephone. A name that fits no rule gets the click.
ClipId ClipForName(std::string_view name) {
    std::string n(name);
    // The character goes through unsigned char because std::tolower is undefined for negative
    // values other than EOF.
    std::transform(n.begin(), n.end(), n.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // Most specific first: "tv_click" is the television, "switch_light" the switch.
    struct Rule {
        std::string_view word;
        ClipId clip;
    };
    static constexpr std::array<Rule, 27> kRules{{
        {"wrong", ClipId::Wrong},
        {"wake", ClipId::WakeUp},
        {"alarm", ClipId::WakeUp},
        {"music", ClipId::Music},
        {"theme", ClipId::Music},
        {"melody", ClipId::Music},
        {"ring", ClipId::TelephoneRing},
        {"phone", ClipId::TelephoneRing},
        {"telefon", ClipId::TelephoneRing},
        {"tv", ClipId::TelevisionHum},
        {"telev", ClipId::TelevisionHum},
        {"hum", ClipId::TelevisionHum},
        {"static", ClipId::TelevisionHum},
        {"buzz", ClipId::LampBuzz},
        {"lamp", ClipId::LampBuzz},
        {"switch", ClipId::Switch},
        {"light", ClipId::Switch},
        {"food", ClipId::Food},
        {"eat", ClipId::Food},
        {"munch", ClipId::Food},
        {"med", ClipId::Medicine},
        {"pill", ClipId::Medicine},
        {"boss", ClipId::Boss},
        {"snore", ClipId::Boss},
        {"grumble", ClipId::Boss},
        {"angry", ClipId::Boss},
        {"click", ClipId::Click},
    }};
    for (const Rule& rule : kRules) {
        if (Contains(n, rule.word)) {
            return rule.clip;
        }
    }
    return ClipId::Click;
}

std::vector<float> SynthesizeClip(ClipId id) {
    switch (id) {
    case ClipId::Click:
        return Click();
    case ClipId::TelephoneRing:
        return TelephoneRing();
    case ClipId::TelevisionHum:
        return TelevisionHum();
    case ClipId::LampBuzz:
        return LampBuzz();
    case ClipId::Switch:
        return Switch();
    case ClipId::Food:
        return Food();
    case ClipId::Medicine:
        return Medicine();
    case ClipId::Boss:
        return Boss();
    case ClipId::Music:
        return Music();
    case ClipId::Wrong:
        return Wrong();
    case ClipId::WakeUp:
        return WakeUp();
    }
    // Reached just for a value that is none of the enumerators above.
    return Click();
}

ClipSamples StoreClip(const std::vector<float>& samples) {
    ClipSamples stored(samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // Clamping comes before scaling, so a mix that reaches 1.2 is held at 1 and no stored
        // value exceeds kSampleScale in size.
        stored[i] = static_cast<std::int16_t>(std::lround(std::clamp(samples[i], -1.0f, 1.0f) * kSampleScale));
    }
    return stored;
}

// Each clip is stored at its enumerator's value, so ClipId must count up from 0 without gaps for
// the cast to reach them all.
ClipBank SynthesizeAllClips() {
    ClipBank bank;
    for (std::size_t i = 0; i < kClipCount; ++i) {
        // One clip's float samples at a time: the float copy of the whole bank never exists.
        bank[i] = StoreClip(SynthesizeClip(static_cast<ClipId>(i)));
    }
    return bank;
}

// The worker may write bank_ at once, so bank_ must be declared before worker_ to be constructed
// by then.
ClipLibrary::ClipLibrary() : worker_([this] { bank_ = SynthesizeAllClips(); }) {}

// Waits for synthesis to finish if Get never did, since the worker writes to a member that is
// about to be destroyed.
ClipLibrary::~ClipLibrary() {
    if (worker_.joinable()) {
        worker_.join();
    }
}

// The first call blocks until the bank is complete, and the join makes the worker's writes visible
// here. Later calls find nothing to join and return at once. Calls must not overlap, as joining is
// not guarded. The reference lasts as long as the library.
const ClipBank& ClipLibrary::Get() {
    if (worker_.joinable()) {
        worker_.join();
    }
    return bank_;
}

}  // namespace qr::view
