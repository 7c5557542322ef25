#pragma once
// The byte stream every file format is read and written through: disk files, growable memory
// buffers and windows of other streams. Sizes and positions are 32-bit.

#include <cstdint>
#include <string>

enum eStreamOrigin : int { kStreamBegin = 0, kStreamCurrent = 1, kStreamEnd = 2 };

class cStream {
public:
    // CopyFrom with this count copies the whole source from its start.
    static constexpr uint32_t kWhole = 0xFFFFFFFFu;

    virtual bool IsEof() { return false; }
    virtual uint32_t GetSize() = 0;
    // A new buffer of GetSize() bytes that the caller frees with delete[]; bytes the read did not
    // deliver are zero. Null when the buffer cannot be allocated.
    virtual char* ReadAll();
    virtual ~cStream() = default;
    virtual void SetSize(uint32_t size) = 0;
    // Returns the bytes read: fewer than asked at the end, 0 on failure.
    virtual uint32_t Read(void* buffer, uint32_t n) = 0;
    virtual uint32_t Write(const void* buffer, uint32_t n) = 0;
    // Returns the new position.
    virtual uint32_t Seek(int32_t offset, int origin) = 0;
    // Copies n bytes from the source's position (kWhole: the whole source from its start); returns
    // the bytes copied.
    virtual uint32_t CopyFrom(cStream& source, uint32_t n);

    uint32_t GetPosition() { return Seek(0, kStreamCurrent); }
    // Bytes between the position and the end (0 when the position lies beyond the end).
    uint32_t GetBytesLeft();
};

// Reads from the stream's position until n bytes have arrived or a read delivers none (the end, or a
// failure); returns the bytes read.
uint32_t ReadFully(cStream& stream, void* buffer, uint32_t n);

// The position a seek reaches in a stream of that size: clamped to 0..size; an unknown origin stays.
uint32_t ClampedSeekTarget(uint32_t position, uint32_t size, int32_t offset, int origin);

// Strings in binary formats: a 32-bit little-endian byte count, then the bytes, no terminator.
// ReadString accepts a count only when it fits in the bytes left; otherwise it logs, leaves the string
// as it was and sets *ok to false. Returns the byte count the last read returned.
uint32_t ReadString(cStream& stream, std::string& text, bool* ok = nullptr);
// Returns the byte count the last write returned.
uint32_t WriteString(cStream& stream, const std::string& text);
