#pragma once
// Sound output: one device that mixes any number of ring buffers of PCM into 44100 Hz 16-bit stereo.
// The engine streams into a buffer while it plays: the mixer advances the buffer's play cursor at the
// buffer's own sample rate (other rates are resampled), and the engine locks the range behind the
// cursor, writes it (in two parts when the range wraps) and unlocks it. No lock of the device is held
// between Lock and Unlock, so decoding may take its time.

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/platform.h"

namespace platform {

// The PCM layout of a buffer. Only plain PCM (format tag 1) is played.
struct sAudioFormat {
    uint16_t formatTag = 1;
    uint16_t channels = 2;
    uint32_t samplesPerSec = 44100;
    uint32_t avgBytesPerSec = 176400;
    uint16_t blockAlign = 4;
    uint16_t bitsPerSample = 16;
    uint16_t extraSize = 0;
};

// The device's own output format.
constexpr uint32_t kAudioOutputRate = 44100;
constexpr uint16_t kAudioOutputChannels = 2;

// Highest sample rate a buffer may have.
constexpr uint32_t kAudioMaxRate = 384000;
// Largest buffer in bytes.
constexpr uint32_t kAudioMaxBufferBytes = 64u << 20;

// PCM, 1 or 2 channels, 8 or 16 bits, a rate from 1 to kAudioMaxRate and a block alignment of
// channels x bits / 8.
bool IsPlayableFormat(const sAudioFormat& format);

// Attenuation in hundredths of a decibel: kAudioVolumeMin is silence, kAudioVolumeMax full level.
constexpr int32_t kAudioVolumeMin = -10000;
constexpr int32_t kAudioVolumeMax = 0;

// Status bits.
constexpr uint32_t kAudioStatusPlaying = 1;
constexpr uint32_t kAudioStatusLooping = 4;

// The writable range a Lock hands out: part2 is set only when the range wraps past the buffer's end.
struct sAudioLock {
    uint8_t* part1 = nullptr;
    uint32_t size1 = 0;
    uint8_t* part2 = nullptr;
    uint32_t size2 = 0;
};

class AudioDevice;

class AudioBuffer {
public:
    AudioBuffer(const AudioBuffer&) = delete;
    AudioBuffer& operator=(const AudioBuffer&) = delete;

    const sAudioFormat& GetFormat() const { return m_format; }
    uint32_t GetSize() const { return m_size; }
    // A number unique within the device, for records and logs.
    int GetId() const { return m_id; }

    // Plays from the play cursor; a looping buffer wraps at its end, another one stops there.
    bool Play(bool looping);
    bool Stop();
    // Moves the play cursor (rounded down to whole frames); false beyond the end.
    bool SetPlayPosition(uint32_t bytes);
    // The play cursor, and the position from which writing is safe (one mixing period ahead).
    bool GetPlayPosition(uint32_t& play, uint32_t& write);
    // A range of 1 to GetSize() bytes from offset (below GetSize()), wrapping at the end. False, with the
    // output cleared, for a bad range or when the system refuses.
    bool Lock(uint32_t offset, uint32_t bytes, sAudioLock& out);
    // Ends a write; the sizes say how much was written. Until then the mixer plays silence where the range
    // lies (a writer that fell behind the play cursor): it never reads bytes while they are written.
    bool Unlock(const sAudioLock& lock);
    // No Lock has handed out its bytes yet: the buffer is still the silence it was made with.
    bool IsUnwritten();
    // kAudioVolumeMin .. kAudioVolumeMax; false (volume unchanged) outside.
    bool SetVolume(int32_t hundredthsOfDecibel);
    int32_t GetVolume();
    uint32_t GetStatus();

private:
    friend class AudioDevice;
    AudioBuffer(AudioDevice* device, int id, const sAudioFormat& format, uint32_t bytes);

    // Adds this buffer's next frames into the accumulator; device lock held.
    void MixInto(int32_t* accumulator, uint32_t frames);
    int16_t SampleAt(uint32_t frame, uint32_t channel) const;
    // Whether the frame's bytes meet the range a Lock handed out and no Unlock has ended yet.
    bool IsHeld(uint32_t frame) const;

    AudioDevice* m_device;
    int m_id;
    sAudioFormat m_format;
    // Zeroed pages straight from the system for a large buffer (calloc for a small one), untouched until
    // they are written or played: a new ring costs no time for the part a stream fills later.
    struct sFree {
        size_t bytes = 0;
        void operator()(uint8_t* samples) const;
    };
    std::unique_ptr<uint8_t, sFree> m_data;
    uint32_t m_size;
    bool m_written = false;
    // The range being written (device lock held to read or change it); none while m_heldBytes is 0.
    uint32_t m_heldOffset = 0;
    uint32_t m_heldBytes = 0;
    uint32_t m_frames;
    // Play cursor in frames, and the fraction of the next frame (1/2^32 units) for resampling.
    uint32_t m_frame = 0;
    uint32_t m_fraction = 0;
    uint64_t m_step;
    bool m_playing = false;
    bool m_looping = false;
    int32_t m_volume = kAudioVolumeMax;
    int32_t m_gain = 65536; // the volume as a 16.16 factor
};

class cAudioBackend;

// The sound output follows the platform backend unless a test chooses (SDL's disk driver writes the real
// mixer's output to a file while the windows stay headless).
void SetAudioBackendForTests(eBackend backend);
void ResetAudioBackendForTests();

class AudioDevice {
public:
    // Opens the output of the chosen backend; null when there is no sound device.
    static std::unique_ptr<AudioDevice> Open();
    ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    // A silent, stopped buffer at position 0; null for a format that cannot be played, a size of less
    // than one frame or above kAudioMaxBufferBytes, or when the system refuses. The size is rounded
    // down to whole frames.
    AudioBuffer* CreateBuffer(const sAudioFormat& format, uint32_t bytes);
    void DestroyBuffer(AudioBuffer* buffer);

    // Mixes the next frames of every playing buffer into interleaved 16-bit stereo at the output rate.
    // Called by the backend's output (the SDL callback, or the headless clock).
    void Mix(int16_t* output, uint32_t frames);

    // Frames the output asks for at a time; the write cursor stays this far ahead of the play cursor.
    uint32_t GetPeriodFrames() const { return m_periodFrames; }

private:
    friend class AudioBuffer;
    explicit AudioDevice(cAudioBackend* backend);

    std::mutex m_mutex;
    cAudioBackend* m_backend;
    std::vector<std::unique_ptr<AudioBuffer>> m_buffers;
    std::vector<int32_t> m_accumulator;
    int m_nextId = 1;
    uint32_t m_periodFrames = 1024;
};

} // namespace platform
