#pragma once

// Colour with float channels in 0..1. Packed colours are 32-bit ARGB: alpha in the top byte,
// then red, green, blue.

#include <cstdint>

// Splits a packed ARGB value into four channels of 0..1, alpha first.
inline void ColorFromARGB(uint32_t argb, float& a, float& r, float& g, float& b) {
    a = static_cast<float>((argb >> 24) & 0xFF) / 255.0f;
    r = static_cast<float>((argb >> 16) & 0xFF) / 255.0f;
    g = static_cast<float>((argb >> 8) & 0xFF) / 255.0f;
    b = static_cast<float>(argb & 0xFF) / 255.0f;
}

// Packs four channels of 0..1 into ARGB, each x 255 truncated; channels at or above 1 give 255, those at or
// below 0 (and NaN) give 0.
inline uint32_t PackARGBTruncated(float a, float r, float g, float b) {
    auto channel = [](float v) -> uint32_t {
        if (!(v > 0.0f))
            return 0;
        if (v >= 1.0f)
            return 255;
        return static_cast<uint32_t>(v * 255.0f);
    };
    return channel(a) << 24 | channel(r) << 16 | channel(g) << 8 | channel(b);
}

struct sColor {
    float r, g, b, a;

    constexpr sColor() : r(1.0f), g(1.0f), b(1.0f), a(1.0f) {}
    constexpr sColor(float r_, float g_, float b_, float a_) : r(r_), g(g_), b(b_), a(a_) {}

    bool operator==(const sColor& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    bool operator!=(const sColor& o) const { return !(*this == o); }

    sColor& FromARGB(uint32_t argb) {
        ColorFromARGB(argb, a, r, g, b);
        return *this;
    }

    // The packed form; channels outside 0..1 (or NaN) are clamped so they cannot spill into the
    // neighbouring byte.
    uint32_t ToARGB() const { return (Byte(a) << 24) | (Byte(r) << 16) | (Byte(g) << 8) | Byte(b); }

private:
    static uint32_t Byte(float v) {
        if (!(v > 0.0f))
            return 0;
        if (v >= 1.0f)
            return 255;
        return static_cast<uint32_t>(v * 255.0f + 0.5f);
    }
};
