/*
 * Appends each value to one growing string and returns the builder itself, so calls chain in the
 * order the fields lie in the file. Str, Wide and Strings put a 32-bit count before their content.
 * Mark has to be called before the field whose start it records.
 */
#pragma once
// Builds expected binary files field by field (little-endian), remembering where each field began.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

class cByteBuilder {
public:
    cByteBuilder& Raw(const std::string& bytes) {
        m_bytes += bytes;
        return *this;
    }
    cByteBuilder& Byte(uint8_t value) {
        m_bytes += static_cast<char>(value);
        return *this;
    }
    cByteBuilder& U32(uint32_t value) {
        // The low byte goes first whatever the host's own order: 0x12345678 becomes 78 56 34 12.
        for (int i = 0; i < 4; ++i)
            m_bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
        return *this;
    }
    cByteBuilder& I32(int32_t value) { return U32(static_cast<uint32_t>(value)); }
    cByteBuilder& F32(float value) {
        uint32_t bits;
        // Copies the bit pattern instead of converting the number, so 1.0f is written as 00 00 80
        // 3F.
        std::memcpy(&bits, &value, 4);
        return U32(bits);
    }
    cByteBuilder& Str(const std::string& text) {
        U32(static_cast<uint32_t>(text.size()));
        return Raw(text);
    }
    cByteBuilder& Wide(const std::u16string& text) {
        // The count is in UTF-16 units, not bytes: u"ab" gives 02 00 00 00 61 00 62 00.
        U32(static_cast<uint32_t>(text.size()));
        for (char16_t unit : text) {
            m_bytes += static_cast<char>(unit & 0xFF);
            m_bytes += static_cast<char>(unit >> 8);
        }
        return *this;
    }
    cByteBuilder& Strings(const std::vector<std::string>& list) {
        U32(static_cast<uint32_t>(list.size()));
        for (const std::string& text : list)
            Str(text);
        return *this;
    }
    // Remembers the current offset as the start of the next field.
    cByteBuilder& Mark() {
        m_marks.push_back(m_bytes.size());
        return *this;
    }

    const std::string& Bytes() const { return m_bytes; }
    size_t Size() const { return m_bytes.size(); }
    const std::vector<size_t>& Marks() const { return m_marks; }

private:
    std::string m_bytes;
    std::vector<size_t> m_marks;
};
