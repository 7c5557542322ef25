/*
 * Builds image files in memory: BMP, TGA and PVR byte by byte, JPEG through libjpeg and PNG
 * through the platform's image layer. Pixels come in as 0xAARRGGBB values with the top row first,
 * and the makers reorder rows and channels into what their format stores. Headers are appended
 * field by field through the little-endian helpers, so the order of those calls is the file layout
 * and cannot be changed freely. Pixel and index vectors are read as y * width + x without a check,
 * so they must hold at least width * height entries.
 */
#include "tests/support/image_fixtures.h"

#include <stdio.h> // jpeglib.h needs FILE first

#include <jpeglib.h>

#include <cstring>

#include "platform/image.h"

namespace {

// Shifting makes the result independent of the host's byte order: 0x1234 is appended as 34 12.
void Put16(tBytes& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void Put32(tBytes& out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

} // namespace

// Overwrites in place and never grows the vector, so offset + 4 must not pass its end. In a file
// from MakeBmp, offset 18 holds the width and 22 the height.
void Poke32(tBytes& bytes, size_t offset, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

void Poke16(tBytes& bytes, size_t offset, uint16_t value) {
    bytes[offset] = static_cast<uint8_t>(value);
    bytes[offset + 1] = static_cast<uint8_t>(value >> 8);
}

tBytes MakeBmp(uint32_t width, uint32_t height, const std::vector<uint32_t>& argb, uint32_t bits, bool alphaMasks,
               bool topDown) {
    // 124 is the size of the version-5 header, 40 that of the plain one; pixels therefore start at
    // byte 138 or 54.
    uint32_t headerSize = alphaMasks ? 124 : 40;
    // BMP rows are padded to whole groups of four bytes: 3 pixels of 24 bits take 9 bytes, and (72
    // + 31) / 32 * 4 gives 12.
    uint32_t stride = (width * bits + 31) / 32 * 4;
    uint32_t offset = 14 + headerSize;
    tBytes out;
    out.push_back('B');
    out.push_back('M');
    Put32(out, offset + stride * height);
    Put32(out, 0);
    Put32(out, offset);
    Put32(out, headerSize);
    Put32(out, width);
    // A negative height is how BMP marks rows stored top first; a height of 2 is written as
    // 0xFFFFFFFE.
    Put32(out, topDown ? static_cast<uint32_t>(-static_cast<int32_t>(height)) : height);
    Put16(out, 1);
    Put16(out, static_cast<uint16_t>(bits));
    Put32(out, alphaMasks ? 3 : 0); // bit fields or plain
    Put32(out, stride * height);
    Put32(out, 2835);
    Put32(out, 2835);
    Put32(out, 0);
    Put32(out, 0);
    if (alphaMasks) {
        // Masks in the order red, green, blue, alpha. They describe the little-endian pixel, which
        // matches the blue, green, red, alpha bytes written below. Zeros then fill the header up
        // to the pixel offset.
        Put32(out, 0xFF0000);
        Put32(out, 0xFF00);
        Put32(out, 0xFF);
        Put32(out, 0xFF000000);
        while (out.size() < offset)
            out.push_back(0);
    }
    for (uint32_t row = 0; row < height; ++row) {
        uint32_t y = topDown ? row : height - 1 - row;
        size_t start = out.size();
        for (uint32_t x = 0; x < width; ++x) {
            uint32_t c = argb[size_t(y) * width + x];
            out.push_back(static_cast<uint8_t>(c));
            out.push_back(static_cast<uint8_t>(c >> 8));
            out.push_back(static_cast<uint8_t>(c >> 16));
            if (bits == 32)
                out.push_back(static_cast<uint8_t>(c >> 24));
        }
        // Padding is counted from the row's own start, because the pixel data begins at an offset
        // that is not a multiple of four.
        while (out.size() - start < stride)
            out.push_back(0);
    }
    return out;
}

// The pixels are encoded before the header because the header stores their size, which depends on
// the encoding. Indices are not checked against the palette size.
tBytes MakePaletteBmp(uint32_t width, uint32_t height, const std::vector<uint32_t>& palette,
                      const std::vector<uint8_t>& indices, bool rle) {
    tBytes pixels;
    uint32_t stride = (width + 3) / 4 * 4;
    for (uint32_t row = 0; row < height; ++row) {
        uint32_t y = height - 1 - row;
        if (rle) {
            // One run per pixel keeps it simple; then end of line.
            for (uint32_t x = 0; x < width; ++x) {
                // A run is a count and an index, so a row with indices 7 and 9 becomes 01 07 01 09
                // and then the end of line, 00 00.
                pixels.push_back(1);
                pixels.push_back(indices[size_t(y) * width + x]);
            }
            pixels.push_back(0);
            pixels.push_back(0);
        } else {
            for (uint32_t x = 0; x < stride; ++x)
                pixels.push_back(x < width ? indices[size_t(y) * width + x] : 0);
        }
    }
    // The pair 00 01 ends the whole bitmap and follows the last row's end of line.
    if (rle) {
        pixels.push_back(0);
        pixels.push_back(1);
    }
    uint32_t offset = 14 + 40 + static_cast<uint32_t>(palette.size()) * 4;
    tBytes out;
    out.push_back('B');
    out.push_back('M');
    Put32(out, offset + static_cast<uint32_t>(pixels.size()));
    Put32(out, 0);
    Put32(out, offset);
    Put32(out, 40);
    Put32(out, width);
    Put32(out, height);
    Put16(out, 1);
    Put16(out, 8);
    Put32(out, rle ? 1 : 0);
    Put32(out, static_cast<uint32_t>(pixels.size()));
    Put32(out, 2835);
    Put32(out, 2835);
    Put32(out, static_cast<uint32_t>(palette.size()));
    Put32(out, 0);
    // The fourth byte of a palette entry is reserved, so the alpha of the given colour is cleared.
    for (uint32_t c : palette)
        Put32(out, c & 0xFFFFFF);
    out.insert(out.end(), pixels.begin(), pixels.end());
    return out;
}

tBytes MakeTga(uint32_t width, uint32_t height, const std::vector<uint32_t>& argb, uint32_t bits, bool rle,
               bool topFirst) {
    tBytes out;
    out.push_back(0);                            // no id
    out.push_back(0);                            // no colour map
    out.push_back(static_cast<uint8_t>(rle ? 10 : 2));
    for (int i = 0; i < 5; ++i)
        out.push_back(0);
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, static_cast<uint16_t>(width));
    Put16(out, static_cast<uint16_t>(height));
    out.push_back(static_cast<uint8_t>(bits));
    // The low bits give the number of alpha bits and 0x20 says the top row comes first: 32 bits
    // with topFirst gives 0x28.
    out.push_back(static_cast<uint8_t>((bits == 32 ? 8 : 0) | (topFirst ? 0x20 : 0)));
    auto pixel = [&](uint32_t c, tBytes& to) {
        to.push_back(static_cast<uint8_t>(c));
        to.push_back(static_cast<uint8_t>(c >> 8));
        to.push_back(static_cast<uint8_t>(c >> 16));
        if (bits == 32)
            to.push_back(static_cast<uint8_t>(c >> 24));
    };
    // Pixels are first laid out in file order, so a run below may continue from one row into the
    // next.
    std::vector<uint32_t> order;
    for (uint32_t row = 0; row < height; ++row) {
        uint32_t y = topFirst ? row : height - 1 - row;
        for (uint32_t x = 0; x < width; ++x)
            order.push_back(argb[size_t(y) * width + x]);
    }
    if (!rle) {
        for (uint32_t c : order)
            pixel(c, out);
        return out;
    }
    // Runs of equal pixels as run packets, everything else as single raw packets.
    for (size_t i = 0; i < order.size();) {
        size_t n = 1;
        // A packet stores its length less one in seven bits, hence the limit of 128: 300 equal
        // pixels become runs of 128, 128 and 44.
        while (i + n < order.size() && n < 128 && order[i + n] == order[i])
            ++n;
        if (n > 1) {
            // The high bit marks a run packet; three equal pixels give 0x82 followed by one pixel.
            out.push_back(static_cast<uint8_t>(0x80 | (n - 1)));
            pixel(order[i], out);
        } else {
            out.push_back(0);
            pixel(order[i], out);
        }
        i += n;
    }
    return out;
}

// Alpha is dropped, as JPEG has none. The standard error handler ends the process on a fatal
// libjpeg error, so such a failure does not return to the caller.
tBytes MakeJpeg(uint32_t width, uint32_t height, const std::vector<uint32_t>& argb, int quality) {
    jpeg_compress_struct jpeg;
    jpeg_error_mgr error;
    jpeg.err = jpeg_std_error(&error);
    jpeg_create_compress(&jpeg);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // With a null buffer libjpeg allocates the memory itself; buffer and size are final only after
    // jpeg_finish_compress, and freeing the buffer is left to this function.
    jpeg_mem_dest(&jpeg, &buffer, &size);
    jpeg.image_width = width;
    jpeg.image_height = height;
    jpeg.input_components = 3;
    jpeg.in_color_space = JCS_RGB;
    jpeg_set_defaults(&jpeg);
    jpeg_set_quality(&jpeg, quality, TRUE);
    // Must follow jpeg_set_defaults, which would set the sampling factors again.
    jpeg.comp_info[0].h_samp_factor = jpeg.comp_info[0].v_samp_factor = 1; // no chroma halving
    jpeg_start_compress(&jpeg, TRUE);
    std::vector<uint8_t> row(size_t(width) * 3);
    // jpeg_write_scanlines advances next_scanline, which is what ends this loop.
    while (jpeg.next_scanline < height) {
        for (uint32_t x = 0; x < width; ++x) {
            uint32_t c = argb[size_t(jpeg.next_scanline) * width + x];
            row[3 * x] = static_cast<uint8_t>(c >> 16);
            row[3 * x + 1] = static_cast<uint8_t>(c >> 8);
            row[3 * x + 2] = static_cast<uint8_t>(c);
        }
        JSAMPROW line = row.data();
        jpeg_write_scanlines(&jpeg, &line, 1);
    }
    jpeg_finish_compress(&jpeg);
    jpeg_destroy_compress(&jpeg);
    tBytes out(buffer, buffer + size);
    free(buffer);
    return out;
}

tBytes MakePng(uint32_t width, uint32_t height, const std::vector<uint32_t>& argb) {
    platform::sImage image;
    image.Allocate(width, height, platform::eGpuFormat::A8R8G8B8);
    // The byte count comes from the allocated image, so argb must be at least that large.
    std::memcpy(image.pixels.data(), argb.data(), image.pixels.size());
    tBytes out;
    platform::WritePng(image, out);
    return out;
}

// Flags and surfaces are stored as given and not compared with the pixels. Height comes before
// width in this header.
tBytes MakePvr(uint32_t width, uint32_t height, uint32_t flags, const tBytes& pixels, uint32_t headerSize,
               uint32_t surfaces) {
    tBytes out;
    Put32(out, headerSize);
    Put32(out, height);
    Put32(out, width);
    Put32(out, 0); // mip-maps
    Put32(out, flags);
    Put32(out, static_cast<uint32_t>(pixels.size()));
    Put32(out, 32);
    for (int i = 0; i < 4; ++i)
        Put32(out, 0); // masks
    // The eleven fields so far make 44 bytes; the longer header adds two more to reach 52.
    if (headerSize == 52) {
        Put32(out, 0x21525650); // "PVR!"
        Put32(out, surfaces);
    }
    out.insert(out.end(), pixels.begin(), pixels.end());
    return out;
}
