#pragma once
// Decoders turn a sound's bytes into PCM on request. One decoder serves every channel that plays its
// sound; each channel keeps its own reading position in an sDecodeState.

#include <cstdint>
#include <vector>

#include "platform/audio.h"

class cStream;

// A channel's reading position in a shared decoder.
struct sDecodeState {
    // The end of a sound that does not loop was reached.
    bool finished = false;
    bool loop = false;
    // Where the next read continues: a byte offset for WAV data, a sample frame for Ogg Vorbis.
    uint64_t position = 0;
};

class cSoundDecoder {
public:
    // Takes ownership of the source stream.
    explicit cSoundDecoder(cStream* source) : m_source(source) {}
    cSoundDecoder(const cSoundDecoder&) = delete;
    cSoundDecoder& operator=(const cSoundDecoder&) = delete;

    // A read is in progress.
    virtual bool IsBusy() { return false; }
    // Length and the decoder's own position, in seconds.
    virtual float GetLength() = 0;
    virtual float GetPosition() = 0;
    // Total PCM bytes.
    virtual uint32_t GetSize() = 0;
    // The PCM format Read delivers.
    virtual const platform::sAudioFormat* GetFormat() = 0;
    // The file was cut short: it plays what it holds, which is less than its stream was.
    virtual bool EndsEarly() const { return false; }
    virtual ~cSoundDecoder();
    virtual void Rewind(sDecodeState& state);
    // Sets the source stream's position, in bytes from its start.
    virtual void Seek(uint32_t offset);
    // Fills the destination from the state's position, wrapping for looping states, and advances the
    // state; sets finished at the end of a sound that does not loop. Returns the bytes written.
    virtual uint32_t Read(sDecodeState& state, void* destination, uint32_t bytes) = 0;

    cStream* GetSource() { return m_source; }

protected:
    cStream* m_source;
    uint64_t m_dataStart = 0;
};

// A probe looks at a stream from its current position and returns a decoder that owns it, or null.
using SoundProbe = cSoundDecoder* (*)(cStream* stream);

// The process-wide ordered probe list, without duplicates.
void AddSoundProbe(SoundProbe probe);
const std::vector<SoundProbe>& GetSoundProbes();

// Tries each probe in order, seeking the stream back between tries. When none accepts, the stream is
// deleted and null returned.
cSoundDecoder* ProbeSoundDecoder(cStream* stream);
