#include "sources/win32/sub_stream.h"

#include <algorithm>

cSubStream::cSubStream(cStream* parent, uint32_t offset, uint32_t size)
    : m_offset(offset), m_size(size), m_parent(parent) {}

uint32_t cSubStream::Read(void* buffer, uint32_t n) {
    uint32_t count = std::min(n, m_size - m_position);
    if (count == 0 || !m_parent)
        return 0;
    uint64_t target = uint64_t(m_offset) + m_position;
    if (target > 0xFFFFFFFFu)
        return 0;
    // Seeks take a signed offset: reach places past 2 GiB in two steps.
    uint32_t reached;
    if (target > 0x7FFFFFFFu) {
        m_parent->Seek(0x7FFFFFFF, kStreamBegin);
        reached = m_parent->Seek(static_cast<int32_t>(target - 0x7FFFFFFFu), kStreamCurrent);
    } else {
        reached = m_parent->Seek(static_cast<int32_t>(target), kStreamBegin);
    }
    // A parent shorter than the window clamps its seek: never read from the wrong place.
    if (reached != target)
        return 0;
    uint32_t got = m_parent->Read(buffer, count);
    got = std::min(got, count);
    m_position += got;
    return got;
}

uint32_t cSubStream::Seek(int32_t offset, int origin) {
    m_position = ClampedSeekTarget(m_position, m_size, offset, origin);
    return m_position;
}
