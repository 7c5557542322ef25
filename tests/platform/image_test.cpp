// labels: threads
// The image layer: recognising files by content, decoding every kind, padding, format conversion, DXT blocks
// and DDS and PNG writing; damaged and oversized headers are refused with a reason.
#include <gtest/gtest.h>

#include <zlib.h>

#include <cstring>
#include <string>
#include <thread>
#include <utility>

#include "platform/image.h"
#include "tests/support/image_fixtures.h"

namespace {

using namespace platform;

// 3 x 2 pixels with six distinct colours, one half transparent.
const std::vector<uint32_t> kPicture = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0x80FFFFFF, 0xFF102030, 0xFF000000};

// What a picture looks like after a format that stores no alpha: 0x80FFFFFF becomes 0xFFFFFFFF.
// The list is taken by value, so the caller's picture stays as it was.
std::vector<uint32_t> Opaque(std::vector<uint32_t> argb) {
    for (uint32_t& c : argb)
        c |= 0xFF000000u;
    return argb;
}

// Brings an image of any format the tests use to one 32-bit value per pixel, rows top first, so
// that results can be compared directly. The check is not fatal because gtest's ASSERT macros need
// a function returning void.
std::vector<uint32_t> Argb(const sImage& image) {
    std::vector<uint32_t> out;
    EXPECT_TRUE(ImageToArgb(image, out));
    return out;
}

// Compares the four channels one by one, because the difference of the whole numbers misleads:
// 0x0100 and 0x00FF are 1 apart as numbers, yet their lowest channels differ by 255. The casts to
// int let a difference go below zero before abs.
bool Near(uint32_t a, uint32_t b, int tolerance) {
    for (int shift = 0; shift < 32; shift += 8)
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > tolerance)
            return false;
    return true;
}

::testing::AssertionResult AllNear(const std::vector<uint32_t>& got, const std::vector<uint32_t>& want, int tolerance) {
    // Checked first, since the loop below reads both lists by the same index.
    if (got.size() != want.size())
        return ::testing::AssertionFailure() << got.size() << " pixels, expected " << want.size();
    // Stops at the first pixel that is off and names it, so a wrong picture gives one message.
    for (size_t i = 0; i < got.size(); ++i)
        if (!Near(got[i], want[i], tolerance))
            return ::testing::AssertionFailure() << "pixel " << i << " is " << std::hex << got[i] << ", expected "
                                                 << want[i];
    return ::testing::AssertionSuccess();
}

// Makes a DDS file in the given format by way of the image layer itself: the picture is laid out
// as A8R8G8B8, converted, then written. Tests built on it show that reading and writing agree with
// each other.
tBytes Dds(eGpuFormat format, uint32_t width, uint32_t height, const std::vector<uint32_t>& argb) {
    sImage source, converted;
    source.Allocate(width, height, eGpuFormat::A8R8G8B8);
    // The size comes from the image, so argb must hold at least width * height values; 3 x 2
    // pixels copy 24 bytes.
    std::memcpy(source.pixels.data(), argb.data(), source.pixels.size());
    EXPECT_TRUE(ConvertImage(source, format, converted));
    tBytes file;
    EXPECT_TRUE(WriteDds(converted, file));
    return file;
}

// One file in memory with the kind that probing should find and the pixels that decoding should
// give, top row first. The tolerance is per channel.
struct sFixture {
    const char* name;
    tBytes bytes;
    eImageFile kind;
    std::vector<uint32_t> expected;
    int tolerance;
};

// One file for each kind and variant. Files without stored alpha are expected opaque, and so is
// the plain 32-bit BMP: its fourth byte counts as alpha only when the header has an alpha mask.
// Only the JPEG gets a tolerance, since it is lossy. The run-length TGA holds pixels with alpha 0,
// so it also shows that a zero alpha comes out as stored.
std::vector<sFixture> Fixtures() {
    const std::vector<uint32_t> gray = {0xFF404040, 0xFF808080, 0xFFC0C0C0, 0xFF000000, 0xFFFFFFFF, 0xFF202020};
    const std::vector<uint32_t> palette = {0xFF000000, 0xFFFF0000, 0xFF00FF00, 0xFF0000FF};
    const std::vector<uint8_t> indices = {1, 2, 3, 0, 1, 2};
    std::vector<uint32_t> paletted;
    // The expected colours follow from the indices: 1, 2, 3, 0, 1, 2 give red, green, blue, black,
    // red, green.
    for (uint8_t i : indices)
        paletted.push_back(palette[i]);
    return {
        {"png", MakePng(3, 2, kPicture), eImageFile::Png, kPicture, 0},
        {"bmp 24", MakeBmp(3, 2, kPicture, 24), eImageFile::Bmp, Opaque(kPicture), 0},
        {"bmp 32 plain", MakeBmp(3, 2, kPicture, 32), eImageFile::Bmp, Opaque(kPicture), 0},
        {"bmp 32 alpha masks", MakeBmp(3, 2, kPicture, 32, true), eImageFile::Bmp, kPicture, 0},
        {"bmp top down", MakeBmp(3, 2, kPicture, 24, false, true), eImageFile::Bmp, Opaque(kPicture), 0},
        {"bmp palette", MakePaletteBmp(3, 2, palette, indices, false), eImageFile::Bmp, paletted, 0},
        {"bmp run-length", MakePaletteBmp(3, 2, palette, indices, true), eImageFile::Bmp, paletted, 0},
        {"tga 24", MakeTga(3, 2, kPicture, 24, false, false), eImageFile::Tga, Opaque(kPicture), 0},
        {"tga 32 top first", MakeTga(3, 2, kPicture, 32, false, true), eImageFile::Tga, kPicture, 0},
        {"tga run-length", MakeTga(3, 2, {7, 7, 7, 7, 9, 9}, 32, true, false), eImageFile::Tga, {7, 7, 7, 7, 9, 9}, 0},
        {"jpeg", MakeJpeg(3, 2, gray), eImageFile::Jpeg, gray, 3},
        {"dds", Dds(eGpuFormat::A8R8G8B8, 3, 2, kPicture), eImageFile::Dds, kPicture, 0},
    };
}

TEST(Image, EveryKindIsRecognisedByContentAndDecoded) {
    for (const sFixture& f : Fixtures()) {
        sImageInfo info;
        std::string error;
        // Fatal within the loop, as the fields of info mean nothing after a failed probe; the name
        // in the message tells which fixture it was.
        ASSERT_TRUE(ProbeImage(f.bytes.data(), f.bytes.size(), info, &error)) << f.name << ": " << error;
        EXPECT_EQ(info.file, f.kind) << f.name;
        EXPECT_EQ(info.width, 3u) << f.name;
        EXPECT_EQ(info.height, 2u) << f.name;
        sImage image;
        ASSERT_TRUE(DecodeImage(f.bytes.data(), f.bytes.size(), image, nullptr, &error)) << f.name << ": " << error;
        EXPECT_EQ(image.format, eGpuFormat::A8R8G8B8) << f.name;
        EXPECT_TRUE(AllNear(Argb(image), f.expected, f.tolerance)) << f.name;
    }
}

TEST(Image, DdsKeepsEveryStoredFormatAndWritesItBack) {
    const eGpuFormat formats[] = {eGpuFormat::A8R8G8B8, eGpuFormat::X8R8G8B8, eGpuFormat::R8G8B8,
                                  eGpuFormat::R5G6B5,   eGpuFormat::A1R5G5B5, eGpuFormat::X1R5G5B5,
                                  eGpuFormat::A4R4G4B4, eGpuFormat::V8U8,     eGpuFormat::Dxt1,
                                  eGpuFormat::Dxt3};
    for (eGpuFormat format : formats) {
        // At 3 x 2 the picture does not fill a 4 x 4 DXT block, so the width read back must be the
        // 3 of the header and not the block's 4.
        tBytes file = Dds(format, 3, 2, kPicture);
        sImage image;
        sImageInfo info;
        std::string error;
        ASSERT_TRUE(DecodeImage(file.data(), file.size(), image, &info, &error)) << int(format) << ": " << error;
        EXPECT_EQ(info.file, eImageFile::Dds);
        EXPECT_EQ(image.format, format);
        EXPECT_EQ(image.width, 3u);
        tBytes again;
        ASSERT_TRUE(WriteDds(image, again));
        // The file has to come back byte for byte, header included, which a lossy step between
        // reading and writing could spoil.
        EXPECT_EQ(again, file) << int(format);
    }
}

TEST(Image, ConversionsKeepThePictureWithinEachFormatsPrecision) {
    struct sCase {
        eGpuFormat format;
        int tolerance;
        bool keepsAlpha;
    };
    // The tolerances follow the distance between levels. Five bits give steps of about 8.2, so the
    // nearest level is at most 4 away; four bits give steps of 17, so at most 8. DXT gets more
    // room because its colours are picked per block.
    const sCase cases[] = {
        {eGpuFormat::X8R8G8B8, 0, false}, {eGpuFormat::R8G8B8, 0, false},   {eGpuFormat::R5G6B5, 4, false},
        {eGpuFormat::A1R5G5B5, 4, true},  {eGpuFormat::X1R5G5B5, 4, false}, {eGpuFormat::A4R4G4B4, 8, true},
        {eGpuFormat::Dxt3, 40, true},     {eGpuFormat::Dxt1, 40, true},
    };
    // Flat 4 x 4 blocks so that DXT keeps them well: an opaque one and a half transparent one.
    std::vector<uint32_t> argb(8 * 4);
    for (size_t i = 0; i < argb.size(); ++i)
        argb[i] = (i % 8) < 4 ? 0xFF3366CCu : 0x80CC6633u;
    sImage source;
    source.Allocate(8, 4, eGpuFormat::A8R8G8B8);
    std::memcpy(source.pixels.data(), argb.data(), source.pixels.size());
    for (const sCase& c : cases) {
        sImage converted;
        ASSERT_TRUE(ConvertImage(source, c.format, converted)) << int(c.format);
        // DXT formats count in block rows: for DXT1, 8 x 4 pixels are one row of two blocks, 16
        // bytes.
        EXPECT_EQ(converted.pixels.size(), size_t(GetFormatPitch(c.format, 8)) * GetFormatRows(c.format, 4));
        std::vector<uint32_t> expected = argb;
        if (!c.keepsAlpha)
            expected = Opaque(argb);
        // Overrides the keepsAlpha entry for the two formats with a single alpha bit, where 0x80
        // lands on the opaque side.
        if (c.format == eGpuFormat::A1R5G5B5 || c.format == eGpuFormat::Dxt1) // one bit: 0x80 is kept, opaque
            expected = Opaque(argb);
        EXPECT_TRUE(AllNear(Argb(converted), expected, c.tolerance)) << int(c.format);
    }
}

TEST(Image, PaddingPutsThePictureTopLeftInTransparentBlack) {
    std::vector<uint32_t> argb(300 * 200, 0xFF112233);
    sImage image;
    tBytes png = MakePng(300, 200, argb);
    sImageInfo info;
    ASSERT_TRUE(LoadImage(png.data(), png.size(), eGpuFormat::A8R8G8B8, image, &info));
    // The info keeps the size stored in the file, 300 x 200, while the image itself has the padded
    // size. A caller needs both to know which part of the texture is picture.
    EXPECT_EQ(info.width, 300u);
    EXPECT_EQ(info.height, 200u);
    EXPECT_EQ(image.width, 512u);
    EXPECT_EQ(image.height, 256u);
    std::vector<uint32_t> out = Argb(image);
    EXPECT_EQ(out[0], 0xFF112233u);
    // The four corners of the border: the last pixel of the picture, the one to its right, the
    // first pixel of the row below the picture, and the last pixel of the padded image.
    EXPECT_EQ(out[199 * 512 + 299], 0xFF112233u);
    EXPECT_EQ(out[199 * 512 + 300], 0u);
    EXPECT_EQ(out[200 * 512], 0u);
    EXPECT_EQ(out.back(), 0u);

    // Compressed pictures are padded by blocks that decode to transparent black.
    tBytes dds = Dds(eGpuFormat::Dxt1, 4, 4, std::vector<uint32_t>(16, 0xFFFFFFFF));
    sImage wide;
    sImage dxt;
    ASSERT_TRUE(DecodeImage(dds.data(), dds.size(), dxt));
    // Widens the decoded image by hand: the two added blocks are zero bytes, so 12 pixels take 3 *
    // 8 bytes.
    dxt.width = 12; // three blocks wide, as a file of 12 x 4 would be
    dxt.pixels.resize(3 * 8, 0);
    // Adds a fourth block, columns 12 to 15. It cannot simply be zero bytes, because such a DXT1
    // block decodes to opaque black; pixel 15 checks that the padding is transparent.
    ASSERT_TRUE(PadToPowerOfTwo(dxt, wide));
    EXPECT_EQ(wide.width, 16u);
    std::vector<uint32_t> blocks = Argb(wide);
    EXPECT_EQ(blocks[0], 0xFFFFFFFFu);
    EXPECT_EQ(blocks[15], 0u);
}

TEST(Image, PaddingInPlaceKeepsEveryPixelWhereItWas) {
    // Rows move to their padded pitch last to first in the decoded buffer: every pixel is told apart.
    struct sCase {
        // Covers both sides growing, neither growing, height only and width only. The order of the
        // moves matters: with 300 padded to 512, row 1 moves from pixels 300 to 599 to pixels 512
        // to 811, over the old row 2 that starts at 600. Moved first, it would destroy that row.
        uint32_t width, height, paddedWidth, paddedHeight;
    } cases[] = {{300, 200, 512, 256}, {5, 3, 8, 4}, {1, 1, 1, 1}, {256, 100, 256, 128}, {100, 256, 128, 256}};
    for (const sCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        std::vector<uint32_t> argb;
        // Each pixel carries its own position. The widest case has x up to 299, below the 4096
        // that 12 bits hold, so x and y never mix, and y stays under the alpha bits.
        for (uint32_t y = 0; y < c.height; ++y)
            for (uint32_t x = 0; x < c.width; ++x)
                argb.push_back(0xFF000000u | y << 12 | x);
        tBytes png = MakePng(c.width, c.height, argb);
        sImage image;
        ASSERT_TRUE(LoadImage(png.data(), png.size(), eGpuFormat::A8R8G8B8, image));
        ASSERT_EQ(image.width, c.paddedWidth);
        ASSERT_EQ(image.height, c.paddedHeight);
        // Fatal, as the loop below indexes by the padded size.
        ASSERT_EQ(image.pixels.size(), size_t(c.paddedWidth) * c.paddedHeight * 4);
        std::vector<uint32_t> out = Argb(image);
        // Mismatches are counted and checked once, so a shifted picture gives one failure and not
        // thousands.
        size_t wrong = 0;
        for (uint32_t y = 0; y < c.paddedHeight; ++y)
            for (uint32_t x = 0; x < c.paddedWidth; ++x) {
                uint32_t expected = x < c.width && y < c.height ? argb[size_t(y) * c.width + x] : 0u;
                wrong += out[size_t(y) * c.paddedWidth + x] != expected;
            }
        EXPECT_EQ(wrong, 0u);
    }
}

TEST(Image, DxtBlocks) {
    struct sCase {
        const char* name;
        std::vector<uint32_t> pixels;
        int tolerance;
    };
    std::vector<uint32_t> ramp, mixed(16, 0xFFFF0000);
    // Sixteen greys from 0 to 255 in steps of 17, with the three colour channels equal.
    for (uint32_t i = 0; i < 16; ++i)
        ramp.push_back(0xFF000000u | (i * 17) << 16 | (i * 17) << 8 | (i * 17));
    // The two upper rows of the block stay red, the two lower ones turn blue.
    for (int i = 8; i < 16; ++i)
        mixed[i] = 0xFF0000FF;
    // For the ramp, four entries spread evenly over 0 to 255 lie 85 apart, so a grey is at most
    // 42.5 from the nearest one, and 43 is that rounded up.
    const sCase cases[] = {
        {"flat", std::vector<uint32_t>(16, 0xFF204080), 4},
        {"grey ramp", ramp, 43}, // sixteen levels on four entries
        {"two colours", mixed, 8},
    };
    for (const sCase& c : cases) {
        // A DXT1 block takes 8 bytes. DXT3 puts 8 bytes of alpha in front of the same colour part,
        // hence 16.
        uint8_t block1[8], block3[16];
        uint32_t out1[16], out3[16];
        EncodeDxt1Block(c.pixels.data(), block1);
        DecodeDxt1Block(block1, out1);
        EncodeDxt3Block(c.pixels.data(), block3);
        DecodeDxt3Block(block3, out3);
        EXPECT_TRUE(AllNear(std::vector<uint32_t>(out1, out1 + 16), c.pixels, c.tolerance)) << c.name;
        EXPECT_TRUE(AllNear(std::vector<uint32_t>(out3, out3 + 16), c.pixels, c.tolerance)) << c.name;
    }
    // Transparent pixels: DXT1 punches them out, DXT3 keeps four bits of alpha.
    std::vector<uint32_t> holes(16, 0xFFFFFFFF);
    holes[5] = 0x00000000;
    // Alpha 0x40 lies below the middle, so the single bit of DXT1 makes it transparent. DXT3
    // rounds it to a step of 17: 64 / 17 is nearest to 4, which reads back as 0x44.
    holes[6] = 0x40FFFFFF;
    uint8_t block1[8], block3[16];
    uint32_t out[16];
    EncodeDxt1Block(holes.data(), block1);
    DecodeDxt1Block(block1, out);
    EXPECT_EQ(out[5] >> 24, 0u);
    EXPECT_EQ(out[6] >> 24, 0u);
    // One transparent pixel changes how a DXT1 block uses its palette; its opaque neighbours must
    // still come out exactly white.
    EXPECT_EQ(out[0], 0xFFFFFFFFu);
    EncodeDxt3Block(holes.data(), block3);
    DecodeDxt3Block(block3, out);
    EXPECT_EQ(out[5] >> 24, 0u);
    EXPECT_EQ(out[6] >> 24, 0x44u);
    EXPECT_EQ(out[0], 0xFFFFFFFFu);
}

TEST(Image, DamagedAndOversizedHeadersAreRefusedWithAReason) {
    std::vector<sFixture> fixtures = Fixtures();
    // Cut short at every length: never a crash, and a refusal always says why.
    for (const sFixture& f : fixtures) {
        // Starts at no bytes and ends one short of the whole file. A cut file that still decodes
        // is accepted; the test only insists that a refusal comes with a message.
        for (size_t length = 0; length < f.bytes.size(); ++length) {
            sImage image;
            std::string error;
            if (!DecodeImage(f.bytes.data(), length, image, nullptr, &error)) {
                EXPECT_FALSE(error.empty()) << f.name << " cut at " << length;
            }
        }
    }
    struct sCase {
        const char* name;
        tBytes bytes;
        const char* reason;
    };
    tBytes bmpWide = MakeBmp(3, 2, kPicture, 24);
    // Bytes 18 and 22 of a BMP hold the width and height, each 32 bits with a sign.
    Poke32(bmpWide, 18, 100000);
    tBytes bmpTall = MakeBmp(3, 2, kPicture, 24);
    // The lowest 32-bit number. A negative height means top row first, but this one has no
    // positive counterpart in 32 bits, so it must be refused before the sign is turned.
    Poke32(bmpTall, 22, 0x80000000u);
    tBytes tgaHuge = MakeTga(3, 2, kPicture, 24, false, false);
    // Width and height of a TGA are 16 bits each, at 12 and 14; both get the largest value they
    // can hold.
    Poke16(tgaHuge, 12, 65535);
    Poke16(tgaHuge, 14, 65535);
    tBytes tgaNone = MakeTga(3, 2, kPicture, 24, false, false);
    tgaNone[2] = 0; // no picture: what a PVR header looks like to a TGA reader
    tBytes ddsHuge = Dds(eGpuFormat::A8R8G8B8, 3, 2, kPicture);
    // Byte 12 is the height in a DDS file, here about a million rows.
    Poke32(ddsHuge, 12, 1u << 20);
    tBytes ddsCube = Dds(eGpuFormat::A8R8G8B8, 3, 2, kPicture);
    // Sets the cube map flag in the second capability field of the header.
    Poke32(ddsCube, 112, 0x200);
    tBytes ddsShort = Dds(eGpuFormat::A8R8G8B8, 3, 2, kPicture);
    // One byte less than the 24 that 3 x 2 pixels need.
    ddsShort.resize(ddsShort.size() - 1);
    tBytes jpegHuge = MakeJpeg(8, 8, std::vector<uint32_t>(64, 0xFF808080));
    // After the two marker bytes come two of length and one of precision, so the height is at i +
    // 5 and the width at i + 7, high byte first. Both become 0xFF00, or 65280. The bound i + 8
    // keeps the last of these bytes inside the file.
    for (size_t i = 0; i + 8 < jpegHuge.size(); ++i) {
        if (jpegHuge[i] == 0xFF && jpegHuge[i + 1] == 0xC0) { // the frame header: height, width
            jpegHuge[i + 5] = jpegHuge[i + 7] = 0xFF;
            jpegHuge[i + 6] = jpegHuge[i + 8] = 0x00;
            break;
        }
    }
    // Sizes a file that short cannot hold: refused before the picture's memory is taken.
    tBytes pngShort = MakePng(8, 8, std::vector<uint32_t>(64, 0xFF102030));
    // The width sits at 16, after the signature and the length and type of the first chunk, and
    // the height at 20. 4000 is written as 00 00 0F A0. It must stay below the size limit, or the
    // file would be refused as too large and not as too short.
    for (size_t at : {16u, 20u})
        for (int i = 0; i < 4; ++i)
            pngShort[at + i] = static_cast<uint8_t>(4000 >> (8 * (3 - i))); // big-endian width and height
    // The header's checksum covers 4 bytes of type and 13 of content, from 12 up to 29, where it
    // is stored. It has to be redone, because a wrong one would be a different reason for refusal
    // than the size tested here.
    uint32_t crc = static_cast<uint32_t>(crc32(0, pngShort.data() + 12, 17));
    for (int i = 0; i < 4; ++i)
        pngShort[29 + i] = static_cast<uint8_t>(crc >> (8 * (3 - i)));
    // Starts from the oversized JPEG, whose frame header stands in the same place, and replaces
    // both sizes.
    tBytes jpegShort = jpegHuge;
    for (size_t i = 0; i + 8 < jpegShort.size(); ++i) {
        if (jpegShort[i] == 0xFF && jpegShort[i + 1] == 0xC0) {
            jpegShort[i + 5] = jpegShort[i + 7] = 0x0F; // 4000 x 4000 from a few hundred bytes
            jpegShort[i + 6] = jpegShort[i + 8] = 0xA0;
            break;
        }
    }
    // The size is changed but the runs are not, so the pixel data stops long before 4000 x 4000
    // pixels are filled.
    tBytes tgaRunsShort = MakeTga(3, 2, kPicture, 32, true, false);
    Poke16(tgaRunsShort, 12, 4000);
    Poke16(tgaRunsShort, 14, 4000);
    // The reasons are parts of messages, so the wording around them may change. They also tell
    // apart which check refused the file: a wrong but still refused case fails here.
    const sCase cases[] = {
        {"png cut short", pngShort, "too short"},
        {"jpeg cut short", jpegShort, "too short"},
        {"tga runs cut short", tgaRunsShort, "past the end"},
        {"bmp wide", bmpWide, "larger than"},
        {"bmp height", bmpTall, "out of range"},
        {"tga huge", tgaHuge, "larger than"},
        {"tga type 0", tgaNone, "not an image file"},
        {"dds huge", ddsHuge, "larger than"},
        {"dds cube", ddsCube, "cube"},
        {"dds short", ddsShort, "past the end"},
        {"jpeg huge", jpegHuge, "larger than"},
        {"nothing", tBytes(), "no bytes"},
        {"pvr header", MakePvr(8, 8, 0x12, tBytes(256, 0)), "not an image file"},
    };
    for (const sCase& c : cases) {
        sImage image;
        std::string error;
        EXPECT_FALSE(DecodeImage(c.bytes.data(), c.bytes.size(), image, nullptr, &error)) << c.name;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
        // Holds for late failures too: whatever was unpacked before the runs ended must not stay
        // in the image.
        EXPECT_TRUE(image.pixels.empty()) << c.name;
    }
}

TEST(Image, DecodersRunOnManyThreadsAtOnce) {
    std::vector<sFixture> fixtures = Fixtures();
    std::vector<std::thread> threads;
    // One counter per thread, made before the threads start, so no two of them write the same
    // element and the vector never moves.
    std::vector<int> failures(4, 0);
    for (int t = 0; t < 4; ++t) {
        // t is captured by value because the loop goes on changing it; the fixtures are shared by
        // reference and only read.
        threads.emplace_back([&, t] {
            for (int round = 0; round < 20; ++round) {
                for (const sFixture& f : fixtures) {
                    sImage image;
                    // Asking for DXT3 makes each load go through conversion and block encoding as
                    // well as the decoder.
                    if (!LoadImage(f.bytes.data(), f.bytes.size(), eGpuFormat::Dxt3, image))
                        ++failures[t];
                }
            }
        });
    }
    // The counters may be read only after the joins, and a std::thread destroyed without one would
    // end the program.
    for (std::thread& thread : threads)
        thread.join();
    for (int count : failures)
        EXPECT_EQ(count, 0);
}

// A PNG written sample by sample (rows top first, 8- or 16-bit samples, no interlace), with extra chunks
// before the pixel data: the shapes of real files the image layer's own writer never makes.
tBytes RawPng(uint32_t width, uint32_t height, int depth, int colourType, const std::vector<uint16_t>& samples,
              const std::vector<std::pair<std::string, tBytes>>& chunks = {}) {
    tBytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // PNG stores its numbers with the high byte first.
    auto put32 = [](tBytes& b, uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8)
            b.push_back(static_cast<uint8_t>(v >> shift));
    };
    // The length counts the body alone while the checksum covers type and body, so these two are
    // joined in one buffer first.
    auto chunk = [&](const std::string& type, const tBytes& body) {
        put32(out, static_cast<uint32_t>(body.size()));
        tBytes typed(type.begin(), type.end());
        typed.insert(typed.end(), body.begin(), body.end());
        out.insert(out.end(), typed.begin(), typed.end());
        put32(out, static_cast<uint32_t>(crc32(0, typed.data(), static_cast<uInt>(typed.size()))));
    };
    tBytes header;
    put32(header, width);
    put32(header, height);
    // After depth and colour type come three zeros: the standard compression, the standard
    // filtering and no interlace.
    header.insert(header.end(), {static_cast<uint8_t>(depth), static_cast<uint8_t>(colourType), 0, 0, 0});
    chunk("IHDR", header);
    // Has to stand before the pixel data, where PLTE, tRNS, gAMA and sRGB belong.
    for (const auto& extra : chunks)
        chunk(extra.first, extra.second);
    // Samples per row over all channels: a 2 x 1 RGB picture has 6. The height must not be zero
    // and has to divide the sample count.
    const size_t perRow = samples.size() / height;
    tBytes raw;
    for (uint32_t y = 0; y < height; ++y) {
        raw.push_back(0); // no filter
        for (size_t i = 0; i < perRow; ++i) {
            uint16_t v = samples[y * perRow + i];
            // A 16-bit sample goes out as two bytes, high one first; at 8 bits only the low byte
            // is written, so samples must stay below 256.
            if (depth == 16)
                raw.push_back(static_cast<uint8_t>(v >> 8));
            raw.push_back(static_cast<uint8_t>(v));
        }
    }
    // compressBound gives the most that compress can need; compress then puts the real length into
    // packedSize, and the buffer is cut to it.
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    tBytes packed(packedSize);
    compress(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()));
    packed.resize(packedSize);
    chunk("IDAT", packed);
    chunk("IEND", {});
    return out;
}

// The gAMA body: gamma times 100000 as four bytes, high one first. 45455 becomes 00 00 B1 8F.
tBytes Gama(uint32_t gammaTimes100000) {
    return {static_cast<uint8_t>(gammaTimes100000 >> 24), static_cast<uint8_t>(gammaTimes100000 >> 16),
            static_cast<uint8_t>(gammaTimes100000 >> 8), static_cast<uint8_t>(gammaTimes100000)};
}

// 16-bit samples scaled to 8 with rounding, as a viewer shows them.
uint32_t To8(uint16_t v) {
    // Not the same as dropping the low byte: 1000 gives (255000 + 32895) >> 16 = 4, while 1000 >>
    // 8 would be 3. 65535 gives 255.
    return (uint32_t(v) * 255 + 32895) >> 16;
}

// Samples come out as stored, whatever the bit depth and whatever gamma the file declares: the
// picture looks as it does in any viewer.
TEST(Image, PngSamplesDecodeAsStored) {
    const std::vector<uint16_t> wide = {47031, 0, 65535, 1000, 30000, 65000};
    const uint32_t wideArgb = 0xFF000000u | To8(47031) << 16 | To8(0) << 8 | To8(65535);
    const uint32_t wideArgb2 = 0xFF000000u | To8(1000) << 16 | To8(30000) << 8 | To8(65000);
    // The same samples appear with and without gAMA and expect equal results. In the palette case
    // tRNS gives entry 0 alpha 255 and entry 1 alpha 0, so index 1 comes out as 0x00993C46: its
    // colour is kept under the zero alpha.
    struct sCase {
        const char* what;
        tBytes file;
        std::vector<uint32_t> expected;
    } cases[] = {
        {"16-bit RGB without gAMA", RawPng(2, 1, 16, 2, wide), {wideArgb, wideArgb2}},
        {"16-bit RGB with gAMA 1/2.2", RawPng(2, 1, 16, 2, wide, {{"gAMA", Gama(45455)}}), {wideArgb, wideArgb2}},
        {"16-bit RGBA", RawPng(1, 1, 16, 6, {47031, 0, 65535, 32768}),
         {To8(32768) << 24 | To8(47031) << 16 | To8(65535)}},
        {"16-bit grey", RawPng(2, 1, 16, 0, {47031, 65535}), {0xFFB7B7B7u, 0xFFFFFFFFu}},
        {"8-bit RGB with gAMA 1/1.8", RawPng(1, 1, 8, 2, {153, 20, 250}, {{"gAMA", Gama(55556)}}), {0xFF9914FAu}},
        {"8-bit RGB with gAMA 1.0", RawPng(1, 1, 8, 2, {153, 20, 250}, {{"gAMA", Gama(100000)}}), {0xFF9914FAu}},
        {"8-bit grey and alpha with sRGB", RawPng(1, 1, 8, 4, {153, 77}, {{"sRGB", {0}}}), {0x4D999999u}},
        {"palette with transparency", RawPng(2, 1, 8, 3, {1, 0}, {{"PLTE", {10, 20, 30, 153, 60, 70}}, {"tRNS", {255, 0}}}),
         {0x00993C46u, 0xFF0A141Eu}},
    };
    // Pins the helper to a known number, since several expected values are made with it. 183 is
    // 0xB7, the value written out in the 16-bit grey case.
    EXPECT_EQ(To8(47031), 183u);
    for (const sCase& c : cases) {
        sImage image;
        std::string error;
        ASSERT_TRUE(DecodeImage(c.file.data(), c.file.size(), image, nullptr, &error)) << c.what << ": " << error;
        std::vector<uint32_t> got = Argb(image);
        // Fatal, because the loop below indexes the expected pixels by the decoded count.
        ASSERT_EQ(got.size(), c.expected.size()) << c.what;
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_EQ(got[i], c.expected[i]) << c.what << " pixel " << i << std::hex << ": " << got[i];
    }
}

TEST(Image, PngWritingKeepsEveryPixel) {
    std::vector<uint32_t> argb(37 * 11);
    // The odd factor gives 407 different values once cut to 32 bits, alpha included, so colours
    // under partial transparency are compared as well, and a swapped row or channel would show.
    for (size_t i = 0; i < argb.size(); ++i)
        argb[i] = static_cast<uint32_t>(i * 2654435761u);
    tBytes png = MakePng(37, 11, argb);
    sImage image;
    ASSERT_TRUE(DecodeImage(png.data(), png.size(), image));
    EXPECT_EQ(Argb(image), argb);
}

} // namespace
