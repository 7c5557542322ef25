#pragma once
// Image files built in the tests from ARGB pixels (rows top first): the fixtures of the image readers, the
// texture loader and the fuzz corpora.

#include <cstdint>
#include <string>
#include <vector>

using tBytes = std::vector<uint8_t>;

// BMP of 24 bits, or 32 bits either plain (the fourth byte is not alpha) or with a version-5 header whose
// masks carry alpha. Rows bottom first unless topDown.
tBytes MakeBmp(uint32_t width, uint32_t height, const std::vector<uint32_t>& argb, uint32_t bits,
               bool alphaMasks = false, bool topDown = false);
// BMP of 8 bits with a palette (indices per pixel), optionally run-length compressed.
tBytes MakePaletteBmp(uint32_t width, uint32_t height, const std::vector<uint32_t>& palette,
                      const std::vector<uint8_t>& indices, bool rle);
// TGA: true colour of 24 or 32 bits (run-length packed when rle), rows top first when topFirst.
tBytes MakeTga(uint32_t width, uint32_t height, const std::vector<uint32_t>& argb, uint32_t bits, bool rle,
               bool topFirst);
// JPEG at the given quality (100 keeps flat colours within a step or two).
tBytes MakeJpeg(uint32_t width, uint32_t height, const std::vector<uint32_t>& argb, int quality = 100);
// PNG through the image layer.
tBytes MakePng(uint32_t width, uint32_t height, const std::vector<uint32_t>& argb);
// A little-endian u32 into bytes at an offset (for damaging headers).
void Poke32(tBytes& bytes, size_t offset, uint32_t value);
void Poke16(tBytes& bytes, size_t offset, uint16_t value);
// A PVR file: the 44- or 52-byte header and the pixels.
tBytes MakePvr(uint32_t width, uint32_t height, uint32_t flags, const tBytes& pixels, uint32_t headerSize = 52,
               uint32_t surfaces = 1);
