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
