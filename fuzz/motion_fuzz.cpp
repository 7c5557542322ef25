// libFuzzer entry for motion files: any bytes must load or be refused cleanly, and a player must play
// whatever loads (seeks, loops, clip ends) without reading outside its keys.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fuzz/scene_fuzz_setup.h"
#include "source/resource/resource_group.h"
#include "source/scene/game_object_manager.h"
#include "source/scene/motion_player.h"
#include "source/scene/motion_resource.h"
#include "sources/win32/memory_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0xFFFFFFFFu)
        return 0;
    EnsureSceneManager();
    cMemoryStream* bytes = new cMemoryStream();
    bytes->Write(data, static_cast<uint32_t>(size));
    cResourceGroup group("");
    group.Add(new cMotionResource("fuzz", cResourceFile(cSharedPtr<cStream>(bytes), "")));

    // The clip's frames and length come from the input's first bytes, so the fuzzer reaches odd clips too.
    float shape[3] = {0.0f, 30.0f, 1.0f};
    if (size >= sizeof(shape))
        std::memcpy(shape, data + size - sizeof(shape), sizeof(shape));
    sMotionClip once;
    once.name = "once";
    once.first = shape[0];
    once.last = shape[1];
    once.length = shape[2];
    sMotionClip looped = once;
    looped.name = "loop";
    looped.loop = 1;

    cGameObject object("object", nullptr);
    object.motions->SetMotion("fuzz");
    object.motions->player->AddClips({once, looped});
    for (const char* clip : {"once", "loop"}) {
        object.motions->PlayMotion(clip);
        for (float dt : {0.0f, 0.3f, 0.7f, 5.0f})
            object.motions->Advance(dt);
        for (float t : {-1.0f, 0.5f, 1e30f})
            object.motions->SetMotionTime(clip, t);
    }
    return 0;
}
