// Archive mounting with every resource type registered: any bytes mount or are refused cleanly; every
// entry that mounts reads (unpacking its block) or fails cleanly and loads as its type; and a group that
// packs again gives an archive that mounts to the same entries with the same stored bytes.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "fuzz/scene_fuzz_setup.h"
#include "source/directx/graphics_resources.h"
#include "source/dsound/sound_resource.h"
#include "source/particles/particle_resources.h"
#include "source/resource/resource.h"
#include "source/resource/resource_group.h"
#include "source/resource/resource_manager.h"
#include "source/script/script_resource.h"
#include "source/text_manager.h"
#include "sources/win32/memory_stream.h"

namespace {

// What an archive stores for each resource: its name, type and the bytes its type saves.
struct sStored {
    std::string name;
    std::string type;
    bool saved = false;
    std::string bytes;
    bool operator==(const sStored& other) const {
        return name == other.name && type == other.type && saved == other.saved && bytes == other.bytes;
    }
};

std::vector<sStored> Contents(cResourceGroup& group) {
    std::vector<sStored> contents;
    for (cResource* resource : group.GetResources()) {
        sStored entry;
        entry.name = resource->GetNameString();
        entry.type = resource->GetTypeName();
        cMemoryStream bytes;
        entry.saved = resource->Save(bytes);
        entry.bytes.assign(bytes.GetBuffer() ? bytes.GetBuffer() : "", bytes.GetSize());
        contents.push_back(entry);
    }
    return contents;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Every type the game knows, made once for the whole run; each input mounts a group of its own.
    EnsureSceneManager();
    cTextManager::RegisterResourceType();
    RegisterSoundResources(cResourceManager::Instance());
    RegisterScriptResourceType();
    RegisterGraphicsResourceTypes();
    RegisterParticleResourceTypes();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0xFFFFFFFFu)
        return 0;
    cResourceManager* manager = cResourceManager::Instance();
    cMemoryStream* archive = new cMemoryStream();
    fuzz::Fill(*archive, data, size);
    cResourceGroup group("");
    if (group.MountArchive(archive, "fuzz input")) {
        for (cResource* resource : group.GetResources()) {
            cMemoryStream bytes;
            resource->GetFile().ReadAll(bytes);
            // A script runs its text when it loads: that is Lua's business, and may never end.
            if (std::strcmp(resource->GetTypeName(), "script") != 0) {
                manager->AddRef(resource);
                manager->Release(resource);
            }
        }
        cMemoryStream* packed = new cMemoryStream();
        if (group.SaveArchive(*packed, kPackDefault)) {
            cResourceGroup again("");
            fuzz::Check(again.MountArchive(packed, "packed again"), "a packed group mounts");
            fuzz::Check(Contents(again) == Contents(group), "a packed group holds the same entries");
        } else {
            delete packed;
        }
    }
    return 0;
}
