#pragma once
// An extra depth-stencil surface of the size the device's own one had at construction; follows device
// loss and reset.

#include <cstdint>

#include "platform/gpu.h"
#include "source/directx/graphics_object.h"

class cStencilBuffer : public cDirectXGraphicsObject {
public:
    cStencilBuffer();
    ~cStencilBuffer() override;

    void OnDeviceLost() override;
    void OnDeviceReset() override;
    // Clears the depth of the current depth-stencil surface to 1.
    static void Clear();

    platform::cGpuTexture* GetSurface() const { return m_surface; }
    uint32_t GetWidth() const { return m_width; }
    uint32_t GetHeight() const { return m_height; }

private:
    platform::cGpuTexture* m_surface = nullptr;
    uint32_t m_width = 0;
    uint32_t m_height = 0;
};
