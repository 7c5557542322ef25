// libFuzzer entry for the property texts of the flash, particle-system, emitter, clip-rectangle,
// sound-control, scene-light and water objects as scene descriptions give them: the first byte picks the
// type, each following line "name=value" sets a property; the object is then created, updated and
// collected for drawing a few times. Any text must leave a working object: no crash, hang, leak or
// undefined arithmetic, and a water frame is always a whole cell of its grid.

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "fuzz/scene_fuzz_setup.h"
#include "source/scene/clip_rect_object.h"
#include "source/scene/flash_object.h"
#include "source/scene/particle_objects.h"
#include "source/scene/scene_light_object.h"
#include "source/scene/scene_lights.h"
#include "source/scene/sound_control_object.h"
#include "source/scene/water2d_object.h"

namespace {

cGameObject* Make(uint8_t type, cGameObject* parent) {
    switch (type % 7) {
    case 0:
        return new cFlashObject("flash", parent);
    case 1:
        return new cPSystemObject("psystem", parent);
    case 2:
        return new cEmitterObject("emitter", parent);
    case 3:
        return new cClipRectObject("clip", parent);
    case 4:
        return new cSoundControlObject("sounds", parent);
    case 5:
        return new cSceneLightObject("light", parent);
    default:
        return new cWater2dObject("water", parent);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > 4096)
        return 0;
    EnsureSceneManager();
    // A short chain of ancestors, so that emitters have something to simulate over.
    cGameObject top("top", nullptr);
    cGameObject* middle = new cGameObject("middle", &top);
    cGameObject* object = Make(data[0], middle);

    fuzz::ForEachPropertyLine(std::string(reinterpret_cast<const char*>(data + 1), size - 1),
                              [object](const std::string& name, const std::string& value) {
                                  object->properties.SetProperty(name, value);
                              });
    object->OnCreate();
    for (float dt : {0.0f, 0.1f, 0.5f, 2.0f, 7.0f}) {
        top.Update(dt);
        top.UpdateTreeState(false, false);
        tDrawList list;
        cCamera* camera = nullptr;
        ResetSceneLights();
        top.CollectDrawItems(list, camera);
        fuzz::Check(camera == nullptr, "the walk's camera came back changed");
        if (auto* water = dynamic_cast<cWater2dObject*>(object)) {
            const int frame = cWater2dObject::FrameAt(water->frames, water->cycleTime, water->speed);
            cMatrix cell;
            if (cWater2dObject::CellMatrix(frame, water->framesPerLine, cell))
                fuzz::Check(cell.m[0][0] > 0.0f && cell.m[0][0] <= 1.0f, "a cell wider than the sheet");
        }
    }
    return 0;
}
