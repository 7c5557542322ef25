#pragma once
// Little-endian fields of the binary save formats. Both sides keep a sticky failure flag: after the
// first failed write nothing more is written, and after the first short or implausible field nothing
// more is read, so the caller can commit what was read whole and leave the rest untouched.

#include <cstdint>
#include <string>

class cStream;

class cBinaryWriter {
public:
    explicit cBinaryWriter(cStream& stream) : m_stream(stream) {}

    void Bytes(const void* data, uint32_t size);
    void U32(uint32_t value);
    void I32(int32_t value) { U32(static_cast<uint32_t>(value)); }
    void F32(float value);
    // One byte, 1 or 0.
    void Bool(bool value);
    // A 32-bit byte count and the bytes.
    void String(const std::string& text);
    // A 32-bit count of UTF-16 units and the units, 2 bytes each.
    void WideString(const std::u16string& text);

    // False once any write delivered fewer bytes than asked.
    bool Ok() const { return m_ok; }

private:
    cStream& m_stream;
    bool m_ok = true;
};

class cBinaryReader {
public:
    explicit cBinaryReader(cStream& stream) : m_stream(stream) {}

    bool Bytes(void* data, uint32_t size);
    bool U32(uint32_t& value);
    bool I32(int32_t& value);
    bool F32(float& value);
    // True when the byte is not 0.
    bool Bool(bool& value);
    // Refuses a count larger than the bytes left, before allocating.
    bool String(std::string& text);
    bool WideString(std::u16string& text);
    // A count of entries of at least minEntryBytes each, refused when they cannot fit in the bytes
    // left: a damaged count never makes the caller allocate or loop for entries that are not there.
    bool Count(uint32_t& count, uint32_t minEntryBytes);

    bool Ok() const { return m_ok; }
    uint32_t BytesLeft();
    uint32_t Position();

private:
    bool Fail() { return m_ok = false; }

    cStream& m_stream;
    bool m_ok = true;
};
