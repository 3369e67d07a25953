// The mixer hears every Play, Stop and one-shot of the scene's audio sources.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/view/sound_clips.h"
#include "app/view/sound_mixer.h"
#include "engine/audio_source.h"
#include "engine/engine_fixture.h"

namespace qr::view {
namespace {

// Records what the tracker asks for; voices end only when told to.
class FakeVoices : public VoiceControl {
public:
    // Ids count up from 1 and are never reused, so a restarted clip can be told from the one it
    // replaced.
    VoiceId Start(ClipId clip, bool loop, float volume) override {
        const VoiceId id = next++;
        active.insert(id);
        started.push_back({id, clip, loop, volume});
        return id;
    }
    // Takes the voice out of the active set only; the record in started stays, so tests can
    // compare what was begun with what still sounds.
    void Stop(VoiceId voice) override { active.erase(voice); }
    // Holds later changes only; the volume a voice began with is in its started record.
    void SetVolume(VoiceId voice, float volume) override { volumes[voice] = volume; }
    void StopAll() override {
        active.clear();
        ++stopAlls;
    }
    // A one-shot stays active here until it is stopped, unlike in the real mixer, so overlaps can
    // be counted without rendering sound.
    [[nodiscard]] bool IsActive(VoiceId voice) const override { return active.contains(voice); }

    struct Started {
        VoiceId id;
        ClipId clip;
        bool loop;
        float volume;
    };
    std::vector<Started> started;
    std::set<VoiceId> active;
    std::map<VoiceId, float> volumes;
    int stopAlls = 0;
    VoiceId next = 1;
};

class SoundTrackerTest : public test::EngineTest {
protected:
    // Stands for one look by the window at the scene. Play calls made between two of these reach
    // the tracker together.
    void Sync() { tracker.Sync(engine.currentScene(), generation, voices); }
    AudioSource* source = nullptr;
    SoundTracker tracker;
    FakeVoices voices;
    // Handed to the tracker as the scene's identity; raising it is how a test pretends that a new
    // scene has begun.
    std::uint64_t generation = 1;
};

TEST_F(SoundTrackerTest, PlayStartsTheClipAndStopStopsIt) {
    Load([this](Scene& s) {
        source = &s.CreateObject("Telephone").AddComponent<AudioSource>("ring", true);
        source->volume = 0.7f;
    });
    Sync();
    // A source that merely exists, even a looping one, makes no sound before Play.
    EXPECT_TRUE(voices.started.empty());
    source->Play();
    Sync();
    ASSERT_EQ(voices.started.size(), 1u);
    EXPECT_EQ(voices.started[0].clip, ClipId::TelephoneRing);
    EXPECT_TRUE(voices.started[0].loop);
    EXPECT_FLOAT_EQ(voices.started[0].volume, 0.7f);
    Sync();
    EXPECT_EQ(voices.started.size(), 1u);  // still the same ring
    source->volume = 0.2f;
    Sync();
    // A new volume goes to the voice that is already running; the ring doesn't start over.
    EXPECT_FLOAT_EQ(voices.volumes[voices.started[0].id], 0.2f);
    source->Stop();
    Sync();
    EXPECT_TRUE(voices.active.empty());
}

// One start comes from the first look. The two Plays before the second look make one restart, not
// two, giving two starts in total, and the restart ends the earlier voice.
TEST_F(SoundTrackerTest, EveryPlayRestartsEvenTwoInOneFrame) {
    Load([this](Scene& s) { source = &s.CreateObject("Lamp").AddComponent<AudioSource>("switch", false); });
    source->Play();
    Sync();
    source->Play();
    source->Play();
    Sync();
    ASSERT_EQ(voices.started.size(), 2u);
    EXPECT_EQ(voices.active, std::set<VoiceId>{voices.started[1].id});
}

TEST_F(SoundTrackerTest, OneShotsOverlapInsteadOfCuttingEachOtherOff) {
    Load([this](Scene& s) { source = &s.CreateObject("Score").AddComponent<AudioSource>(); });
    // The tracker sees the source once before anything plays, so the clicks below are counted as
    // news on a known source.
    Sync();
    source->PlayOneShot("click");
    Sync();
    source->PlayOneShot("click");
    source->PlayOneShot("click");
    Sync();
    // One click from the first look and two from the second: two one-shots in the same frame are
    // both heard, where two Plays would have merged.
    EXPECT_EQ(voices.started.size(), 3u);
    EXPECT_EQ(voices.active.size(), 3u);
    for (const auto& s : voices.started) {
        EXPECT_EQ(s.clip, ClipId::Click);
        EXPECT_FALSE(s.loop);
    }
}

TEST_F(SoundTrackerTest, PlayBeforeTheFirstLookIsHeard) {
    // The level start plays the click in Start(), before the window's first frame.
    Load([this](Scene& s) {
        source = &s.CreateObject("Music").AddComponent<AudioSource>("music", true);
        source->Play();
        source->PlayOneShot("click");
    });
    Sync();
    // The music loop and the one-shot click, both asked for before the tracker had ever seen the
    // source.
    EXPECT_EQ(voices.started.size(), 2u);
}

// Both sources are set to 0.5, yet only the one marked as music is scaled by the mixer's music
// gain. The indexes rely on the music being started first.
TEST_F(SoundTrackerTest, MusicPlaysUnderTheEffects) {
    AudioSource* music = nullptr;
    Load([&](Scene& s) {
        music = &s.CreateObject("MusicSource").AddComponent<AudioSource>("level_music", true);
        music->isMusic = true;
        music->volume = 0.5f;
        music->Play();
        source = &s.CreateObject("Score").AddComponent<AudioSource>();
        source->volume = 0.5f;
        source->PlayOneShot("click");
    });
    Sync();
    ASSERT_EQ(voices.started.size(), 2u);
    EXPECT_EQ(voices.started[0].clip, ClipId::Music);
    EXPECT_FLOAT_EQ(voices.started[0].volume, 0.5f * Mixer::kMusicGain);
    EXPECT_FLOAT_EQ(voices.started[1].volume, 0.5f);
}

TEST_F(SoundTrackerTest, HiddenSourceIsSilentAndItsLoopComesBackWhenShown) {
    Load([this](Scene& s) {
        source = &s.CreateObject("TV").AddComponent<AudioSource>("tv", true);
        source->Play();
    });
    Sync();
    ASSERT_EQ(voices.active.size(), 1u);
    source->gameObject().SetActive(false);
    Sync();
    EXPECT_TRUE(voices.active.empty());
    // Nobody calls Play again: the source still counts as playing while hidden, so showing it is
    // enough to bring its loop back.
    source->gameObject().SetActive(true);
    Sync();
    EXPECT_EQ(voices.active.size(), 1u);
}

TEST_F(SoundTrackerTest, ANewSceneSilencesTheOldOne) {
    Load([this](Scene& s) {
        source = &s.CreateObject("TV").AddComponent<AudioSource>("tv", true);
        source->Play();
    });
    Sync();
    // Compared with a count taken here because the first look may stop everything too.
    const int before = voices.stopAlls;
    ++generation;
    Sync();
    EXPECT_EQ(voices.stopAlls, before + 1);
}

// The telling word may stand first or last in a name and in either case of letters. A name that
// matches nothing still gives a click instead of silence.
TEST(SoundClips, NamesMapToTheNearestClipAndUnknownOnesToTheClick) {
    const struct {
        const char* name;
        ClipId clip;
    } cases[] = {
        {"click", ClipId::Click},
        {"ButtonClick", ClipId::Click},
        {"TelephoneRing", ClipId::TelephoneRing},
        {"phone", ClipId::TelephoneRing},
        {"tv_noise", ClipId::TelevisionHum},
        {"lamp_buzz", ClipId::LampBuzz},
        {"light_switch", ClipId::Switch},
        {"Food", ClipId::Food},
        {"medicine", ClipId::Medicine},
        {"boss_angry", ClipId::Boss},
        {"MusicLoop", ClipId::Music},
        {"whatever", ClipId::Click},
        {"", ClipId::Click},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ClipForName(c.name), c.clip) << c.name;
    }
}

TEST(SoundClips, EveryClipHasSoundWithinRange) {
    const ClipBank bank = SynthesizeAllClips();
    for (std::size_t i = 0; i < kClipCount; ++i) {
        SCOPED_TRACE(i);
        // The cast relies on the clip ids running from 0 to kClipCount - 1, the order in which the
        // bank is indexed.
        const std::vector<float> made = SynthesizeClip(static_cast<ClipId>(i));
        ASSERT_TRUE(std::all_of(made.begin(), made.end(), [](float s) { return std::isfinite(s) && std::fabs(s) <= 1.0f; }));
        // Storing changes the form of the samples, not their number.
        ASSERT_EQ(bank[i].size(), made.size());
        float peak = 0.0f;
        for (const std::int16_t stored : bank[i]) {
            peak = std::max(peak, std::fabs(SampleValue(stored)));
        }
        // Guards against a clip that is technically valid but silent or nearly so.
        EXPECT_GT(peak, 0.05f);
        EXPECT_LE(peak, 1.0f);
    }
}

// Full scale is 32767 on both sides, so -3.0 is held at -32767, not -32768. Between the limits
// values are rounded to the nearest step: 0.5 gives 16383.5 and is stored as 16384, -0.25 gives
// -8191.75 and is stored as -8192, and four tenths of a step become 0.
TEST(SoundClips, KeptAsSixteenBitStepsHeldAtFullScale) {
    const struct {
        float in;
        std::int16_t out;
    } cases[] = {
        {0.0f, 0},     {1.0f, 32767},   {-1.0f, -32767},      {1.5f, 32767},        {-3.0f, -32767},
        {0.5f, 16384}, {-0.25f, -8192}, {1.0f / 32767.0f, 1}, {0.4f / 32767.0f, 0},
    };
    for (const auto& c : cases) {
        const ClipSamples stored = StoreClip({c.in});
        ASSERT_EQ(stored.size(), 1u);
        EXPECT_EQ(stored[0], c.out) << c.in;
    }
}

// Compares sample for sample with a second synthesis, so a clip that used unseeded random noise
// would fail here.
TEST(SoundClips, TheLibraryMakesTheSameClipsOnItsThread) {
    ClipLibrary library;
    const ClipBank& made = library.Get();
    const ClipBank expected = SynthesizeAllClips();
    for (std::size_t i = 0; i < kClipCount; ++i) {
        EXPECT_EQ(made[i], expected[i]) << i;
    }
    // Both calls give the same object, not a copy of the bank.
    EXPECT_EQ(&library.Get(), &library.bank());
}

TEST(Mixer, PlaysTheStoredClipAsTheSynthesisedOne) {
    // A click alone at full volume: what reaches the device is the synthesised wave, bent by the
    // soft limit, to within a 16-bit step.
    const ClipBank bank = SynthesizeAllClips();
    Mixer mixer(bank);
    mixer.Start(ClipId::Click, false, 1.0f);
    const std::vector<float> click = SynthesizeClip(ClipId::Click);
    std::vector<float> out(click.size());
    mixer.Render(out.data(), out.size());
    for (std::size_t i = 0; i < click.size(); ++i) {
        // The soft limit brings a full-scale sample of 1.0 down to about 0.762. Its slope is never
        // above 1, so the rounding error from storing a sample can't grow on the way through it.
        ASSERT_NEAR(out[i], std::tanh(click[i]), 1.0f / 32767.0f) << i;
    }
}

TEST(Mixer, OneShotEndsByItselfWhileALoopGoesOn) {
    const ClipBank bank = SynthesizeAllClips();
    Mixer mixer(bank);
    const VoiceId click = mixer.Start(ClipId::Click, false, 1.0f);
    const VoiceId buzz = mixer.Start(ClipId::LampBuzz, true, 0.5f);
    std::vector<float> out(kSampleRate);  // one second: longer than the click and the buzz
    mixer.Render(out.data(), out.size());
    EXPECT_FALSE(mixer.IsActive(click));
    // The second rendered is longer than the buzz itself, so a voice still active here must have
    // wrapped round.
    EXPECT_TRUE(mixer.IsActive(buzz));
    mixer.Render(out.data(), out.size());
    // Being active isn't enough: the second buffer must also contain something audible.
    EXPECT_TRUE(std::any_of(out.begin(), out.end(), [](float s) { return std::fabs(s) > 0.01f; }));
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](float s) { return std::fabs(s) <= 1.0f; }));
    mixer.Stop(buzz);
    mixer.Render(out.data(), out.size());
    // Exactly zero from the first sample on: a stopped voice leaves no tail in the next buffer.
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](float s) { return s == 0.0f; }));
}

// Two voices plus kMaxVoices clicks are two more than fit, and nothing is rendered, so none ends
// by itself. Room has to be made twice. The music is older than the first click but is a loop, so
// the click goes and the music stays.
TEST(Mixer, ManySoundsAtOnceMakeRoomByDroppingTheOldestOneShot) {
    const ClipBank bank = SynthesizeAllClips();
    Mixer mixer(bank);
    const VoiceId music = mixer.Start(ClipId::Music, true, 1.0f);
    const VoiceId first = mixer.Start(ClipId::Click, false, 1.0f);
    for (std::size_t i = 0; i < Mixer::kMaxVoices; ++i) {
        mixer.Start(ClipId::Click, false, 1.0f);
    }
    EXPECT_EQ(mixer.ActiveVoices(), Mixer::kMaxVoices);
    EXPECT_TRUE(mixer.IsActive(music));
    EXPECT_FALSE(mixer.IsActive(first));
}

}  // namespace
}  // namespace qr::view
