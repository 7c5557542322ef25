#pragma once
// What each backend implements behind platform/audio.h. Internal to platform/.

#include <cstdint>

#include "platform/audio.h"
#include "platform/headless_audio.h"

namespace platform {

class cAudioBackend {
public:
    virtual ~cAudioBackend() = default;
    // Starts the output, which calls device->Mix from now on; false when there is no sound device.
    // May lower periodFrames to the output's own period.
    virtual bool Start(AudioDevice* device, uint32_t& periodFrames) = 0;
    // Ends the output: when it returns, no Mix call runs or follows. Called without the device lock.
    virtual void Stop() = 0;
    // Hooks for the headless record and failure injection; called under the device lock.
    virtual void Note(const headless::sAudioEvent&) {}
    virtual bool RefuseBuffer() { return false; }
    virtual bool RefuseLock() { return false; }
};

cAudioBackend* CreateSdlAudioBackend();
cAudioBackend* CreateHeadlessAudioBackend();

} // namespace platform
