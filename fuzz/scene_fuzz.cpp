// libFuzzer entry for the packed scene description: any bytes must load or be refused cleanly; what loads
// must index, build objects through the factory, and write back to bytes that read to the same bytes.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/scene_fuzz_setup.h"
#include "source/scene/scene_resource.h"
#include "sources/win32/memory_stream.h"

namespace {

cSharedPtr<cStream> MemoryOf(const void* data, size_t size) {
    cMemoryStream* stream = new cMemoryStream();
    stream->Write(data, static_cast<uint32_t>(size));
    return cSharedPtr<cStream>(stream);
}

std::string Packed(cSceneResource& scene) {
    cMemoryStream out;
    if (!scene.Save(out))
        std::abort();
    return std::string(out.GetBuffer() ? out.GetBuffer() : "", out.GetSize());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0xFFFFFFFFu)
        return 0;
    EnsureSceneManager();
    cSceneResource scene("fuzz", cResourceFile(MemoryOf(data, size), ""));
    if (!scene.Load())
        return 0;
    const sObjectDesc* root = scene.GetRoot();
    if (!root || scene.FindObject(root->name) != root)
        std::abort();
    cGameObject built("built", nullptr);
    built.CreateChildren(root);

    // Written and read again, the records give the same bytes (floats compare by their bits there).
    const std::string first = Packed(scene);
    cSceneResource again("again", cResourceFile(MemoryOf(first.data(), first.size()), ""));
    if (!again.Load() || Packed(again) != first)
        std::abort();
    return 0;
}
