#pragma once
// The bundled content mounted as the game mounts it: the headless graphics and scene stack with every
// resource type the game registers, then the groups "data", "localization" and "splash" of a content
// folder (the repository's own unless a test names another).

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "source/dsound/sound_resource.h"
#include "source/resource/resource_group.h"
#include "source/resource/resource_manager.h"
#include "source/script/script_resource.h"
#include "source/text_manager.h"
#include "source/xml.h"
#include "sources/win32/memory_stream.h"
#include "tests/support/headless_scene.h"

class cContentTest : public cHeadlessSceneTest {
protected:
    static std::string ContentFolder() {
        const char* source = std::getenv("ZT_SOURCE_DIR");
        return std::string(source ? source : "..") + "/content";
    }

    // Registers what the start-up registers before it mounts, then mounts the three groups of the folder.
    void Mount(const std::string& folder) {
        cTextManager::RegisterResourceType();
        RegisterScriptResourceType();
        RegisterSoundResources(cResourceManager::Instance());
        for (const char* group : {"data", "localization", "splash"})
            cResourceManager::Instance()->GetGroup(folder + "/" + group);
    }

    cResourceGroup* Group(const std::string& folder, const char* name) {
        return cResourceManager::Instance()->FindGroup(folder + "/" + name);
    }

};

// The bytes of a resource as the engine reads them (empty when it has none).
inline std::string ResourceBytes(cResource* resource) {
    cMemoryStream bytes;
    if (!resource || !resource->GetFile().ReadAll(bytes) || !bytes.GetBuffer())
        return {};
    return std::string(bytes.GetBuffer(), bytes.GetSize());
}
