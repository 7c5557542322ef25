#pragma once
// One entry of an open archive file. A slice over a disk file reads at its own positions (no shared file
// position), so slices read from several threads at once without waiting for each other; over any other
// stream the reads are serialised by the archive's lock.

#include "source/shared_ptr.h"
#include "sources/win32/sub_stream.h"

class cCriticalSection;
class cWin32File;

class cArchiveSlice : public cSubStream {
public:
    // The parent and the lock belong to the group, which outlives its slices' use.
    cArchiveSlice(cStream* parent, uint32_t offset, uint32_t size, cCriticalSection* lock);

    uint32_t Read(void* buffer, uint32_t n) override;

private:
    cSharedPtr<cWin32File> m_file;
    cCriticalSection* m_lock;
    uint32_t m_offset;
};
