/*
 * Loads the two particle resource types from their files and owns the parsed records. Each load
 * reads the whole file into memory, parses it into temporary storage and replaces the current
 * record only when parsing succeeded, so a damaged file never leaves a half-filled one. The
 * particle record stays in place across an unload, while the emitter record is deleted and built
 * anew.
 */
#include "source/particles/particle_resources.h"

#include "source/binary_io.h"
#include "source/directx/graphics_resources.h"
#include "source/log.h"
#include "source/particles/emitter_data.h"
#include "sources/win32/memory_stream.h"

namespace {

// The smallest emitter: two empty track lists.
constexpr uint32_t kMinEmitterBytes = 8;

} // namespace

bool cParticleResource::Load() {
    cMemoryStream bytes;
    if (!GetFile().ReadAll(bytes)) {
        ZT_LOG(2, "Particle system \"%s\" could not be read", GetName());
        return false;
    }
    if (!ReadParticleSystemData(bytes, m_data, GetName()))
        return false;
    // Set only after a full parse and never cleared, so after a failed reload GetData() still
    // gives the earlier record.
    m_loaded = true;
    return true;
}

bool cParticleResource::Unload() {
    return true;
}

sEmitterResourceData::~sEmitterResourceData() {
    for (cEmitterData* emitter : emitters)
        delete emitter;
    if (texture)
        ReleaseResource(texture);
}

bool ReadEmitterFile(cStream& stream, sEmitterResourceData& data, const char* resourceName) {
    cBinaryReader in(stream);
    const char* name = resourceName ? resourceName : "";
    uint32_t count = 0;
    // The count is checked against the bytes left before it sizes the reserve below: at 8 bytes
    // for the smallest emitter, 80 bytes can hold at most 10.
    if (!in.Count(count, kMinEmitterBytes)) {
        ZT_LOG(2, "Emitter \"%s\" is damaged: its emitter count does not fit the bytes left", name);
        return false;
    }
    std::vector<cEmitterData*> emitters;
    emitters.reserve(count);
    bool ok = true;
    for (uint32_t i = 0; ok && i < count; ++i) {
        cEmitterData* emitter = new cEmitterData();
        // Stored before its tracks are read, so the cleanup below also deletes the emitter that
        // failed.
        emitters.push_back(emitter);
        ok = emitter->ReadTracks(stream);
        if (!ok)
            ZT_LOG(2, "Emitter \"%s\" is damaged: emitter %u has bad tracks", name, i);
    }
    std::string textureName, effectName;
    bool looping = false;
    if (ok && !(in.String(textureName) && in.String(effectName) && in.Bool(looping))) {
        ZT_LOG(2, "Emitter \"%s\" is damaged: its texture name, name or loop flag is cut short", name);
        ok = false;
    }
    if (!ok) {
        for (cEmitterData* emitter : emitters)
            delete emitter;
        return false;
    }
    uint32_t irregular = 0, unslotted = 0;
    for (const cEmitterData* emitter : emitters) {
        irregular += emitter->irregularTracks;
        unslotted += emitter->unslottedTracks;
    }
    if (irregular || unslotted)
        ZT_LOG(2, "Emitter \"%s\": %u tracks have keys that do not fit their kind and %u random tracks have no "
                  "random slot; they are kept and give only what they can",
               name, irregular, unslotted);
    // Nothing in `data` changes before this point. The old emitters are deleted first; the swap
    // then hands their stale pointers to the local vector, which holds raw pointers and deletes
    // nothing when it goes.
    for (cEmitterData* emitter : data.emitters)
        delete emitter;
    data.emitters.swap(emitters);
    data.textureName.swap(textureName);
    data.name.swap(effectName);
    data.looping = looping;
    return true;
}

cEmitterResource::~cEmitterResource() {
    delete m_data;
}

bool cEmitterResource::Load() {
    cMemoryStream bytes;
    if (!GetFile().ReadAll(bytes)) {
        ZT_LOG(2, "Emitter \"%s\" could not be read", GetName());
        return false;
    }
    sEmitterResourceData* data = new sEmitterResourceData();
    if (!ReadEmitterFile(bytes, *data, GetName())) {
        delete data;
        return false;
    }
    // A name that names no texture leaves the emitters without one.
    data->texture = FindNeededResource<cTextureResource>(data->textureName);
    // The old record goes only once the new one is complete. Pointers taken from GetData() before
    // a reload are invalid from here on.
    delete m_data;
    m_data = data;
    return true;
}

bool cEmitterResource::Unload() {
    delete m_data;
    m_data = nullptr;
    return true;
}

void RegisterParticleResourceTypes() {
    RegisterResourceType<cParticleResource>("particle", {"psys"});
    RegisterResourceType<cEmitterResource>("emitter", {"emitter"});
}
