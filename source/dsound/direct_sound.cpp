#include "source/dsound/direct_sound.h"

#include <algorithm>

#include "source/dsound/sound_channel.h"
#include "source/log.h"

platform::sAudioFormat PoolFormat() {
    platform::sAudioFormat format;
    format.formatTag = 1;
    format.channels = 2;
    format.samplesPerSec = 44100;
    format.avgBytesPerSec = 176400;
    format.blockAlign = 4;
    format.bitsPerSample = 16;
    format.extraSize = 0;
    return format;
}

namespace {

bool IsPoolFormat(const platform::sAudioFormat& format) {
    platform::sAudioFormat pool = PoolFormat();
    return format.formatTag == pool.formatTag && format.channels == pool.channels &&
           format.samplesPerSec == pool.samplesPerSec && format.bitsPerSample == pool.bitsPerSample;
}

} // namespace

cDirectSound::cDirectSound() {
    m_device = platform::AudioDevice::Open();
    if (!m_device) {
        ZT_LOG(2, "Sound manager initialize failed...");
        return;
    }
    platform::sAudioFormat format = PoolFormat();
    for (uint32_t i = 0; i < kPoolBuffers; ++i) {
        platform::AudioBuffer* buffer = m_device->CreateBuffer(format, kPoolBufferBytes);
        if (!buffer)
            break;
        m_pool.push_back(buffer);
        m_freeSlots.push_back(buffer);
    }
    m_ready = true;
    m_poolCursor = 0;
}

cDirectSound::~cDirectSound() {
    // The thread's Tick may be asleep in this object: stop it while the object is still whole.
    Stop();
    {
        cCriticalSectionLock lock(m_lock);
        if (m_device) {
            for (platform::AudioBuffer* buffer : m_pool)
                m_device->DestroyBuffer(buffer);
            for (platform::AudioBuffer* buffer : m_extraBuffers)
                m_device->DestroyBuffer(buffer);
        }
        m_pool.clear();
        m_freeSlots.clear();
        m_extraBuffers.clear();
        m_ready = false;
    }
    m_device.reset();
    m_update = cDelegateHolder<bool>();
}

bool cDirectSound::Tick() {
    {
        cCriticalSectionLock lock(m_lock);
        if (!m_update.IsNull())
            m_update->Invoke(true);
    }
    m_sleep.Wait(kTickMilliseconds);
    return true;
}

void cDirectSound::SetUpdateDelegate(const cDelegateHolder<bool>& update) {
    cCriticalSectionLock lock(m_lock);
    m_update = update;
}

cSoundChannel* cDirectSound::CreateChannel(cSoundDecoder* soundKey, cSoundResource* resource) {
    if (!m_ready)
        return nullptr;
    cCriticalSectionLock lock(m_lock);
    return new cSoundChannel(this, soundKey, resource);
}

void cDirectSound::DeleteChannel(cSoundChannel* channel) {
    cCriticalSectionLock lock(m_lock);
    delete channel;
}

platform::AudioBuffer* cDirectSound::GetBuffer(const platform::sAudioFormat* format) {
    if (!m_ready || !format)
        return nullptr;
    cCriticalSectionLock lock(m_lock);
    if (IsPoolFormat(*format)) {
        const uint32_t count = static_cast<uint32_t>(m_freeSlots.size());
        for (uint32_t tries = 0; tries < count; ++tries) {
            m_poolCursor = m_poolCursor + 1 >= count ? 0 : m_poolCursor + 1;
            platform::AudioBuffer* buffer = m_freeSlots[m_poolCursor];
            if (buffer) {
                buffer->SetPlayPosition(0);
                m_freeSlots[m_poolCursor] = nullptr;
                return buffer;
            }
        }
        return nullptr;
    }
    uint64_t bytes = uint64_t(format->avgBytesPerSec) * kBufferSeconds;
    if (bytes > platform::kAudioMaxBufferBytes)
        return nullptr;
    platform::AudioBuffer* buffer = m_device->CreateBuffer(*format, static_cast<uint32_t>(bytes));
    if (buffer)
        m_extraBuffers.push_back(buffer);
    return buffer;
}

void cDirectSound::ReleaseBuffer(platform::AudioBuffer* buffer) {
    if (!buffer)
        return;
    cCriticalSectionLock lock(m_lock);
    buffer->Stop();
    auto extra = std::find(m_extraBuffers.begin(), m_extraBuffers.end(), buffer);
    if (extra != m_extraBuffers.end()) {
        m_extraBuffers.erase(extra);
        m_device->DestroyBuffer(buffer);
        return;
    }
    auto slot = std::find(m_freeSlots.begin(), m_freeSlots.end(), nullptr);
    if (slot != m_freeSlots.end())
        *slot = buffer;
}
