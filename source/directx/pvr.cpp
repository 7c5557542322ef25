#include "source/directx/pvr.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "source/log.h"
#include "sources/win32/memory_stream.h"

namespace {

enum ePvrType : uint32_t {
    kPvr4444 = 0x10,
    kPvr5551 = 0x11,
    kPvr8888 = 0x12,
    kPvr565 = 0x13,
    kPvr888 = 0x15,
    kPvrtc2 = 0x18,
    kPvrtc4 = 0x19,
};

constexpr uint32_t kFlagTwiddled = 0x200, kFlagCube = 0x1000;
constexpr uint32_t kMaxSide = 8192; // a damaged header must not ask for gigabytes

uint32_t Read32(const uint8_t* p) {
    return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24;
}

bool IsPowerOfTwo(uint32_t v) {
    return v && !(v & (v - 1));
}

} // namespace

sPvrImage::~sPvrImage() {
    if (ownsPixels)
        delete[] pixels;
}

uint32_t PvrPixelBytes(uint32_t pixelType) {
    switch (pixelType) {
    case kPvr4444:
    case kPvr5551:
    case kPvr565:
        return 2;
    case kPvr888:
        return 3;
    case kPvr8888:
        return 4;
    }
    return 0;
}

// The uncompressed types are OpenGL's layouts: 16-bit words with red in the top bits (4444 R G B A from the
// top nibble down, 5551 R5 G5 B5 A1, 565 R5 G6 B5), and bytes in R, G, B (, A) order for 888 and 8888.
uint32_t PvrPixelToArgb(uint32_t pixelType, const uint8_t* p) {
    auto expand = [](uint32_t value, uint32_t bits) { return (value * 255 + ((1u << bits) - 1) / 2) / ((1u << bits) - 1); };
    uint32_t v = p[0] | p[1] << 8;
    uint32_t a = 0xFF, r = 0, g = 0, b = 0;
    switch (pixelType) {
    case kPvr4444:
        r = expand(v >> 12, 4);
        g = expand((v >> 8) & 15, 4);
        b = expand((v >> 4) & 15, 4);
        a = expand(v & 15, 4);
        break;
    case kPvr5551:
        r = expand(v >> 11, 5);
        g = expand((v >> 6) & 31, 5);
        b = expand((v >> 1) & 31, 5);
        a = v & 1 ? 0xFF : 0;
        break;
    case kPvr565:
        r = expand(v >> 11, 5);
        g = expand((v >> 5) & 63, 6);
        b = expand(v & 31, 5);
        break;
    case kPvr888:
        r = p[0];
        g = p[1];
        b = p[2];
        break;
    case kPvr8888:
        r = p[0];
        g = p[1];
        b = p[2];
        a = p[3];
        break;
    }
    return a << 24 | r << 16 | g << 8 | b;
}

bool ReadPvr(sPvrImage& image) {
    cMemoryStream* stream = image.stream;
    if (!stream || !stream->GetBuffer())
        return false;
    uint32_t position = stream->GetPosition();
    uint32_t size = stream->GetSize();
    const auto* bytes = reinterpret_cast<const uint8_t*>(stream->GetBuffer()) + position;
    uint32_t available = size - position;
    if (available < 44)
        return false;
    uint32_t headerSize = Read32(bytes);
    if ((headerSize != 52 && headerSize != 44) || available < headerSize)
        return false;
    uint32_t height = Read32(bytes + 4), width = Read32(bytes + 8), flags = Read32(bytes + 16);
    uint32_t type = flags & 0xFF;
    bool pvrtc = type == kPvrtc2 || type == kPvrtc4;
    if ((flags & kFlagTwiddled) && !pvrtc)
        return false;
    ePixelFormat format = PF_NONE;
    switch (type) {
    case kPvr4444:
        format = PF_A4R4G4B4;
        break;
    case kPvr5551:
        format = PF_A1R5G5B5;
        break;
    case kPvr8888:
    case kPvrtc2:
    case kPvrtc4:
        format = PF_A8R8G8B8;
        break;
    case kPvr565:
        format = PF_R5G6B5;
        break;
    case kPvr888:
        format = PF_R8G8B8;
        break;
    default:
        return false;
    }
    if (flags & kFlagCube)
        return false;
    // From here the header is a PVR one: what is wrong with it is worth a line.
    if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide) {
        ZT_LOG(2, "PVR image of %u x %u refused\n", width, height);
        return false;
    }
    if (pvrtc && (!IsPowerOfTwo(width) || !IsPowerOfTwo(height))) {
        ZT_LOG(2, "PVRTC image of %u x %u refused: its sides must be powers of two\n", width, height);
        return false;
    }
    uint64_t needed;
    if (pvrtc) {
        uint32_t blockWidth = type == kPvrtc2 ? 8 : 4;
        needed = uint64_t(std::max(width / blockWidth, 2u)) * std::max(height / 4, 2u) * 8;
    } else {
        needed = uint64_t(width) * height * PvrPixelBytes(type);
    }
    // The header's data-size field is not trusted either way: what counts is the bytes the file has.
    if (needed > available - headerSize) {
        ZT_LOG(2, "PVR image of %u x %u refused: it needs %llu bytes of pixels and %u follow\n", width, height,
               static_cast<unsigned long long>(needed), available - headerSize);
        return false;
    }
    const uint8_t* data = bytes + headerSize;
    image.width = width;
    image.height = height;
    image.format = format;
    image.pixelType = type;
    image.isPvrtc = pvrtc;
    if (pvrtc) {
        uint8_t* rgba = new (std::nothrow) uint8_t[size_t(width) * height * 4]();
        if (!rgba) {
            ZT_LOG(2, "PVR image of %u x %u: no memory to decode it\n", width, height);
            return false;
        }
        DecompressPvrtc(data, type == kPvrtc2, width, height, true, rgba);
        image.pixels = rgba;
        image.ownsPixels = true;
    } else {
        image.pixels = data;
        image.ownsPixels = false;
    }
    return true;
}

// ---- PVRTC ----

uint32_t TwiddleUV(uint32_t ySize, uint32_t xSize, uint32_t y, uint32_t x) {
    uint32_t smaller = std::min(xSize, ySize);
    uint32_t twiddled = 0, bit = 1, target = 1, shift = 0;
    while (bit < smaller) {
        if (y & bit)
            twiddled |= target;
        if (x & bit)
            twiddled |= target << 1;
        bit <<= 1;
        target <<= 2;
        ++shift;
    }
    // The rest of the longer side's coordinate goes above the interleaved bits.
    uint32_t rest = ySize < xSize ? x : y;
    return twiddled | (rest >> shift) << (2 * shift);
}

void UnpackColours(uint32_t bits, int colourA[4], int colourB[4]) {
    for (int which = 0; which < 2; ++which) {
        bool isB = which == 1;
        uint32_t c = isB ? bits >> 16 : bits & 0xFFFE; // colour A's bit 0 is the word's modulation mode
        int* out = isB ? colourB : colourA;
        if (c & 0x8000) {
            out[0] = (c >> 10) & 31;
            out[1] = (c >> 5) & 31;
            out[2] = c & 31;
            if (!isB)
                out[2] |= out[2] >> 4;
            out[3] = 15;
        } else {
            out[0] = (c >> 7) & 0x1E;
            out[0] |= out[0] >> 4;
            out[1] = (c >> 3) & 0x1E;
            out[1] |= out[1] >> 4;
            out[2] = (c & 0xF) << 1;
            out[2] |= isB ? out[2] >> 4 : out[2] >> 3;
            out[3] = (c >> 11) & 0xE;
        }
    }
}

void UnpackModulation(uint32_t modulation, uint32_t colourBits, bool twoBit, int offsetX, int offsetY,
                      int values[8][16], int modes[8][16]) {
    int mode = colourBits & 1;
    if (!twoBit) {
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 4; ++x) {
                values[y + offsetY][x + offsetX] = modulation & 3;
                modes[y + offsetY][x + offsetX] = mode;
                modulation >>= 2;
            }
        }
        return;
    }
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 8; ++x) {
            modes[y + offsetY][x + offsetX] = mode;
            if (mode == 0) {
                values[y + offsetY][x + offsetX] = modulation & 1 ? 3 : 0;
                modulation >>= 1;
            } else if (((x ^ y) & 1) == 0) {
                values[y + offsetY][x + offsetX] = modulation & 3;
                modulation >>= 2;
            }
        }
    }
}

namespace {

// The pixel's place in the 2 x 2-word neighbourhood.
inline uint32_t NeighbourY(uint32_t y) {
    return (y & 3) | ((~y & 2) << 1);
}
inline uint32_t NeighbourX(uint32_t x, bool twoBit) {
    return twoBit ? (x & 7) | ((~x & 4) << 1) : (x & 3) | ((~x & 2) << 1);
}

} // namespace

void InterpolateColours(const int p[4], const int q[4], const int r[4], const int s[4], bool twoBit, uint32_t x,
                        uint32_t y, int out[4]) {
    int v = static_cast<int>(NeighbourY(y)) - 2;
    int u = static_cast<int>(NeighbourX(x, twoBit)) - (twoBit ? 4 : 2);
    int scale = twoBit ? 8 : 4;
    for (int k = 0; k < 4; ++k) {
        int t1 = p[k] * scale + u * (q[k] - p[k]);
        int t2 = r[k] * scale + u * (s[k] - r[k]);
        out[k] = 4 * t1 + v * (t2 - t1);
    }
    if (twoBit) {
        out[0] >>= 2;
        out[1] >>= 2;
        out[2] >>= 2;
        out[3] >>= 1;
    } else {
        out[0] >>= 1;
        out[1] >>= 1;
        out[2] >>= 1;
    }
    for (int k = 0; k < 3; ++k)
        out[k] += out[k] >> 5;
    out[3] += out[3] >> 4;
}

void GetModulation(const int values[8][16], const int modes[8][16], bool twoBit, uint32_t x, uint32_t y, int& mod,
                   bool& punchThrough) {
    static const int kR0[4] = {0, 3, 5, 8}, kR1[4] = {0, 4, 4, 8};
    uint32_t ny = NeighbourY(y), nx = NeighbourX(x, twoBit);
    int value = values[ny][nx];
    punchThrough = false;
    if (modes[ny][nx] == 0) {
        mod = kR0[value];
    } else if (twoBit) {
        if (((nx ^ ny) & 1) == 0)
            mod = kR0[value];
        else
            mod = (kR0[values[ny - 1][nx]] + kR0[values[ny + 1][nx]] + kR0[values[ny][nx - 1]] +
                   kR0[values[ny][nx + 1]] + 2) /
                  4;
    } else {
        mod = kR1[value];
        punchThrough = value == 2;
    }
}

namespace {

inline uint32_t Word32(const uint8_t* words, uint32_t index, uint32_t half) {
    return Read32(words + size_t(index) * 8 + half * 4);
}

// Unpacks the four words of a neighbourhood: P, Q (right), R (below), S (below right).
void UnpackNeighbourhood(const uint8_t* words, const uint32_t index[4], bool twoBit, int colours[4][2][4],
                         int values[8][16], int modes[8][16]) {
    const int blockWidth = twoBit ? 8 : 4;
    for (int w = 0; w < 4; ++w) {
        uint32_t modulation = Word32(words, index[w], 0), colourBits = Word32(words, index[w], 1);
        UnpackColours(colourBits, colours[w][0], colours[w][1]);
        UnpackModulation(modulation, colourBits, twoBit, (w & 1) * blockWidth, (w >> 1) * 4, values, modes);
    }
}

void DecodePixel(const int colours[4][2][4], const int values[8][16], const int modes[8][16], bool twoBit,
                 uint32_t x, uint32_t y, uint8_t* out) {
    int a[4], b[4];
    InterpolateColours(colours[0][0], colours[1][0], colours[2][0], colours[3][0], twoBit, x, y, a);
    InterpolateColours(colours[0][1], colours[1][1], colours[2][1], colours[3][1], twoBit, x, y, b);
    int mod = 0;
    bool punch = false;
    GetModulation(values, modes, twoBit, x, y, mod, punch);
    for (int k = 0; k < 4; ++k)
        out[k] = static_cast<uint8_t>((a[k] * 8 + (b[k] - a[k]) * mod) >> 3);
    if (punch)
        out[3] = 0;
}

} // namespace

namespace {

// Eight 16-bit lanes: two pixels of R, G, B, alpha. Every value of the 4 bpp blend fits them: the bilinear
// sums stay within 16 x 31, the channels within 255 and the modulated sum within 8 x 255.
typedef int16_t tLanes __attribute__((vector_size(16)));
typedef uint8_t tBytes __attribute__((vector_size(8)));

// One word as the 4 bpp blend reads it: colour A and B (R, G, B in 5 bits, alpha in 4, twice over: the lanes
// of two pixels), its modulation bits and its modulation mode.
struct sUnpackedWord {
    tLanes colours[2];
    uint32_t modulation;
    uint32_t mode;
};

// Unpacks the words of one row of words, in column order.
void UnpackWordRow(const uint8_t* words, uint32_t row, const std::vector<uint32_t>& columns,
                   std::vector<sUnpackedWord>& out) {
    for (size_t x = 0; x < columns.size(); ++x) {
        const uint8_t* word = words + size_t(row | columns[x]) * 8;
        sUnpackedWord& unpacked = out[x];
        unpacked.modulation = Read32(word);
        const uint32_t colourBits = Read32(word + 4);
        int colours[2][4];
        UnpackColours(colourBits, colours[0], colours[1]);
        for (int c = 0; c < 2; ++c)
            for (int k = 0; k < 8; ++k)
                unpacked.colours[c][k] = static_cast<int16_t>(colours[c][k & 3]);
        unpacked.mode = colourBits & 1;
    }
}

// InterpolateColours' last step on blended sums (x 16) of two pixels: R, G and B halved, then each channel
// widened to 8 bits by adding its top bits.
inline tLanes WidenChannels(tLanes v) {
    const tLanes colour = {-1, -1, -1, 0, -1, -1, -1, 0};
    tLanes half = v >> 1;
    half += half >> 5;
    const tLanes alpha = v + (v >> 4);
    return (half & colour) | (alpha & ~colour);
}

// The wrapped 4 bpp decode, which nearly every texture takes. Each cell of 4 x 4 pixels, offset by half a
// word, blends the same four words P, Q (right), R (below) and S (below right). The words are unpacked once,
// a row of words at a time (each row of cells reads two), and the bilinear weights of InterpolateColours
// are summed per pixel row, so that a pixel costs one multiply-add a channel; two neighbouring pixels (they
// lie side by side in the picture, the wrap included) are blended together in the lanes of one vector. The
// same integers as the general path, pixel for pixel.
void DecompressPvrtc4Wrapped(const uint8_t* words, uint32_t width, uint32_t height, uint8_t* rgba) {
    static const int16_t kWeights[2][4] = {{0, 3, 5, 8}, {0, 4, 4, 8}}; // by modulation mode
    const uint32_t wordsX = std::max(width / 4, 2u), wordsY = std::max(height / 4, 2u);
    // The twiddled index is the column's bits or'ed with the row's.
    std::vector<uint32_t> columns(wordsX);
    for (uint32_t x = 0; x < wordsX; ++x)
        columns[x] = TwiddleUV(wordsY, wordsX, 0, x);
    std::vector<sUnpackedWord> upper(wordsX), lower(wordsX);
    UnpackWordRow(words, TwiddleUV(wordsY, wordsX, 0, 0), columns, lower);
    const tLanes second = {0, 0, 0, 0, 1, 1, 1, 1}; // the right pixel of a pair is one step on
    for (uint32_t by = 0; by < height / 4; ++by) {
        upper.swap(lower);
        UnpackWordRow(words, TwiddleUV(wordsY, wordsX, (by + 1) & (wordsY - 1), 0), columns, lower);
        for (uint32_t bx = 0; bx < width / 4; ++bx) {
            const uint32_t bx1 = (bx + 1) & (wordsX - 1);
            const sUnpackedWord* quad[4] = {&upper[bx], &upper[bx1], &lower[bx], &lower[bx1]};
            // The cell's two pairs of pixels: x = bx * 4 + 2 and + 3, then + 4 and + 5, wrapped.
            uint8_t* const pairs[2] = {rgba + size_t((bx * 4 + 2) & (width - 1)) * 4,
                                       rgba + size_t((bx * 4 + 4) & (width - 1)) * 4};
            for (uint32_t j = 0; j < 4; ++j) {
                // 4 x (4 P + j (R - P)) at the cell's left, and its step per pixel to the right.
                tLanes left[2], step[2];
                const int16_t row = static_cast<int16_t>(j), row4 = static_cast<int16_t>(4 * j);
                for (int c = 0; c < 2; ++c) {
                    const tLanes p = quad[0]->colours[c], q = quad[1]->colours[c], r = quad[2]->colours[c],
                                 s = quad[3]->colours[c];
                    left[c] = 16 * p + row4 * (r - p);
                    step[c] = 4 * (q - p) + row * ((s - r) - (q - p));
                }
                const size_t y = (by * 4 + j + 2) & (height - 1);
                const uint32_t shiftRow = 8 * ((j + 2) & 3);
                const int top = j < 2 ? 0 : 2; // the words holding this row's modulation
                for (uint32_t pair = 0; pair < 2; ++pair) {
                    // Pixels i = 2 pair and 2 pair + 1; the left pair reads the left word's modulation.
                    const sUnpackedWord& w = *quad[top + pair];
                    const uint32_t bits = w.modulation >> (shiftRow + 4 * ((pair + 1) & 1));
                    const uint32_t first = bits & 3, next = (bits >> 2) & 3;
                    const int16_t m0 = kWeights[w.mode][first], m1 = kWeights[w.mode][next];
                    const tLanes mod = {m0, m0, m0, m0, m1, m1, m1, m1};
                    const int16_t at = static_cast<int16_t>(2 * pair);
                    const tLanes a = WidenChannels(left[0] + (at + second) * step[0]);
                    const tLanes b = WidenChannels(left[1] + (at + second) * step[1]);
                    tBytes out = __builtin_convertvector((a * 8 + (b - a) * mod) >> 3, tBytes);
                    if (w.mode) {
                        if (first == 2)
                            out[3] = 0;
                        if (next == 2)
                            out[7] = 0;
                    }
                    std::memcpy(pairs[pair] + y * width * 4, &out, sizeof out);
                }
            }
        }
    }
}

} // namespace

void DecompressPvrtc(const uint8_t* words, bool twoBit, uint32_t width, uint32_t height, bool wrap, uint8_t* rgba) {
    const uint32_t blockWidth = twoBit ? 8 : 4;
    const uint32_t wordsX = std::max(width / blockWidth, 2u), wordsY = std::max(height / 4, 2u);
    int values[8][16] = {}, modes[8][16] = {};
    int colours[4][2][4] = {}; // P, Q, R, S: colour A and B each
    if (wrap && !twoBit && width >= 4 && height >= 4) {
        DecompressPvrtc4Wrapped(words, width, height, rgba);
        return;
    }
    if (wrap && width >= blockWidth && height >= 4) {
        // Every pixel of a block-sized cell, offset by half a block, shares its four words: each cell is
        // unpacked once. The same pixels, words and steps as the pixel-by-pixel walk below.
        for (uint32_t by = 0; by < height / 4; ++by) {
            uint32_t by1 = (by + 1) & (wordsY - 1);
            for (uint32_t bx = 0; bx < width / blockWidth; ++bx) {
                uint32_t bx1 = (bx + 1) & (wordsX - 1);
                const uint32_t index[4] = {TwiddleUV(wordsY, wordsX, by, bx), TwiddleUV(wordsY, wordsX, by, bx1),
                                           TwiddleUV(wordsY, wordsX, by1, bx), TwiddleUV(wordsY, wordsX, by1, bx1)};
                UnpackNeighbourhood(words, index, twoBit, colours, values, modes);
                for (uint32_t v = by * 4; v < by * 4 + 4; ++v) {
                    uint32_t y = (v + 2) & (height - 1);
                    uint8_t* row = rgba + size_t(y) * width * 4;
                    for (uint32_t u = bx * blockWidth; u < (bx + 1) * blockWidth; ++u) {
                        uint32_t x = (u + blockWidth / 2) & (width - 1);
                        DecodePixel(colours, values, modes, twoBit, x, y, row + size_t(x) * 4);
                    }
                }
            }
        }
        return;
    }
    uint32_t previous[4] = {~0u, ~0u, ~0u, ~0u};
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            int64_t u = int64_t(x) - blockWidth / 2, v = int64_t(y) - 2;
            if (wrap) {
                u &= width - 1;
                v &= height - 1;
            } else {
                u = std::clamp<int64_t>(u, 0, width - 1);
                v = std::clamp<int64_t>(v, 0, height - 1);
            }
            uint32_t bx = static_cast<uint32_t>(u) / blockWidth, by = static_cast<uint32_t>(v) / 4;
            uint32_t bx1 = wrap ? (bx + 1) & (wordsX - 1) : std::min(bx + 1, wordsX - 1);
            uint32_t by1 = wrap ? (by + 1) & (wordsY - 1) : std::min(by + 1, wordsY - 1);
            const uint32_t index[4] = {TwiddleUV(wordsY, wordsX, by, bx), TwiddleUV(wordsY, wordsX, by, bx1),
                                       TwiddleUV(wordsY, wordsX, by1, bx), TwiddleUV(wordsY, wordsX, by1, bx1)};
            // Unpacked again only when the neighbourhood changes.
            if (!std::equal(index, index + 4, previous)) {
                UnpackNeighbourhood(words, index, twoBit, colours, values, modes);
                std::copy(index, index + 4, previous);
            }
            DecodePixel(colours, values, modes, twoBit, x, y, rgba + (size_t(y) * width + x) * 4);
        }
    }
}
