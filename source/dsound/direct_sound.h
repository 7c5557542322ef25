#pragma once
// The low end of the audio service: the sound device with its pool of streaming buffers, which is at
// the same time the sound thread that wakes every 200 ms to advance fades and refill the buffers.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/audio.h"
#include "source/delegate.h"
#include "source/thread.h"

class cSoundChannel;
class cSoundDecoder;
class cSoundResource;

// The format of every pooled buffer: 16-bit stereo PCM at 44100 Hz.
platform::sAudioFormat PoolFormat();

class cDirectSound : public cThread {
public:
    static constexpr uint32_t kPoolBuffers = 40;
    // Three seconds of the pool format.
    static constexpr uint32_t kBufferSeconds = 3;
    static constexpr uint32_t kPoolBufferBytes = 529200;
    static constexpr uint32_t kTickMilliseconds = 200;
    // Buffers of other formats given back are kept for the next sound of their format up to this many
    // bytes: music and effects start again and again, and a new buffer's memory is slow to touch first.
    static constexpr uint32_t kSpareBytes = 2 * kPoolBufferBytes;

    // Sets the device up; on failure the object stays not ready and the game runs silent.
    cDirectSound();
    ~cDirectSound() override;

    // Lets a stop end the 200 ms sleep at once.
    void Wake() override { m_sleep.Set(); }
    // Under the lock, runs the update delegate; then sleeps 200 ms.
    bool Tick() override;
    void StopThread() { Stop(); }

    void Lock() { m_lock.Enter(); }
    void Unlock() { m_lock.Leave(); }
    cCriticalSection& GetLock() { return m_lock; }

    // A new channel when ready, else null.
    cSoundChannel* CreateChannel(cSoundDecoder* soundKey, cSoundResource* resource);
    void DeleteChannel(cSoundChannel* channel);

    // A pooled buffer for the pool format (null when all 40 are in use); a new 3-second buffer for any
    // other format. A pooled buffer is made only when every one made so far is in use: most runs never
    // play 40 sounds at once, and each buffer is half a megabyte.
    platform::AudioBuffer* GetBuffer(const platform::sAudioFormat* format);
    // Stops the buffer; a pooled one goes back to its free slot, an extra one is kept as a spare (within
    // kSpareBytes) or destroyed.
    void ReleaseBuffer(platform::AudioBuffer* buffer);

    bool IsReady() const { return m_ready; }
    void SetUpdateDelegate(const cDelegateHolder<bool>& update);
    platform::AudioDevice* GetDevice() { return m_device.get(); }

private:
    std::unique_ptr<platform::AudioDevice> m_device;
    struct sPoolSlot {
        platform::AudioBuffer* buffer = nullptr; // none until the slot is first used
        bool inUse = false;
    };
    std::vector<sPoolSlot> m_pool;
    uint32_t m_poolCursor = 0;
    std::vector<platform::AudioBuffer*> m_extraBuffers;
    std::vector<platform::AudioBuffer*> m_spareBuffers;
    bool m_ready = false;
    cDelegateHolder<bool> m_update;
    cCriticalSection m_lock;
    cEvent m_sleep;
};
