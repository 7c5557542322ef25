#pragma once
// Sound resources ("sound", files "wav" and "ogg"): the decoder is picked by the content, not by the
// extension, when the sound is first asked for it. Packed sounds are decoded from memory, plain files are
// streamed in place.

#include <mutex>

#include "source/dsound/sound_decoder.h"
#include "source/resource/resource_manager.h"
#include "sources/win32/stream.h"

class cSoundResource : public cRegisteredResource<cSoundResource> {
public:
    // Archives pack only sounds smaller than this.
    static constexpr uint32_t kCompressibleBelow = 500000;
    static constexpr const char* kKind = "sound";

    using cRegisteredResource::cRegisteredResource;
    ~cSoundResource() override;

    // Reads nothing yet: a level holds sounds it may never play, so the bytes are read and probed at the
    // first GetDecoder. False when there are no bytes at all.
    bool Load() override;
    // Deletes the decoder.
    bool Unload() override;
    bool IsCompressible() override;
    const char* GetTypeName() override { return "sound"; }

    // The first decoder a probe offers for the stream, or null (the stream is then deleted).
    static cSoundDecoder* ProbeDecoder(cStream* stream);

    // The decoder, which is also the sound's key; null while not loaded or when no probe accepted it. The
    // first call of a load reads and probes the bytes (logging when no decoder accepts them), on whichever
    // thread asks first: call it first where no lock that the log may wait for is held.
    cSoundDecoder* GetDecoder();
    bool IsLoaded() const { return m_loaded; }

private:
    std::mutex m_probeLock; // the first GetDecoder may race another thread's
    std::mutex m_decoderLock; // the flags and the decoder
    bool m_loaded = false;
    bool m_probed = false;
    cSoundDecoder* m_decoder = nullptr;
};

cResource* CreateSoundResource(const std::string& name, const cResourceFile& file);
// Registers the "sound" type with its extensions and the decoder probes (Ogg Vorbis first, then WAV).
void RegisterSoundResources(cResourceManager* manager);
