// Pictures whose headers claim far more than their bytes hold, or whose decoding or padding would take
// hundreds of MB: each is refused through the texture path with a reason, holding little memory meanwhile.
#include <gtest/gtest.h>

#include <stdio.h> // jpeglib.h needs FILE and size_t first

#include <jpeglib.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "platform/image.h"
#include "source/directx/texture.h"
#include "sources/win32/memory_stream.h"
#include "tests/support/headless_graphics.h"
#include "tests/support/image_fixtures.h"
#include "tests/support/peak_memory.h"

namespace {

using namespace platform;

// What the issue allows a hostile picture at most; every refusal here stays far below it.
constexpr size_t kMemoryBound = 256u << 20;

void PutBig32(tBytes& out, uint32_t v) {
    for (int i = 3; i >= 0; --i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void PngChunk(tBytes& out, const char* type, const tBytes& data) {
    PutBig32(out, static_cast<uint32_t>(data.size()));
    size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    PutBig32(out, static_cast<uint32_t>(crc32(0, out.data() + start, static_cast<uInt>(out.size() - start))));
}

// A valid black PNG of one bit a pixel: a big picture from a few KB.
tBytes BlackPng(uint32_t width, uint32_t height) {
    tBytes header;
    PutBig32(header, width);
    PutBig32(header, height);
    header.insert(header.end(), {1, 0, 0, 0, 0}); // 1 bit gray, deflate, filter 0, no interlace
    std::vector<uint8_t> raw(size_t(height) * ((width + 7) / 8 + 1), 0);
    uLongf packedSize = compressBound(raw.size());
    tBytes packed(packedSize);
    compress2(packed.data(), &packedSize, raw.data(), raw.size(), 9);
    packed.resize(packedSize);
    tBytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    PngChunk(png, "IHDR", header);
    PngChunk(png, "IDAT", packed);
    PngChunk(png, "IEND", tBytes());
    return png;
}

// A small progressive JPEG (every component at full resolution) whose frame header then claims width x
// height, with a comment of padding bytes so that its size passes the reader's bytes-per-pixel check.
tBytes ProgressiveJpeg(uint32_t width, uint32_t height, bool cmyk, size_t padding) {
    jpeg_compress_struct jpeg;
    jpeg_error_mgr error;
    jpeg.err = jpeg_std_error(&error);
    jpeg_create_compress(&jpeg);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&jpeg, &buffer, &size);
    jpeg.image_width = 16;
    jpeg.image_height = 16;
    jpeg.input_components = cmyk ? 4 : 3;
    jpeg.in_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    jpeg_set_defaults(&jpeg);
    for (int i = 0; i < jpeg.num_components; ++i)
        jpeg.comp_info[i].h_samp_factor = jpeg.comp_info[i].v_samp_factor = 1;
    jpeg_simple_progression(&jpeg);
    jpeg_start_compress(&jpeg, TRUE);
    std::vector<uint8_t> row(16 * 4, 0x80);
    while (jpeg.next_scanline < 16) {
        JSAMPROW line = row.data();
        jpeg_write_scanlines(&jpeg, &line, 1);
    }
    jpeg_finish_compress(&jpeg);
    jpeg_destroy_compress(&jpeg);
    tBytes file(buffer, buffer + size);
    free(buffer);
    for (size_t i = 2; i + 8 < file.size(); ++i) {
        if (file[i] == 0xFF && file[i + 1] == 0xC2) { // the progressive frame header: height, width
            file[i + 5] = static_cast<uint8_t>(height >> 8);
            file[i + 6] = static_cast<uint8_t>(height);
            file[i + 7] = static_cast<uint8_t>(width >> 8);
            file[i + 8] = static_cast<uint8_t>(width);
            break;
        }
    }
    tBytes comments;
    while (padding > 0) {
        size_t piece = std::min<size_t>(padding, 60000);
        comments.insert(comments.end(), {0xFF, 0xFE, static_cast<uint8_t>((piece + 2) >> 8),
                                         static_cast<uint8_t>(piece + 2)});
        comments.insert(comments.end(), piece, 'x');
        padding -= piece;
    }
    file.insert(file.begin() + 2, comments.begin(), comments.end());
    return file;
}

// An 8-bit run-length BMP of one pixel whose header then claims width x height.
tBytes RunLengthBmp(uint32_t width, uint32_t height) {
    tBytes bmp = MakePaletteBmp(1, 1, {0xFF336699}, {0}, true);
    Poke32(bmp, 18, width);
    Poke32(bmp, 22, height);
    return bmp;
}

// An "aimg" file: the colour image's size, the colour image, the alpha image's size, the alpha image.
tBytes AlphaImage(const tBytes& colour, const tBytes& alpha) {
    tBytes out;
    for (const tBytes* part : {&colour, &alpha}) {
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<uint8_t>(part->size() >> (8 * i)));
        out.insert(out.end(), part->begin(), part->end());
    }
    return out;
}

struct sHostile {
    const char* name;
    tBytes bytes;
    const char* reason; // in the log of the refusal
};

std::vector<sHostile> HostileImages() {
    return {
        {"run-length bmp of 8192 x 8192", RunLengthBmp(8192, 8192), "larger than"},
        {"run-length bmp of 4096 x 4096 from a few runs", RunLengthBmp(4096, 4096), "run-length data too short"},
        {"progressive jpeg of 8192 x 8192", ProgressiveJpeg(8192, 8192, false, 34000), "larger than"},
        {"progressive jpeg whose coefficients outgrow the decoder's memory", ProgressiveJpeg(4096, 4096, false, 9000),
         "needs more than"},
        {"progressive cmyk jpeg", ProgressiveJpeg(4096, 4096, true, 9000), "needs more than"},
        {"png of 4097 x 4097", BlackPng(4097, 4097), "larger than"},
        {"png of 4097 x 2049 padded to 8192 x 4096", BlackPng(4097, 2049), "padded to 8192 x 4096"},
    };
}

size_t LinesOf(const std::string& log) {
    size_t lines = 0;
    for (size_t at = 0; at < log.size();) {
        size_t end = std::min(log.find('\n', at), log.size());
        lines += end > at;
        at = end + 1;
    }
    return lines;
}

// Makes a texture from the bytes with make(stream) and returns it, with the most memory held meanwhile
// and what was logged.
template <class tMake> std::unique_ptr<cTexture> MakeMeasured(const tBytes& bytes, tMake make, size_t& peak,
                                                             std::string& log) {
    cMemoryStream stream;
    stream.Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
    stream.Seek(0, kStreamBegin);
    ::testing::internal::CaptureStderr();
    std::unique_ptr<cTexture> texture;
    {
        cPeakMemory memory;
        texture.reset(make(stream));
        peak = memory.GetPeak();
    }
    log = ::testing::internal::GetCapturedStderr();
    return texture;
}

class HostileImagesTest : public cHeadlessGraphicsTest {
protected:
    void TearDown() override {
        cGraphics::s_defaultTextureFormat = PF_A8R8G8B8;
        cHeadlessGraphicsTest::TearDown();
    }
};

TEST_F(HostileImagesTest, TextureLoadsRefuseEachWithAReasonInLittleMemory) {
    for (const sHostile& h : HostileImages()) {
        SCOPED_TRACE(h.name);
        // The image layer's own refusal names the reason.
        sImage image;
        std::string error;
        EXPECT_FALSE(LoadImage(h.bytes.data(), h.bytes.size(), eGpuFormat::Dxt1, image, nullptr, &error));
        EXPECT_NE(error.find(h.reason), std::string::npos) << error;

        for (ePixelFormat format : {PF_NONE, PF_A8R8G8B8}) {
            size_t peak = 0;
            std::string log;
            std::unique_ptr<cTexture> texture = MakeMeasured(
                h.bytes, [format](cMemoryStream& stream) { return new cTexture(stream, format, true); }, peak, log);
            EXPECT_TRUE(texture->IsEmpty());
            EXPECT_NE(log.find(h.reason), std::string::npos) << log;
            EXPECT_EQ(LinesOf(log), 1u) << log;
            EXPECT_LT(peak, kMemoryBound) << peak;
        }
    }
    if (!cPeakMemory::Available())
        std::printf("this tree counts no allocations: the peaks went unmeasured\n");
}

TEST_F(HostileImagesTest, AlphaImagesOfHostilePartsAreRefusedInLittleMemory) {
    const tBytes bomb = RunLengthBmp(8192, 8192);
    const tBytes small = MakeBmp(2, 2, std::vector<uint32_t>(4, 0xFF808080), 24);
    struct sCase {
        const char* name;
        tBytes file;
        bool made; // a good colour image with a refused alpha image keeps its own alpha
        bool large; // costly: taken through the DXT3 path alone, which holds the most pictures at once
    } cases[] = {
        {"both run-length bombs", AlphaImage(bomb, bomb), false, false},
        {"colour bomb", AlphaImage(bomb, small), false, false},
        {"alpha bomb", AlphaImage(small, bomb), true, false},
        {"padded png colour", AlphaImage(BlackPng(4097, 2049), small), false, true},
        // The largest picture there may be, padded to 4096 x 4096, still arrives within the bound.
        {"largest colour", AlphaImage(BlackPng(4096, 2049), BlackPng(4096, 2049)), true, true},
    };
    for (ePixelFormat format : {PF_DXT3, PF_A8R8G8B8}) {
        cGraphics::s_defaultTextureFormat = format;
        for (const sCase& c : cases) {
            if (c.large && format != PF_DXT3)
                continue;
            SCOPED_TRACE(std::string(c.name) + (format == PF_DXT3 ? ", DXT3" : ", A8R8G8B8"));
            size_t peak = 0;
            std::string log;
            std::unique_ptr<cTexture> texture = MakeMeasured(c.file, &cTexture::CreateCombined, peak, log);
            EXPECT_EQ(texture != nullptr, c.made) << log;
            if (!c.made) {
                EXPECT_FALSE(log.empty());
            }
            EXPECT_LT(peak, kMemoryBound) << peak;
        }
    }
}

TEST(HostileImages, ThePaddedSizeIsBoundLikeTheDecodedOne) {
    // 4096 x 2049 pads to 4096 x 4096, the most a picture may have; one pixel more across does not fit.
    // (A damaged picture's size is refused the same way before padding: 4097 x 4097 is too many.)
    sImage source, padded;
    ASSERT_TRUE(source.Allocate(17, 3, eGpuFormat::A8R8G8B8));
    EXPECT_TRUE(PadToPowerOfTwo(source, padded));
    EXPECT_EQ(padded.width, 32u);
    EXPECT_EQ(padded.height, 4u);
    ASSERT_TRUE(source.Allocate(4096, 2049, eGpuFormat::Dxt1));
    std::string error;
    EXPECT_TRUE(PadToPowerOfTwo(source, padded, &error)) << error;
    EXPECT_EQ(padded.height, 4096u);
    ASSERT_TRUE(source.Allocate(4097, 2049, eGpuFormat::Dxt1));
    EXPECT_FALSE(PadToPowerOfTwo(source, padded, &error));
    EXPECT_NE(error.find("padded to 8192 x 4096"), std::string::npos) << error;
    EXPECT_FALSE(source.Allocate(4097, 4097, eGpuFormat::Dxt1));
    EXPECT_TRUE(source.Allocate(8192, 2048, eGpuFormat::Dxt1));
}

} // namespace
