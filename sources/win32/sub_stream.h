#pragma once
// A read-only window of another stream (not owned), for example one entry of a packed file.

#include "sources/win32/stream.h"

class cSubStream : public cStream {
public:
    cSubStream(cStream* parent, uint32_t offset, uint32_t size);

    bool IsEof() override { return m_position == m_size; }
    uint32_t GetSize() override { return m_size; }
    void SetSize(uint32_t) override {}
    uint32_t Read(void* buffer, uint32_t n) override;
    uint32_t Write(const void*, uint32_t) override { return 0; }
    // Clamped to 0 .. size; an unknown origin only clamps.
    uint32_t Seek(int32_t offset, int origin) override;

private:
    uint32_t m_offset;
    uint32_t m_position = 0;
    uint32_t m_size;
    cStream* m_parent;
};
