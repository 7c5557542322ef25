#pragma once
// Image files and pixel formats on the processor: recognising a file by its content, decoding PNG, JPEG,
// BMP, TGA and DDS, padding a picture to power-of-two sizes, converting between the pixel formats of
// eGpuFormat (with DXT1 and DXT3 compression), and writing DDS files. No GPU is involved and nothing is
// shared between calls, so every function may run on any thread.
//
// Pixels are stored as the GPU formats store them: rows of GetFormatPitch bytes, top row first (rows of
// 4 x 4 blocks for the compressed formats); A8R8G8B8 is B, G, R, A in memory.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gpu.h"

namespace platform {

enum class eImageFile { Unknown, Bmp, Jpeg, Png, Dds, Tga };

// The largest width or height a decoder accepts: a damaged header must not make it allocate gigabytes.
constexpr uint32_t kMaxImageSide = 8192;
// The most pixels a picture may have, decoded or padded (64 MB as A8R8G8B8): a loader keeps the decoded,
// the padded and the converted picture at once, and all of them must stay well within a few hundred MB.
constexpr uint32_t kMaxImagePixels = 4096 * 4096;
// What libjpeg may set aside for itself while decoding (whole-picture coefficients of progressive files).
constexpr long kMaxJpegDecoderMemory = 64L << 20;

struct sImageInfo {
    eImageFile file = eImageFile::Unknown;
    uint32_t width = 0;
    uint32_t height = 0;
    eGpuFormat format = eGpuFormat::Unknown; // what the file holds (A8R8G8B8 for the decoded kinds)
};

struct sImage {
    uint32_t width = 0;
    uint32_t height = 0;
    eGpuFormat format = eGpuFormat::Unknown;
    std::vector<uint8_t> pixels;

    uint32_t GetPitch() const { return GetFormatPitch(format, width); }
    uint32_t GetRows() const { return GetFormatRows(format, height); }
    // Sizes the pixels for width x height in format, all zero; false for sizes beyond kMaxImageSide or
    // kMaxImagePixels or a format without a pitch.
    bool Allocate(uint32_t w, uint32_t h, eGpuFormat f);
};

const char* GetImageFileName(eImageFile file);

// Reads the header: kind, size and stored format. False (with the reason) when the bytes are none of the
// kinds above or the header is damaged. TGA has no signature: it is taken only for a sound header whose
// image type is one TGA defines.
bool ProbeImage(const void* data, size_t size, sImageInfo& info, std::string* error = nullptr);

// Decodes a whole file. DDS files keep their stored format when it is one of eGpuFormat's; everything else
// becomes A8R8G8B8 (opaque pictures with alpha 0xFF).
bool DecodeImage(const void* data, size_t size, sImage& image, sImageInfo* info = nullptr,
                 std::string* error = nullptr);

// The picture at the top left of the smallest power-of-two size that holds it, the rest transparent black.
// Compressed pictures are padded by whole blocks.
bool PadToPowerOfTwo(const sImage& source, sImage& padded, std::string* error = nullptr);

// The same picture in another format (A8R8G8B8 in between; V8U8 stores red and green less 128).
bool ConvertImage(const sImage& source, eGpuFormat format, sImage& converted, std::string* error = nullptr);

// What a texture loader does with a file: decode, pad to powers of two, convert to the format (Unknown
// keeps the decoded one). info receives the file's own kind and size.
bool LoadImage(const void* data, size_t size, eGpuFormat format, sImage& image, sImageInfo* info = nullptr,
               std::string* error = nullptr);
// Makes room in the image's pixels for what LoadImage decodes there, where that is one buffer (pictures that
// stay A8R8G8B8, padded): the memory then comes from the calling thread, whichever thread decodes.
void ReserveForLoad(const void* data, size_t size, eGpuFormat format, sImage& image);

// Pixels of any format as 32-bit ARGB values, rows top first.
bool ImageToArgb(const sImage& image, std::vector<uint32_t>& argb, std::string* error = nullptr);
bool DecodeToArgb(eGpuFormat format, uint32_t width, uint32_t height, const uint8_t* data,
                  std::vector<uint32_t>& argb);

// A DDS file of the picture (one level).
bool WriteDds(const sImage& image, std::vector<uint8_t>& file, std::string* error = nullptr);

// A PNG file of A8R8G8B8 pixels (or of any format, converted first), for pictures a person looks at.
bool WritePng(const sImage& image, std::vector<uint8_t>& file, std::string* error = nullptr);

// DXT blocks: 16 ARGB pixels (rows of 4) to one block and back. The colour endpoints are the corners of the
// bounding box of the block's colours along the diagonal the colours follow (so a block's extremes, a
// font's white among them, stay exact), and each pixel takes the nearest palette entry. A DXT1 block with a
// pixel of alpha below 128 uses the three-colour mode, whose fourth entry is transparent black; DXT3
// chooses its colours from the pixels that are not fully transparent.
void EncodeDxt1Block(const uint32_t argb[16], uint8_t block[8]);
void EncodeDxt3Block(const uint32_t argb[16], uint8_t block[16]);
void DecodeDxt1Block(const uint8_t block[8], uint32_t argb[16]);
void DecodeDxt3Block(const uint8_t block[16], uint32_t argb[16]);

} // namespace platform
