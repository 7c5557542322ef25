#pragma once
// RIFF WAVE sounds: plain PCM, read as stored.

#include <memory>

#include "source/dsound/sound_decoder.h"

class cSubStream;

// One RIFF chunk as the header reader sees it.
struct sRiffChunk {
    char id[4] = {};
    uint32_t size = 0;
    char firstWord[4] = {};
    // The stream position just after the size field.
    uint32_t dataPosition = 0;
};

// Walks the chunks after the parent's form type (from 0 without a parent) by their sizes and pad bytes
// to the first with the id.
bool FindChunk(cStream& stream, sRiffChunk& chunk, const sRiffChunk* parent, const char* id);
// Checks the RIFF WAVE header at the stream's position and reads the format of its "fmt " chunk (16 or
// more bytes). Only PCM that the sound device plays passes; a RIFF WAVE of any other shape is reported,
// another encoding by its name.
bool ReadWaveHeader(cStream& stream, sRiffChunk& riff, platform::sAudioFormat& format);
cSoundDecoder* ProbeWave(cStream* stream);

class cWaveDecoder : public cSoundDecoder {
public:
    // Reads the header from the stream's current position; the decoder owns the stream.
    explicit cWaveDecoder(cStream* source);
    ~cWaveDecoder() override;

    float GetLength() override;
    float GetPosition() override;
    uint32_t GetSize() override { return m_dataLength; }
    const platform::sAudioFormat* GetFormat() override { return &m_format; }
    void Seek(uint32_t offset) override;
    uint32_t Read(sDecodeState& state, void* destination, uint32_t bytes) override;

    uint64_t GetDataStart() const { return m_dataStart; }

private:
    std::unique_ptr<cSubStream> m_stream;
    platform::sAudioFormat m_format;
    uint32_t m_dataLength = 0;
};
