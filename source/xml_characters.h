#pragma once
// Which characters XML can carry, for the reader (which refuses the others) and the writer (which replaces
// them).

#include <cstddef>

// The length of the character at p when it is one XML allows beyond ASCII, or 0: bytes that are not
// UTF-8 (a stray continuation byte, an overlong form, an encoded surrogate, a code beyond U+10FFFF, a
// sequence cut short) and U+FFFE and U+FFFF. The caller has taken ASCII already.
inline size_t XmlCharacterLength(const char* p, const char* end) {
    const unsigned char b0 = static_cast<unsigned char>(*p);
    auto follows = [p, end](size_t i) {
        return size_t(end - p) > i && (static_cast<unsigned char>(p[i]) & 0xC0) == 0x80;
    };
    if (b0 < 0xC2)
        return 0;
    if (b0 < 0xE0)
        return follows(1) ? 2 : 0;
    if (b0 < 0xF0) {
        if (!follows(1) || !follows(2))
            return 0;
        const unsigned char b1 = static_cast<unsigned char>(p[1]);
        if ((b0 == 0xE0 && b1 < 0xA0) || (b0 == 0xED && b1 >= 0xA0))
            return 0;
        if (b0 == 0xEF && b1 == 0xBF && (static_cast<unsigned char>(p[2]) & 0xFE) == 0xBE)
            return 0;
        return 3;
    }
    if (b0 < 0xF5) {
        if (!follows(1) || !follows(2) || !follows(3))
            return 0;
        const unsigned char b1 = static_cast<unsigned char>(p[1]);
        if ((b0 == 0xF0 && b1 < 0x90) || (b0 == 0xF4 && b1 >= 0x90))
            return 0;
        return 4;
    }
    return 0;
}

inline bool IsXmlNameStartCharacter(unsigned long c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' ||
           (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) ||
           (c >= 0x370 && c <= 0x37D) || (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D) ||
           (c >= 0x2070 && c <= 0x218F) || (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) ||
           (c >= 0xF900 && c <= 0xFDCF) || (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}

inline bool IsXmlNameCharacter(unsigned long c) {
    return IsXmlNameStartCharacter(c) || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == 0xB7 ||
           (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

// Whether [p, end) is an XML name: UTF-8 whose first character may start a name and whose others may
// stand in one (so no blank, delimiter, control character or byte that is not UTF-8).
inline bool IsXmlName(const char* p, const char* end) {
    if (p == end)
        return false;
    for (bool first = true; p < end; first = false) {
        const unsigned char lead = static_cast<unsigned char>(*p);
        const size_t length = lead < 0x80 ? 1 : XmlCharacterLength(p, end);
        if (!length)
            return false;
        unsigned long code = length == 1 ? lead : lead & (0x7Fu >> length);
        for (size_t i = 1; i < length; ++i)
            code = code << 6 | (static_cast<unsigned char>(p[i]) & 0x3Fu);
        if (!(first ? IsXmlNameStartCharacter(code) : IsXmlNameCharacter(code)))
            return false;
        p += length;
    }
    return true;
}
