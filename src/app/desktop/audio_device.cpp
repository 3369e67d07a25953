#include "app/desktop/audio_device.h"

#include <algorithm>
#include <vector>

namespace qr::desktop {

namespace {

// The mono mix of one callback, before it is spread over the device's channels. Only the
// callback thread touches it.
thread_local std::vector<float> mono;

// Locks the device for the life of the object; does nothing for a device that is not open.
class DeviceLock {
public:
    explicit DeviceLock(SDL_AudioDeviceID device) : device_(device) {
        if (device_ != 0) {
            SDL_LockAudioDevice(device_);
        }
    }
    ~DeviceLock() {
        if (device_ != 0) {
            SDL_UnlockAudioDevice(device_);
        }
    }
    DeviceLock(const DeviceLock&) = delete;
    DeviceLock& operator=(const DeviceLock&) = delete;

private:
    SDL_AudioDeviceID device_;
};

}  // namespace

// The mixer holds the bank from the start; it reads it only for voices, and the first voice waits
// for the clips to be made (Start()).
AudioDevice::AudioDevice(view::ClipLibrary& clips) : clips_(clips), mixer_(clips_.bank()) {}

AudioDevice::~AudioDevice() {
    if (device_ != 0) {
        SDL_CloseAudioDevice(device_);
    }
}

bool AudioDevice::Open() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        status_ = std::string("no sound: ") + SDL_GetError();
        return false;
    }
    SDL_AudioSpec want{};
    want.freq = view::kSampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = &AudioDevice::Callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
    if (device_ == 0) {
        status_ = std::string("no sound: ") + SDL_GetError();
        return false;
    }
    channels_ = std::max<int>(1, have.channels);
    const char* driver = SDL_GetCurrentAudioDriver();
    status_ = std::string("sound: ") + (driver != nullptr ? driver : "unknown") + " driver";
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

void AudioDevice::Callback(void* self, Uint8* stream, int bytes) {
    auto* device = static_cast<AudioDevice*>(self);
    auto* out = reinterpret_cast<float*>(stream);
    const std::size_t channels = static_cast<std::size_t>(device->channels_);
    const std::size_t frames = static_cast<std::size_t>(bytes) / (sizeof(float) * channels);
    mono.resize(frames);
    device->mixer_.Render(mono.data(), frames);
    for (std::size_t i = 0; i < frames; ++i) {
        for (std::size_t c = 0; c < channels; ++c) {
            out[i * channels + c] = mono[i];
        }
    }
}

view::VoiceId AudioDevice::Start(view::ClipId clip, bool loop, float volume) {
    if (device_ == 0) {
        return view::kNoVoice;
    }
    clips_.Get();  // outside the lock: the sound thread goes on meanwhile
    DeviceLock lock(device_);
    return mixer_.Start(clip, loop, volume);
}

void AudioDevice::Stop(view::VoiceId voice) {
    DeviceLock lock(device_);
    mixer_.Stop(voice);
}

void AudioDevice::SetVolume(view::VoiceId voice, float volume) {
    DeviceLock lock(device_);
    mixer_.SetVolume(voice, volume);
}

void AudioDevice::StopAll() {
    DeviceLock lock(device_);
    mixer_.StopAll();
}

void AudioDevice::SetPaused(bool paused) {
    DeviceLock lock(device_);
    mixer_.SetPaused(paused);
}

void AudioDevice::SetSuspended(bool suspended) {
    if (device_ != 0) {
        SDL_PauseAudioDevice(device_, suspended ? 1 : 0);
    }
}

bool AudioDevice::IsActive(view::VoiceId voice) const {
    DeviceLock lock(device_);
    return mixer_.IsActive(voice);
}

}  // namespace qr::desktop
