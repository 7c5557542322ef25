#pragma once
// Sound resources over bytes made in the test, registered so that channel and handle references work
// as in the game, and released and deleted at the end.

#include <string>
#include <vector>

#include "source/dsound/sound_resource.h"
#include "sources/win32/memory_stream.h"

namespace test {

class cSoundResources {
public:
    // Registers the sound type and its decoders, as the sound manager does at start-up.
    cSoundResources() { RegisterSoundResources(cResourceManager::Instance()); }
    ~cSoundResources() { Clear(); }

    // A registered, loaded sound (one reference held here) over the bytes. A method name makes it an
    // archive entry that is unpacked into memory; empty reads it in place.
    cSoundResource* Make(const std::string& name, const std::string& bytes) {
        cMemoryStream* stream = new cMemoryStream();
        stream->Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
        stream->Seek(0, kStreamBegin);
        return Make(name, stream);
    }

    // The same over a stream made by the caller (taken over), read in place.
    cSoundResource* Make(const std::string& name, cStream* stream) {
        cSoundResource* sound = new cSoundResource(name, cResourceFile(cSharedPtr<cStream>(stream), ""));
        sound->Register();
        sound->AddRef();
        m_sounds.push_back(sound);
        return sound;
    }

    void Clear() {
        for (cSoundResource* sound : m_sounds) {
            while (sound->GetRefCount() > 0)
                sound->Release();
            sound->Unregister();
            delete sound;
        }
        m_sounds.clear();
    }

private:
    std::vector<cSoundResource*> m_sounds;
};

} // namespace test
