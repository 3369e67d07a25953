// What the player hears of the real scenes, rendered offline: the tracker reads the scene every
// frame, as the window does, and a Mixer renders that frame's 1/60 s of samples. Loudness is the
// RMS of the rendered buffers.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "app/view/sound_clips.h"
#include "app/view/sound_mixer.h"
#include "engine/scene_query.h"
#include "level/level_main.h"
#include "settings/settings.h"
#include "support/game_harness.h"

namespace qr::view {
namespace {

// The audio device without the device: the tracker's requests go straight to a Mixer.
class OfflineVoices : public VoiceControl {
public:
    explicit OfflineVoices(const ClipBank& clips) : mixer(clips) {}
    VoiceId Start(ClipId clip, bool loop, float volume) override { return mixer.Start(clip, loop, volume); }
    void Stop(VoiceId voice) override { mixer.Stop(voice); }
    void SetVolume(VoiceId voice, float volume) override { mixer.SetVolume(voice, volume); }
    void StopAll() override { mixer.StopAll(); }
    void SetPaused(bool paused) override { mixer.SetPaused(paused); }
    [[nodiscard]] bool IsActive(VoiceId voice) const override { return mixer.IsActive(voice); }
    Mixer mixer;
};

double Rms(const std::vector<float>& samples) {
    if (samples.empty()) {
        return 0.0;
    }
    double sum = 0.0;
    for (const float s : samples) {
        sum += static_cast<double>(s) * static_cast<double>(s);
    }
    return std::sqrt(sum / static_cast<double>(samples.size()));
}

const ClipBank& Clips() {
    static const ClipBank bank = SynthesizeAllClips();
    return bank;
}

class GameSound : public ::testing::Test {
protected:
    GameSound() : voices(Clips()) {}

    // A player past the first run, with these volumes stored.
    void Launch(float music, float sound) {
        h.record.FirstTimeInGame = false;
        h.record.launchedTime = 3;
        h.record.music = music;
        h.record.sound = sound;
        ASSERT_TRUE(WriteRecord(h.record, h.savePath(), [](std::string_view) {}));
        h.Launch();
        Frames(1);
        ASSERT_EQ(h.sceneName(), kMenuScene);
    }
    // Runs `n` frames and returns what they sounded like.
    std::vector<float> Frames(int n) {
        std::vector<float> heard;
        constexpr std::size_t kPerFrame = kSampleRate / kFixedFramesPerSecond;
        for (int i = 0; i < n; ++i) {
            h.engine.Frame(test::kFrame);
            tracker.Sync(h.engine.currentScene(), h.engine.sceneGeneration(), voices);
            const std::size_t at = heard.size();
            heard.resize(at + kPerFrame);
            voices.mixer.Render(heard.data() + at, kPerFrame);
        }
        return heard;
    }
    void StartLevel() {
        h.Press("Play");
        Frames(30);  // past the click of Play and the level's first coin
        ASSERT_EQ(h.sceneName(), kMainScene);
    }
    [[nodiscard]] Main& level() const { return *h.scene().FindComponent<Main>(); }

    test::GameHarness h;
    SoundTracker tracker;
    OfflineVoices voices;
};

TEST_F(GameSound, MenuIsSilentWithBothVolumesAtZero) {
    Launch(0.0f, 0.0f);
    Frames(30);  // the gains ease down to the volumes
    const double rms = Rms(Frames(120));
    std::cout << "menu at volumes 0: RMS " << rms << std::endl;
    EXPECT_LT(rms, 1.0e-4);
}

TEST_F(GameSound, MenuIsHeardAtFullVolumeAndTheHumSitsWellUnderTheMusic) {
    Launch(1.0f, 1.0f);
    const double both = Rms(Frames(240));
    // Only the effects, the room's hum among them: the music's volume set to 0 as the settings'
    // close would.
    Launch(0.0f, 1.0f);
    Frames(30);
    const double effects = Rms(Frames(240));
    Launch(1.0f, 0.0f);
    Frames(30);
    const double music = Rms(Frames(240));
    std::cout << "menu RMS: everything " << both << ", music only " << music << ", effects only " << effects << std::endl;
    EXPECT_GT(both, 0.005);
    EXPECT_GT(music, 0.005);
    EXPECT_LT(effects, music * 0.4) << "the hum must sit well under the music";
}

TEST_F(GameSound, ADecoyTapAndTheLevelEndAreHeard) {
    Launch(0.0f, 1.0f);
    StartLevel();
    const double quiet = Rms(Frames(30));
    ASSERT_NO_FATAL_FAILURE(h.Press(op::kDecoy, kRoomObjects[2].decoyArg));  // the curtain, quiet
    ASSERT_EQ(level().livesLeft, 2);
    const double wrong = Rms(Frames(18));
    Frames(60);
    const double settled = Rms(Frames(20));
    h.Press(op::kPauseGame, arg::kTrue);
    h.Press(op::kFinishLevel);
    Frames(6);  // past the clicks of the two buttons
    const double wake = Rms(Frames(30));
    std::cout << "level RMS: before " << quiet << ", decoy " << wrong << ", after " << settled << ", level end " << wake
              << std::endl;
    EXPECT_GT(wrong, quiet * 4.0 + 0.01);
    EXPECT_GT(wake, settled * 4.0 + 0.01);
}

TEST_F(GameSound, NothingPlaysUnderTheVideoAndTheSoundComesBackAfter) {
    Launch(1.0f, 1.0f);
    StartLevel();
    h.Press(op::kPauseGame, arg::kTrue);
    h.Press(op::kFinishLevel);
    Frames(120);  // the wake-up has rung out; the music plays on
    const double before = Rms(Frames(30));
    ASSERT_TRUE(h.Pressable(op::kViewX3Ad));
    h.Press(op::kViewX3Ad);
    // The headless video opens, rewards and closes one frame after another.
    for (int frame = 0; frame < 10 && !h.engine.audioPaused(); ++frame) {
        Frames(1);
    }
    ASSERT_TRUE(h.engine.audioPaused()) << "the video never opened";
    const std::vector<float> under = Frames(1);
    EXPECT_EQ(Rms(under), 0.0);
    Frames(3);
    ASSERT_FALSE(h.engine.audioPaused());
    const double after = Rms(Frames(30));
    std::cout << "RMS before the video " << before << ", after it " << after << std::endl;
    EXPECT_GT(before, 0.005);
    EXPECT_GT(after, before * 0.5);
}

// The settings' sliders set the volumes the player hears only when the panel closes: dragged with
// the panel open, the mixer's output stays where it was; closed, it falls with them.
TEST_F(GameSound, SlidersAreHeardOnlyOnceTheSettingsClose) {
    Launch(1.0f, 1.0f);
    h.Press(op::kSettings);
    Settings& panel = *h.scene().FindComponent<Settings>();
    Frames(30);
    const double before = Rms(Frames(120));
    // What the renderer's slider does on a drag.
    panel.MusicSlider->SetValue(0.0f);
    panel.SoundSlider->SetValue(0.0f);
    Frames(30);
    const double dragged = Rms(Frames(120));
    std::cout << "menu, sliders at 1: RMS " << before << "; dragged to 0 with the panel open: RMS " << dragged << std::endl;
    ASSERT_TRUE(panel.SettingsPan->activeInHierarchy());
    EXPECT_GT(before, 0.005);
    EXPECT_GT(dragged, before * 0.75);
    EXPECT_FLOAT_EQ(h.record.music, 1.0f);

    h.Press(op::kCloseSettings);
    Frames(30);  // the gains ease to the new volumes
    const double closed = Rms(Frames(120));
    std::cout << "settings closed at 0: RMS " << closed << std::endl;
    EXPECT_LT(closed, 1.0e-4);
    EXPECT_FLOAT_EQ(h.record.music, 0.0f);
}

}  // namespace
}  // namespace qr::view
