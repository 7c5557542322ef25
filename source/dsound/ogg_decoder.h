#pragma once
// Ogg Vorbis sounds through vorbisfile, decoded to 16-bit signed little-endian PCM.

#include <atomic>
#include <memory>

#include "source/dsound/sound_decoder.h"

struct OggVorbis_File;

cSoundDecoder* ProbeOgg(cStream* stream);

class cOggDecoder : public cSoundDecoder {
public:
    // Takes the vorbisfile state that ProbeOgg opened over the source and checked; the decoder owns both.
    // endsEarly: the file stops before the stream's last page (it plays as far as it goes).
    cOggDecoder(cStream* source, std::unique_ptr<OggVorbis_File> opened, bool endsEarly);
    ~cOggDecoder() override;

    bool IsBusy() override { return m_busy.load(); }
    float GetLength() override;
    float GetPosition() override;
    uint32_t GetSize() override;
    const platform::sAudioFormat* GetFormat() override { return &m_format; }
    void Rewind(sDecodeState& state) override;
    uint32_t Read(sDecodeState& state, void* destination, uint32_t bytes) override;
    bool EndsEarly() const override { return m_endsEarly; }

    // A decoding error was met, or the first read found that the decoder cannot be set up: every later
    // read delivers nothing and ends the sound.
    bool HasFailed() const { return m_failed; }

private:
    void Fail(int error);

    std::unique_ptr<OggVorbis_File> m_file;
    // Whether the first read has built the codebooks (and found them whole, unless m_failed).
    bool m_setUp = false;
    bool m_failed = false;
    const bool m_endsEarly;
    // Keeps two reads of the shared decoder from overlapping.
    std::atomic<bool> m_busy{false};
    platform::sAudioFormat m_format;
};
