#pragma once
// One playing sound: streams PCM from its sound's shared decoder into a 3-second ring buffer, with
// fade-in, fade-out, mute, pause and a volume turned into attenuation.

#include <cstdint>

#include "platform/audio.h"
#include "source/dsound/sound_decoder.h"

class cDirectSound;
class cSoundResource;

class cSoundChannel {
public:
    enum eState : int32_t {
        kIdle = 0,
        kFadingIn = 1,
        kPlaying = 2,
        kMuted = 3,
        kFadingOut = 4,
        kFinished = 5
    };
    // The length of a fade-in, in seconds.
    static constexpr float kFadeInSeconds = 1.1f;
    // What a looping sound's start decodes before it plays; the sound thread (a step every 200 ms) decodes
    // the rest of the ring.
    static constexpr float kStartLeadSeconds = 0.6f;
    // What a looping sound keeps decoded ahead of its play cursor afterwards: each step decodes about what
    // played since the last (0.2 s), rather than the rest of the ring at once in one step.
    static constexpr float kFillAheadSeconds = 1.2f;

    // Takes the resource's decoder and one reference of the resource, and a buffer in the decoder's
    // format. A channel that got no buffer is deleted by its creator.
    cSoundChannel(cDirectSound* device, cSoundDecoder* soundKey, cSoundResource* resource);
    ~cSoundChannel();
    cSoundChannel(const cSoundChannel&) = delete;
    cSoundChannel& operator=(const cSoundChannel&) = delete;

    void Start(bool fadeIn);
    // The sound thread's step (under the device lock): fades, then a refill.
    void Tick(float dt);
    void Refill();
    void SetEnabled(bool enabled);
    // The main thread's check, once per frame.
    void CheckFinished(float dt);
    void Stop();
    void Pause();
    void Resume();
    void FadeOut(float seconds);
    void SetVolume(float volume);
    void ApplyVolume(float volume);
    // The sound thread reads the flag while it refills: set under the device lock like the rest.
    void SetLoop(bool loop);

    // State playing and the buffer plays.
    bool IsPlaying();
    // The buffer plays. In both, a paused channel that has not finished counts as playing: its buffer
    // is only held while the game is inactive, and its owners must keep it until it resumes.
    bool IsBufferPlaying();
    bool IsFinished() const { return m_state == kFinished; }

    // The attenuation in hundredths of a decibel for a volume of 0..1.
    static int32_t VolumeToAttenuation(float volume);

    bool HasBuffer() const { return m_buffer != nullptr; }
    platform::AudioBuffer* GetBuffer() { return m_buffer; }
    cSoundDecoder* GetSoundKey() const { return m_soundKey; }
    cSoundResource* GetResource() { return m_resource; }
    int32_t GetState() const { return m_state; }
    bool IsPaused() const { return m_paused; }
    // Paused only because the program was not in the foreground when it started: the first frame of the
    // active program lets it play (the start comes before the window can be in front).
    bool IsWaitingForForeground() const { return m_waitingForForeground; }
    bool IsEnabled() const { return m_enabled; }
    float GetVolume() const { return m_volume; }
    float GetFadeTimer() const { return m_fadeTimer; }
    float GetElapsedTime() const { return m_elapsed; }
    const sDecodeState& GetDecodeState() const { return m_decodeState; }
    uint32_t GetQueuedBytes() const { return m_queuedBytes; }
    uint32_t GetPlayedBytes() const { return m_playedBytes; }

private:
    // Reads into one part of a locked buffer range until it is full, the sound finished, or a read
    // delivered nothing; returns the bytes written.
    uint32_t FillPart(uint8_t* part, uint32_t size);

    cDirectSound* m_device;
    cSoundDecoder* m_decoder;
    cSoundResource* m_resource;
    sDecodeState m_decodeState;
    int32_t m_state = kIdle;
    int32_t m_savedState = kIdle;
    platform::AudioBuffer* m_buffer = nullptr;
    cSoundDecoder* m_soundKey;
    bool m_enabled = true;
    bool m_paused = false;
    bool m_waitingForForeground = false;
    float m_volume = 1.0f;
    float m_fadeTimer = 0.0f;
    float m_fadeOutLength = 0.0f;
    float m_elapsed = 0.0f;
    uint32_t m_bufferSize = 0;
    uint32_t m_queuedBytes = 0;
    // How far ahead of the play cursor a refill writes: the whole buffer but while a start fills its lead.
    uint32_t m_fillTarget = 0xFFFFFFFFu;
    // Set during a start on a buffer that is silence already: its refill writes the sound and leaves the
    // silence after it as it is, so that those pages stay untouched.
    bool m_silentAfter = false;
    uint32_t m_lastPlayCursor = 0;
    uint32_t m_playedBytes = 0;
};
