// The image files read without a library: BMP, TGA and DDS. Every length is checked against the bytes
// before anything is allocated or copied.
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/image_internal.h"

namespace platform::image {

// Finds where the channel's bits start and the largest value they can hold, which Read later
// divides by. Mask 0x7E0 gives shift 5 and max 63.
sMaskChannel::sMaskChannel(uint32_t m) : mask(m) {
    // A zero mask has no set bit for the loop below to find. It leaves max at 0, and Read tests
    // the mask before it divides.
    if (!mask)
        return;
    while (!((mask >> shift) & 1))
        ++shift;
    max = mask >> shift;
}

// Refuses empty and oversized pictures. Each header reader here calls it, so decoders may rely on
// both sides being at least 1 and within the limits when they compute strides, row flips and
// buffer sizes.
bool CheckSize(uint32_t width, uint32_t height, std::string& error) {
    if (width == 0 || height == 0) {
        error = "empty picture";
        return false;
    }
    if (width > kMaxImageSide || height > kMaxImageSide) {
        error = "picture of " + std::to_string(width) + " x " + std::to_string(height) + " is larger than " +
                std::to_string(kMaxImageSide) + " a side";
        return false;
    }
    // The product is taken in 64 bits so that it cannot wrap before it is compared.
    if (uint64_t(width) * height > kMaxImagePixels) {
        error = "picture of " + std::to_string(width) + " x " + std::to_string(height) + " is larger than " +
                std::to_string(kMaxImagePixels) + " pixels";
        return false;
    }
    return true;
}

// ---- BMP ----

namespace {

enum eBmpCompression : uint32_t { kBiRgb = 0, kBiRle8 = 1, kBiRle4 = 2, kBiBitfields = 3, kBiAlphaBitfields = 6 };

// Header fields in normalised form: once ReadBmpHeader succeeds, width and height are positive and
// within the size limits, and the sign of the stored height survives only as topDown.
struct sBmpHeader {
    uint32_t dataOffset = 0;
    uint32_t headerSize = 0;
    int32_t width = 0, height = 0;
    uint32_t bpp = 0, compression = 0, colorsUsed = 0;
    uint32_t masks[4] = {0, 0, 0, 0}; // red, green, blue, alpha
    bool topDown = false;
    size_t paletteOffset = 0;
    uint32_t paletteEntrySize = 4;
};

// Reads the fields in file order and tests the reader once afterwards, since reads past the end
// yield 0 and leave a lasting failure. The checks that follow settle size, depth and compression,
// so DecodeBmp only has to check the palette and the pixel bytes.
bool ReadBmpHeader(const uint8_t* data, size_t size, sBmpHeader& h, std::string& error) {
    cByteReader r(data, size);
    if (r.U8() != 'B' || r.U8() != 'M') {
        error = "no BMP signature";
        return false;
    }
    r.Skip(8);
    h.dataOffset = r.U32();
    h.headerSize = r.U32();
    // The oldest header form has 16-bit sides, no compression field and palette entries of three
    // bytes instead of four. Its colorsUsed stays 0, so the palette gets its full length from the
    // bit depth.
    if (h.headerSize == 12) {
        h.width = r.U16();
        h.height = static_cast<int16_t>(r.U16());
        r.U16();
        h.bpp = r.U16();
        h.paletteEntrySize = 3;
    } else if (h.headerSize >= 40 && h.headerSize <= 124) {
        h.width = static_cast<int32_t>(r.U32());
        h.height = static_cast<int32_t>(r.U32());
        r.U16();
        h.bpp = r.U16();
        h.compression = r.U32();
        r.Skip(12);
        h.colorsUsed = r.U32();
        r.U32();
        // From 52 bytes on the masks are part of the header itself, and from 56 bytes an alpha
        // mask comes with them. They are read whatever the compression is; DecodeBmp puts the
        // fixed colour masks in their place for plain 16- and 32-bit pictures.
        if (h.headerSize >= 52) {
            for (int i = 0; i < (h.headerSize >= 56 ? 4 : 3); ++i)
                h.masks[i] = r.U32();
        } else if (h.compression == kBiBitfields || h.compression == kBiAlphaBitfields) {
            // A plain info header: the masks follow it.
            for (int i = 0; i < (h.compression == kBiAlphaBitfields ? 4 : 3); ++i)
                h.masks[i] = r.U32();
        }
    } else {
        error = "BMP header of " + std::to_string(h.headerSize) + " bytes";
        return false;
    }
    if (!r.Ok()) {
        error = "BMP header cut short";
        return false;
    }
    // The palette follows the 14-byte file header and the info header: with a 40-byte info header
    // it starts at byte 54.
    h.paletteOffset = 14 + h.headerSize;
    if (h.headerSize == 40 && (h.compression == kBiBitfields || h.compression == kBiAlphaBitfields))
        h.paletteOffset += h.compression == kBiAlphaBitfields ? 16 : 12;
    if (h.height < 0) {
        // The lowest 32-bit value has no positive counterpart, so negating it below would
        // overflow.
        if (h.height == INT32_MIN) {
            error = "BMP height out of range";
            return false;
        }
        h.topDown = true;
        h.height = -h.height;
    }
    if (h.width <= 0) {
        error = "BMP width out of range";
        return false;
    }
    if (!CheckSize(static_cast<uint32_t>(h.width), static_cast<uint32_t>(h.height), error))
        return false;
    switch (h.bpp) {
    case 1:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32:
        break;
    default:
        error = "BMP of " + std::to_string(h.bpp) + " bits a pixel";
        return false;
    }
    // Run-length data is tied to one depth for each kind. Top-down pictures are refused with it,
    // which lets DecodeBmp flip expanded rows without looking at topDown.
    bool rle = h.compression == kBiRle8 || h.compression == kBiRle4;
    if ((h.compression == kBiRle8 && h.bpp != 8) || (h.compression == kBiRle4 && h.bpp != 4) ||
        (rle && h.topDown)) {
        error = "BMP run-length compression does not match the picture";
        return false;
    }
    // A two-byte run fills at most 255 pixels: runs far too few for the picture are a damaged header, refused
    // before the picture's memory is taken (a small picture may leave the rest to its end markers).
    uint64_t pixels = uint64_t(h.width) * uint64_t(h.height);
    // At 128 pixels a byte, a picture of 1000 x 1000 needs at least 7813 bytes from dataOffset on.
    // Testing dataOffset against size first keeps the subtraction from wrapping.
    if (rle && pixels > 65536 && (h.dataOffset >= size || pixels > uint64_t(size - h.dataOffset) * 128)) {
        error = "BMP run-length data too short for a picture of " + std::to_string(h.width) + " x " +
                std::to_string(h.height);
        return false;
    }
    if (h.compression != kBiRgb && !rle && h.compression != kBiBitfields && h.compression != kBiAlphaBitfields) {
        error = "BMP compression " + std::to_string(h.compression);
        return false;
    }
    if ((h.compression == kBiBitfields || h.compression == kBiAlphaBitfields) && h.bpp != 16 && h.bpp != 32) {
        error = "BMP bit masks with " + std::to_string(h.bpp) + " bits a pixel";
        return false;
    }
    return true;
}

// Run-length pixels (8 or 4 bits) into palette indices, rows bottom first as stored.
bool ExpandRle(const uint8_t* data, size_t size, const sBmpHeader& h, std::vector<uint8_t>& indices,
               std::string& error) {
    uint32_t width = static_cast<uint32_t>(h.width), height = static_cast<uint32_t>(h.height);
    // Index 0 fills the picture first, so pixels that the stream jumps over or never reaches take
    // the first palette colour.
    indices.assign(static_cast<size_t>(width) * height, 0);
    cByteReader r(data, size);
    if (!r.Seek(h.dataOffset)) {
        error = "BMP pixels past the end of the file";
        return false;
    }
    bool four = h.compression == kBiRle4;
    uint32_t x = 0, y = 0;
    // Pixels outside the picture are dropped, but x still advances: an overlong run is cut at the
    // right edge and does not spill into the next row. Only the end-of-line code sets x back to 0.
    auto put = [&](uint8_t index) {
        if (x < width && y < height)
            indices[static_cast<size_t>(y) * width + x] = index;
        ++x;
    };
    while (r.Has(2)) {
        uint8_t count = r.U8(), value = r.U8();
        // A nonzero count repeats the value. With 4 bits the two halves alternate, high half
        // first: count 5 with value 0x3A gives 3, A, 3, A, 3.
        if (count > 0) {
            for (uint32_t i = 0; i < count; ++i)
                put(four ? static_cast<uint8_t>(i & 1 ? value & 15 : value >> 4) : value);
            continue;
        }
        if (value == 0) { // end of line
            x = 0;
            ++y;
        } else if (value == 1) { // end of picture
            return true;
        } else if (value == 2) { // move
            // The move is relative to the current position, so x is kept and not reset as it is at
            // the end of a line.
            x += r.U8();
            y += r.U8();
        } else { // a literal run, padded to a whole word
            // Two 4-bit pixels share a byte, so a literal run of 5 takes 3 bytes, and the skip
            // below passes 4 to stay on a word boundary.
            uint32_t bytes = four ? (value + 1u) / 2 : value;
            if (!r.Has(bytes))
                break;
            const uint8_t* run = r.Here();
            for (uint32_t i = 0; i < value; ++i)
                put(four ? static_cast<uint8_t>(i & 1 ? run[i / 2] & 15 : run[i / 2] >> 4) : run[i]);
            r.Skip(bytes + (bytes & 1));
        }
        // y may equal height, as an end-of-line code after the last row leaves it there before the
        // end marker. Beyond that nothing more can land in the picture.
        if (y > height)
            break;
    }
    // Pictures whose end marker is missing keep what was decoded.
    return true;
}

} // namespace

// Reads the header only, so success does not promise that the palette or the pixels are present.
// The format is the one DecodeBmp allocates for every depth.
bool ProbeBmp(const uint8_t* data, size_t size, sImageInfo& info, std::string& error) {
    sBmpHeader h;
    if (!ReadBmpHeader(data, size, h, error))
        return false;
    info.file = eImageFile::Bmp;
    info.width = static_cast<uint32_t>(h.width);
    info.height = static_cast<uint32_t>(h.height);
    info.format = eGpuFormat::A8R8G8B8;
    return true;
}

// Loads the palette, checks or expands the pixel data, and only then allocates the image. Rows are
// written top first whatever their order in the file.
bool DecodeBmp(const uint8_t* data, size_t size, sImage& image, std::string& error) {
    sBmpHeader h;
    if (!ReadBmpHeader(data, size, h, error))
        return false;
    uint32_t width = static_cast<uint32_t>(h.width), height = static_cast<uint32_t>(h.height);
    // Entries the file does not supply stay 0, so an index beyond the palette gives a transparent
    // black pixel and never reads outside the array.
    uint32_t palette[256] = {};
    if (h.bpp <= 8) {
        // A count of 0 stands for the full palette of the depth, 16 entries at 4 bits. Larger
        // counts are cut to 256, the size of the array.
        uint32_t entries = h.colorsUsed ? std::min<uint32_t>(h.colorsUsed, 256) : 1u << h.bpp;
        cByteReader r(data, size);
        if (!r.Seek(h.paletteOffset) || !r.Has(static_cast<size_t>(entries) * h.paletteEntrySize)) {
            error = "BMP palette past the end of the file";
            return false;
        }
        for (uint32_t i = 0; i < entries; ++i) {
            const uint8_t* p = r.Here() + static_cast<size_t>(i) * h.paletteEntrySize;
            palette[i] = Argb(0xFF, p[2], p[1], p[0]);
        }
    }
    std::vector<uint8_t> rle;
    // Stored rows are padded to a multiple of 4 bytes: 5 pixels of 24 bits are 120 bits, which
    // gives (120 + 31) / 32 * 4 = 16 bytes.
    size_t stride = (static_cast<size_t>(width) * h.bpp + 31) / 32 * 4;
    if (h.compression == kBiRle8 || h.compression == kBiRle4) {
        if (!ExpandRle(data, size, h, rle, error))
            return false;
    } else if (h.dataOffset > size || stride * height > size - h.dataOffset) {
        error = "BMP pixels past the end of the file";
        return false;
    }
    uint32_t masks[4] = {h.masks[0], h.masks[1], h.masks[2], h.masks[3]};
    // Plain 16-bit pixels hold five bits for each colour, set here in place of any masks from the
    // header.
    if (h.compression == kBiRgb && h.bpp == 16) {
        masks[0] = 0x7C00;
        masks[1] = 0x03E0;
        masks[2] = 0x001F;
    } else if (h.compression == kBiRgb && h.bpp == 32) {
        masks[0] = 0xFF0000;
        masks[1] = 0xFF00;
        masks[2] = 0xFF;
        masks[3] = 0; // the fourth byte of a plain 32-bit bitmap is not alpha
    } else if (h.compression == kBiBitfields && h.headerSize < 56) {
        masks[3] = 0;
    }
    sMaskChannel red(masks[0]), green(masks[1]), blue(masks[2]), alpha(masks[3]);
    if (!image.Allocate(width, height, eGpuFormat::A8R8G8B8)) {
        error = "no memory for the picture";
        return false;
    }
    for (uint32_t row = 0; row < height; ++row) {
        // Maps an output row to its place in the file: in a bottom-up picture of 10 rows, output
        // row 0 is stored row 9.
        uint32_t stored = h.topDown ? row : height - 1 - row;
        uint8_t* out = image.pixels.data() + static_cast<size_t>(row) * image.GetPitch();
        // The size check guarantees at least one pixel, so this buffer is empty only when the
        // picture is not run-length compressed.
        if (!rle.empty()) {
            const uint8_t* in = rle.data() + static_cast<size_t>(height - 1 - row) * width;
            for (uint32_t x = 0; x < width; ++x)
                StoreArgb(out + 4 * x, palette[in[x]]);
            continue;
        }
        const uint8_t* in = data + h.dataOffset + stored * stride;
        for (uint32_t x = 0; x < width; ++x) {
            uint32_t argb = 0;
            switch (h.bpp) {
            case 1:
                // The leftmost pixel sits in the highest bit: x = 10 reads byte 1 shifted right by
                // 5.
                argb = palette[(in[x / 8] >> (7 - x % 8)) & 1];
                break;
            case 4:
                // The left pixel of each pair is in the high half of the byte: x = 2 reads the
                // high half of byte 1, x = 3 the low half.
                argb = palette[(in[x / 2] >> (x & 1 ? 0 : 4)) & 15];
                break;
            case 8:
                argb = palette[in[x]];
                break;
            case 24:
                argb = Argb(0xFF, in[3 * x + 2], in[3 * x + 1], in[3 * x]);
                break;
            default: {
                // Only 16 and 32 bits reach this case. The pixel is assembled from its lowest byte
                // up, so the masks apply in the same way on any machine.
                uint32_t pixel = h.bpp == 16 ? uint32_t(in[2 * x] | in[2 * x + 1] << 8)
                                             : in[4 * x] | in[4 * x + 1] << 8 | in[4 * x + 2] << 16 |
                                                   uint32_t(in[4 * x + 3]) << 24;
                // Without an alpha mask the pixel is opaque, while a missing colour reads as 0.
                argb = Argb(alpha.Read(pixel, 0xFF), red.Read(pixel, 0), green.Read(pixel, 0), blue.Read(pixel, 0));
                break;
            }
            }
            StoreArgb(out + 4 * x, argb);
        }
    }
    return true;
}

// ---- TGA ----

namespace {

struct sTgaHeader {
    uint8_t idLength = 0, mapType = 0, type = 0;
    uint16_t mapFirst = 0, mapLength = 0;
    uint8_t mapBits = 0;
    uint16_t width = 0, height = 0;
    uint8_t bits = 0, descriptor = 0;
};

// TGA has no signature at its start, so the type, map and descriptor fields also serve to tell it
// from other files. Unlikely values are reported as not being a TGA, before the depth is judged.
bool ReadTgaHeader(const uint8_t* data, size_t size, sTgaHeader& h, std::string& error) {
    cByteReader r(data, size);
    h.idLength = r.U8();
    h.mapType = r.U8();
    h.type = r.U8();
    h.mapFirst = r.U16();
    h.mapLength = r.U16();
    h.mapBits = r.U8();
    r.Skip(4);
    h.width = r.U16();
    h.height = r.U16();
    h.bits = r.U8();
    h.descriptor = r.U8();
    if (!r.Ok()) {
        error = "TGA header cut short";
        return false;
    }
    // The low three bits give the kind of picture (1 indexed, 2 colour, 3 gray), and bit 8 marks
    // run-length packets: type 10 is run-length colour.
    uint8_t base = h.type & 7;
    bool mapped = base == 1;
    // Type 0 (no picture) is what other headers look like, the PVR one among them: not a TGA.
    if ((h.type != 1 && h.type != 2 && h.type != 3 && h.type != 9 && h.type != 10 && h.type != 11) ||
        h.mapType > 1 || (mapped && h.mapType != 1) || (h.descriptor & 0xC0)) {
        error = "not a TGA header";
        return false;
    }
    // Indexed pictures are limited to one-byte indices, which is why DecodeTga reads just the
    // first byte of such a pixel.
    bool bitsOk = mapped ? h.bits == 8 : base == 2 ? (h.bits == 15 || h.bits == 16 || h.bits == 24 || h.bits == 32)
                                                   : (h.bits == 8 || h.bits == 16);
    bool mapOk = h.mapType == 0 || h.mapBits == 15 || h.mapBits == 16 || h.mapBits == 24 || h.mapBits == 32;
    if (!bitsOk || !mapOk || (mapped && h.mapLength == 0)) {
        error = "TGA of unsupported pixel depth";
        return false;
    }
    return CheckSize(h.width, h.height, error);
}

// Turns one stored pixel or colour map entry into ARGB. The caller must have checked that (bits +
// 7) / 8 bytes can be read at p. Colours are stored blue first.
uint32_t TgaPixel(const uint8_t* p, uint32_t bits, bool gray, bool alphaBit) {
    switch (bits) {
    case 8:
        return Argb(0xFF, p[0], p[0], p[0]);
    case 15:
    case 16: {
        // A 16-bit gray pixel is a gray byte followed by an alpha byte, not packed colour.
        if (gray)
            return Argb(p[1], p[0], p[0], p[0]);
        uint32_t v = p[0] | p[1] << 8;
        uint32_t r = (v >> 10) & 31, g = (v >> 5) & 31, b = v & 31;
        // The top bit counts as alpha only when the descriptor declares alpha bits; otherwise the
        // pixel is opaque, whatever that bit holds.
        uint32_t a = bits == 16 && alphaBit ? ((v & 0x8000) ? 0xFF : 0) : 0xFF;
        // Repeating the high bits at the bottom stretches 0 to 31 over the whole 0 to 255: 31
        // becomes 255 and 16 becomes 132.
        return Argb(a, r << 3 | r >> 2, g << 3 | g >> 2, b << 3 | b >> 2);
    }
    case 24:
        return Argb(0xFF, p[2], p[1], p[0]);
    default:
        return Argb(p[3], p[2], p[1], p[0]);
    }
}

} // namespace

bool ProbeTga(const uint8_t* data, size_t size, sImageInfo& info, std::string& error) {
    sTgaHeader h;
    if (!ReadTgaHeader(data, size, h, error))
        return false;
    info.file = eImageFile::Tga;
    info.width = h.width;
    info.height = h.height;
    info.format = eGpuFormat::A8R8G8B8;
    return true;
}

// Walks the file in its stored order: header, id field, colour map, pixels. Both pixel forms go
// through convert for the colour and store for the position, so the direction flags are handled in
// one place.
bool DecodeTga(const uint8_t* data, size_t size, sImage& image, std::string& error) {
    sTgaHeader h;
    if (!ReadTgaHeader(data, size, h, error))
        return false;
    cByteReader r(data, size);
    // If the id field runs past the end, the reader stays where it is but remembers the failure,
    // and the Ok test ahead of the pixels refuses the file.
    r.Skip(18 + h.idLength);
    bool gray = (h.type & 7) == 3;
    bool alphaBit = (h.descriptor & 15) != 0;
    std::vector<uint32_t> map;
    // The map is read even when the pixels do not use it, because it lies between the id field and
    // the pixels and has to be passed.
    if (h.mapType == 1) {
        uint32_t entryBytes = (h.mapBits + 7u) / 8;
        if (!r.Has(static_cast<size_t>(h.mapLength) * entryBytes)) {
            error = "TGA colour map past the end of the file";
            return false;
        }
        for (uint32_t i = 0; i < h.mapLength; ++i) {
            map.push_back(TgaPixel(r.Here(), h.mapBits, false, alphaBit));
            r.Skip(entryBytes);
        }
    }
    bool mapped = (h.type & 7) == 1;
    uint32_t bytes = (h.bits + 7u) / 8;
    // The test that follows divides the bytes left by the pixel size for plain data. For
    // run-length data it is only a lower bound, so the packet loop still checks each read.
    size_t count = static_cast<size_t>(h.width) * h.height;
    // Run-length packets hold at most 128 pixels each.
    if (!r.Ok() || (!(h.type & 8) && r.Left() / bytes < count) || ((h.type & 8) && r.Left() * 128 < count)) {
        error = "TGA pixels past the end of the file";
        return false;
    }
    if (!image.Allocate(h.width, h.height, eGpuFormat::A8R8G8B8)) {
        error = "no memory for the picture";
        return false;
    }
    auto convert = [&](const uint8_t* p) -> uint32_t {
        if (!mapped)
            return TgaPixel(p, h.bits, gray, alphaBit);
        uint32_t index = p[0];
        // The map covers indices from mapFirst on. With mapFirst 16 and 4 entries, index 17 takes
        // map[1], while 15 and 20 are outside and become transparent black.
        return index >= h.mapFirst && index - h.mapFirst < map.size() ? map[index - h.mapFirst] : 0;
    };
    bool topFirst = (h.descriptor & 0x20) != 0, rightToLeft = (h.descriptor & 0x10) != 0;
    // i counts pixels in file order. The default order starts at the bottom left: in a picture of
    // 4 x 3, pixel 1 goes to x = 1, y = 2.
    auto store = [&](size_t i, uint32_t argb) {
        uint32_t x = static_cast<uint32_t>(i % h.width), y = static_cast<uint32_t>(i / h.width);
        if (!topFirst)
            y = h.height - 1 - y;
        if (rightToLeft)
            x = h.width - 1 - x;
        StoreArgb(image.pixels.data() + static_cast<size_t>(y) * image.GetPitch() + 4 * x, argb);
    };
    size_t i = 0;
    if (!(h.type & 8)) {
        // The check above already covers all count pixels, so they are addressed directly without
        // moving the reader.
        for (; i < count; ++i)
            store(i, convert(r.Here() + i * bytes));
        return true;
    }
    while (i < count) {
        if (!r.Has(1)) {
            error = "TGA run-length pixels cut short";
            return false;
        }
        uint8_t packet = r.U8();
        // The low seven bits hold the length less one. The last packet is cut to what the picture
        // still needs: 0x8F asks for 16 pixels, but with 10 left it writes 10. Packets may run
        // across row ends, since i is not tied to a row.
        size_t n = std::min<size_t>((packet & 0x7F) + 1u, count - i);
        if (packet & 0x80) {
            if (!r.Has(bytes)) {
                error = "TGA run-length pixels cut short";
                return false;
            }
            // A repeat packet stores a single pixel, so it is converted once and written n times.
            uint32_t argb = convert(r.Here());
            r.Skip(bytes);
            for (size_t k = 0; k < n; ++k)
                store(i++, argb);
        } else {
            if (!r.Has(n * bytes)) {
                error = "TGA run-length pixels cut short";
                return false;
            }
            for (size_t k = 0; k < n; ++k) {
                store(i++, convert(r.Here()));
                r.Skip(bytes);
            }
        }
    }
    return true;
}

// ---- DDS ----

namespace {

constexpr uint32_t kDdsMagic = 0x20534444; // "DDS "
constexpr uint32_t kDdpfAlphaPixels = 0x1, kDdpfAlpha = 0x2, kDdpfFourCc = 0x4, kDdpfRgb = 0x40,
                   kDdpfLuminance = 0x20000, kDdpfBumpDuDv = 0x80000;
constexpr uint32_t kDdsCaps2Cube = 0x200, kDdsCaps2Volume = 0x200000;

// Packs four characters in the order they have in the file, first one lowest, to match a U32 read:
// DXT1 becomes 0x31545844.
constexpr uint32_t FourCc(char a, char b, char c, char d) {
    return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 | uint32_t(uint8_t(d)) << 24;
}

// After a successful read, stored and dxt5 choose one of three ways for DecodeDds: copy the data
// as it is, decode DXT5 blocks, or convert through the masks. levelBytes is the size of the first
// level only.
struct sDdsHeader {
    uint32_t width = 0, height = 0;
    uint32_t pfFlags = 0, fourCc = 0, bits = 0;
    uint32_t masks[4] = {0, 0, 0, 0}; // red, green, blue, alpha
    uint32_t caps2 = 0;
    eGpuFormat stored = eGpuFormat::Unknown; // Unknown: decoded through the masks or as DXT5
    bool dxt5 = false;
    size_t levelBytes = 0;
};

// Checks the fixed sizes on the way, then classifies the pixel format. Compressed formats return
// early; the others must pass the depth check and are compared with the layouts that can be copied
// unchanged.
bool ReadDdsHeader(const uint8_t* data, size_t size, sDdsHeader& h, std::string& error) {
    cByteReader r(data, size);
    if (r.U32() != kDdsMagic) {
        error = "no DDS signature";
        return false;
    }
    if (r.U32() != 124) {
        error = "DDS header of the wrong size";
        return false;
    }
    r.U32(); // flags
    h.height = r.U32();
    h.width = r.U32();
    r.Skip(4 + 4 + 4 + 44); // pitch, depth, mip-map count, reserved
    if (r.U32() != 32) {
        error = "DDS pixel format of the wrong size";
        return false;
    }
    h.pfFlags = r.U32();
    h.fourCc = r.U32();
    h.bits = r.U32();
    for (uint32_t& m : h.masks)
        m = r.U32();
    r.U32(); // caps
    h.caps2 = r.U32();
    r.Skip(12);
    if (!r.Ok()) {
        error = "DDS header cut short";
        return false;
    }
    if (h.caps2 & (kDdsCaps2Cube | kDdsCaps2Volume)) {
        error = "DDS cube maps and volumes are not pictures";
        return false;
    }
    if (!CheckSize(h.width, h.height, error))
        return false;
    // Blocks cover 4 x 4 pixels and partial ones count whole: 5 x 5 pixels take 2 x 2 = 4 blocks,
    // 32 bytes as DXT1.
    uint64_t blocks = uint64_t((h.width + 3) / 4) * ((h.height + 3) / 4);
    if (h.pfFlags & kDdpfFourCc) {
        if (h.fourCc == FourCc('D', 'X', 'T', '1')) {
            h.stored = eGpuFormat::Dxt1;
            h.levelBytes = blocks * 8;
        } else if (h.fourCc == FourCc('D', 'X', 'T', '2') || h.fourCc == FourCc('D', 'X', 'T', '3')) {
            h.stored = eGpuFormat::Dxt3;
            h.levelBytes = blocks * 16;
        } else if (h.fourCc == FourCc('D', 'X', 'T', '4') || h.fourCc == FourCc('D', 'X', 'T', '5')) {
            // stored stays Unknown here, so the picture is unpacked to A8R8G8B8 instead of being
            // copied.
            h.dxt5 = true;
            h.levelBytes = blocks * 16;
        } else {
            error = "DDS of an unsupported compression";
            return false;
        }
        return true;
    }
    if (!(h.pfFlags & (kDdpfRgb | kDdpfLuminance | kDdpfAlpha | kDdpfBumpDuDv)) ||
        (h.bits != 8 && h.bits != 16 && h.bits != 24 && h.bits != 32)) {
        error = "DDS of an unsupported pixel format";
        return false;
    }
    // An alpha mask counts only when the flags announce alpha. This must come before the table
    // lookup: a 32-bit picture with mask 0xFF000000 but no alpha flag then matches X8R8G8B8 and
    // not A8R8G8B8.
    if (!(h.pfFlags & (kDdpfAlphaPixels | kDdpfAlpha)))
        h.masks[3] = 0;
    struct sKnown {
        uint32_t bits, r, g, b, a;
        eGpuFormat format;
    };
    // Layouts whose bytes can be copied as they are. Depth and all four masks must match exactly;
    // an RGB picture with red and blue swapped finds no entry and is converted through its masks.
    static const sKnown kKnown[] = {
        {32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000, eGpuFormat::A8R8G8B8},
        {32, 0xFF0000, 0xFF00, 0xFF, 0, eGpuFormat::X8R8G8B8},
        {24, 0xFF0000, 0xFF00, 0xFF, 0, eGpuFormat::R8G8B8},
        {16, 0xF800, 0x7E0, 0x1F, 0, eGpuFormat::R5G6B5},
        {16, 0x7C00, 0x3E0, 0x1F, 0x8000, eGpuFormat::A1R5G5B5},
        {16, 0x7C00, 0x3E0, 0x1F, 0, eGpuFormat::X1R5G5B5},
        {16, 0xF00, 0xF0, 0xF, 0xF000, eGpuFormat::A4R4G4B4},
    };
    if (h.pfFlags & kDdpfBumpDuDv) {
        // Bump data holds offsets and not colours, so there is no fallback through the masks: any
        // other layout is an error.
        if (h.bits == 16 && h.masks[0] == 0xFF && h.masks[1] == 0xFF00)
            h.stored = eGpuFormat::V8U8;
        else {
            error = "DDS of an unsupported bump format";
            return false;
        }
    } else if (h.pfFlags & kDdpfRgb) {
        for (const sKnown& k : kKnown)
            if (k.bits == h.bits && k.r == h.masks[0] && k.g == h.masks[1] && k.b == h.masks[2] && k.a == h.masks[3])
                h.stored = k.format;
    }
    h.levelBytes = size_t((uint64_t(h.width) * h.bits + 7) / 8) * h.height;
    return true;
}

// Decodes 16 bytes into 16 pixels, row by row from the top left: the first 8 bytes hold alpha, the
// last 8 colour.
void DecodeDxt5Block(const uint8_t* block, uint32_t argb[16]) {
    // The colours as DXT3's (always four), the alpha from two endpoints and 3-bit indices.
    uint8_t colour[16] = {};
    // The alpha half of the copy stays 0, since the alpha it yields is replaced at the end.
    std::memcpy(colour + 8, block + 8, 8);
    DecodeDxt3Block(colour, argb);
    uint32_t a[8] = {block[0], block[1]};
    // The order of the endpoints selects the table. With 200 and 60, six steps lie between them,
    // the first (6 * 200 + 60) / 7 = 180. With 60 and 200 there are four steps, the first 88, plus
    // fixed 0 and 255.
    if (a[0] > a[1]) {
        for (int i = 1; i < 7; ++i)
            a[i + 1] = ((7 - i) * a[0] + i * a[1]) / 7;
    } else {
        for (int i = 1; i < 5; ++i)
            a[i + 1] = ((5 - i) * a[0] + i * a[1]) / 5;
        a[6] = 0;
        a[7] = 255;
    }
    // The 16 indices of 3 bits fill 48 bits and cross byte borders (pixel 5 uses bits 15 to 17),
    // so the six bytes are joined into one number first.
    uint64_t bits = 0;
    for (int i = 0; i < 6; ++i)
        bits |= uint64_t(block[2 + i]) << (8 * i);
    for (int i = 0; i < 16; ++i)
        argb[i] = (argb[i] & 0xFFFFFF) | a[(bits >> (3 * i)) & 7] << 24;
}

} // namespace

bool ProbeDds(const uint8_t* data, size_t size, sImageInfo& info, std::string& error) {
    sDdsHeader h;
    if (!ReadDdsHeader(data, size, h, error))
        return false;
    info.file = eImageFile::Dds;
    info.width = h.width;
    info.height = h.height;
    // Reports the format DecodeDds will produce: DXT5 and unlisted mask layouts come out as
    // A8R8G8B8.
    info.format = h.stored != eGpuFormat::Unknown ? h.stored : eGpuFormat::A8R8G8B8;
    return true;
}

bool DecodeDds(const uint8_t* data, size_t size, sImage& image, std::string& error) {
    sDdsHeader h;
    if (!ReadDdsHeader(data, size, h, error))
        return false;
    // The 4-byte signature and the 124-byte header. The size is compared with this first so that
    // the subtraction below cannot wrap.
    constexpr size_t kHeaderBytes = 128;
    if (size < kHeaderBytes || size - kHeaderBytes < h.levelBytes) {
        error = "DDS pixels past the end of the file";
        return false;
    }
    const uint8_t* pixels = data + kHeaderBytes;
    if (h.stored != eGpuFormat::Unknown) {
        if (!image.Allocate(h.width, h.height, h.stored)) {
            error = "no memory for the picture";
            return false;
        }
        // The length comes from the allocated image, while the check above covered levelBytes, so
        // the two must agree for every format that ReadDdsHeader puts in stored.
        std::memcpy(image.pixels.data(), pixels, image.pixels.size());
        return true;
    }
    if (!image.Allocate(h.width, h.height, eGpuFormat::A8R8G8B8)) {
        error = "no memory for the picture";
        return false;
    }
    if (h.dxt5) {
        uint32_t blocksWide = (h.width + 3) / 4;
        for (uint32_t by = 0; by < (h.height + 3) / 4; ++by) {
            for (uint32_t bx = 0; bx < blocksWide; ++bx) {
                uint32_t argb[16];
                DecodeDxt5Block(pixels + (static_cast<size_t>(by) * blocksWide + bx) * 16, argb);
                for (uint32_t i = 0; i < 16; ++i) {
                    uint32_t x = bx * 4 + i % 4, y = by * 4 + i / 4;
                    // Edge blocks reach beyond pictures whose sides are not multiples of 4: at
                    // width 6 the second block covers x = 4 to 7, and columns 6 and 7 are dropped.
                    if (x < h.width && y < h.height)
                        StoreArgb(image.pixels.data() + static_cast<size_t>(y) * image.GetPitch() + 4 * x, argb[i]);
                }
            }
        }
        return true;
    }
    // Any other mask layout: luminance, alpha only, or channels in another order.
    sMaskChannel red(h.masks[0]), green(h.masks[1]), blue(h.masks[2]), alpha(h.masks[3]);
    bool luminance = (h.pfFlags & kDdpfLuminance) != 0;
    // Pictures with alpha alone come out black, with their values in the alpha channel.
    bool alphaOnly = (h.pfFlags & kDdpfAlpha) && !(h.pfFlags & (kDdpfRgb | kDdpfLuminance));
    uint32_t bytes = h.bits / 8;
    // Rows are taken as tightly packed; the pitch field in the header is not used. The depth is a
    // multiple of 8, so this agrees with levelBytes.
    size_t pitch = size_t(h.width) * bytes;
    for (uint32_t y = 0; y < h.height; ++y) {
        const uint8_t* in = pixels + y * pitch;
        for (uint32_t x = 0; x < h.width; ++x) {
            uint32_t pixel = 0;
            for (uint32_t k = 0; k < bytes; ++k)
                pixel |= uint32_t(in[x * bytes + k]) << (8 * k);
            uint32_t argb;
            if (alphaOnly) {
                argb = Argb(alpha.Read(pixel, 0xFF), 0, 0, 0);
            } else if (luminance) {
                // The single brightness channel is described by the red mask and copied to all
                // three colours.
                uint32_t l = red.Read(pixel, 0);
                argb = Argb(alpha.Read(pixel, 0xFF), l, l, l);
            } else {
                argb = Argb(alpha.Read(pixel, 0xFF), red.Read(pixel, 0), green.Read(pixel, 0), blue.Read(pixel, 0));
            }
            StoreArgb(image.pixels.data() + static_cast<size_t>(y) * image.GetPitch() + 4 * x, argb);
        }
    }
    return true;
}

} // namespace platform::image
