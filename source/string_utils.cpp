/*
 * Converts text between UTF-8 and 16-bit units, turns numbers and booleans into text and back, and
 * trims, replaces and searches strings. Decoding goes through DecodeUtf8Char, which Utf8ToWide
 * calls in a loop, advancing by the byte count it returns. Malformed input raises no error but
 * turns into replacement units, so it does not survive a round trip. No state is kept between
 * calls.
 */
#include "source/string_utils.h"

#include "source/property.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>

namespace {

const char16_t kReplacement = 0xFFFD;

bool IsContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

} // namespace

// Returns the bytes consumed, or 0 at the end or at a NUL, where unit is left untouched. A
// malformed sequence consumes one byte, so decoding resumes at the very next one.
size_t DecodeUtf8Char(const char* bytes, size_t length, char16_t& unit) {
    if (length == 0 || bytes[0] == '\0')
        return 0;
    unsigned char lead = static_cast<unsigned char>(bytes[0]);
    unit = kReplacement;
    if (lead < 0x80) {
        unit = lead;
        return 1;
    }
    // C0 and C1 only start overlong forms of ASCII.
    if (lead >= 0xC2 && lead <= 0xDF) {
        if (length >= 2 && IsContinuation(bytes[1]))
            unit = static_cast<char16_t>((lead & 0x1F) << 6 | (bytes[1] & 0x3F));
        // Two bytes reach at most 0x7FF, so a unit still equal to kReplacement means the
        // continuation was missing. C3 A9 gives 3 << 6 | 0x29 = 0xE9.
        return unit == kReplacement ? 1 : 2;
    }
    if ((lead & 0xF0) == 0xE0) {
        if (length < 3 || !IsContinuation(bytes[1]) || !IsContinuation(bytes[2]))
            return 1;
        char16_t value =
            static_cast<char16_t>((lead & 0x0F) << 12 | (bytes[1] & 0x3F) << 6 | (bytes[2] & 0x3F));
        if (value < 0x800) // overlong
            return 1;
        unit = value;
        return 3;
    }
    // Stray continuation bytes and leads from F0 up end here: a four-byte sequence yields four
    // replacement units.
    return 1;
}

std::u16string Utf8ToWide(const std::string& text) {
    std::u16string out;
    out.reserve(text.size());
    const char* p = text.data();
    size_t left = text.size();
    while (left > 0) {
        char16_t unit = 0;
        size_t used = DecodeUtf8Char(p, left, unit);
        // An embedded NUL ends the conversion, dropping whatever follows it.
        if (used == 0)
            break;
        out.push_back(unit);
        p += used;
        left -= used;
    }
    return out;
}

std::u16string StringToWide(const std::string& text) {
    return Utf8ToWide(text);
}

void WideToUtf8(const std::u16string& text, std::string& out) {
    out.clear();
    out.reserve(text.size());
    for (char16_t u : text) {
        if (u < 0x80) {
            out.push_back(static_cast<char>(u));
        } else if (u < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (u >> 6)));
            out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
        } else {
            // 0x20AC becomes E2 82 AC.
            out.push_back(static_cast<char>(0xE0 | (u >> 12)));
            out.push_back(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
        }
    }
}

std::string WideToUtf8(const std::u16string& text) {
    std::string out;
    WideToUtf8(text, out);
    return out;
}

std::string WideToString(const std::u16string& text) {
    return WideToUtf8(text);
}

void TrimString(std::string& text) {
    size_t begin = 0;
    // Control characters count as blanks too. The unsigned cast keeps UTF-8 bytes from 0x80 up
    // from comparing as negative and being trimmed.
    while (begin < text.size() && static_cast<unsigned char>(text[begin]) <= 0x20)
        ++begin;
    size_t end = text.size();
    while (end > begin && static_cast<unsigned char>(text[end - 1]) <= 0x20)
        --end;
    if (begin == end) {
        text.clear();
        return;
    }
    // The tail goes first, since erasing the front would shift end.
    text.erase(end);
    text.erase(0, begin);
}

std::string IntToString(int value) {
    char buffer[16];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    // to_chars writes no terminator, so the length comes from result.ptr.
    return std::string(buffer, result.ptr);
}

std::string FormatInt(int value) {
    return IntToString(value);
}

std::string FloatToString(float value) {
    double v = value;
    if (std::isnan(v))
        return std::signbit(v) ? "-nan" : "nan";
    if (std::isinf(v))
        return v < 0 ? "-inf" : "inf";
    // Up to 39 integer digits, a sign, a point and six decimals.
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, 6);
    return std::string(buffer, result.ptr);
}

std::string BoolToString(bool value) {
    return value ? "true" : "false";
}

float StringToFloat(const std::string& text) {
    return ParseFloatPrefix(text);
}

int StringToInt(const std::string& text) {
    return ParseIntPrefix(text);
}

void ReplaceAll(std::string& text, const std::string& pattern, const std::string& replacement) {
    // An empty pattern matches without advancing, so the loop would never end.
    if (pattern.empty())
        return;
    std::string out;
    out.reserve(text.size());
    size_t start = 0;
    for (size_t at = text.find(pattern); at != std::string::npos; at = text.find(pattern, start)) {
        out.append(text, start, at - start);
        out += replacement;
        // The search resumes after the match and never rescans replacements: "aaa" with "aa"
        // replaced by "b" gives "ba".
        start = at + pattern.size();
    }
    out.append(text, start, std::string::npos);
    text.swap(out);
}

// The first exact match wins; -1 means none.
int FindStringIndex(const std::vector<std::string>& list, const std::string& text) {
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i] == text)
            return static_cast<int>(i);
    }
    return -1;
}
