/*
 * Opens the audio device, lends out streaming buffers of three seconds each, and runs an update
 * delegate on its own thread. GetBuffer serves the pool format from fixed slots and other formats
 * from spares or new buffers; ReleaseBuffer takes both kinds back. One lock covers the buffer
 * lists, the delegate call and the making and deleting of channels, so none of these overlaps
 * another on a different thread. Without a device the object stays not ready and hands out null.
 */
#include "source/dsound/direct_sound.h"

#include <algorithm>

#include "source/dsound/sound_channel.h"
#include "source/log.h"

platform::sAudioFormat PoolFormat() {
    platform::sAudioFormat format;
    format.formatTag = 1;
    format.channels = 2;
    format.samplesPerSec = 44100;
    // 44100 samples x 4 bytes (2 channels of 2 bytes) is 176400 a second; three seconds of that is
    // the 529200 of kPoolBufferBytes.
    format.avgBytesPerSec = 176400;
    format.blockAlign = 4;
    format.bitsPerSample = 16;
    format.extraSize = 0;
    return format;
}

namespace {

bool SameFormat(const platform::sAudioFormat& a, const platform::sAudioFormat& b) {
    return a.formatTag == b.formatTag && a.channels == b.channels && a.samplesPerSec == b.samplesPerSec &&
           a.bitsPerSample == b.bitsPerSample;
}

bool IsPoolFormat(const platform::sAudioFormat& format) {
    return SameFormat(format, PoolFormat());
}

} // namespace

cDirectSound::cDirectSound() {
    m_device = platform::AudioDevice::Open();
    if (!m_device) {
        ZT_LOG(2, "Sound manager initialize failed...");
        return;
    }
    // Makes the slots only, each without a buffer; GetBuffer fills them as sounds need them.
    m_pool.resize(kPoolBuffers);
    m_ready = true;
    m_poolCursor = 0;
}

cDirectSound::~cDirectSound() {
    // The thread's Tick may be asleep in this object: stop it while the object is still whole.
    Stop();
    {
        cCriticalSectionLock lock(m_lock);
        if (m_device) {
            for (const sPoolSlot& slot : m_pool)
                m_device->DestroyBuffer(slot.buffer);
            for (platform::AudioBuffer* buffer : m_extraBuffers)
                m_device->DestroyBuffer(buffer);
            for (platform::AudioBuffer* buffer : m_spareBuffers)
                m_device->DestroyBuffer(buffer);
        }
        m_pool.clear();
        m_extraBuffers.clear();
        m_spareBuffers.clear();
        m_ready = false;
    }
    // Comes after the buffers, which are destroyed through the device.
    m_device.reset();
    m_update = cDelegateHolder<bool>();
}

bool cDirectSound::Tick() {
    {
        cCriticalSectionLock lock(m_lock);
        if (!m_update.IsNull())
            m_update->Invoke(true);
    }
    // Slept outside the lock, or other threads could not get or release a buffer for up to 200 ms
    // at a time.
    m_sleep.Wait(kTickMilliseconds);
    return true;
}

void cDirectSound::SetUpdateDelegate(const cDelegateHolder<bool>& update) {
    // Waits for a delegate call running on the sound thread, so once this returns that thread no
    // longer calls the old delegate.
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
    // Keeps the deletion from falling in the middle of the sound thread's update.
    cCriticalSectionLock lock(m_lock);
    delete channel;
}

platform::AudioBuffer* cDirectSound::GetBuffer(const platform::sAudioFormat* format) {
    if (!m_ready || !format)
        return nullptr;
    cCriticalSectionLock lock(m_lock);
    if (IsPoolFormat(*format)) {
        // Round robin over the buffers made so far; a slot gets its buffer only when every one made is in use.
        const uint32_t count = static_cast<uint32_t>(m_pool.size());
        sPoolSlot* taken = nullptr;
        // Starts after the slot taken last and tries that one at the end. With buffers in slots 0
        // and 1, both free, and the cursor at 1, the search passes the empty slots 2 to 39, wraps
        // round and takes slot 0.
        for (uint32_t tries = 0, at = m_poolCursor; tries < count && !taken; ++tries) {
            at = at + 1 >= count ? 0 : at + 1;
            if (m_pool[at].buffer && !m_pool[at].inUse) {
                taken = &m_pool[at];
                m_poolCursor = at;
            }
        }
        if (!taken) {
            auto empty = std::find_if(m_pool.begin(), m_pool.end(), [](const sPoolSlot& slot) { return !slot.buffer; });
            if (empty == m_pool.end())
                return nullptr; // all 40 play
            // A device that refuses the buffer: no sound now, a later one may get it.
            empty->buffer = m_device->CreateBuffer(PoolFormat(), kPoolBufferBytes);
            if (!empty->buffer)
                return nullptr;
            taken = &*empty;
            m_poolCursor = static_cast<uint32_t>(empty - m_pool.begin());
        }
        taken->buffer->SetPlayPosition(0);
        taken->inUse = true;
        return taken->buffer;
    }
    uint64_t bytes = uint64_t(format->avgBytesPerSec) * kBufferSeconds;
    if (bytes > platform::kAudioMaxBufferBytes)
        return nullptr;
    platform::AudioBuffer* buffer = nullptr;
    // The spare search compares sizes, so it needs the rounded one: 3000 bytes with a block of
    // 1024 become 2048, and comparing with 3000 would find no match. A block size of 0 skips the
    // division.
    const uint64_t size = format->blockAlign ? bytes - bytes % format->blockAlign : bytes; // as the device rounds
    auto spare = std::find_if(m_spareBuffers.begin(), m_spareBuffers.end(), [&](platform::AudioBuffer* b) {
        return SameFormat(b->GetFormat(), *format) && b->GetSize() == size;
    });
    if (spare != m_spareBuffers.end()) {
        buffer = *spare;
        m_spareBuffers.erase(spare);
        buffer->SetPlayPosition(0);
    } else {
        buffer = m_device->CreateBuffer(*format, static_cast<uint32_t>(bytes));
    }
    // A reused spare and a new buffer are both listed as in use here; ReleaseBuffer tells them
    // from pooled ones by this list.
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
        // The total counts this buffer too. The limit is 1058400 bytes, so eight spares of 132300
        // bytes (22050 Hz, mono, 16-bit) just fit and a ninth is destroyed; spares already kept
        // are not pushed out for it.
        uint64_t kept = buffer->GetSize();
        for (platform::AudioBuffer* spare : m_spareBuffers)
            kept += spare->GetSize();
        if (kept <= kSpareBytes)
            m_spareBuffers.push_back(buffer);
        else
            m_device->DestroyBuffer(buffer);
        return;
    }
    // A pooled buffer stays in its slot and is only marked free, so GetBuffer can lend it again
    // without asking the device.
    for (sPoolSlot& slot : m_pool)
        if (slot.buffer == buffer)
            slot.inUse = false;
}
