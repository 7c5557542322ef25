/*
 * Recognises picture files by their leading bytes, decodes them into an sImage, and converts, pads
 * and writes such pictures. ProbeImage finds the kind and DecodeImage hands the bytes to the
 * matching decoder; LoadImage builds on both and pads the result to power-of-two sides.
 * Conversions between different formats go through 32-bit ARGB values, so each format needs only a
 * way to and from ARGB. Pixels lie in rows of GetPitch bytes, and for block-compressed formats
 * GetRows counts rows of 4 x 4 blocks. Failures return false and give a reason through an optional
 * string.
 */
#include "platform/image.h"

#include <algorithm>
#include <cstring>

#include "platform/image_internal.h"
#include "platform/memory.h"

namespace platform {

namespace image {
bool EncodePng(const sImage& image, std::vector<uint8_t>& file, std::string& error);
}

using namespace image;

namespace {

// A null target means the caller does not want the reason.
void SetError(std::string* out, const std::string& text) {
    if (out)
        *out = text;
}

// Doubles from 1 until v is reached: 600 gives 1024, 512 stays 512, and 0 gives 1. It holds for v
// up to 2^31, the largest power that fits.
uint32_t NextPowerOfTwo(uint32_t v) {
    uint32_t p = 1;
    while (p < v)
        p <<= 1;
    return p;
}

// Scales a channel of few bits to 0..255 with rounding, so that full stays full. For 5 bits, 16
// gives (16 * 255 + 15) / 31 = 132 and 31 gives 255.
inline uint32_t Expand(uint32_t value, uint32_t bits) {
    uint32_t max = (1u << bits) - 1;
    return (value * 255 + max / 2) / max;
}

// The way back from Expand, rounded to the nearest step: 132 at 5 bits gives (132 * 31 + 127) /
// 255 = 16, the value it came from.
inline uint32_t Reduce(uint32_t value, uint32_t bits) {
    uint32_t max = (1u << bits) - 1;
    return (value * max + 127) / 255;
}

// One uncompressed pixel as ARGB.
uint32_t ReadArgb(eGpuFormat format, const uint8_t* p) {
    // Pixels lie with their lowest byte first, so blue comes before green and red in the byte
    // formats, and 16-bit pixels are put together from p[0] and p[1].
    switch (format) {
    case eGpuFormat::A8R8G8B8:
        return Argb(p[3], p[2], p[1], p[0]);
    case eGpuFormat::X8R8G8B8:
        return Argb(0xFF, p[2], p[1], p[0]);
    case eGpuFormat::R8G8B8:
        return Argb(0xFF, p[2], p[1], p[0]);
    case eGpuFormat::R5G6B5: {
        uint32_t v = p[0] | p[1] << 8;
        return Argb(0xFF, Expand(v >> 11, 5), Expand((v >> 5) & 63, 6), Expand(v & 31, 5));
    }
    case eGpuFormat::A1R5G5B5:
    case eGpuFormat::X1R5G5B5: {
        uint32_t v = p[0] | p[1] << 8;
        // The condition is the whole "or" expression: X1R5G5B5 is opaque whatever its top bit
        // says, while A1R5G5B5 is opaque only with the bit set.
        uint32_t a = format == eGpuFormat::X1R5G5B5 || (v & 0x8000) ? 0xFF : 0;
        return Argb(a, Expand((v >> 10) & 31, 5), Expand((v >> 5) & 31, 5), Expand(v & 31, 5));
    }
    case eGpuFormat::A4R4G4B4: {
        uint32_t v = p[0] | p[1] << 8;
        return Argb(Expand(v >> 12, 4), Expand((v >> 8) & 15, 4), Expand((v >> 4) & 15, 4), Expand(v & 15, 4));
    }
    case eGpuFormat::V8U8:
        // The two signed bytes are shifted into 0..255 as red and green: 0 becomes 128 and 0xFF,
        // which is -1, becomes 127. Blue and alpha are constant.
        return Argb(0xFF, (p[0] + 128) & 0xFF, (p[1] + 128) & 0xFF, 0xFF);
    // Block-compressed formats have no single pixel to read; ImageToArgb decodes those by the
    // block before it would come here.
    default:
        return 0;
    }
}

// Writes one ARGB value as a pixel of an uncompressed format, undoing ReadArgb as far as the
// format's bits allow. Formats without alpha lose it, and a format not handled here leaves the
// bytes untouched.
void WriteArgb(eGpuFormat format, uint32_t argb, uint8_t* p) {
    uint32_t a = argb >> 24, r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
    uint32_t v = 0;
    switch (format) {
    case eGpuFormat::A8R8G8B8:
        StoreArgb(p, argb);
        return;
    case eGpuFormat::X8R8G8B8:
        StoreArgb(p, argb | 0xFF000000u);
        return;
    case eGpuFormat::R8G8B8:
        p[0] = static_cast<uint8_t>(b);
        p[1] = static_cast<uint8_t>(g);
        p[2] = static_cast<uint8_t>(r);
        return;
    case eGpuFormat::R5G6B5:
        v = Reduce(r, 5) << 11 | Reduce(g, 6) << 5 | Reduce(b, 5);
        break;
    case eGpuFormat::A1R5G5B5:
    case eGpuFormat::X1R5G5B5:
        // One bit of alpha is cut at the middle: 127 becomes clear and 128 opaque. X1R5G5B5 has
        // its spare bit set in each pixel.
        v = (format == eGpuFormat::X1R5G5B5 || a >= 128 ? 0x8000u : 0u) | Reduce(r, 5) << 10 | Reduce(g, 5) << 5 |
            Reduce(b, 5);
        break;
    case eGpuFormat::A4R4G4B4:
        v = Reduce(a, 4) << 12 | Reduce(r, 4) << 8 | Reduce(g, 4) << 4 | Reduce(b, 4);
        break;
    case eGpuFormat::V8U8:
        // Undoes the shift made on reading: red 128 is stored as 0 and 127 as 0xFF. Blue and alpha
        // are dropped.
        v = ((r - 128) & 0xFF) | ((g - 128) & 0xFF) << 8;
        break;
    default:
        return;
    }
    // The 16-bit formats meet here and are stored low byte first, whatever the machine's byte
    // order.
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

// Block-compressed formats count as storable, so code that walks single pixels must test for them
// separately.
bool IsStorable(eGpuFormat format) {
    return format != eGpuFormat::Unknown && format != eGpuFormat::D24S8;
}

} // namespace

bool sImage::Allocate(uint32_t w, uint32_t h, eGpuFormat f) {
    // The product is taken in 64 bits so that two large sides cannot wrap round and pass the pixel
    // bound. A refused request leaves the image as it was.
    if (w == 0 || h == 0 || w > kMaxImageSide || h > kMaxImageSide || uint64_t(w) * h > kMaxImagePixels ||
        !IsStorable(f))
        return false;
    width = w;
    height = h;
    format = f;
    // The decoders write every byte: the pages (with any room a caller reserved for padding) are made
    // present at once, so the clearing and the decoding touch no fresh page one by one.
    const size_t bytes = static_cast<size_t>(GetPitch()) * GetRows();
    // Clearing keeps the capacity, so when the caller reserved more than is needed here, reserve
    // does nothing and the later padding finds its room still there.
    pixels.clear();
    pixels.reserve(bytes);
    PrepareForWriting(pixels.data(), pixels.capacity());
    // Stays within the capacity just prepared, so the buffer does not move.
    pixels.assign(bytes, 0);
    return true;
}

const char* GetImageFileName(eImageFile file) {
    switch (file) {
    case eImageFile::Bmp:
        return "BMP";
    case eImageFile::Jpeg:
        return "JPEG";
    case eImageFile::Png:
        return "PNG";
    case eImageFile::Dds:
        return "DDS";
    case eImageFile::Tga:
        return "TGA";
    case eImageFile::Unknown:
        break;
    }
    return "unknown";
}

namespace {

// The kind by its signature; TGA, which has none, last.
eImageFile Recognise(const uint8_t* data, size_t size) {
    // Each length test stands before the byte tests, so a short file is not read past its end. PNG
    // asks for 8 bytes, the length of its full signature, although four are compared.
    if (size >= 8 && data[0] == 0x89 && data[1] == 'P' && data[2] == 'N' && data[3] == 'G')
        return eImageFile::Png;
    if (size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF)
        return eImageFile::Jpeg;
    if (size >= 2 && data[0] == 'B' && data[1] == 'M')
        return eImageFile::Bmp;
    if (size >= 4 && std::memcmp(data, "DDS ", 4) == 0)
        return eImageFile::Dds;
    return eImageFile::Tga;
}

} // namespace

bool ProbeImage(const void* data, size_t size, sImageInfo& info, std::string* error) {
    info = sImageInfo();
    const auto* bytes = static_cast<const uint8_t*>(data);
    std::string reason;
    bool ok = false;
    if (!bytes || size == 0) {
        reason = "no bytes";
    } else {
        switch (Recognise(bytes, size)) {
        case eImageFile::Png:
            ok = ProbePng(bytes, size, info, reason);
            break;
        case eImageFile::Jpeg:
            ok = ProbeJpeg(bytes, size, info, reason);
            break;
        case eImageFile::Bmp:
            ok = ProbeBmp(bytes, size, info, reason);
            break;
        case eImageFile::Dds:
            ok = ProbeDds(bytes, size, info, reason);
            break;
        default:
            ok = ProbeTga(bytes, size, info, reason);
            // TGA is also where unrecognised data ends up, so its reason alone would mislead for a
            // file that is no picture at all.
            if (!ok)
                reason = "not an image file of a kind this reader knows (BMP, JPEG, PNG, DDS, TGA): " + reason;
            break;
        }
    }
    if (!ok) {
        // A probe may have filled in some fields before it failed; the caller gets an empty
        // description instead.
        info = sImageInfo();
        SetError(error, reason);
    }
    return ok;
}

bool DecodeImage(const void* data, size_t size, sImage& image, sImageInfo* info, std::string* error) {
    // Emptied but keeping its memory: a caller may have made room for the padded picture (LoadImage).
    image.width = image.height = 0;
    image.format = eGpuFormat::Unknown;
    image.pixels.clear();
    sImageInfo probed;
    // Gives the kind to decode by. On failure the error is already set and the image stays empty.
    if (!ProbeImage(data, size, probed, error))
        return false;
    const auto* bytes = static_cast<const uint8_t*>(data);
    std::string reason;
    bool ok = false;
    switch (probed.file) {
    case eImageFile::Png:
        ok = DecodePng(bytes, size, image, reason);
        break;
    case eImageFile::Jpeg:
        ok = DecodeJpeg(bytes, size, image, reason);
        break;
    case eImageFile::Bmp:
        ok = DecodeBmp(bytes, size, image, reason);
        break;
    case eImageFile::Dds:
        ok = DecodeDds(bytes, size, image, reason);
        break;
    case eImageFile::Tga:
        ok = DecodeTga(bytes, size, image, reason);
        break;
    case eImageFile::Unknown:
        break;
    }
    if (!ok) {
        // A decoder may stop with part of the picture written, so the whole image is reset and no
        // partial picture reaches the caller.
        image = sImage();
        SetError(error, reason);
        return false;
    }
    // Written only after decoding has succeeded; on failure the caller's info is left alone.
    if (info)
        *info = probed;
    return true;
}

namespace {

// What lies around a padded picture: transparent black. For DXT1 that is both colours 0 (the three-colour
// mode) and every index 3; `bytes` covers whole blocks there.
void FillPadding(uint8_t* at, size_t bytes, eGpuFormat format) {
    // Zero bytes are transparent in DXT3 as well, because it stores an alpha value for each pixel.
    // DXT1 has none and needs the special blocks below.
    if (format != eGpuFormat::Dxt1) {
        std::memset(at, 0, bytes);
        return;
    }
    for (size_t i = 0; i + 8 <= bytes; i += 8) {
        std::memset(at + i, 0, 4);
        std::memset(at + i + 4, 0xFF, 4);
    }
}

// The padded size, or false (with the reason) when it passes the decoders' bound: 4097 pixels across
// become 8192.
bool PaddedSize(const sImage& image, uint32_t& width, uint32_t& height, std::string* error) {
    width = NextPowerOfTwo(image.width);
    height = NextPowerOfTwo(image.height);
    // The sides are filled in even when the size is refused, since the message names them.
    if (uint64_t(width) * height <= kMaxImagePixels && width <= kMaxImageSide && height <= kMaxImageSide)
        return true;
    SetError(error, "picture of " + std::to_string(image.width) + " x " + std::to_string(image.height) +
                        " padded to " + std::to_string(width) + " x " + std::to_string(height) + " is larger than " +
                        std::to_string(kMaxImagePixels) + " pixels");
    return false;
}

// Pads the picture where it lies: its buffer grows to the padded size (in place when it had the room), the
// rows move from the last to the first to their padded pitch, and only what the picture does not cover is
// filled. Nothing is cleared first or copied twice.
bool PadInPlace(sImage& image, std::string* error) {
    uint32_t width = 0, height = 0;
    if (!PaddedSize(image, width, height, error))
        return false;
    if (width == image.width && height == image.height)
        return true;
    // Pitch and row count belong to the old size, so they are taken before anything changes. In a
    // compressed picture they count blocks: a 6 x 6 DXT1 picture already has 2 x 2 blocks, so
    // padding it to 8 x 8 moves and fills nothing, and its edge blocks keep the pixels they held.
    const size_t pitch = image.GetPitch(), rows = image.GetRows();
    if (!IsStorable(image.format) || pitch == 0 || image.pixels.size() < pitch * rows) {
        SetError(error, "picture cannot be padded");
        return false;
    }
    const size_t paddedPitch = GetFormatPitch(image.format, width), paddedRows = GetFormatRows(image.format, height);
    // Bytes already there keep their place at the front of the buffer, still at the old pitch, for
    // the loop below to spread out.
    image.pixels.resize(paddedPitch * paddedRows);
    uint8_t* pixels = image.pixels.data();
    // A row's new place is never before its old one, so going forward would overwrite rows not yet
    // moved. With 3 x 2 pixels of 4 bytes the pitch grows from 12 to 16: row 1 moves from 12..23
    // to 16..27 and 28..31 are filled, then row 0 stays and 12..15 are filled. The old and new
    // ranges overlap, hence memmove.
    for (size_t row = rows; row-- > 0;) {
        if (row > 0)
            std::memmove(pixels + row * paddedPitch, pixels + row * pitch, pitch);
        FillPadding(pixels + row * paddedPitch + pitch, paddedPitch - pitch, image.format);
    }
    // The rows below the picture, which the loop did not reach; there are none when the height was
    // already a power of two.
    FillPadding(pixels + rows * paddedPitch, (paddedRows - rows) * paddedPitch, image.format);
    image.width = width;
    image.height = height;
    return true;
}

} // namespace

// Works on a local copy, so padded is unchanged on failure and may be the same object as source.
bool PadToPowerOfTwo(const sImage& source, sImage& padded, std::string* error) {
    uint32_t width = 0, height = 0;
    if (!PaddedSize(source, width, height, error))
        return false;
    if (width == source.width && height == source.height) {
        padded = source;
        return true;
    }
    if (!IsStorable(source.format) || source.pixels.size() < size_t(source.GetPitch()) * source.GetRows()) {
        SetError(error, "picture cannot be padded");
        return false;
    }
    sImage out;
    out.width = source.width;
    out.height = source.height;
    out.format = source.format;
    // Reserves the padded size before copying the smaller picture in, so PadInPlace can grow the
    // buffer without moving it.
    out.pixels.reserve(size_t(GetFormatPitch(source.format, width)) * GetFormatRows(source.format, height));
    out.pixels.assign(source.pixels.begin(), source.pixels.begin() + size_t(source.GetPitch()) * source.GetRows());
    if (!PadInPlace(out, error))
        return false;
    padded = std::move(out);
    return true;
}

// Gives one 0xAARRGGBB value for each pixel, in rows of exactly width values with no gaps. After a
// failure argb is empty.
bool ImageToArgb(const sImage& image, std::vector<uint32_t>& argb, std::string* error) {
    argb.clear();
    if (!IsStorable(image.format) || image.pixels.size() < size_t(image.GetPitch()) * image.GetRows()) {
        SetError(error, "picture without pixels");
        return false;
    }
    argb.assign(size_t(image.width) * image.height, 0);
    if (IsCompressedFormat(image.format)) {
        bool dxt1 = image.format == eGpuFormat::Dxt1;
        uint32_t blockBytes = dxt1 ? 8 : 16;
        for (uint32_t by = 0; by < image.GetRows(); ++by) {
            for (uint32_t bx = 0; bx < (image.width + 3) / 4; ++bx) {
                const uint8_t* block = image.pixels.data() + size_t(by) * image.GetPitch() + size_t(bx) * blockBytes;
                uint32_t pixels[16];
                if (dxt1)
                    DecodeDxt1Block(block, pixels);
                else
                    DecodeDxt3Block(block, pixels);
                for (uint32_t i = 0; i < 16; ++i) {
                    uint32_t x = bx * 4 + i % 4, y = by * 4 + i / 4;
                    // Blocks always hold 4 x 4 pixels, so the last ones may reach past the
                    // picture. At a width of 6 the second block covers columns 4 to 7, and columns
                    // 6 and 7 are dropped.
                    if (x < image.width && y < image.height)
                        argb[size_t(y) * image.width + x] = pixels[i];
                }
            }
        }
        return true;
    }
    // The pitch of a row one pixel wide is the size of a pixel, which holds as long as
    // GetFormatPitch adds no alignment to rows.
    uint32_t bytes = GetFormatPitch(image.format, 1);
    for (uint32_t y = 0; y < image.height; ++y) {
        const uint8_t* row = image.pixels.data() + size_t(y) * image.GetPitch();
        uint32_t* out = argb.data() + size_t(y) * image.width;
        if (image.format == eGpuFormat::A8R8G8B8) {
            std::memcpy(out, row, size_t(image.width) * 4); // the same bytes on a little-endian machine
            continue;
        }
        for (uint32_t x = 0; x < image.width; ++x)
            out[x] = ReadArgb(image.format, row + x * bytes);
    }
    return true;
}

bool DecodeToArgb(eGpuFormat format, uint32_t width, uint32_t height, const uint8_t* data,
                  std::vector<uint32_t>& argb) {
    sImage image;
    // Allocate checks the size and format and sets how many bytes are copied: data must hold the
    // format's pitch times its rows.
    if (!data || !image.Allocate(width, height, format)) {
        argb.clear();
        return false;
    }
    std::memcpy(image.pixels.data(), data, image.pixels.size());
    return ImageToArgb(image, argb);
}

bool ConvertImage(const sImage& source, eGpuFormat format, sImage& converted, std::string* error) {
    if (format == source.format) {
        converted = source;
        return true;
    }
    // A8R8G8B8 pixels are read where they are; everything else goes through ARGB values first.
    std::vector<uint32_t> decoded;
    const uint8_t* argbBytes = source.pixels.data();
    // An A8R8G8B8 source with too few bytes takes this path as well, so that ImageToArgb refuses
    // it with a reason before any pixel is read.
    if (source.format != eGpuFormat::A8R8G8B8 ||
        source.pixels.size() < size_t(source.GetPitch()) * source.GetRows()) {
        if (!ImageToArgb(source, decoded, error))
            return false;
        argbBytes = reinterpret_cast<const uint8_t*>(decoded.data());
    }
    // Both possible sources are rows of width * 4 bytes without gaps, so one formula finds a pixel
    // in either. The copy avoids reading a 32-bit value through a byte pointer.
    auto pixel = [&](uint32_t x, uint32_t y) {
        uint32_t v;
        std::memcpy(&v, argbBytes + (size_t(y) * source.width + x) * 4, 4);
        return v;
    };
    // The source may still be read until the last pixel is written, so the result is built apart
    // and moved out at the end; converted may therefore be the source itself.
    sImage out;
    if (!out.Allocate(source.width, source.height, format)) {
        SetError(error, "picture cannot be converted to that format");
        return false;
    }
    if (IsCompressedFormat(format)) {
        bool dxt1 = format == eGpuFormat::Dxt1;
        uint32_t blockBytes = dxt1 ? 8 : 16;
        uint32_t blocksWide = (out.width + 3) / 4;
        for (uint32_t by = 0; by < out.GetRows(); ++by) {
            uint8_t* block = out.pixels.data() + size_t(by) * out.GetPitch();
            for (uint32_t bx = 0; bx < blocksWide; ++bx, block += blockBytes) {
                uint32_t pixels[16];
                // A block wholly inside the picture is copied four pixels at a time. In a 6 x 6
                // picture only the first block qualifies; the one to its right reads columns 4, 5,
                // 5, 5.
                if (bx * 4 + 4 <= out.width && by * 4 + 4 <= out.height) {
                    for (uint32_t row = 0; row < 4; ++row)
                        std::memcpy(pixels + 4 * row, argbBytes + ((size_t(by) * 4 + row) * out.width + bx * 4) * 4,
                                    16);
                } else {
                    // Pixels past the picture's edge repeat the last ones inside it.
                    for (uint32_t i = 0; i < 16; ++i)
                        pixels[i] = pixel(std::min(bx * 4 + i % 4, out.width - 1), std::min(by * 4 + i / 4, out.height - 1));
                }
                if (dxt1)
                    EncodeDxt1Block(pixels, block);
                else
                    EncodeDxt3Block(pixels, block);
            }
        }
    } else {
        uint32_t bytes = GetFormatPitch(format, 1);
        for (uint32_t y = 0; y < out.height; ++y) {
            uint8_t* row = out.pixels.data() + size_t(y) * out.GetPitch();
            for (uint32_t x = 0; x < out.width; ++x)
                WriteArgb(format, pixel(x, y), row + x * bytes);
        }
    }
    converted = std::move(out);
    return true;
}

// Only prepares memory: if the probe fails or the padded size is too large, nothing is reserved
// and nothing is reported, and LoadImage meets the same problem in a later step that gives the
// reason.
void ReserveForLoad(const void* data, size_t size, eGpuFormat format, sImage& image) {
    // A picture decoded as A8R8G8B8 and kept so is decoded into a buffer with room for its padded size,
    // which it is then padded in: one buffer from the decoder to the texture.
    sImageInfo probed;
    if (ProbeImage(data, size, probed) && probed.format == eGpuFormat::A8R8G8B8 &&
        (format == eGpuFormat::Unknown || format == eGpuFormat::A8R8G8B8)) {
        // Carries just the size and format, since PaddedSize reads no pixels.
        sImage header;
        header.width = probed.width;
        header.height = probed.height;
        header.format = probed.format;
        uint32_t width = 0, height = 0;
        if (PaddedSize(header, width, height, nullptr))
            image.pixels.reserve(size_t(GetFormatPitch(probed.format, width)) * GetFormatRows(probed.format, height));
    }
}

// Decodes a file, pads it to power-of-two sides and delivers it in the format asked for, with
// Unknown keeping the decoder's format. The padding is added before any final conversion, so a
// compressed target is encoded with its padding already in place.
bool LoadImage(const void* data, size_t size, eGpuFormat format, sImage& image, sImageInfo* info,
               std::string* error) {
    // The room a caller made in the image is where the picture goes.
    sImage decoded;
    decoded.pixels.swap(image.pixels);
    ReserveForLoad(data, size, format, decoded);
    if (!DecodeImage(data, size, decoded, info, error))
        return false;
    eGpuFormat target = format == eGpuFormat::Unknown ? decoded.format : format;
    // Padding is zero bytes, which are transparent only where the format has alpha. An R8G8B8
    // picture wanted as A8R8G8B8 is therefore converted first; padded first, its border would be
    // read back as opaque black.
    if (decoded.format != target && decoded.format != eGpuFormat::A8R8G8B8) {
        sImage argb;
        if (!ConvertImage(decoded, eGpuFormat::A8R8G8B8, argb, error))
            return false;
        decoded = std::move(argb);
    }
    if (!PadInPlace(decoded, error))
        return false;
    if (decoded.format == target) {
        image = std::move(decoded);
        return true;
    }
    return ConvertImage(decoded, target, image, error);
}

// ---- Writing ----

namespace {

// Appends the lowest byte first, as DDS files need, whatever the machine's byte order: 124 becomes
// 7C 00 00 00.
void Put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

} // namespace

bool WriteDds(const sImage& image, std::vector<uint8_t>& file, std::string* error) {
    struct sLayout {
        eGpuFormat format;
        uint32_t flags, fourCc, bits, r, g, b, a;
    };
    constexpr uint32_t kRgb = 0x40, kAlphaPixels = 0x1, kFourCc = 0x4, kBump = 0x80000;
    // One row for each format that can be written, with the masks saying where each channel lies
    // in a pixel. For V8U8 the red and green masks mark its two signed bytes. Compressed formats
    // are named by their code and have no masks.
    static const sLayout kLayouts[] = {
        {eGpuFormat::A8R8G8B8, kRgb | kAlphaPixels, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000},
        {eGpuFormat::X8R8G8B8, kRgb, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0},
        {eGpuFormat::R8G8B8, kRgb, 0, 24, 0xFF0000, 0xFF00, 0xFF, 0},
        {eGpuFormat::R5G6B5, kRgb, 0, 16, 0xF800, 0x7E0, 0x1F, 0},
        {eGpuFormat::A1R5G5B5, kRgb | kAlphaPixels, 0, 16, 0x7C00, 0x3E0, 0x1F, 0x8000},
        {eGpuFormat::X1R5G5B5, kRgb, 0, 16, 0x7C00, 0x3E0, 0x1F, 0},
        {eGpuFormat::A4R4G4B4, kRgb | kAlphaPixels, 0, 16, 0xF00, 0xF0, 0xF, 0xF000},
        {eGpuFormat::V8U8, kBump, 0, 16, 0xFF, 0xFF00, 0, 0},
        {eGpuFormat::Dxt1, kFourCc, 0x31545844, 0, 0, 0, 0, 0}, // "DXT1"
        {eGpuFormat::Dxt3, kFourCc, 0x33545844, 0, 0, 0, 0, 0}, // "DXT3"
    };
    const sLayout* layout = nullptr;
    for (const sLayout& l : kLayouts)
        if (l.format == image.format)
            layout = &l;
    size_t bytes = size_t(image.GetPitch()) * image.GetRows();
    // A format without a row in the table leaves layout null. All checks come before file is
    // cleared, so a refused picture leaves the caller's bytes alone.
    if (!layout || image.width == 0 || image.height == 0 || image.pixels.size() < bytes) {
        SetError(error, "picture cannot be written as DDS");
        return false;
    }
    bool compressed = IsCompressedFormat(image.format);
    constexpr uint32_t kCaps = 0x1, kHeight = 0x2, kWidth = 0x4, kPitch = 0x8, kPixelFormat = 0x1000,
                       kLinearSize = 0x80000;
    file.clear();
    // The 4-byte mark and the 124-byte header make 128 bytes, followed by the pixels of a single
    // level.
    file.reserve(128 + bytes);
    Put32(file, 0x20534444); // "DDS "
    Put32(file, 124);
    Put32(file, kCaps | kHeight | kWidth | kPixelFormat | (compressed ? kLinearSize : kPitch));
    Put32(file, image.height);
    Put32(file, image.width);
    // The meaning follows the flag written above: the size of all the blocks for a compressed
    // picture, the bytes of one row otherwise.
    Put32(file, compressed ? static_cast<uint32_t>(bytes) : image.GetPitch());
    Put32(file, 0); // depth
    Put32(file, 0); // mip-map count
    // Reserved words. Their number matters, because a reader finds the pixel format by its fixed
    // offset.
    for (int i = 0; i < 11; ++i)
        Put32(file, 0);
    // Size of the pixel format part, counting this word: eight words of 4 bytes, ending with the
    // alpha mask.
    Put32(file, 32);
    Put32(file, layout->flags);
    Put32(file, layout->fourCc);
    Put32(file, layout->bits);
    Put32(file, layout->r);
    Put32(file, layout->g);
    Put32(file, layout->b);
    Put32(file, layout->a);
    Put32(file, 0x1000); // a texture
    for (int i = 0; i < 4; ++i)
        Put32(file, 0);
    // Only pitch times rows bytes are written, even when the buffer holds more.
    file.insert(file.end(), image.pixels.begin(), image.pixels.begin() + static_cast<std::ptrdiff_t>(bytes));
    return true;
}

bool WritePng(const sImage& image, std::vector<uint8_t>& file, std::string* error) {
    std::string reason;
    if (image.format != eGpuFormat::A8R8G8B8) {
        sImage argb;
        if (!ConvertImage(image, eGpuFormat::A8R8G8B8, argb, error))
            return false;
        // Recurses once at most, because the converted picture is A8R8G8B8 and skips this branch.
        return WritePng(argb, file, error);
    }
    // Comparing with height and not GetRows is enough, since the picture is known to be
    // uncompressed by now.
    if (image.width == 0 || image.height == 0 || image.pixels.size() < size_t(image.GetPitch()) * image.height) {
        SetError(error, "picture without pixels");
        return false;
    }
    if (!EncodePng(image, file, reason)) {
        SetError(error, reason);
        return false;
    }
    return true;
}

} // namespace platform
