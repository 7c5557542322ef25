#include "source/dsound/sound_channel.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "source/dsound/direct_sound.h"
#include "source/dsound/sound_manager.h"
#include "source/dsound/sound_resource.h"
#include "sources/win32/application.h"

// Every operation takes the device lock: the sound thread ticks channels while the main thread starts,
// pauses and checks them. The lock is re-entrant, so callers that already hold it are fine.

cSoundChannel::cSoundChannel(cDirectSound* device, cSoundDecoder* soundKey, cSoundResource* resource)
    : m_device(device), m_decoder(resource ? resource->GetDecoder() : nullptr), m_resource(resource),
      m_soundKey(soundKey) {
    if (m_resource)
        cResourceManager::Instance()->AddRef(m_resource);
    if (m_decoder)
        m_buffer = m_device->GetBuffer(m_decoder->GetFormat());
    if (m_buffer)
        m_bufferSize = m_buffer->GetSize();
}

cSoundChannel::~cSoundChannel() {
    cCriticalSectionLock lock(m_device->GetLock());
    cSoundManager::ForgetChannel(this);
    if (m_buffer)
        m_device->ReleaseBuffer(m_buffer);
    m_buffer = nullptr;
    if (m_resource)
        ReleaseResource(m_resource);
}

int32_t cSoundChannel::VolumeToAttenuation(float volume) {
    if (!(volume >= 0.05f))
        return platform::kAudioVolumeMin;
    double attenuation = 3000.0 * static_cast<double>(volume) - 3000.0;
    int32_t truncated = static_cast<int32_t>(std::clamp(attenuation, -10000.0, 0.0));
    return std::clamp(truncated, platform::kAudioVolumeMin, platform::kAudioVolumeMax);
}

void cSoundChannel::ApplyVolume(float volume) {
    cCriticalSectionLock lock(m_device->GetLock());
    if (m_buffer)
        m_buffer->SetVolume(VolumeToAttenuation(volume));
}

void cSoundChannel::SetVolume(float volume) {
    cCriticalSectionLock lock(m_device->GetLock());
    m_volume = volume;
    ApplyVolume(volume);
}

uint32_t cSoundChannel::FillPart(uint8_t* part, uint32_t size) {
    uint32_t filled = 0;
    while (filled < size && !m_decodeState.finished) {
        uint32_t got = m_decoder->Read(m_decodeState, part + filled, size - filled);
        if (got == 0 || got > size - filled)
            break;
        filled += got;
    }
    return filled;
}

void cSoundChannel::Refill() {
    cCriticalSectionLock lock(m_device->GetLock());
    if (!m_buffer || !m_decoder || m_bufferSize == 0)
        return;
    uint32_t play = 0, write = 0;
    if (!m_buffer->GetPlayPosition(play, write))
        return;

    uint32_t consumed;
    uint32_t played = m_playedBytes;
    if (m_queuedBytes == 0) {
        consumed = m_bufferSize;
        played = 0;
    } else {
        consumed =
            play >= m_lastPlayCursor ? play - m_lastPlayCursor : play + m_bufferSize - m_lastPlayCursor;
        played += consumed;
    }
    uint32_t queued = consumed > m_queuedBytes ? 0 : m_queuedBytes - consumed;
    // Written up to the fill target ahead of the play cursor: the whole buffer, but for a looping sound (its
    // start's lead, then a little more than the sound thread's steps take).
    uint32_t position = m_queuedBytes == 0 ? m_lastPlayCursor : (play + queued) % m_bufferSize;
    uint32_t target = std::max(queued, std::min(m_fillTarget, m_bufferSize));
    uint32_t left = target - queued;

    if (!m_decodeState.finished && left > 0) {
        platform::sAudioLock range;
        // A refused lock skips this refill; the next one covers the same bytes again.
        if (!m_buffer->Lock(position, left, range))
            return;
        // Both parts are read while the sound has not finished. A read may deliver less than asked
        // without the sound ending (a source that reads in pieces): the rest of the same part is read
        // next, so the data stays contiguous, and the second part waits until the first is full.
        uint32_t first = FillPart(range.part1, range.size1);
        uint32_t second = 0;
        if (range.part2 && first == range.size1)
            second = FillPart(range.part2, range.size2);
        platform::sAudioLock written = range;
        written.size1 = first;
        written.size2 = second;
        if (!second)
            written.part2 = nullptr;
        m_buffer->Unlock(written);
        uint32_t got = first + second;
        queued += got;
        position = (position + got) % m_bufferSize;
        left -= got;
    }
    if (left > 0 && !m_silentAfter) {
        // The sound ended (or delivered less): silence in the rest.
        platform::sAudioLock range;
        if (m_buffer->Lock(position, left, range)) {
            const int silence = m_decoder->GetFormat()->bitsPerSample == 8 ? 0x80 : 0;
            std::memset(range.part1, silence, range.size1);
            if (range.part2)
                std::memset(range.part2, silence, range.size2);
            m_buffer->Unlock(range);
        }
    }
    m_queuedBytes = queued;
    m_playedBytes = played;
    // Played to the end, or nothing of it is left to play: a damaged sound stops short of its size.
    if (m_decodeState.finished && (m_playedBytes >= m_decoder->GetSize() || queued == 0)) {
        m_state = kFinished;
        m_buffer->Stop();
    }
    m_lastPlayCursor = play;
}

void cSoundChannel::Tick(float dt) {
    cCriticalSectionLock lock(m_device->GetLock());
    m_fadeTimer -= dt;
    switch (m_state) {
    case kIdle:
    case kPlaying:
        Refill();
        break;
    case kFadingIn: {
        float now = std::clamp((kFadeInSeconds - m_fadeTimer) * m_volume / kFadeInSeconds, 0.0f, 1.0f);
        ApplyVolume(now);
        if (m_fadeTimer <= 0.0f)
            m_state = kPlaying;
        Refill();
        break;
    }
    case kFadingOut: {
        float now =
            m_fadeOutLength > 0.0f ? std::clamp(m_fadeTimer * m_volume / m_fadeOutLength, 0.0f, 1.0f) : 0.0f;
        ApplyVolume(now);
        if (m_fadeTimer <= 0.0f) {
            m_state = kFinished;
            if (m_buffer)
                m_buffer->Stop();
        }
        Refill();
        break;
    }
    default: // muted and finished channels are not refilled
        break;
    }
}

void cSoundChannel::Start(bool fadeIn) {
    cCriticalSectionLock lock(m_device->GetLock());
    if (m_decoder)
        m_decoder->Rewind(m_decodeState);
    if (m_buffer) {
        m_buffer->Stop();
        m_buffer->SetPlayPosition(0);
    }
    m_queuedBytes = 0;
    m_lastPlayCursor = 0;
    m_playedBytes = 0;
    // A looping sound (the music) is long: its start decodes only a lead, silence after it, and the sound
    // thread's next steps decode the rest of the ring while the lead plays.
    const platform::sAudioFormat* format = m_decoder ? m_decoder->GetFormat() : nullptr;
    // A new buffer is silence already, and its pages stay untouched until the sound thread writes them.
    const bool silent = m_buffer && m_buffer->IsUnwritten();
    if (m_decodeState.loop && format && m_buffer) {
        const uint32_t lead = static_cast<uint32_t>(format->avgBytesPerSec * kStartLeadSeconds);
        m_fillTarget =
            std::min(m_bufferSize, std::max<uint32_t>(format->blockAlign, lead - lead % format->blockAlign));
    }
    m_silentAfter = silent;
    Tick(0.0f);
    m_silentAfter = false;
    if (m_fillTarget < m_bufferSize && !silent) {
        platform::sAudioLock rest;
        if (m_buffer->Lock(m_queuedBytes % m_bufferSize, m_bufferSize - m_queuedBytes, rest)) {
            const int silence = format->bitsPerSample == 8 ? 0x80 : 0;
            std::memset(rest.part1, silence, rest.size1);
            if (rest.part2)
                std::memset(rest.part2, silence, rest.size2);
            m_buffer->Unlock(rest);
        }
    }
    m_fillTarget = std::numeric_limits<uint32_t>::max();
    if (m_decodeState.loop && format && m_buffer) {
        const uint32_t ahead = static_cast<uint32_t>(format->avgBytesPerSec * kFillAheadSeconds);
        m_fillTarget = std::max<uint32_t>(format->blockAlign, ahead - ahead % format->blockAlign);
    }
    if (m_decodeState.loop && fadeIn) {
        ApplyVolume(0.0f);
        m_fadeTimer = kFadeInSeconds;
        m_state = kFadingIn;
    } else {
        ApplyVolume(m_volume);
        m_state = kPlaying;
    }
    if (m_enabled) {
        if (m_buffer)
            m_buffer->Play(true);
        m_paused = false;
    } else {
        m_paused = true;
    }
    m_elapsed = 0.0f;
    cWin32Application* application = cWin32Application::Peek();
    bool foreground = !application || application->IsForegroundActive();
    m_waitingForForeground = false;
    if (!foreground && !m_paused) {
        if (m_buffer)
            m_buffer->Stop();
        m_paused = true;
        m_waitingForForeground = true;
    }
}

void cSoundChannel::SetEnabled(bool enabled) {
    cCriticalSectionLock lock(m_device->GetLock());
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    if (!enabled) {
        if (m_state == kPlaying && m_buffer && (m_buffer->GetStatus() & platform::kAudioStatusPlaying)) {
            if (m_decodeState.loop) {
                m_savedState = m_state;
                m_state = kMuted;
            } else {
                m_state = kFinished;
            }
            m_buffer->Stop();
        }
    } else if (m_state == kMuted) {
        m_state = m_savedState;
        if (m_buffer)
            m_buffer->Play(true);
    }
}

void cSoundChannel::SetLoop(bool loop) {
    cCriticalSectionLock lock(m_device->GetLock());
    m_decodeState.loop = loop;
}

void cSoundChannel::CheckFinished(float dt) {
    cCriticalSectionLock lock(m_device->GetLock());
    m_elapsed += dt;
    bool bufferPlays = m_buffer && (m_buffer->GetStatus() & platform::kAudioStatusPlaying);
    if (m_state == kPlaying && !bufferPlays && !m_paused) {
        m_state = kFinished;
        if (m_buffer)
            m_buffer->Stop();
    }
}

void cSoundChannel::Stop() {
    cCriticalSectionLock lock(m_device->GetLock());
    if (m_decoder)
        m_decoder->Rewind(m_decodeState);
    if (m_buffer)
        m_buffer->Stop();
    m_queuedBytes = 0;
    m_lastPlayCursor = 0;
}

void cSoundChannel::Pause() {
    cCriticalSectionLock lock(m_device->GetLock());
    m_waitingForForeground = false;
    if (m_paused)
        return;
    if (m_buffer)
        m_buffer->Stop();
    m_paused = true;
}

void cSoundChannel::Resume() {
    cCriticalSectionLock lock(m_device->GetLock());
    m_waitingForForeground = false;
    if (!m_paused)
        return;
    // A channel that finished meanwhile stays silent instead of replaying what is left in its buffer.
    if (m_buffer && m_state != kFinished)
        m_buffer->Play(true);
    m_paused = false;
}

void cSoundChannel::FadeOut(float seconds) {
    cCriticalSectionLock lock(m_device->GetLock());
    m_state = kFadingOut;
    m_fadeTimer = seconds;
    m_fadeOutLength = seconds;
}

bool cSoundChannel::IsBufferPlaying() {
    cCriticalSectionLock lock(m_device->GetLock());
    if (m_paused && m_state != kFinished)
        return true;
    return m_buffer && (m_buffer->GetStatus() & platform::kAudioStatusPlaying);
}

bool cSoundChannel::IsPlaying() {
    cCriticalSectionLock lock(m_device->GetLock());
    return m_state == kPlaying && IsBufferPlaying();
}
