#include "source/dsound/sound_resource.h"

#include "source/dsound/ogg_decoder.h"
#include "source/dsound/wave_decoder.h"
#include "source/log.h"
#include "sources/win32/memory_stream.h"
#include "sources/win32/sub_stream.h"

cSoundResource::~cSoundResource() {
    delete m_decoder;
}

bool cSoundResource::Load() {
    {
        std::lock_guard<std::mutex> lock(m_decoderLock);
        m_loaded = true;
        m_probed = false;
        if (GetFile().GetSize() > 0)
            return true;
        m_probed = true;
    }
    // The failed load is told once, with the file and the user.
    return false;
}

cSoundDecoder* cSoundResource::GetDecoder() {
    {
        std::lock_guard<std::mutex> lock(m_decoderLock);
        if (!m_loaded || m_probed)
            return m_decoder;
    }
    // One probe at a time (the file opens its stream once), under a lock of its own: the probes log, and the
    // log's lock must never be taken under the decoder's, which a channel takes under the device's.
    std::lock_guard<std::mutex> probing(m_probeLock);
    {
        std::lock_guard<std::mutex> lock(m_decoderLock);
        if (!m_loaded || m_probed)
            return m_decoder;
    }
    cResourceFile& file = GetFile();
    cStream* source = nullptr;
    if (!file.GetMethod().empty()) {
        // A packed archive entry: unpack it whole into memory.
        cMemoryStream* memory = new cMemoryStream();
        if (!file.ReadAll(*memory)) {
            delete memory;
            memory = nullptr;
        }
        source = memory;
    } else {
        // A plain file or a stored archive slice: read in place.
        cSharedPtr<cStream> stream = file.OpenStream();
        if (stream)
            source = new cSubStream(stream.Get(), 0, stream->GetSize());
    }
    cSoundDecoder* decoder = source ? ProbeDecoder(source) : nullptr;
    {
        std::lock_guard<std::mutex> lock(m_decoderLock);
        if (!m_loaded) {
            delete decoder; // unloaded meanwhile
            return nullptr;
        }
        m_probed = true;
        m_decoder = decoder;
    }
    if (!decoder)
        ZT_LOG(1, "Sound %s (%s): no decoder accepts its bytes%s", GetName(), file.Describe().c_str(),
               UsedBy().c_str());
    else if (decoder->EndsEarly())
        ZT_LOG(1, "Sound %s (%s) is cut short: its stream ends before its last page%s", GetName(),
               file.Describe().c_str(), UsedBy().c_str());
    return decoder;
}

bool cSoundResource::Unload() {
    std::lock_guard<std::mutex> lock(m_decoderLock);
    delete m_decoder;
    m_decoder = nullptr;
    m_loaded = false;
    m_probed = false;
    return true;
}

bool cSoundResource::IsCompressible() {
    return GetFile().GetSize() < kCompressibleBelow;
}

cSoundDecoder* cSoundResource::ProbeDecoder(cStream* stream) {
    return ProbeSoundDecoder(stream);
}

cResource* CreateSoundResource(const std::string& name, const cResourceFile& file) {
    return new cSoundResource(name, file);
}

void RegisterSoundResources(cResourceManager* manager) {
    manager->RegisterType("sound", &CreateSoundResource);
    manager->RegisterExtension("wav", "sound");
    manager->RegisterExtension("ogg", "sound");
    AddSoundProbe(&ProbeOgg);
    AddSoundProbe(&ProbeWave);
}
