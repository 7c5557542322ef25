#pragma once
// The two resource types of particle effects: "particle" (files "*.psys", one particle system with named
// sequences) and "emitter" (files "*.emitter", a set of emitters driven by property tracks).
//
// Both load at their first reference. A resource whose file could not be read or is damaged is still found
// by name; its GetData() is then null and no system or set may be built from it.

#include <string>
#include <vector>

#include "source/particles/particle_system_data.h"
#include "source/resource/resource_manager.h"

class cEmitterData;
class cStream;
class cTextureResource;

class cParticleResource : public cRegisteredResource<cParticleResource> {
public:
    using cRegisteredResource::cRegisteredResource;

    // Reads and parses the file; a failure is logged and leaves the data as it was.
    bool Load() override;
    // Keeps the data: running systems point into it until the resource is destroyed.
    bool Unload() override;
    const char* GetTypeName() override { return "particle"; }

    // Null until a load has succeeded.
    const sParticleSystemData* GetData() const { return m_loaded ? &m_data : nullptr; }

private:
    sParticleSystemData m_data;
    bool m_loaded = false;
};

// The record of an emitter file: the emitters (owned), the texture (one reference, null when no texture
// resource has the name), the effect's name and whether the emitters restart once all have run through.
struct sEmitterResourceData {
    std::vector<cEmitterData*> emitters;
    std::string textureName;
    cTextureResource* texture = nullptr;
    std::string name;
    bool looping = false;

    sEmitterResourceData() = default;
    ~sEmitterResourceData();
    sEmitterResourceData(const sEmitterResourceData&) = delete;
    sEmitterResourceData& operator=(const sEmitterResourceData&) = delete;
};

// Parses a whole emitter file: u32 emitter count, the emitters' track lists, the texture name, the name and
// the loop byte. A damaged file is logged (with the resource name) and gives false; `data` is then left
// as it was. Tracks that break their kind's key layout or have no random slot are kept, with one log line
// for the file.
bool ReadEmitterFile(cStream& stream, sEmitterResourceData& data, const char* resourceName);

class cEmitterResource : public cRegisteredResource<cEmitterResource> {
public:
    using cRegisteredResource::cRegisteredResource;
    ~cEmitterResource() override;

    // Reads and parses the file into a new record that replaces the old one; a failure is logged and
    // leaves the old record (none after an unload).
    bool Load() override;
    // Destroys the record; the next load builds it again.
    bool Unload() override;
    const char* GetTypeName() override { return "emitter"; }

    // Null until a load has succeeded, and after an unload.
    const sEmitterResourceData* GetData() const { return m_data; }

private:
    sEmitterResourceData* m_data = nullptr;
};

// "particle" with the extension "psys", then "emitter" with the extension "emitter".
void RegisterParticleResourceTypes();
