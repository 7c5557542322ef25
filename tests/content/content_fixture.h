#pragma once
// The bundled content mounted as the game mounts it: the headless graphics and scene stack with every
// resource type the game registers, then the groups "data", "localization" and "splash" of a content
// folder (the repository's own unless a test names another).

#include <cstdint>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "game/game_object_types.h"
#include "source/dsound/sound_resource.h"
#include "source/resource/resource_group.h"
#include "source/resource/resource_manager.h"
#include "source/resource/xml_resource.h"
#include "source/scene/object_desc.h"
#include "source/script/script_resource.h"
#include "source/text_manager.h"
#include "source/xml.h"
#include "sources/win32/memory_stream.h"
#include "tests/support/headless_scene.h"

namespace content_test {

// The game's screen, and one frame of its 30 a second.
constexpr uint32_t kWidth = 1024, kHeight = 768;
constexpr float kFrame = 1.0f / 30.0f;

// The names of every clip of the description and its descendants.
inline void CollectClips(const sObjectDesc& desc, std::set<std::string>& clips) {
    for (const sMotionClip& clip : desc.clips)
        clips.insert(clip.name);
    for (const sObjectDesc& child : desc.children)
        CollectClips(child, clips);
}

// The repository's own content folder.
inline std::string ContentFolder() {
    const char* source = std::getenv("ZT_SOURCE_DIR");
    return std::string(source ? source : "..") + "/content";
}

// Registers what the start-up registers before it mounts, then mounts the three groups of the folder.
inline void Mount(const std::string& folder) {
    // Packed scenes name their objects' types by the factory's numbers, the game's own types included.
    RegisterGameObjectTypes(cGameObjectManager::Instance()->factory);
    cTextManager::RegisterResourceType();
    RegisterScriptResourceType();
    RegisterSoundResources(cResourceManager::Instance());
    for (const char* group : {"data", "localization", "splash"})
        cResourceManager::Instance()->GetGroup(folder + "/" + group);
}

// What "game_config" gives the game: the text tables it names loaded into the text manager, the font
// names by id and the cursor models by name. The configuration (one reference, released by the caller),
// or null when there is none.
inline cXmlResource* LoadGameConfig(std::map<int, std::string>& fonts, std::map<std::string, std::string>& cursors) {
    cXmlResource* config = FindResource<cXmlResource>("game_config");
    if (!config)
        return nullptr;
    for (const cXmlNode* group = config->GetRoot().GetFirstChild(); group; group = group->GetNext())
        for (const cXmlNode* entry = group->GetFirstChild(); entry; entry = entry->GetNext()) {
            if (group->name == "texts" && entry->name == "text") {
                cResourceRef<cXmlResource> texts(GetXmlAttribute(entry, "name", ""));
                cTextManager::Instance()->LoadTexts(texts);
            }
            if (group->name == "fonts" && entry->name == "font")
                fonts[std::atoi(GetXmlAttribute(entry, "id", "0").c_str())] = GetXmlAttribute(entry, "name", "");
            if (group->name == "cursors" && entry->name == "cursor")
                cursors[GetXmlAttribute(entry, "name", "")] = GetXmlAttribute(entry, "model", "");
        }
    return config;
}

// A drawn screen shows a picture: more than a few colours (not blank) and no pure magenta (the colour of a
// missing texture).
inline void ExpectAScreen(const std::vector<uint32_t>& pixels) {
    std::set<uint32_t> colours;
    size_t magenta = 0;
    for (uint32_t pixel : pixels) {
        if (colours.size() < 64)
            colours.insert(pixel & 0xFFFFFF);
        if ((pixel & 0xFFFFFF) == 0xFF00FF)
            ++magenta;
    }
    EXPECT_GE(colours.size(), 16u) << "the picture is (nearly) blank";
    EXPECT_EQ(magenta, 0u) << "pure magenta: a picture is missing";
}

} // namespace content_test

class cContentTest : public cHeadlessSceneTest {
protected:
    static std::string ContentFolder() { return content_test::ContentFolder(); }
    void Mount(const std::string& folder) { content_test::Mount(folder); }
    cResourceGroup* Group(const std::string& folder, const char* name) {
        return cResourceManager::Instance()->FindGroup(folder + "/" + name);
    }
    cXmlResource* LoadGameConfig(std::map<int, std::string>& fonts, std::map<std::string, std::string>& cursors) {
        return content_test::LoadGameConfig(fonts, cursors);
    }
};

// The bytes of a resource as the engine reads them (empty when it has none).
inline std::string ResourceBytes(cResource* resource) {
    cMemoryStream bytes;
    if (!resource || !resource->GetFile().ReadAll(bytes) || !bytes.GetBuffer())
        return {};
    return std::string(bytes.GetBuffer(), bytes.GetSize());
}

// A property of an object's description; empty when it has none.
inline std::string Property(const sObjectDesc& desc, const std::string& name) {
    for (const sObjectProperty& property : desc.properties)
        if (property.name == name)
            return property.value;
    return {};
}
