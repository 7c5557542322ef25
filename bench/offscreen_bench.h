#pragma once
// What the benchmarks that draw on the offscreen context share: the device opened and made the engine's,
// drawing in pixels, and a model registered from bytes held in memory.

#include <cstdio>
#include <string>

#include "platform/gpu.h"
#include "source/directx/graphics.h"
#include "source/directx/graphics_resources.h"
#include "source/resource/resource_manager.h"
#include "sources/win32/memory_stream.h"

// An offscreen device of side x side pixels, made the engine's device, with culling and fixed-function
// lighting off and a projection in pixels (y down, no view); null, with a line, where none can be made.
inline platform::cGpuDevice* OpenPixelDevice(uint32_t side) {
    using namespace platform;
    std::string error;
    cGpuDevice* device = CreateOffscreenGpuDevice(side, side, &error);
    if (!device) {
        std::fprintf(stderr, "no offscreen device: %s\n", error.c_str());
        return nullptr;
    }
    cGraphics::s_device = device;
    device->SetRenderState(kRsCullMode, kCullNone);
    device->SetRenderState(kRsLighting, 0);
    const float size = static_cast<float>(side);
    cGraphics::s_view.SetIdentity();
    cGraphics::s_projection = cMatrix(2.0f / size, 0, 0, 0, 0, -2.0f / size, 0, 0, 0, 0, 1, 0, -1, 1, 0, 1);
    cGraphics::s_viewProjection = cGraphics::s_projection;
    device->SetTransform(kTransformProjection, ToGpuMatrix(cGraphics::s_projection));
    return device;
}

// Registers a model resource of that name over the model file's bytes (the "model" type registered first).
inline void RegisterMemoryModel(const std::string& name, const std::string& bytes) {
    RegisterResourceType<cModelResource>("model", {"model"});
    auto* stream = new cMemoryStream();
    stream->Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
    stream->Seek(0, kStreamBegin);
    cResourceManager::Instance()->CreateResource("model", name, cResourceFile(cSharedPtr<cStream>(stream), ""))->Register();
}
