#pragma once
// A vertex buffer with its layout, a count in use and a capacity that grows with headroom. Dynamic buffers
// live in the device-object list: a reset drops them and makes them again empty (contents lost). A buffer
// may be made and filled on any thread; one buffer is used by one thread at a time.

#include <cstdint>
#include <vector>

#include "platform/gpu.h"
#include "source/directx/graphics_object.h"

class cVertexBuffer : public cDirectXGraphicsObject {
public:
    // The format code of a layout given by elements.
    static constexpr uint32_t kDeclared = platform::fvf::kDeclared;
    // What GetElementOffset answers for a component the format does not hold.
    static constexpr uint32_t kAbsent = 0xFFFFFFFF;

    // No format, no buffer, managed.
    cVertexBuffer();
    cVertexBuffer(uint32_t fvf, const platform::sVertexElement* elements, uint32_t elementCount);
    ~cVertexBuffer() override;

    // A flag set, or kDeclared with elements (elementCount counts the end marker when there is one). Nothing
    // happens for the current code; otherwise the buffer is dropped (count and capacity 0). Elements the
    // device cannot draw are refused with a log line and leave the buffer without a layout (nothing draws).
    void SetFormat(uint32_t fvf, const platform::sVertexElement* elements, uint32_t elementCount);
    // Dynamic buffers enter the device-object list; a change drops the buffer (count and capacity 0).
    void SetDynamic(bool dynamic);
    // Makes the buffer anew for exactly n vertices (contents not kept); nothing when n is the capacity.
    void Reserve(uint32_t n);
    // Beyond the capacity the buffer is made again with n + n / 10 + 2 vertices (contents not kept). A buffer
    // whose making failed is tried again.
    void SetCount(uint32_t n);
    // Vertices first.. (count 0: to the end), cut to the count in use; null when nothing is in range or
    // there is no buffer. Only what was locked goes to the GPU.
    void* Lock(uint32_t first, uint32_t count);
    void Unlock();
    // Count := n (growing when needed), then the n vertices copied; clears the contents-lost flag.
    void Fill(const void* data, uint32_t n);
    // Copies min(n, count) vertices to the start; count, capacity and contents-lost stay.
    void Overwrite(const void* data, uint32_t n);
    // Binds buffer and layout unless this buffer is the one bound last.
    void Apply();
    // Byte offset of a component inside a vertex, asked by its flag: 0x002 position, 0x010 normal, 0x040
    // diffuse, 0x080 specular, k x 0x100 texture set k (k = 1 is the first set). kAbsent when the format
    // has no such component.
    uint32_t GetElementOffset(uint32_t what) const;

    void OnDeviceLost() override;
    void OnDeviceReset() override;

    uint32_t GetCount() const { return m_count; }
    uint32_t GetCapacity() const { return m_capacity; }
    uint32_t GetStride() const { return m_stride; }
    uint32_t GetFvf() const { return m_fvf; }
    bool IsDynamic() const { return m_dynamic; }
    // Set when a reset made the buffer again with undefined contents; cleared by Fill.
    bool IsContentsLost() const { return m_contentsLost; }
    void SetContentsLost(bool lost) { m_contentsLost = lost; }
    platform::cGpuBuffer* GetBuffer() const { return m_buffer; }
    platform::cGpuLayout* GetLayout() const { return m_layout; }
    const std::vector<platform::sVertexElement>& GetElements() const { return m_elements; }

private:
    void ReleaseBuffer();
    void CreateBuffer();
    // A device made after the format was set gets the layout at the first Apply.
    void MakeLayout();
    // The device must see the next Apply: the buffer or layout behind this wrapper changed.
    void ForgetBinding();

    platform::cGpuBuffer* m_buffer = nullptr;
    platform::cGpuLayout* m_layout = nullptr;
    std::vector<platform::sVertexElement> m_elements; // the format's components, for GetElementOffset
    uint32_t m_count = 0;
    uint32_t m_capacity = 0;
    uint32_t m_stride = 0;
    uint32_t m_fvf = 0;
    bool m_dynamic = false;
    bool m_contentsLost = false;
    bool m_refused = false; // elements the device cannot draw: no layout, nothing drawn
    bool m_lost = false;    // between OnDeviceLost and OnDeviceReset
    bool m_heldByLock = false; // a dynamic buffer's Lock holds the device objects until Unlock
};
