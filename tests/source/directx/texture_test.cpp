// Textures from images in memory (every kind, every format, the padding rule), from PVR files, from a colour
// and an alpha image, and the texture stages, on the recording device.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/image.h"
#include "source/directx/texture.h"
#include "sources/win32/memory_stream.h"
#include "tests/support/headless_graphics.h"
#include "tests/support/image_fixtures.h"

namespace {

using namespace platform;

// Image files are built in memory, loaded through a cMemoryStream into a cTexture, and the texels
// read back from the headless device are compared with the colours that went in. The TextureTest
// cases need that device. The TexturePixels cases call the pixel functions on plain byte arrays
// and need none. The tests that set cGraphics::s_defaultTextureFormat change a static that decides
// the format of later loads, so TearDown puts it back. The 3 x 2 picture below has one
// half-transparent pixel, index 3, which tells formats that keep alpha from those that do not.
const std::vector<uint32_t> kPixels3x2 = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF,
                                          0x80FFFFFF, 0xFF102030, 0xFF000000};

void FillBytes(cMemoryStream& stream, const tBytes& bytes) {
    stream.Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
    // Writing leaves the position at the end; without going back to the start the loader would
    // find no bytes to read.
    stream.Seek(0, kStreamBegin);
}

// The tolerance holds for each of the four channels on its own, alpha included, and is not a sum.
// The channels are compared as int so that a negative difference does not wrap.
bool Near(uint32_t a, uint32_t b, int tolerance) {
    for (int shift = 0; shift < 32; shift += 8)
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > tolerance)
            return false;
    return true;
}

class TextureTest : public cHeadlessGraphicsTest {
protected:
    // The default format is static and outlives the test. An ASSERT that returns in the middle of
    // a loop could leave PF_DXT3 behind for the next test, so it is reset here and not in the test
    // bodies alone.
    void TearDown() override {
        cGraphics::s_defaultTextureFormat = PF_A8R8G8B8;
        cHeadlessGraphicsTest::TearDown();
    }

    // Texels come row by row over the padded width, so the texel at x, y is at y * GetWidth() + x.
    // The result is empty when the texture has no image, so indexing it is valid only once there
    // is one.
    static std::vector<uint32_t> Pixels(cTexture& texture) {
        std::vector<uint32_t> argb;
        EXPECT_TRUE(texture.GetGpuTexture() != nullptr);
        if (texture.GetGpuTexture()) {
            EXPECT_TRUE(cGraphics::s_device->ReadPixels(texture.GetGpuTexture(), argb));
        }
        return argb;
    }

    // The caller owns the result. The stream dies on return, so the texture must have read what it
    // needs in its constructor. A file that cannot be read still gives an object, which is why
    // callers test GetGpuTexture() or IsEmpty() and not the pointer.
    static cTexture* Load(const tBytes& file, ePixelFormat format) {
        cMemoryStream stream;
        FillBytes(stream, file);
        return new cTexture(stream, format, true);
    }
};

TEST_F(TextureTest, APictureIsPaddedToPowersOfTwoAndTheTransformCoversIt) {
    std::unique_ptr<cTexture> texture(Load(MakePng(300, 200, std::vector<uint32_t>(300 * 200, 0xFF336699)), PF_NONE));
    ASSERT_NE(texture->GetGpuTexture(), nullptr);
    EXPECT_EQ(texture->GetWidth(), 512u);
    EXPECT_EQ(texture->GetHeight(), 256u);
    EXPECT_EQ(texture->GetFormat(), PF_A8R8G8B8);
    const int32_t rect[4] = {0, 0, 300, 200};
    EXPECT_TRUE(std::equal(rect, rect + 4, texture->GetImageRect()));
    // The transform scales 0..1 coordinates down to the picture's part of the padded texture: 300
    // / 512 = 0.5859375 across and 200 / 256 = 0.78125 down.
    EXPECT_FLOAT_EQ(texture->GetTransform().m[0][0], 0.5859375f);
    EXPECT_FLOAT_EQ(texture->GetTransform().m[1][1], 0.78125f);
    std::vector<uint32_t> pixels = Pixels(*texture);
    EXPECT_EQ(pixels[0], 0xFF336699u);
    // The last picture texel is at column 299 of row 199. The texel to its right and the first one
    // of row 255 lie in the padding, which has to be transparent black.
    EXPECT_EQ(pixels[199 * 512 + 299], 0xFF336699u);
    EXPECT_EQ(pixels[199 * 512 + 300], 0u);
    EXPECT_EQ(pixels[255 * 512], 0u);
}

TEST_F(TextureTest, EveryFormatTakesTheSamePicture) {
    struct sCase {
        ePixelFormat format;
        // Four-bit channels have steps of 17, so the nearest step is at most 8 away and 9 is
        // enough: 0x80 comes back as 0x88. A tolerance of 100 or more turns the texel comparison
        // off, so the DXT rows check only format and size.
        int tolerance;
        bool alpha;
    };
    const sCase cases[] = {{PF_A8R8G8B8, 0, true},  {PF_X8R8G8B8, 0, false}, {PF_R8G8B8, 0, false},
                           {PF_R5G6B5, 5, false},   {PF_A1R5G5B5, 5, false}, {PF_A4R4G4B4, 9, true},
                           {PF_DXT3, 200, true},    {PF_DXT1, 200, false}};
    tBytes png = MakePng(3, 2, kPixels3x2);
    for (const sCase& c : cases) {
        std::unique_ptr<cTexture> texture(Load(png, c.format));
        ASSERT_NE(texture->GetGpuTexture(), nullptr) << c.format;
        EXPECT_EQ(texture->GetFormat(), c.format);
        EXPECT_EQ(texture->GetGpuTexture()->GetFormat(), ToGpuFormat(c.format));
        EXPECT_EQ(texture->GetWidth(), 4u);
        EXPECT_EQ(texture->GetHeight(), 2u);
        std::vector<uint32_t> pixels = Pixels(*texture);
        for (uint32_t i = 0; i < 6 && c.tolerance < 100; ++i) {
            uint32_t want = kPixels3x2[i];
            // Formats marked without alpha are expected to read back opaque. PF_A1R5G5B5 is among
            // them because its single bit turns 0x80 into 0xFF.
            if (!c.alpha)
                want |= 0xFF000000u;
            // The picture is 3 wide but its rows are 4 apart after padding: pixel 4 is row 1,
            // column 1, so texel 5.
            EXPECT_TRUE(Near(pixels[(i / 3) * 4 + i % 3], want, c.tolerance))
                << c.format << " pixel " << i << ": " << std::hex << pixels[(i / 3) * 4 + i % 3];
        }
    }
}

TEST_F(TextureTest, JpegBecomesDxt1AndOtherKindsFollowTheDefaultFormat) {
    std::vector<uint32_t> gray(8 * 8, 0xFF808080);
    struct sCase {
        const char* name;
        tBytes file;
        uint32_t defaultFormat;
        ePixelFormat expected;
    };
    // Each kind is paired with a default format; the jpeg rows give PF_DXT1 under both defaults,
    // while the other kinds take the default itself.
    const sCase cases[] = {
        {"jpeg", MakeJpeg(8, 8, gray), PF_A8R8G8B8, PF_DXT1},
        {"jpeg at low quality", MakeJpeg(8, 8, gray), PF_DXT3, PF_DXT1},
        {"png", MakePng(8, 8, gray), PF_A8R8G8B8, PF_A8R8G8B8},
        {"png at low quality", MakePng(8, 8, gray), PF_DXT3, PF_DXT3},
        {"bmp 24", MakeBmp(8, 8, gray, 24), PF_A8R8G8B8, PF_A8R8G8B8},
        {"bmp 32", MakeBmp(8, 8, gray, 32), PF_DXT3, PF_DXT3},
        {"tga", MakeTga(8, 8, gray, 32, true, false), PF_A8R8G8B8, PF_A8R8G8B8},
    };
    for (const sCase& c : cases) {
        cGraphics::s_defaultTextureFormat = c.defaultFormat;
        std::unique_ptr<cTexture> texture(Load(c.file, PF_NONE));
        ASSERT_NE(texture->GetGpuTexture(), nullptr) << c.name;
        EXPECT_EQ(texture->GetFormat(), c.expected) << c.name;
        EXPECT_TRUE(Near(Pixels(*texture)[9], 0xFF808080, 8)) << c.name;
    }
    // A DDS file written by the layer and read back keeps its stored format when asked for it.
    sImage picture;
    ASSERT_TRUE(picture.Allocate(8, 8, eGpuFormat::A8R8G8B8));
    // The count is the destination's size, 8 * 8 * 4 = 256 bytes, which gray must hold as well.
    std::memcpy(picture.pixels.data(), gray.data(), picture.pixels.size());
    sImage dxt;
    ASSERT_TRUE(ConvertImage(picture, eGpuFormat::Dxt3, dxt));
    tBytes dds;
    ASSERT_TRUE(WriteDds(dxt, dds));
    std::unique_ptr<cTexture> texture(Load(dds, PF_DXT3));
    ASSERT_NE(texture->GetGpuTexture(), nullptr);
    // The stored blocks are compared byte for byte, not as decoded colours, so a change in the
    // compressed data shows even where the picture would look the same.
    EXPECT_EQ(0, std::memcmp(texture->GetGpuTexture()->GetData(), dxt.pixels.data(), dxt.pixels.size()));
}

TEST_F(TextureTest, UnreadableBytesLeaveAnEmptyTextureAndALogLine) {
    ::testing::internal::CaptureStderr();
    std::unique_ptr<cTexture> texture(Load(tBytes(100, 0x5A), PF_NONE));
    std::string log = ::testing::internal::GetCapturedStderr();
    // A constructor has no return value to report failure with, so an empty texture is the sign of
    // it.
    EXPECT_TRUE(texture->IsEmpty());
    EXPECT_NE(log.find("Loading image failed: 88760b59"), std::string::npos) << log;
    texture->Apply(0); // binds nothing
    EXPECT_EQ(cGraphics::s_device->GetState().textures[0], nullptr);
}

TEST_F(TextureTest, PvrImagesCopyIntoTheirFormatRowByRow) {
    struct sCase {
        const char* name;
        uint32_t type;
        tBytes pixel;
        ePixelFormat format;
        uint32_t argb;
    };
    // Expected values follow from the bytes, low byte first. For 565, 0x10 0xF8 is 0xF810: red 31,
    // green 0, blue 16, and blue widens to 16 * 8 + 4 = 0x84. For 4444, 0xF088 is red 15, green 0,
    // blue 8, alpha 8. For 5551, 0xF801 has its alpha in the lowest bit, which must move to the
    // top bit of PF_A1R5G5B5.
    const sCase cases[] = {
        {"8888", 0x12, {0x10, 0x20, 0x30, 0x80}, PF_A8R8G8B8, 0x80102030},
        {"888", 0x15, {0xFF, 0x00, 0x80}, PF_R8G8B8, 0xFFFF0080},
        {"565", 0x13, {0x10, 0xF8}, PF_R5G6B5, 0xFFFF0084},
        {"5551", 0x11, {0x01, 0xF8}, PF_A1R5G5B5, 0xFFFF0000},
        {"4444", 0x10, {0x88, 0xF0}, PF_A4R4G4B4, 0x88FF0088},
    };
    for (const sCase& c : cases) {
        // 3 x 2: rows whose bytes do not fill a multiple of four, so the pitch matters.
        tBytes pixels;
        for (int i = 0; i < 6; ++i)
            pixels.insert(pixels.end(), c.pixel.begin(), c.pixel.end());
        std::unique_ptr<cTexture> texture(Load(MakePvr(3, 2, c.type, pixels), PF_NONE));
        ASSERT_NE(texture->GetGpuTexture(), nullptr) << c.name;
        EXPECT_EQ(texture->GetFormat(), c.format) << c.name;
        // Unlike the PNG pictures, a PVR image is not padded: the width stays 3 and the transform
        // stays 1.
        EXPECT_EQ(texture->GetWidth(), 3u);
        EXPECT_FLOAT_EQ(texture->GetTransform().m[0][0], 1.0f);
        for (uint32_t argb : Pixels(*texture))
            EXPECT_EQ(argb, c.argb) << c.name << " " << std::hex << argb;
    }
    // PVRTC: decoded, red and blue into place; a picture that is not square is decoded too.
    tBytes words;
    for (int i = 0; i < 8; ++i) {
        const uint8_t word[8] = {0, 0, 0, 0, 0x00, 0xFC, 0x1F, 0x80}; // colour A red, B blue, modulation 0
        words.insert(words.end(), word, word + 8);
    }
    std::unique_ptr<cTexture> square(Load(MakePvr(8, 8, 0x19, words), PF_NONE));
    ASSERT_NE(square->GetGpuTexture(), nullptr);
    EXPECT_EQ(square->GetFormat(), PF_A8R8G8B8);
    // Modulation 0 selects colour A alone, so the texel is pure red; red and blue left in the
    // wrong order would give 0xFF0000FF.
    EXPECT_EQ(Pixels(*square)[27], 0xFFFF0000u);
    std::unique_ptr<cTexture> wide(Load(MakePvr(16, 8, 0x19, words), PF_NONE));
    ASSERT_NE(wide->GetGpuTexture(), nullptr);
    EXPECT_EQ(wide->GetWidth(), 16u);
    EXPECT_EQ(Pixels(*wide)[100], 0xFFFF0000u);
}

// Lays out a combined file: the colour image's length in four bytes, lowest first, its bytes, then
// the alpha image's length and bytes in the same way. A length of 300, 0x12C, is written 2C 01 00
// 00. An empty image still gets its zero length.
tBytes Combined(const tBytes& colour, const tBytes& alpha) {
    tBytes out;
    for (uint32_t size : {static_cast<uint32_t>(colour.size())})
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<uint8_t>(size >> (8 * i)));
    out.insert(out.end(), colour.begin(), colour.end());
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(alpha.size() >> (8 * i)));
    out.insert(out.end(), alpha.begin(), alpha.end());
    return out;
}

TEST_F(TextureTest, CombinedImagesTakeTheirAlphaFromTheSecondPicture) {
    std::vector<uint32_t> colour(4 * 4, 0xFF2040C0), alpha(4 * 4, 0xFF000000);
    // The upper two rows get brightness 0x60 and the lower two stay black, so texel 0 should end
    // with alpha 0x60 and texel 15 with alpha 0. The alpha picture's own 0xFF alpha plays no part.
    for (int i = 0; i < 8; ++i)
        alpha[i] = 0xFF906030; // brightness (0x90 + 0x60 + 0x30) / 3 = 0x60
    tBytes file = Combined(MakePng(4, 4, colour), MakeBmp(4, 4, alpha, 24));
    for (uint32_t format : {PF_A8R8G8B8, PF_DXT3}) {
        cGraphics::s_defaultTextureFormat = format;
        cMemoryStream stream;
        FillBytes(stream, file);
        std::unique_ptr<cTexture> texture(cTexture::CreateCombined(stream));
        ASSERT_NE(texture, nullptr) << format;
        EXPECT_EQ(texture->GetFormat(), static_cast<ePixelFormat>(format));
        std::vector<uint32_t> pixels = Pixels(*texture);
        // PF_A8R8G8B8 must match exactly. DXT3 keeps four bits of alpha, so 0x60 becomes 6 * 17 =
        // 0x66, and its colours are coarser too, hence 12.
        EXPECT_TRUE(Near(pixels[0], 0x602040C0, format == PF_DXT3 ? 12 : 0)) << std::hex << pixels[0];
        EXPECT_TRUE(Near(pixels[15], 0x002040C0, format == PF_DXT3 ? 12 : 0)) << std::hex << pixels[15];
    }
    // The loop ends on PF_DXT3, and the exact comparison below needs an uncompressed texture.
    cGraphics::s_defaultTextureFormat = PF_A8R8G8B8;
    // An unreadable alpha image leaves the colour image alone.
    cMemoryStream stream;
    FillBytes(stream, Combined(MakePng(4, 4, colour), tBytes(30, 1)));
    std::unique_ptr<cTexture> texture(cTexture::CreateCombined(stream));
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(Pixels(*texture)[0], 0xFF2040C0u);
}

TEST_F(TextureTest, DamagedCombinedImagesFailWithALogLine) {
    struct sCase {
        const char* name;
        tBytes file;
    };
    tBytes tooLong = Combined(MakePng(4, 4, std::vector<uint32_t>(16, 0xFF000000)), tBytes());
    // The length is stored lowest byte first, so these two bytes make it at least 0x7F0000FF, far
    // more than the stream holds while still positive as a signed number.
    tooLong[0] = 0xFF; // a colour size past the end
    tooLong[3] = 0x7F;
    const sCase cases[] = {
        {"empty", tBytes()},
        {"colour size past the end", tooLong},
        {"unreadable colour", Combined(tBytes(20, 3), MakeBmp(2, 2, std::vector<uint32_t>(4, 0), 24))},
    };
    for (const sCase& c : cases) {
        cMemoryStream stream;
        FillBytes(stream, c.file);
        ::testing::internal::CaptureStderr();
        cTexture* texture = cTexture::CreateCombined(stream);
        std::string log = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(texture, nullptr) << c.name;
        EXPECT_FALSE(log.empty()) << c.name;
        // Null when the test passes, which delete accepts; it frees the texture if one was made
        // after all.
        delete texture;
    }
}

TEST(TexturePixels, CombineAlphaWritesOnlyWhereTheFormatKeepsAlpha) {
    struct sCase {
        ePixelFormat format;
        std::vector<uint8_t> before, after; // two pixels and a guard byte
    };
    const uint8_t grey[8] = {0x80, 0x80, 0x80, 0xFF, 0x80, 0x80, 0x80, 0xFF}; // brightness 0x80
    // Brightness 0x80 gives alpha 0x80 in eight bits, 8 in four bits and 1 in one bit. So 0x3412
    // becomes 0x8412 in PF_A4R4G4B4 and 0xB412 in PF_A1R5G5B5, with the colour bits unchanged.
    // Formats without alpha keep their bytes, yet the call still returns true.
    const sCase cases[] = {
        {PF_A8R8G8B8, {1, 2, 3, 4, 5, 6, 7, 8, 0xEE}, {1, 2, 3, 0x80, 5, 6, 7, 0x80, 0xEE}},
        {PF_R8G8B8, {1, 2, 3, 4, 5, 6, 0xEE}, {1, 2, 3, 4, 5, 6, 0xEE}},
        {PF_R5G6B5, {1, 2, 3, 4, 0xEE}, {1, 2, 3, 4, 0xEE}},
        {PF_A4R4G4B4, {0x12, 0x34, 0x56, 0x78, 0xEE}, {0x12, 0x84, 0x56, 0x88, 0xEE}},
        {PF_A1R5G5B5, {0x12, 0x34, 0x56, 0x78, 0xEE}, {0x12, 0xB4, 0x56, 0xF8, 0xEE}},
    };
    for (const sCase& c : cases) {
        std::vector<uint8_t> pixels = c.before;
        // The guard byte is left out of the pitch, so a write past the second pixel changes 0xEE
        // and fails the comparison.
        uint32_t pitch = static_cast<uint32_t>(pixels.size() - 1);
        EXPECT_TRUE(CombineAlpha(pixels.data(), pitch, c.format, 1, grey, 8, PF_A8R8G8B8, 1));
        EXPECT_EQ(pixels, c.after) << c.format;
    }
    uint8_t dxt[8] = {};
    // A block format has no separate pixels to write to and is refused, unlike the formats above
    // that merely lack alpha.
    EXPECT_FALSE(CombineAlpha(dxt, 8, PF_DXT1, 1, grey, 8, PF_A8R8G8B8, 1));
}

TEST(TexturePixels, ReadAndWritePixelConvertEachFormat) {
    struct sCase {
        ePixelFormat format;
        std::vector<uint8_t> bytes;
        uint32_t read;
    };
    // Narrow channels are shifted up without filling the low bits: five bits of 31 read as 0xF8,
    // not 0xFF, and 0x4321 reads as 0x40302010. The device's ReadPixels widens to the full range
    // instead, so expected values cannot be shared between the two.
    const sCase cases[] = {
        {PF_R8G8B8, {0x30, 0x20, 0x10}, 0xFF102030},   {PF_A8R8G8B8, {0x30, 0x20, 0x10, 0x40}, 0x40102030},
        {PF_A4R4G4B4, {0x21, 0x43}, 0x40302010},       {PF_R5G6B5, {0x1F, 0xF8}, 0xFFF800F8},
        {PF_A1R5G5B5, {0x1F, 0x80}, 0xFF0000F8},       {PF_A1R5G5B5, {0x00, 0x7C}, 0x00F80000},
    };
    for (const sCase& c : cases) {
        const uint8_t* cursor = c.bytes.data();
        uint32_t argb = 0;
        ReadPixel(cursor, argb, c.format);
        EXPECT_EQ(argb, c.read) << c.format;
        // The cursor is passed by reference and moves on by one pixel's bytes, so calls in a row
        // walk along a scanline.
        EXPECT_EQ(cursor, c.bytes.data() + c.bytes.size());
        std::vector<uint8_t> written(c.bytes.size(), 0);
        uint8_t* out = written.data();
        WritePixel(out, argb, c.format);
        // Writing drops the low bits that reading left at zero, so the round trip gives back the
        // very same bytes.
        EXPECT_EQ(written, c.bytes) << c.format;
        EXPECT_EQ(out, written.data() + written.size());
    }
    const uint8_t bytes[4] = {1, 2, 3, 4};
    const uint8_t* cursor = bytes;
    uint32_t argb = 7;
    ReadPixel(cursor, argb, PF_DXT1); // not handled: the cursor stays
    EXPECT_EQ(cursor, bytes);
}

TEST_F(TextureTest, StagesBindTextureAndTransform) {
    std::unique_ptr<cTexture> texture(Load(MakePng(3, 2, kPixels3x2), PF_NONE));
    // A reference, so each check below sees the device's state after the latest call.
    const sGpuState& state = cGraphics::s_device->GetState();
    graphics->BeginFrame();
    texture->Apply(0);
    EXPECT_EQ(state.textures[0], texture->GetGpuTexture());
    // The 3 x 2 picture sits in a 4 x 2 texture, so the horizontal scale is 3 / 4.
    EXPECT_FLOAT_EQ(state.texture[0].m[0], 0.75f);
    EXPECT_EQ(state.stage[0][kTsColorOp], kStageModulate);
    // Applying to stage 0 does not raise the bound flag; applying to stage 3 does, and it selects
    // its colour where stage 0 modulates.
    EXPECT_FALSE(cGraphics::s_textureBound[0]);
    texture->Apply(3);
    EXPECT_EQ(state.stage[3][kTsColorOp], kStageSelectArg1);
    EXPECT_EQ(state.stage[3][kTsAlphaOp], kStageModulate);
    EXPECT_TRUE(cGraphics::s_textureBound[3]);
    texture->Apply(8); // nothing
    cTexture::ResetStage(0);
    // Resetting stage 0 keeps its texture bound, while resetting stage 2 disables the stage and
    // unbinds it. The bound flag of stage 2 stays set even then, so it does not tell whether a
    // texture is bound now.
    EXPECT_EQ(state.textures[0], texture->GetGpuTexture());
    texture->Apply(2);
    cTexture::ResetStage(2);
    EXPECT_EQ(state.stage[2][kTsColorOp], kStageDisable);
    EXPECT_EQ(state.textures[2], nullptr);
    EXPECT_TRUE(cGraphics::s_textureBound[2]);
    graphics->EndFrame();

    // Assigning an empty texture lets go of the image.
    cTexture copy;
    copy = *texture;
    // Assignment shares the GPU texture instead of duplicating it, so both objects point to the
    // same one.
    EXPECT_EQ(copy.GetGpuTexture(), texture->GetGpuTexture());
    copy = cTexture();
    EXPECT_TRUE(copy.IsEmpty());
    // The original must still be usable after the copy has let go of the shared image. Its pitch
    // is the padded width times four bytes, 4 * 4 = 16.
    sLockedRect rect = texture->Lock();
    ASSERT_NE(rect.bits, nullptr);
    EXPECT_EQ(rect.pitch, 16u);
    texture->Unlock();
}

} // namespace
