/*
 * Keeps a stream's bytes in one heap buffer that the stream owns and grows on demand. Position
 * never exceeds size, and size never exceeds capacity; the subtractions and copies below rely on
 * this. Whatever lengthens the contents goes through Reserve first, and when that fails the
 * existing buffer stays in place.
 */
#include "sources/win32/memory_stream.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "source/log.h"

cMemoryStream::cMemoryStream(cStream& source) {
    LoadFromStream(source);
}

cMemoryStream::~cMemoryStream() {
    delete[] m_buffer;
}

// Growth doubles the capacity, starting at 64, so many small writes cause few copies: needing 65
// bytes with 64 gives 128, needing 300 gives 300. The result is capped at the 32-bit maximum.
bool cMemoryStream::Reserve(uint32_t needed, bool exact) {
    if (needed <= m_capacity)
        return true;
    uint32_t capacity = needed;
    if (!exact) {
        uint64_t doubled = std::max<uint64_t>(uint64_t(m_capacity) * 2, 64);
        capacity =
            static_cast<uint32_t>(std::min<uint64_t>(std::max<uint64_t>(doubled, needed), 0xFFFFFFFFu));
    }
    char* buffer = new (std::nothrow) char[capacity];
    // The doubled size is only a preference; the bare need may still fit.
    if (!buffer && capacity > needed) {
        capacity = needed;
        buffer = new (std::nothrow) char[capacity];
    }
    if (!buffer) {
        ZT_LOG(2, "Out of memory growing a memory stream to %u bytes", needed);
        return false;
    }
    if (m_size)
        std::memcpy(buffer, m_buffer, m_size);
    delete[] m_buffer;
    m_buffer = buffer;
    m_capacity = capacity;
    return true;
}

bool cMemoryStream::LoadFromStream(cStream& source) {
    if (&source == this)
        return true;
    uint32_t size = source.GetSize();
    // Emptied before Reserve so that it does not copy old bytes about to be replaced. If the
    // memory cannot be had, the stream therefore stays empty.
    m_size = 0;
    m_position = 0;
    if (!Reserve(size, true))
        return false;
    source.Seek(0, kStreamBegin);
    // A source that delivers less than it announced leaves no unread bytes behind.
    m_size = ReadFully(source, m_buffer, size);
    source.Seek(0, kStreamBegin);
    return true;
}

// Gives the buffer away without copying it; the result is null when nothing was ever allocated.
// Capacity has to drop to 0 as well, or the next write would skip Reserve and use a null buffer.
char* cMemoryStream::ReadAll() {
    char* buffer = m_buffer;
    m_buffer = nullptr;
    m_size = 0;
    m_capacity = 0;
    m_position = 0;
    return buffer;
}

void cMemoryStream::SetSize(uint32_t size) {
    if (size > m_size) {
        if (!Reserve(size, true))
            return;
        // Needed because new memory is uninitialized and an earlier shrink leaves its old bytes in
        // the buffer.
        std::memset(m_buffer + m_size, 0, size - m_size);
    }
    m_size = size;
    m_position = std::min(m_position, m_size);
}

char* cMemoryStream::SetSizeForOverwrite(uint32_t size) {
    if (size > m_size && !Reserve(size, true))
        return nullptr;
    m_size = size;
    m_position = std::min(m_position, m_size);
    // Also null for size 0 on a stream that never allocated, which is not a failure.
    return m_buffer;
}

uint32_t cMemoryStream::Read(void* buffer, uint32_t n) {
    uint32_t count = std::min(n, m_size - m_position);
    if (count == 0)
        return 0;
    std::memcpy(buffer, m_buffer + m_position, count);
    m_position += count;
    return count;
}

uint32_t cMemoryStream::Write(const void* buffer, uint32_t n) {
    // Shortens the write so that the end position cannot wrap past 32 bits.
    n = std::min(n, 0xFFFFFFFFu - m_position);
    if (n == 0)
        return 0;
    uint32_t end = m_position + n;
    if (end > m_size) {
        if (!Reserve(end, false))
            return 0;
        m_size = end;
    }
    std::memmove(m_buffer + m_position, buffer, n);
    m_position = end;
    return n;
}

uint32_t cMemoryStream::Seek(int32_t offset, int origin) {
    m_position = ClampedSeekTarget(m_position, m_size, offset, origin);
    return m_position;
}

uint32_t cMemoryStream::CopyFrom(cStream& source, uint32_t n) {
    if (n == 0 || &source == this)
        return 0;
    uint32_t count;
    if (n == kWhole) {
        source.Seek(0, kStreamBegin);
        count = source.GetSize();
    } else {
        count = std::min(n, source.GetBytesLeft());
    }
    count = std::min(count, 0xFFFFFFFFu - m_position);
    if (count == 0 || !Reserve(m_position + count, false))
        return 0;
    // Reads straight into the buffer, with no scratch copy as in the base class.
    uint32_t done = ReadFully(source, m_buffer + m_position, count);
    m_position += done;
    // Overwriting in the middle keeps the tail: 20 bytes copied at position 10 of 100 leave the
    // position at 30 and the size at 100.
    m_size = std::max(m_size, m_position);
    return done;
}
