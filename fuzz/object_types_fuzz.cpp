// libFuzzer entry for every object type's property texts as scene descriptions give them, built through
// the object factory under the scene root with the resources they name (models, a particle system, an
// emitter, fonts) and run for a few frames of input, update and drawing. The first byte picks the type,
// the second the model (none, "quad", a missing one, or one whose box is no number or wider than an int);
// each following line "name=value" is a property. Any text must leave a working object: no crash, hang,
// leak, undefined arithmetic or draw outside its buffers.

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/drawn_scene_setup.h"
#include "source/scene/object_desc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2 || size > 4096)
        return 0;
    cGameObjectManager* manager = fuzz::EnsureDrawnScene();
    const cObjectFactory& factory = manager->factory;

    sObjectDesc scene;
    scene.name = "scene";
    sObjectDesc object;
    object.name = "fuzzed";
    object.typeIndex = static_cast<int32_t>(data[0] % factory.GetCount());
    const char* models[] = {"", "quad", "missing", "nan_box", "wide_box"};
    object.model = models[data[1] % 5];
    fuzz::ForEachPropertyLine(std::string(reinterpret_cast<const char*>(data + 2), size - 2),
                              [&object](const std::string& name, const std::string& value) {
                                  object.properties.push_back(sObjectProperty{name, value});
                              });
    // The same object twice, one a child of the other: types that look at their children find one.
    object.children.push_back(object);
    scene.children.push_back(object);

    cGameObject* top = new cGameObject("top", manager->GetRoot());
    top->CreateChildren(&scene);
    fuzz::RunFrames(manager);
    fuzz::ClearDrawnScene(manager);
    return 0;
}
