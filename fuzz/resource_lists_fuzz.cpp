// libFuzzer entry for resource lists (the "*.resource" declaration files): any bytes are read as a list,
// each declared resource is registered and loaded, and what was declared is used as the game uses it:
// scenes are built into objects under the scene root, fonts become the text renderer's fonts 4 to 7, XML
// texts go to the text manager; then the objects run for a few frames of input, update and drawing. The
// drawn scene's own resources (a model, a particle system, an emitter, fonts 0 to 3) are there to be named.
// Nothing may crash, hang, leak or draw outside its buffers, whatever the list declares.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/drawn_scene_setup.h"
#include "source/resource/text_resource.h"
#include "source/resource/xml_resource.h"
#include "source/scene/scene_resource.h"
#include "source/text_manager.h"

namespace {

// Lists of more resources than this are cut: each one costs its load and its objects' frames.
constexpr size_t kMaxResources = 64;

fuzz::cScratchFolder& Scratch() {
    static fuzz::cScratchFolder* folder = new fuzz::cScratchFolder();
    return *folder;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::EnsureDrawnScene();
    cTextManager::RegisterResourceType();
    cResourceManager::Instance()->RegisterXmlType();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 65536)
        return 0;
    cGameObjectManager* scene = fuzz::EnsureDrawnScene();
    cResourceManager* manager = cResourceManager::Instance();
    const std::string path = Scratch() / "fuzzed.resource";
    fuzz::Check(fuzz::WriteFile(path, data, size), "the list can be written");
    std::vector<cResource*> list;
    manager->ParseResourceList(path, list);

    std::vector<cResource*> registered;
    int32_t fontId = 4;
    for (size_t i = 0; i < list.size(); ++i) {
        cResource* resource = list[i];
        fuzz::Check(resource != nullptr, "every declaration gives a resource");
        if (i >= kMaxResources || cResourceManager::GetAllResources().count(resource->GetNameString())) {
            delete resource; // a name already taken stays with its first owner
            continue;
        }
        resource->Register();
        registered.push_back(resource);
        resource->AddRef();
        resource->Load();
        if (auto* sceneResource = dynamic_cast<cSceneResource*>(resource)) {
            if (const sObjectDesc* root = sceneResource->GetRoot()) {
                cGameObject* top = new cGameObject(resource->GetNameString(), scene->GetRoot());
                top->CreateChildren(root);
            }
        } else if (auto* font = dynamic_cast<cFontResource*>(resource)) {
            if (fontId < 8)
                cGraphicsText::Instance()->SetFont(fontId++, font);
        } else if (auto* xml = dynamic_cast<cXmlResource*>(resource)) {
            cTextManager::Instance()->AddTexts(xml->GetRoot());
        }
    }
    fuzz::RunFrames(scene);
    fuzz::ClearDrawnScene(scene);

    for (int32_t id = 4; id < fontId; ++id)
        cGraphicsText::Instance()->SetFont(id, fuzz::LetterFont()); // lets the list's font go
    for (cResource* resource : registered) {
        while (resource->GetRefCount() > 0)
            resource->Release();
        resource->Unregister();
        delete resource;
    }
    return 0;
}
