// PNG through libpng's simplified interface and JPEG through libjpeg; both report damage through their own
// error paths and never end the process.
#include <png.h>
#include <stdio.h> // jpeglib.h needs FILE and size_t first

#include <jpeglib.h>
#include <jerror.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/image_internal.h"

namespace platform::image {

// ---- PNG ----

namespace {

const uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

struct sPngImage {
    png_image image;
    sPngImage() {
        std::memset(&image, 0, sizeof(image));
        image.version = PNG_IMAGE_VERSION;
    }
    ~sPngImage() { png_image_free(&image); }
};

bool BeginPng(const uint8_t* data, size_t size, sPngImage& png, std::string& error) {
    if (size < 8 || std::memcmp(data, kPngSignature, 8) != 0) {
        error = "no PNG signature";
        return false;
    }
    if (!png_image_begin_read_from_memory(&png.image, data, size)) {
        error = std::string("PNG: ") + png.image.message;
        return false;
    }
    if (!CheckSize(png.image.width, png.image.height, error))
        return false;
    // Deflate packs at most 1032 bytes into one: a file too short for even one bit a pixel is cut short,
    // and is refused before the picture's memory is taken.
    uint64_t leastRaw = uint64_t(png.image.height) * ((png.image.width + 7) / 8 + 1);
    if (uint64_t(size) * 1032 < leastRaw) {
        error = "PNG data too short for a picture of " + std::to_string(png.image.width) + " x " +
                std::to_string(png.image.height);
        return false;
    }
    return true;
}

} // namespace

bool ProbePng(const uint8_t* data, size_t size, sImageInfo& info, std::string& error) {
    sPngImage png;
    if (!BeginPng(data, size, png, error))
        return false;
    info.file = eImageFile::Png;
    info.width = png.image.width;
    info.height = png.image.height;
    info.format = eGpuFormat::A8R8G8B8;
    return true;
}

namespace {

struct sPngSource {
    const uint8_t* data;
    size_t size;
    size_t at;
};

void ReadPngBytes(png_structp png, png_bytep out, png_size_t bytes) {
    sPngSource* source = static_cast<sPngSource*>(png_get_io_ptr(png));
    if (bytes > source->size - source->at)
        png_error(png, "data cut short");
    std::memcpy(out, source->data + source->at, bytes);
    source->at += bytes;
}

void PngError(png_structp png, png_const_charp message) {
    std::string* error = static_cast<std::string*>(png_get_error_ptr(png));
    *error = std::string("PNG: ") + message;
    png_longjmp(png, 1);
}

void PngWarning(png_structp, png_const_charp) {}

// The read state and its end, whichever way the decode leaves.
struct sPngRead {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~sPngRead() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

} // namespace

// libpng's full interface rather than the simplified one: that one takes 16-bit samples as linear light
// and applies gAMA, so pictures came out brighter than any viewer shows them. Samples are taken as
// stored; 16 bits are scaled to 8 with rounding.
bool DecodePng(const uint8_t* data, size_t size, sImage& image, std::string& error) {
    sPngImage header;
    if (!BeginPng(data, size, header, error))
        return false;
    sPngSource source{data, size, 0};
    sPngRead read;
    read.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &error, PngError, PngWarning);
    if (!read.png || !(read.info = png_create_info_struct(read.png))) {
        error = "no memory for the picture";
        return false;
    }
    std::vector<png_bytep> rows;
    if (setjmp(png_jmpbuf(read.png)))
        return false; // the error handler has said why
    png_set_read_fn(read.png, &source, ReadPngBytes);
    // The picture's size was checked above; libpng's own limits must not be the smaller ones.
    png_set_user_limits(read.png, 0x7FFFFFFF, 0x7FFFFFFF);
    png_read_info(read.png, read.info);
    const png_uint_32 width = png_get_image_width(read.png, read.info);
    const png_uint_32 height = png_get_image_height(read.png, read.info);
    const int colourType = png_get_color_type(read.png, read.info);
    const int depth = png_get_bit_depth(read.png, read.info);
    if (width != header.image.width || height != header.image.height) {
        error = "PNG: the header changed between reads";
        return false;
    }
    if (colourType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(read.png);
    if (colourType == PNG_COLOR_TYPE_GRAY && depth < 8)
        png_set_expand_gray_1_2_4_to_8(read.png);
    if (png_get_valid(read.png, read.info, PNG_INFO_tRNS))
        png_set_tRNS_to_alpha(read.png);
    if (depth == 16)
        png_set_scale_16(read.png);
    if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(read.png);
    png_set_bgr(read.png);
    png_set_filler(read.png, 0xFF, PNG_FILLER_AFTER); // adds opaque alpha only where there is none
    png_set_interlace_handling(read.png);
    png_read_update_info(read.png, read.info);
    if (png_get_rowbytes(read.png, read.info) != size_t(width) * 4) {
        error = "PNG: unexpected row layout";
        return false;
    }
    if (!image.Allocate(width, height, eGpuFormat::A8R8G8B8)) {
        error = "no memory for the picture";
        return false;
    }
    rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y)
        rows[y] = image.pixels.data() + size_t(y) * image.GetPitch();
    png_read_image(read.png, rows.data());
    png_read_end(read.png, nullptr);
    return true;
}

bool EncodePng(const sImage& image, std::vector<uint8_t>& file, std::string& error) {
    sPngImage png;
    png.image.width = image.width;
    png.image.height = image.height;
    png.image.format = PNG_FORMAT_BGRA;
    png_alloc_size_t bytes = 0;
    png_int_32 stride = static_cast<png_int_32>(image.GetPitch());
    if (!png_image_write_get_memory_size(png.image, bytes, 0, image.pixels.data(), stride, nullptr)) {
        error = std::string("PNG: ") + png.image.message;
        return false;
    }
    file.resize(bytes);
    if (!png_image_write_to_memory(&png.image, file.data(), &bytes, 0, image.pixels.data(), stride, nullptr)) {
        error = std::string("PNG: ") + png.image.message;
        return false;
    }
    file.resize(bytes);
    return true;
}

// ---- JPEG ----

namespace {

struct sJpegError {
    jpeg_error_mgr manager;
    jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void JpegFail(j_common_ptr info) {
    auto* error = reinterpret_cast<sJpegError*>(info->err);
    (*info->err->format_message)(info, error->message);
    longjmp(error->jump, 1);
}

// Damaged data that libjpeg can still decode (it fills the rest) is accepted, as other readers do.
void JpegQuiet(j_common_ptr, int) {}

// setjmp lives here, with nothing to destroy between it and a longjmp back into it.
bool RunJpeg(const uint8_t* data, size_t size, sImage* image, sImageInfo& info, char* message) {
    jpeg_decompress_struct jpeg;
    sJpegError error;
    std::memset(&jpeg, 0, sizeof(jpeg));
    jpeg.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = JpegFail;
    error.manager.emit_message = JpegQuiet;
    error.message[0] = 0;
    if (setjmp(error.jump)) {
        jpeg_destroy_decompress(&jpeg);
        if (error.manager.msg_code == JERR_NO_BACKING_STORE)
            std::snprintf(message, JMSG_LENGTH_MAX, "picture of %u x %u needs more than %ld MB to decode", info.width,
                          info.height, kMaxJpegDecoderMemory >> 20);
        else
            std::strcpy(message, error.message);
        return false;
    }
    jpeg_create_decompress(&jpeg);
    // Progressive and multi-scan files keep every component's coefficients for the whole picture: past this
    // libjpeg asks for a backing store, which there is none of, and the file is refused.
    jpeg.mem->max_memory_to_use = kMaxJpegDecoderMemory;
    jpeg_mem_src(&jpeg, data, static_cast<unsigned long>(size));
    jpeg_read_header(&jpeg, TRUE);
    info.width = jpeg.image_width;
    info.height = jpeg.image_height;
    if (info.width == 0 || info.height == 0 || info.width > kMaxImageSide || info.height > kMaxImageSide ||
        uint64_t(info.width) * info.height > kMaxImagePixels) {
        std::snprintf(message, JMSG_LENGTH_MAX, "picture of %u x %u is empty or larger than %u a side or %u pixels",
                      info.width, info.height, kMaxImageSide, kMaxImagePixels);
        jpeg_destroy_decompress(&jpeg);
        return false;
    }
    // Every 8 x 8 block costs at least two bits: far fewer bytes than that are a damaged file, refused
    // before a large picture is decoded from nothing.
    if (uint64_t(info.width) * info.height > uint64_t(size) * 2048) {
        std::snprintf(message, JMSG_LENGTH_MAX, "data too short for a picture of %u x %u", info.width, info.height);
        jpeg_destroy_decompress(&jpeg);
        return false;
    }
    if (!image) {
        jpeg_destroy_decompress(&jpeg);
        return true;
    }
    bool cmyk = jpeg.jpeg_color_space == JCS_CMYK || jpeg.jpeg_color_space == JCS_YCCK;
    jpeg.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRA;
    jpeg_start_decompress(&jpeg);
    if (!image->Allocate(jpeg.output_width, jpeg.output_height, eGpuFormat::A8R8G8B8)) {
        std::snprintf(message, JMSG_LENGTH_MAX, "no memory for the picture");
        jpeg_destroy_decompress(&jpeg);
        return false;
    }
    while (jpeg.output_scanline < jpeg.output_height) {
        JSAMPROW row = image->pixels.data() + static_cast<size_t>(jpeg.output_scanline) * image->GetPitch();
        jpeg_read_scanlines(&jpeg, &row, 1);
    }
    if (cmyk) {
        // Photoshop writes CMYK inverted (an Adobe marker says so): ink 0 is full colour either way here.
        bool inverted = jpeg.saw_Adobe_marker;
        for (size_t i = 0; i + 4 <= image->pixels.size(); i += 4) {
            uint8_t* p = &image->pixels[i];
            uint32_t c = p[0], m = p[1], y = p[2], k = p[3];
            if (!inverted) {
                c = 255 - c;
                m = 255 - m;
                y = 255 - y;
                k = 255 - k;
            }
            p[0] = static_cast<uint8_t>(y * k / 255);
            p[1] = static_cast<uint8_t>(m * k / 255);
            p[2] = static_cast<uint8_t>(c * k / 255);
            p[3] = 0xFF;
        }
    }
    jpeg_finish_decompress(&jpeg);
    jpeg_destroy_decompress(&jpeg);
    return true;
}

bool IsJpeg(const uint8_t* data, size_t size) {
    return size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF;
}

} // namespace

bool ProbeJpeg(const uint8_t* data, size_t size, sImageInfo& info, std::string& error) {
    if (!IsJpeg(data, size)) {
        error = "no JPEG signature";
        return false;
    }
    char message[JMSG_LENGTH_MAX] = {};
    if (!RunJpeg(data, size, nullptr, info, message)) {
        error = std::string("JPEG: ") + message;
        return false;
    }
    info.file = eImageFile::Jpeg;
    info.format = eGpuFormat::A8R8G8B8;
    return true;
}

bool DecodeJpeg(const uint8_t* data, size_t size, sImage& image, std::string& error) {
    if (!IsJpeg(data, size)) {
        error = "no JPEG signature";
        return false;
    }
    char message[JMSG_LENGTH_MAX] = {};
    sImageInfo info;
    if (!RunJpeg(data, size, &image, info, message)) {
        error = std::string("JPEG: ") + message;
        return false;
    }
    return true;
}

} // namespace platform::image
