#pragma once
// A stream over a growable memory buffer: the in-memory form of every loaded resource.

#include "sources/win32/stream.h"

class cMemoryStream : public cStream {
public:
    cMemoryStream() = default;
    explicit cMemoryStream(cStream& source);
    ~cMemoryStream() override;
    cMemoryStream(const cMemoryStream&) = delete;
    cMemoryStream& operator=(const cMemoryStream&) = delete;

    // Takes the whole source and rewinds both; false when the memory cannot be had.
    bool LoadFromStream(cStream& source);

    // Direct access to the bytes (null while empty).
    const char* GetBuffer() const { return m_buffer; }
    char* GetBuffer() { return m_buffer; }

    bool IsEof() override { return m_position == m_size; }
    uint32_t GetSize() override { return m_size; }
    // Hands the buffer to the caller (delete[]); the stream is left empty at position 0.
    char* ReadAll() override;
    // Bytes beyond the old size are zero.
    void SetSize(uint32_t size) override;
    // Sizes the stream without clearing the bytes beyond the old size, for a caller that writes every one of
    // them through the returned buffer (GetBuffer()); null, the size unchanged, when the memory cannot be had.
    char* SetSizeForOverwrite(uint32_t size);
    uint32_t Read(void* buffer, uint32_t n) override;
    uint32_t Write(const void* buffer, uint32_t n) override;
    // Clamped to 0 .. size; an unknown origin only clamps.
    uint32_t Seek(int32_t offset, int origin) override;
    // Grows to the position plus the bytes actually read, never further.
    uint32_t CopyFrom(cStream& source, uint32_t n) override;

private:
    // Makes room for at least `needed` bytes; geometric unless `exact`.
    bool Reserve(uint32_t needed, bool exact);

    char* m_buffer = nullptr;
    uint32_t m_position = 0;
    uint32_t m_size = 0;
    uint32_t m_capacity = 0;
};
