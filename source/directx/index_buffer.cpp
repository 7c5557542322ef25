#include "source/directx/index_buffer.h"

#include <algorithm>
#include <cstring>

#include "source/directx/graphics.h"

namespace {

// Buffers made on the loading thread forget a binding only the main thread can have made.
void ForgetBinding(cIndexBuffer* buffer) {
    cGraphics::s_currentIndexBuffer.compare_exchange_strong(buffer, nullptr, std::memory_order_relaxed);
}

} // namespace

cIndexBuffer::~cIndexBuffer() {
    ForgetBinding(this);
    if (m_buffer)
        m_buffer->Release();
    m_buffer = nullptr;
}

void cIndexBuffer::Reserve(uint32_t n) {
    // A buffer whose making failed is tried again at the same size.
    if (n == m_capacity && (m_buffer || n == 0))
        return;
    m_capacity = n;
    if (m_buffer)
        m_buffer->Release();
    m_buffer = nullptr;
    // A bound copy of the old buffer must not pass for this one.
    ForgetBinding(this);
    if (n > 0 && cGraphics::s_device)
        m_buffer = cGraphics::s_device->CreateIndexBuffer(n);
}

void cIndexBuffer::SetCount(uint32_t n) {
    if (n > m_capacity) {
        uint64_t grown = static_cast<uint64_t>(n) + n / 10 + 2;
        Reserve(static_cast<uint32_t>(std::min<uint64_t>(grown, 0xFFFFFFFFu)));
    } else if (n > 0 && !m_buffer) {
        Reserve(m_capacity);
    }
    m_count = n;
}

uint16_t* cIndexBuffer::Lock(uint32_t first, uint32_t count) {
    if (!m_buffer || first >= m_count)
        return nullptr;
    uint32_t range = count == 0 ? m_count - first : std::min(count, m_count - first);
    if (range == 0)
        return nullptr;
    return static_cast<uint16_t*>(m_buffer->Lock(first * 2, range * 2));
}

void cIndexBuffer::Unlock() {
    if (m_buffer)
        m_buffer->Unlock();
}

void cIndexBuffer::Fill(const uint16_t* data, uint32_t n) {
    m_count = 0;
    Reserve(n);
    m_count = n;
    if (n == 0 || !data)
        return;
    if (uint16_t* bits = Lock(0, n)) {
        std::memcpy(bits, data, static_cast<size_t>(n) * 2);
        Unlock();
    }
}

void cIndexBuffer::Apply() {
    if (cGraphics::s_currentIndexBuffer.load(std::memory_order_relaxed) == this)
        return;
    cGraphics::s_currentIndexBuffer.store(this, std::memory_order_relaxed);
    if (cGraphics::s_device)
        cGraphics::s_device->SetIndices(m_buffer);
}
