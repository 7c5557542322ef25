#pragma once
// Sound resources ("sound", files "wav" and "ogg"): loading picks a decoder by the content, not by the
// extension. Packed sounds are decoded from memory, plain files are streamed in place.

#include "source/dsound/sound_decoder.h"
#include "source/resource/resource_manager.h"
#include "sources/win32/stream.h"

class cSoundResource : public cRegisteredResource<cSoundResource> {
public:
    // Archives pack only sounds smaller than this.
    static constexpr uint32_t kCompressibleBelow = 500000;

    using cRegisteredResource::cRegisteredResource;
    ~cSoundResource() override;

    bool Load() override;
    // Deletes the decoder.
    bool Unload() override;
    bool IsCompressible() override;
    const char* GetTypeName() override { return "sound"; }

    // The first decoder a probe offers for the stream, or null (the stream is then deleted).
    static cSoundDecoder* ProbeDecoder(cStream* stream);

    // The decoder, which is also the sound's key; null while not loaded or when no probe accepted it.
    cSoundDecoder* GetDecoder() const { return m_decoder; }
    bool IsLoaded() const { return m_loaded; }

private:
    bool m_loaded = false;
    cSoundDecoder* m_decoder = nullptr;
};

cResource* CreateSoundResource(const std::string& name, const cResourceFile& file);
// Registers the "sound" type with its extensions and the decoder probes (Ogg Vorbis first, then WAV).
void RegisterSoundResources(cResourceManager* manager);
