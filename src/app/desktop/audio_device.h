// AudioDevice: the SDL audio output of the window. Opens the default device at start-up and
// plays the Mixer through SDL's callback thread; every call from the main thread takes the
// device's lock. Without a device (no sound server, SDL_AUDIODRIVER=dummy on a machine with no
// card) it logs one line and stays silent: the game runs the same, only unheard.
//
// Who calls it: the desktop game creates it after SDL_Init and before the engine (the clips were
// begun before the window opened), and the frame loop hands it to SoundTracker::Sync() once a
// frame.
#pragma once

#include <SDL.h>

#include <string>

#include "app/view/sound_clips.h"
#include "app/view/sound_mixer.h"

namespace qr::desktop {

class AudioDevice : public view::VoiceControl {
public:
    // `clips` is being made meanwhile (ClipLibrary); it outlives the device.
    explicit AudioDevice(view::ClipLibrary& clips);
    ~AudioDevice() override;
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    // Opens the device; false (with `status` saying why) when there is none.
    bool Open();
    // One line for the log: what device plays, or why nothing does.
    [[nodiscard]] const std::string& status() const { return status_; }

    view::VoiceId Start(view::ClipId clip, bool loop, float volume) override;
    void Stop(view::VoiceId voice) override;
    void SetVolume(view::VoiceId voice, float volume) override;
    void StopAll() override;
    void SetPaused(bool paused) override;
    // Suspended: the device plays silence and every voice waits where it is (the window is away).
    void SetSuspended(bool suspended);
    [[nodiscard]] bool IsActive(view::VoiceId voice) const override;

private:
    static void Callback(void* self, Uint8* stream, int bytes);

    view::ClipLibrary& clips_;  // made meanwhile; the first voice waits for it
    view::Mixer mixer_;
    SDL_AudioDeviceID device_ = 0;
    int channels_ = 1;
    std::string status_;
};

}  // namespace qr::desktop
