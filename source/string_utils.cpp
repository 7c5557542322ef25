#include "source/string_utils.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>

namespace {

const char16_t kReplacement = 0xFFFD;

bool IsContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

bool IsCBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

} // namespace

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
    while (begin < text.size() && static_cast<unsigned char>(text[begin]) <= 0x20)
        ++begin;
    size_t end = text.size();
    while (end > begin && static_cast<unsigned char>(text[end - 1]) <= 0x20)
        --end;
    if (begin == end) {
        text.clear();
        return;
    }
    text.erase(end);
    text.erase(0, begin);
}

std::string IntToString(int value) {
    char buffer[16];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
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
    const char* p = text.c_str();
    const char* end = p + std::strlen(p);
    while (p < end && IsCBlank(*p))
        ++p;
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    if (p < end && *p == '-') // from_chars would take a second sign
        return 0.0f;
    double value = 0.0;
    std::from_chars_result result{};
    if (end - p > 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        result = std::from_chars(p + 2, end, value, std::chars_format::hex);
        if (result.ec == std::errc::invalid_argument) // "0x" alone reads as the zero before it
            value = 0.0;
    } else {
        result = std::from_chars(p, end, value, std::chars_format::general);
    }
    if (result.ec == std::errc::result_out_of_range) {
        // from_chars leaves the value alone; atof gives infinity or zero.
        const char* digits = p;
        bool tiny = false;
        for (const char* q = digits; q < result.ptr; ++q) {
            if ((*q == 'e' || *q == 'E' || *q == 'p' || *q == 'P') && q + 1 < result.ptr && q[1] == '-')
                tiny = true;
        }
        value = tiny ? 0.0 : HUGE_VAL;
    }
    float f = static_cast<float>(value);
    return negative ? -f : f;
}

int StringToInt(const std::string& text) {
    const char* p = text.c_str();
    const char* end = p + std::strlen(p);
    while (p < end && IsCBlank(*p))
        ++p;
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    long long value = 0;
    for (; p < end && *p >= '0' && *p <= '9'; ++p) {
        if (value <= static_cast<long long>(INT_MAX) + 1)
            value = value * 10 + (*p - '0');
    }
    if (negative)
        value = -value;
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

int FindStringIndex(const std::vector<std::string>& list, const std::string& text) {
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i] == text)
            return static_cast<int>(i);
    }
    return -1;
}
