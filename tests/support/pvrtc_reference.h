/*
 * Decodes a PVRTC image to RGBA, four bytes per pixel in row order. For each pixel it finds the
 * four neighbouring 8-byte words, interpolates their two colour sets into a and b, and blends
 * these by the pixel's modulation. Width and height must be powers of two, because coordinates
 * wrap by masking.
 */
#pragma once
// The PVRTC decoder's steps walked pixel by pixel, unpacking the four words again only when they change:
// the plain form of the algorithm, which tests and the benchmark hold the engine's decoder against.

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "source/directx/pvr.h"

inline void DecompressPvrtcReference(const uint8_t* words, bool twoBit, uint32_t width, uint32_t height,
                                     uint8_t* rgba) {
    const uint32_t blockWidth = twoBit ? 8 : 4;
    const uint32_t wordsX = std::max(width / blockWidth, 2u), wordsY = std::max(height / 4, 2u);
    int values[8][16] = {}, modes[8][16] = {};
    int colours[4][2][4] = {};
    // Starts at indices no image reaches, so the first pixel unpacks its words.
    uint32_t previous[4] = {~0u, ~0u, ~0u, ~0u};
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            // Shifts by half a block and wraps at the edges. With width 8 and 4-pixel blocks, x =
            // 0 gives u = 6, bx = 1 and bx1 = 0.
            uint32_t u = (x - blockWidth / 2) & (width - 1), v = (y - 2) & (height - 1);
            uint32_t bx = u / blockWidth, by = v / 4;
            uint32_t bx1 = (bx + 1) & (wordsX - 1), by1 = (by + 1) & (wordsY - 1);
            const uint32_t index[4] = {TwiddleUV(wordsY, wordsX, by, bx), TwiddleUV(wordsY, wordsX, by, bx1),
                                       TwiddleUV(wordsY, wordsX, by1, bx), TwiddleUV(wordsY, wordsX, by1, bx1)};
            if (!std::equal(index, index + 4, previous)) {
                for (int w = 0; w < 4; ++w) {
                    uint32_t modulation, colourBits;
                    std::memcpy(&modulation, words + size_t(index[w]) * 8, 4);
                    std::memcpy(&colourBits, words + size_t(index[w]) * 8 + 4, 4);
                    UnpackColours(colourBits, colours[w][0], colours[w][1]);
                    // Bit 0 of w selects the right-hand word and bit 1 the lower one, matching the
                    // order of index: w = 3 unpacks at (4, 4) for 4-pixel blocks.
                    UnpackModulation(modulation, colourBits, twoBit, (w & 1) * static_cast<int>(blockWidth),
                                     (w >> 1) * 4, values, modes);
                }
                std::copy(index, index + 4, previous);
            }
            int a[4], b[4], mod = 0;
            bool punch = false;
            InterpolateColours(colours[0][0], colours[1][0], colours[2][0], colours[3][0], twoBit, x, y, a);
            InterpolateColours(colours[0][1], colours[1][1], colours[2][1], colours[3][1], twoBit, x, y, b);
            GetModulation(values, modes, twoBit, x, y, mod, punch);
            uint8_t* out = rgba + (size_t(y) * width + x) * 4;
            // mod is a weight in eighths: 0 gives a, 8 gives b, and a = 0, b = 200, mod = 4 give
            // 800 >> 3 = 100.
            for (int k = 0; k < 4; ++k)
                out[k] = static_cast<uint8_t>((a[k] * 8 + (b[k] - a[k]) * mod) >> 3);
            if (punch)
                out[3] = 0;
        }
    }
}
