/*
 * Copies the caller's vertices into a temporary vertex buffer, draws them in a single scene and
 * reads the back buffer into the returned pixels. The layout, the buffer and the back buffer
 * reference are each released before the function returns.
 */
#include "tests/support/offscreen_draw.h"

#include <cstring>

#include <gtest/gtest.h>

namespace test {

std::vector<uint32_t> DrawTriangleList(platform::cGpuDevice& device, uint32_t fvf, const void* vertices,
                                       uint32_t stride, uint32_t count) {
    using namespace platform;
    std::vector<uint32_t> pixels;
    const uint32_t bytes = stride * count;
    cGpuLayout* layout = device.CreateLayout(fvf);
    cGpuBuffer* buffer = device.CreateVertexBuffer(bytes, true);
    void* bits = buffer ? buffer->Lock(0, bytes) : nullptr;
    EXPECT_TRUE(layout && buffer && bits);
    if (layout && buffer && bits) {
        std::memcpy(bits, vertices, bytes);
        buffer->Unlock();
        device.SetLayout(layout);
        device.SetStreamSource(buffer, stride);
        device.Clear(kClearTarget | kClearDepth, 0xFF000000, 1.0f, 0);
        device.BeginScene();
        // The device counts triangles, not vertices: 6 vertices draw 2, and a remainder is
        // dropped, so 7 draw 2 as well.
        device.DrawTriangles(0, count / 3);
        device.EndScene();
        cGpuTexture* back = device.GetBackBuffer();
        EXPECT_TRUE(back && device.ReadPixels(back, pixels));
        if (back)
            back->Release();
        // Unbinds both before the releases below, so the device keeps no binding to them.
        device.SetStreamSource(nullptr, 0);
        device.SetLayout(nullptr);
    }
    if (buffer)
        buffer->Release();
    if (layout)
        layout->Release();
    EXPECT_TRUE(device.TakeMisuseReports().empty());
    return pixels;
}

} // namespace test
