/*
 * Reads one entry's byte range of an archive, either at absolute positions in the disk file or
 * through the parent stream under the archive's lock.
 */
#include "source/resource/archive_slice.h"

#include <algorithm>

#include "source/thread.h"
#include "sources/win32/file_stream.h"

cArchiveSlice::cArchiveSlice(cStream* parent, uint32_t offset, uint32_t size, cCriticalSection* lock)
    : cSubStream(parent, offset, size), m_lock(lock), m_offset(offset) {
    if (cFileStream* file = dynamic_cast<cFileStream*>(parent))
        m_file = file->GetFile();
}

uint32_t cArchiveSlice::Read(void* buffer, uint32_t n) {
    if (!m_file) {
        cCriticalSectionLock lock(m_lock);
        return cSubStream::Read(buffer, n);
    }
    uint32_t position = GetPosition();
    // Stops at the slice's end: at position 90 of a 100-byte slice, a request for 50 bytes reads
    // 10.
    uint32_t count = std::min(n, GetSize() - position);
    if (count == 0)
        return 0;
    uint32_t got = 0;
    if (!m_file->ReadAt(m_offset + position, buffer, count, got))
        return 0;
    got = std::min(got, count);
    // Slices are shorter than 2 GiB (the group checks them), so the advance fits a seek.
    Seek(static_cast<int32_t>(got), kStreamCurrent);
    return got;
}
