#pragma once
// PVR images (the legacy PowerVR container with a 44- or 52-byte header) for the texture loader, with the
// PVRTC 2 and 4 bits-per-pixel pictures decoded on the processor, since the GPU cannot sample them.

#include <cstdint>

#include "source/directx/texture.h"

class cMemoryStream;

// A read request and its result.
struct sPvrImage {
    cMemoryStream* stream = nullptr; // the image starts at its current position
    bool isPvrtc = false;
    uint32_t width = 0;
    uint32_t height = 0;
    ePixelFormat format = PF_NONE;
    uint32_t pixelType = 0; // the header's type (0x10..0x19): how uncompressed pixels are laid out
    bool ownsPixels = false;
    const uint8_t* pixels = nullptr; // into the stream, or decoded RGBA bytes owned by the record

    sPvrImage() = default;
    explicit sPvrImage(cMemoryStream* source) : stream(source) {}
    ~sPvrImage();
    sPvrImage(const sPvrImage&) = delete;
    sPvrImage& operator=(const sPvrImage&) = delete;
};

// Parses the header at the stream's position and fills the request; false for anything that is not an
// acceptable PVR image (damage that only a PVR file could have is logged).
bool ReadPvr(sPvrImage& image);

// Decodes width x height pixels of 64-bit words (modulation bits, then colour bits, each a little-endian
// u32, in twiddled order) into rgba, 4 bytes a pixel, red first. The words must cover
// max(width / blockWidth, 2) x max(height / 4, 2) blocks; width and height are powers of two.
void DecompressPvrtc(const uint8_t* words, bool twoBit, uint32_t width, uint32_t height, bool wrap, uint8_t* rgba);

// The steps of the decoder.
uint32_t TwiddleUV(uint32_t ySize, uint32_t xSize, uint32_t y, uint32_t x);
// Colour A and colour B of a word's colour bits, each as r, g, b, a (5, 5, 5, 4 bits).
void UnpackColours(uint32_t colourBits, int colourA[4], int colourB[4]);
// The modulation values and modes of one word into its quadrant of the 8 x 16 tables.
void UnpackModulation(uint32_t modulationBits, uint32_t colourBits, bool twoBit, int offsetX, int offsetY,
                      int values[8][16], int modes[8][16]);
// The colour of pixel (x, y) between the four words' colours P, Q, R, S (as unpacked), in 8 bits.
void InterpolateColours(const int p[4], const int q[4], const int r[4], const int s[4], bool twoBit, uint32_t x,
                        uint32_t y, int out[4]);
// The modulation weight (0..8) of pixel (x, y) and whether it punches through to transparent.
void GetModulation(const int values[8][16], const int modes[8][16], bool twoBit, uint32_t x, uint32_t y, int& mod,
                   bool& punchThrough);

// An uncompressed PVR pixel of the given type as ARGB (see pvr.cpp for each type's layout).
uint32_t PvrPixelToArgb(uint32_t pixelType, const uint8_t* pixel);
uint32_t PvrPixelBytes(uint32_t pixelType);
