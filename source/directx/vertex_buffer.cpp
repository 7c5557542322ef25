/*
 * Keeps a GPU vertex buffer and its layout in step with a vertex format, a capacity and a count in
 * use. SetFormat settles layout and stride, SetCount or Reserve makes the memory, Lock and Unlock
 * (with Fill and Overwrite on top of them) write it, and Apply binds it. The capacity is kept
 * apart from the buffer itself, so it outlives a failed creation or a lost device and tells later
 * calls what to make again. Replacing the buffer or layout clears the shared s_currentVertexBuffer
 * marker, so that the next Apply reaches the device.
 */
#include "source/directx/vertex_buffer.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "source/directx/graphics.h"
#include "source/log.h"

namespace {

// A dynamic buffer is made again by a device reset on the main thread while its owner may be making or
// filling it on the loading thread: its buffer, capacity and loss state change only under the
// device-object lock, which the reset holds throughout.
class cDynamicHold {
public:
    // The choice is remembered here, so the release matches the lock even if the buffer's dynamic
    // flag changes in between. Holds nest (Fill, SetCount and Reserve each take one), which needs
    // a lock its owning thread can enter again.
    explicit cDynamicHold(bool dynamic) : m_held(dynamic) {
        if (m_held)
            LockDeviceObjects();
    }
    ~cDynamicHold() {
        if (m_held)
            UnlockDeviceObjects();
    }
    cDynamicHold(const cDynamicHold&) = delete;
    cDynamicHold& operator=(const cDynamicHold&) = delete;

private:
    bool m_held;
};

} // namespace

cVertexBuffer::cVertexBuffer() = default;

cVertexBuffer::cVertexBuffer(uint32_t fvf, const platform::sVertexElement* elements, uint32_t elementCount) {
    SetFormat(fvf, elements, elementCount);
}

cVertexBuffer::~cVertexBuffer() {
    cDynamicHold hold(m_dynamic);
    ForgetBinding();
    if (m_layout)
        m_layout->Release();
    m_layout = nullptr;
    if (m_dynamic)
        RemoveDeviceObject(this);
    ReleaseBuffer();
}

void cVertexBuffer::ForgetBinding() {
    // The exchange clears the marker only when it names this buffer, so another buffer's binding
    // stays. A failed exchange writes the value it found into its first argument, hence the local
    // copy.
    cVertexBuffer* self = this;
    cGraphics::s_currentVertexBuffer.compare_exchange_strong(self, nullptr, std::memory_order_relaxed);
}

void cVertexBuffer::SetFormat(uint32_t fvf, const platform::sVertexElement* elements, uint32_t elementCount) {
    if (fvf == m_fvf)
        return;
    cDynamicHold hold(m_dynamic);
    if (m_layout)
        m_layout->Release();
    m_layout = nullptr;
    ForgetBinding();
    m_fvf = fvf;
    m_refused = false;
    if (fvf == kDeclared) {
        m_elements = platform::TakeElements(elements, elementCount);
        // Every element counts towards the stride, at the offset it names.
        m_stride = 0;
        // The furthest end wins, not the sum, so gaps count: 12 bytes at offset 0 and 4 bytes at
        // offset 16 give a stride of 20.
        for (const platform::sVertexElement& e : m_elements)
            m_stride = std::max<uint32_t>(m_stride, e.offset + platform::GetElementSize(e.type));
        std::string problem = platform::CheckLayout(m_elements);
        if (!problem.empty()) {
            ZT_LOG(2, "Vertex declaration refused: %s\n", problem.c_str());
            m_refused = true;
        }
    } else {
        m_elements = platform::GetFvfElements(fvf);
        m_stride = platform::GetFvfStride(fvf);
    }
    MakeLayout();
    // The old memory was sized with the old stride, so buffer, capacity and count drop to nothing;
    // the next SetCount allocates with the new one.
    Reserve(0);
}

void cVertexBuffer::MakeLayout() {
    platform::cGpuDevice* device = cGraphics::s_device;
    if (m_layout || m_refused || m_fvf == 0 || !device)
        return;
    if (m_fvf == kDeclared)
        m_layout = device->CreateLayout(m_elements.data(), static_cast<uint32_t>(m_elements.size()));
    else
        m_layout = device->CreateLayout(m_fvf);
}

void cVertexBuffer::SetDynamic(bool dynamic) {
    if (dynamic == m_dynamic)
        return;
    // Held whichever way the flag goes, because on one side of the change the object is in the
    // device-object list and a reset can reach it.
    cDynamicHold hold(true);
    m_dynamic = dynamic;
    if (dynamic)
        AddDeviceObject(this);
    else
        RemoveDeviceObject(this);
    // The buffer lives in the other pool now.
    ReleaseBuffer();
    m_capacity = 0;
    m_count = 0;
}

void cVertexBuffer::ReleaseBuffer() {
    if (!m_buffer)
        return;
    m_buffer->Release();
    m_buffer = nullptr;
    ForgetBinding();
}

void cVertexBuffer::CreateBuffer() {
    ReleaseBuffer();
    platform::cGpuDevice* device = cGraphics::s_device;
    // Multiplied in 64 bits: 40 bytes x 200,000,000 vertices is 8,000,000,000, which would wrap in
    // 32 bits and yield a buffer far too small. Here it is refused and m_buffer stays null.
    uint64_t bytes = static_cast<uint64_t>(m_stride) * m_capacity;
    // Between loss and reset a default-pool buffer would make the reset fail.
    if (!device || bytes == 0 || bytes > 0xFFFFFFFFu || m_lost)
        return;
    m_buffer = device->CreateVertexBuffer(static_cast<uint32_t>(bytes), m_dynamic);
    ForgetBinding();
}

void cVertexBuffer::Reserve(uint32_t n) {
    cDynamicHold hold(m_dynamic);
    if (n == m_capacity) {
        // A buffer whose making failed is tried again.
        if (n > 0 && !m_buffer)
            CreateBuffer();
        return;
    }
    // Recorded before the buffer is made and kept if that fails, so a later call with the same n
    // finds no buffer and tries again.
    m_capacity = n;
    ReleaseBuffer();
    m_count = std::min(m_count, n);
    if (n > 0)
        CreateBuffer();
}

void cVertexBuffer::SetCount(uint32_t n) {
    cDynamicHold hold(m_dynamic);
    if (n > m_capacity) {
        // Asking for 100 vertices makes room for 100 + 10 + 2 = 112, so growing on to 112 needs no
        // new buffer. The sum is 64-bit so that a huge n is capped rather than wrapped.
        uint64_t grown = static_cast<uint64_t>(n) + n / 10 + 2;
        Reserve(static_cast<uint32_t>(std::min<uint64_t>(grown, 0xFFFFFFFFu)));
    } else if (n > 0 && !m_buffer) {
        CreateBuffer();
    }
    // Set after Reserve, which can only lower the count. It is set even when no buffer could be
    // made; Lock then returns null.
    m_count = n;
}

void* cVertexBuffer::Lock(uint32_t first, uint32_t count) {
    // A dynamic buffer stays held until Unlock: a reset must not take the memory being written.
    if (m_dynamic)
        LockDeviceObjects();
    void* bits = nullptr;
    if (m_buffer && first < m_count) {
        // With 10 vertices in use, first 8 and count 5 give a range of 2. The subtraction cannot
        // wrap, since first < m_count was checked.
        uint32_t range = count == 0 ? m_count - first : std::min(count, m_count - first);
        if (range > 0)
            bits = m_buffer->Lock(first * m_stride, range * m_stride);
    }
    if (m_dynamic) {
        // Only one hold is carried over to Unlock. A lock that gave no memory, or a second one
        // before Unlock, gives its own hold back here, as Unlock releases just one.
        if (bits && !m_heldByLock)
            m_heldByLock = true;
        else
            UnlockDeviceObjects();
    }
    return bits;
}

void cVertexBuffer::Unlock() {
    if (m_buffer)
        m_buffer->Unlock();
    if (m_heldByLock) {
        m_heldByLock = false;
        UnlockDeviceObjects();
    }
}

void cVertexBuffer::Fill(const void* data, uint32_t n) {
    cDynamicHold hold(m_dynamic);
    m_count = 0;
    SetCount(n);
    m_contentsLost = false;
    if (n == 0 || !data)
        return;
    if (void* bits = Lock(0, n)) {
        std::memcpy(bits, data, static_cast<size_t>(n) * m_stride);
        Unlock();
    }
}

void cVertexBuffer::Overwrite(const void* data, uint32_t n) {
    uint32_t k = std::min(n, m_count);
    if (k == 0 || !data)
        return;
    if (void* bits = Lock(0, k)) {
        std::memcpy(bits, data, static_cast<size_t>(k) * m_stride);
        Unlock();
    }
}

void cVertexBuffer::Apply() {
    // An equal marker means no device call at all, which is why code that changes m_buffer or
    // m_layout has to go through ForgetBinding.
    if (cGraphics::s_currentVertexBuffer.load(std::memory_order_relaxed) == this)
        return;
    cGraphics::s_currentVertexBuffer.store(this, std::memory_order_relaxed);
    MakeLayout();
    if (platform::cGpuDevice* device = cGraphics::s_device) {
        device->SetStreamSource(m_buffer, m_stride);
        device->SetLayout(m_layout);
    }
}

uint32_t cVertexBuffer::GetElementOffset(uint32_t what) const {
    uint8_t usage = 0xFF, index = 0;
    switch (what) {
    case platform::fvf::kXyz:
        usage = platform::kUsePosition;
        break;
    case platform::fvf::kNormal:
        usage = platform::kUseNormal;
        break;
    case platform::fvf::kDiffuse:
        usage = platform::kUseColor;
        break;
    case platform::fvf::kSpecular:
        usage = platform::kUseColor;
        index = 1;
        break;
    default:
        // Texture set k (1..8) is asked as k x 0x100 and is the element of usage index k - 1.
        if ((what & ~platform::fvf::kTexCountMask) == 0 && what != 0 && (what >> 8) <= 8) {
            // For example, 0x200 asks for the second set, usage index 1, while 0x900 is past the
            // eighth set and keeps the usage 0xFF set at the top.
            usage = platform::kUseTexCoord;
            index = static_cast<uint8_t>((what >> 8) - 1);
        }
        break;
    }
    for (const platform::sVertexElement& e : m_elements) {
        if (e.usage == usage && e.usageIndex == index)
            return e.offset;
    }
    return kAbsent;
}

void cVertexBuffer::OnDeviceLost() {
    // The capacity and count stay as they are, because OnDeviceReset reads the capacity to make
    // the buffer again.
    ReleaseBuffer();
    m_lost = true;
}

void cVertexBuffer::OnDeviceReset() {
    // Cleared first, or CreateBuffer would refuse. The capacity is then zeroed so that Reserve
    // sees a change and makes a new buffer; the count survives, as it is only cut to that same
    // capacity.
    m_lost = false;
    uint32_t capacity = m_capacity;
    m_capacity = 0;
    Reserve(capacity);
    m_contentsLost = true;
}
