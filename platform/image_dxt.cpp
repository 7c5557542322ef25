// DXT1 and DXT3 blocks.
#include <algorithm>
#include <cstring>

#include "platform/image.h"

namespace platform {

namespace {

inline uint32_t Red(uint32_t c) {
    return (c >> 16) & 0xFF;
}
inline uint32_t Green(uint32_t c) {
    return (c >> 8) & 0xFF;
}
inline uint32_t Blue(uint32_t c) {
    return c & 0xFF;
}

inline uint16_t To565(uint32_t r, uint32_t g, uint32_t b) {
    return static_cast<uint16_t>(((r * 31 + 127) / 255) << 11 | ((g * 63 + 127) / 255) << 5 | (b * 31 + 127) / 255);
}

// 5:6:5 to 8 bits a channel, the top bits repeated below.
inline void From565(uint16_t c, uint32_t rgb[3]) {
    uint32_t r = c >> 11, g = (c >> 5) & 63, b = c & 31;
    rgb[0] = r << 3 | r >> 2;
    rgb[1] = g << 2 | g >> 4;
    rgb[2] = b << 3 | b >> 2;
}

inline uint16_t Read16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

inline void Write16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

// The palette of a colour block as r, g, b triples; entry 3 of the three-colour mode is transparent.
void Palette(uint16_t c0, uint16_t c1, bool fourColours, uint32_t palette[4][3]) {
    From565(c0, palette[0]);
    From565(c1, palette[1]);
    for (int k = 0; k < 3; ++k) {
        uint32_t a = palette[0][k], b = palette[1][k];
        if (fourColours) {
            palette[2][k] = (2 * a + b) / 3;
            palette[3][k] = (a + 2 * b) / 3;
        } else {
            palette[2][k] = (a + b) / 2;
            palette[3][k] = 0;
        }
    }
}

// The colour half of a block. Pixels with transparent set (DXT1 only) take index 3 of the three-colour
// mode; pixels in ignored take no part in choosing the endpoints (their colour is never seen); fourColours
// forces the four-colour mode (DXT3 decoders read nothing else).
void EncodeColours(const uint32_t argb[16], uint16_t transparent, uint16_t ignored, bool fourColours,
                   uint8_t block[8]) {
    uint16_t skipped = transparent | ignored;
    if (skipped == 0xFFFF)
        skipped = transparent; // nothing but ignored pixels: they are all there is
    int channel[3][16];
    for (int i = 0; i < 16; ++i) {
        channel[0][i] = static_cast<int>(Red(argb[i]));
        channel[1][i] = static_cast<int>(Green(argb[i]));
        channel[2][i] = static_cast<int>(Blue(argb[i]));
    }
    int lo[3] = {255, 255, 255}, hi[3] = {0, 0, 0};
    int count = 0;
    int sum[3] = {0, 0, 0};
    for (int i = 0; i < 16; ++i) {
        if (skipped & (1u << i))
            continue;
        for (int k = 0; k < 3; ++k) {
            int c = channel[k][i];
            lo[k] = std::min(lo[k], c);
            hi[k] = std::max(hi[k], c);
            sum[k] += c;
        }
        ++count;
    }
    if (count == 0) {
        Write16(block, 0);
        Write16(block + 2, 0);
        std::memset(block + 4, 0xFF, 4);
        return;
    }
    // The endpoints are two corners of the colours' bounding box: the diagonal that follows them. A channel
    // that falls while the widest one rises takes its corners the other way round.
    int widest = 0;
    for (int k = 1; k < 3; ++k)
        if (hi[k] - lo[k] > hi[widest] - lo[widest])
            widest = k;
    for (int k = 0; k < 3; ++k) {
        if (k == widest || lo[k] == hi[k])
            continue; // the widest channel agrees with itself; a flat one has no direction
        int covariance = 0;
        for (int i = 0; i < 16; ++i) {
            if (skipped & (1u << i))
                continue;
            int along = channel[widest][i] * count - sum[widest];
            covariance += along * (channel[k][i] * count - sum[k]) / 16;
        }
        if (covariance < 0)
            std::swap(lo[k], hi[k]);
    }
    uint16_t c0 = To565(uint32_t(hi[0]), uint32_t(hi[1]), uint32_t(hi[2]));
    uint16_t c1 = To565(uint32_t(lo[0]), uint32_t(lo[1]), uint32_t(lo[2]));
    bool threeColours = transparent != 0 && !fourColours;
    // The mode is chosen by the order: c0 > c1 four colours, otherwise three.
    if (threeColours ? c0 > c1 : c0 < c1)
        std::swap(c0, c1);
    bool four = c0 > c1;
    uint32_t palette[4][3];
    Palette(c0, c1, four, palette);
    int entries = four ? 4 : 3;
    int pr[4], pg[4], pb[4];
    for (int e = 0; e < 4; ++e) {
        pr[e] = static_cast<int>(palette[e][0]);
        pg[e] = static_cast<int>(palette[e][1]);
        pb[e] = static_cast<int>(palette[e][2]);
    }
    uint32_t indices = 0;
    for (int i = 0; i < 16; ++i) {
        uint32_t index = 3;
        if (!(transparent & (1u << i))) {
            int r = channel[0][i], g = channel[1][i], b = channel[2][i];
            int best = 1 << 30;
            for (int e = 0; e < entries; ++e) {
                int dr = r - pr[e], dg = g - pg[e], db = b - pb[e];
                int d = dr * dr + dg * dg + db * db;
                if (d < best) {
                    best = d;
                    index = static_cast<uint32_t>(e);
                }
            }
        }
        indices |= index << (2 * i);
    }
    Write16(block, c0);
    Write16(block + 2, c1);
    for (int k = 0; k < 4; ++k)
        block[4 + k] = static_cast<uint8_t>(indices >> (8 * k));
}

void DecodeColours(const uint8_t block[8], bool fourColoursAlways, uint32_t argb[16]) {
    uint16_t c0 = Read16(block), c1 = Read16(block + 2);
    bool four = fourColoursAlways || c0 > c1;
    uint32_t palette[4][3];
    Palette(c0, c1, four, palette);
    uint32_t indices = block[4] | block[5] << 8 | block[6] << 16 | uint32_t(block[7]) << 24;
    for (int i = 0; i < 16; ++i) {
        uint32_t e = (indices >> (2 * i)) & 3;
        uint32_t alpha = !four && e == 3 ? 0 : 0xFF;
        argb[i] = alpha << 24 | palette[e][0] << 16 | palette[e][1] << 8 | palette[e][2];
    }
}

} // namespace

void EncodeDxt1Block(const uint32_t argb[16], uint8_t block[8]) {
    uint16_t transparent = 0;
    for (int i = 0; i < 16; ++i)
        if ((argb[i] >> 24) < 128)
            transparent |= static_cast<uint16_t>(1u << i);
    EncodeColours(argb, transparent, 0, false, block);
}

void EncodeDxt3Block(const uint32_t argb[16], uint8_t block[16]) {
    uint16_t invisible = 0;
    for (int i = 0; i < 8; ++i) {
        uint32_t a0 = ((argb[2 * i] >> 24) * 15 + 127) / 255, a1 = ((argb[2 * i + 1] >> 24) * 15 + 127) / 255;
        block[i] = static_cast<uint8_t>(a0 | a1 << 4);
        invisible |= static_cast<uint16_t>((a0 == 0 ? 1u : 0u) << (2 * i) | (a1 == 0 ? 1u : 0u) << (2 * i + 1));
    }
    EncodeColours(argb, 0, invisible, true, block + 8);
}

void DecodeDxt1Block(const uint8_t block[8], uint32_t argb[16]) {
    DecodeColours(block, false, argb);
}

void DecodeDxt3Block(const uint8_t block[16], uint32_t argb[16]) {
    DecodeColours(block + 8, true, argb);
    for (int i = 0; i < 16; ++i) {
        uint32_t a = (block[i / 2] >> (4 * (i & 1))) & 15;
        argb[i] = (argb[i] & 0xFFFFFF) | (a * 17) << 24;
    }
}

} // namespace platform
