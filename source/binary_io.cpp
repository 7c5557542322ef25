/*
 * Builds multi-byte numbers from single bytes by shifts, so the stored form does not depend on the
 * host's byte order. Each field on either side passes through Bytes, which is where a short
 * transfer is noticed and remembered. Typed reads fill a local first and hand it over last, so a
 * field that fails leaves the caller's variable as it was.
 */
#include "source/binary_io.h"

#include <cstring>

#include "sources/win32/stream.h"

void cBinaryWriter::Bytes(const void* data, uint32_t size) {
    if (!m_ok || size == 0)
        return;
    if (m_stream.Write(data, size) != size)
        m_ok = false;
}

void cBinaryWriter::U32(uint32_t value) {
    // Lowest byte first: 0x12345678 is written as 78 56 34 12.
    unsigned char bytes[4] = {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
                              static_cast<unsigned char>(value >> 16),
                              static_cast<unsigned char>(value >> 24)};
    Bytes(bytes, 4);
}

void cBinaryWriter::F32(float value) {
    uint32_t bits;
    // Copying the bits keeps the exact float, where a numeric cast would drop the fraction.
    std::memcpy(&bits, &value, 4);
    U32(bits);
}

void cBinaryWriter::Bool(bool value) {
    unsigned char byte = value ? 1 : 0;
    Bytes(&byte, 1);
}

void cBinaryWriter::String(const std::string& text) {
    // A longer text would have its count cut by the cast below and no longer match its bytes.
    if (text.size() > 0xFFFFFFFFu) {
        m_ok = false;
        return;
    }
    U32(static_cast<uint32_t>(text.size()));
    Bytes(text.data(), static_cast<uint32_t>(text.size()));
}

void cBinaryWriter::WideString(const std::u16string& text) {
    // Twice this limit is 0xFFFFFFFE, so the byte size of the units still fits in 32 bits.
    if (text.size() > 0x7FFFFFFFu) {
        m_ok = false;
        return;
    }
    U32(static_cast<uint32_t>(text.size()));
    for (char16_t unit : text) {
        unsigned char bytes[2] = {static_cast<unsigned char>(unit), static_cast<unsigned char>(unit >> 8)};
        Bytes(bytes, 2);
    }
}

uint32_t cBinaryReader::BytesLeft() {
    return m_stream.GetBytesLeft();
}

uint32_t cBinaryReader::Position() {
    return m_stream.GetPosition();
}

bool cBinaryReader::Bytes(void* data, uint32_t size) {
    if (!m_ok)
        return false;
    // Tested after m_ok, so an empty field following a failure still reports false. Empty strings
    // arrive here with a null pointer.
    if (size == 0)
        return true;
    if (m_stream.Read(data, size) != size)
        return Fail();
    return true;
}

bool cBinaryReader::U32(uint32_t& value) {
    unsigned char bytes[4];
    if (!Bytes(bytes, 4))
        return false;
    value =
        uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
    return true;
}

bool cBinaryReader::I32(int32_t& value) {
    uint32_t bits;
    if (!U32(bits))
        return false;
    value = static_cast<int32_t>(bits);
    return true;
}

bool cBinaryReader::F32(float& value) {
    uint32_t bits;
    if (!U32(bits))
        return false;
    std::memcpy(&value, &bits, 4);
    return true;
}

bool cBinaryReader::Bool(bool& value) {
    unsigned char byte;
    if (!Bytes(&byte, 1))
        return false;
    value = byte != 0;
    return true;
}

bool cBinaryReader::String(std::string& text) {
    uint32_t count;
    if (!Count(count, 1))
        return false;
    std::string read(count, '\0');
    if (!Bytes(count ? &read[0] : nullptr, count))
        return false;
    text.swap(read);
    return true;
}

bool cBinaryReader::WideString(std::u16string& text) {
    uint32_t count;
    if (!Count(count, 2))
        return false;
    std::string bytes(size_t(count) * 2, '\0');
    // The doubling cannot wrap, because Count has already held it to the 32-bit number of bytes
    // left.
    if (!Bytes(count ? &bytes[0] : nullptr, count * 2))
        return false;
    std::u16string read(count, u'\0');
    // The unsigned casts keep a byte of 0x80 or more from sign-extending over the other half;
    // bytes 41 30 give 0x3041.
    for (uint32_t i = 0; i < count; ++i)
        read[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                        static_cast<unsigned char>(bytes[2 * i + 1]) << 8);
    text.swap(read);
    return true;
}

bool cBinaryReader::Count(uint32_t& count, uint32_t minEntryBytes) {
    uint32_t value;
    if (!U32(value))
        return false;
    // Multiplied in 64 bits: 0x80000001 entries of 2 bytes would wrap to 2 in 32 bits and pass.
    // The count itself is already consumed, so BytesLeft covers only what follows it.
    if (uint64_t(value) * minEntryBytes > BytesLeft())
        return Fail();
    count = value;
    return true;
}
