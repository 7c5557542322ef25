/*
 * Opens the default output device through SDL and feeds it from the mixer. Start hands the
 * AudioDevice to SDL as user data, SDL then calls Callback whenever it needs sound, and Callback
 * has the device mix straight into SDL's buffer. Stop undoes as much as Start reached and does
 * nothing when called again.
 */
#include <SDL.h>

#include "platform/audio_backend.h"

namespace platform {

namespace {

// One SDL output device in the mixer's own format; SDL converts when the card wants another.
class cSdlAudioBackend : public cAudioBackend {
public:
    bool Start(AudioDevice* device, uint32_t& periodFrames) override {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
            return false;
        // Noted before the device is opened, so that Stop also shuts the subsystem after a failed
        // opening.
        m_initialised = true;
        SDL_AudioSpec want;
        SDL_zero(want);
        want.freq = static_cast<int>(kAudioOutputRate);
        want.format = AUDIO_S16LSB;
        want.channels = kAudioOutputChannels;
        want.samples = static_cast<Uint16>(periodFrames);
        want.callback = &Callback;
        want.userdata = device;
        SDL_AudioSpec have;
        m_id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (m_id == 0)
            return false;
        if (have.samples > 0)
            periodFrames = have.samples;
        // SDL opens a device paused; callbacks begin here, after periodFrames has its final value.
        SDL_PauseAudioDevice(m_id, 0);
        return true;
    }

    void Stop() override {
        if (m_id != 0) {
            // Waits for a running callback to return.
            SDL_CloseAudioDevice(m_id);
            m_id = 0;
        }
        if (m_initialised) {
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            m_initialised = false;
        }
    }

    ~cSdlAudioBackend() override { Stop(); }

private:
    static void Callback(void* userdata, Uint8* stream, int length) {
        // Two bytes a sample: with two channels, 4096 bytes would be 1024 frames.
        uint32_t frames = static_cast<uint32_t>(length) / (2 * kAudioOutputChannels);
        static_cast<AudioDevice*>(userdata)->Mix(reinterpret_cast<int16_t*>(stream), frames);
    }

    SDL_AudioDeviceID m_id = 0;
    bool m_initialised = false;
};

} // namespace

cAudioBackend* CreateSdlAudioBackend() {
    return new cSdlAudioBackend();
}

} // namespace platform
