#pragma once
// A 16-bit index buffer with a count in use and a capacity that grows with headroom.

#include <cstdint>

#include "platform/gpu.h"
#include "source/directx/graphics_object.h"

class cIndexBuffer : public cDirectXGraphicsObject {
public:
    cIndexBuffer() = default;
    ~cIndexBuffer() override;

    // Beyond the capacity the buffer is made again with n + n / 10 + 2 indices (contents not kept).
    void SetCount(uint32_t n);
    // Indices first.. (count 0: to the end), cut to the count in use; null when nothing is in range or
    // there is no buffer.
    uint16_t* Lock(uint32_t first, uint32_t count);
    void Unlock();
    // Sizes the buffer to exactly n indices and copies them.
    void Fill(const uint16_t* data, uint32_t n);
    // Binds the buffer unless it is the one bound last.
    void Apply();

    uint32_t GetCount() const { return m_count; }
    uint32_t GetCapacity() const { return m_capacity; }
    platform::cGpuBuffer* GetBuffer() const { return m_buffer; }

private:
    void Reserve(uint32_t n);

    platform::cGpuBuffer* m_buffer = nullptr;
    uint32_t m_count = 0;
    uint32_t m_capacity = 0;
};
