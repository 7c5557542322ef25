// libFuzzer entry for the archive reader: any bytes must mount or be refused cleanly, and every entry
// that mounts must read (unpacking its block) or fail cleanly.

#include <cstddef>
#include <cstdint>

#include "source/resource/resource.h"
#include "source/resource/resource_group.h"
#include "source/resource/resource_manager.h"
#include "sources/win32/memory_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0xFFFFFFFFu)
        return 0;
    cResourceManager::Instance();
    cMemoryStream* archive = new cMemoryStream();
    archive->Write(data, static_cast<uint32_t>(size));
    cResourceGroup group("");
    group.MountArchive(archive, "fuzz input");
    for (cResource* resource : group.GetResources()) {
        cMemoryStream bytes;
        resource->GetFile().ReadAll(bytes);
    }
    return 0;
}
