// PVR headers and the PVRTC decoder: accepted and refused headers, twiddled word order, modulation modes and
// the sizes that need the 2 x 2-word minimum.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "source/directx/pvr.h"
#include "sources/win32/memory_stream.h"
#include "tests/support/image_fixtures.h"
#include "tests/support/pvrtc_reference.h"

namespace {

// One 64-bit word: the modulation bits, then the colour bits.
void PutWord(tBytes& out, uint32_t modulation, uint32_t colours) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(modulation >> (8 * i)));
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(colours >> (8 * i)));
}

// Opaque colour A (5 bits a channel; blue keeps 4, bit 0 is the mode) and colour B.
constexpr uint32_t kRedA = 0xFC00, kGreenA = 0x83E0, kBlueA = 0x801E, kWhiteA = 0xFFFE;
constexpr uint32_t kBlueB = 0x801Fu << 16;

tBytes Words(int count, uint32_t modulation, uint32_t colours) {
    tBytes out;
    for (int i = 0; i < count; ++i)
        PutWord(out, modulation, colours);
    return out;
}

std::vector<uint8_t> Decode(const tBytes& words, bool twoBit, uint32_t width, uint32_t height) {
    std::vector<uint8_t> rgba(size_t(width) * height * 4, 0xAB);
    DecompressPvrtc(words.data(), twoBit, width, height, true, rgba.data());
    return rgba;
}

uint32_t Pixel(const std::vector<uint8_t>& rgba, uint32_t width, uint32_t x, uint32_t y) {
    const uint8_t* p = &rgba[(size_t(y) * width + x) * 4];
    return uint32_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3]; // RGBA
}

TEST(Pvrtc, TwiddledWordIndices) {
    EXPECT_EQ(TwiddleUV(4, 4, 1, 2), 9u);
    EXPECT_EQ(TwiddleUV(2, 8, 1, 5), 11u);
    EXPECT_EQ(TwiddleUV(2, 2, 0, 1), 2u);
    EXPECT_EQ(TwiddleUV(8, 2, 5, 1), 11u); // the longer side is y now
}

TEST(Pvrtc, WordsDecodeToKnownPixels) {
    struct sCase {
        const char* name;
        bool twoBit;
        uint32_t width, height;
        uint32_t modulation, colours;
        uint32_t rgba; // every pixel
    };
    const sCase cases[] = {
        {"4 bpp 4 x 4, colour A", false, 4, 4, 0x00000000, kRedA | kBlueB, 0xFF0000FF},
        {"4 bpp 8 x 8, colour B", false, 8, 8, 0xFFFFFFFF, kRedA | kBlueB, 0x0000FFFF},
        {"4 bpp 8 x 8, 3 of 8", false, 8, 8, 0x55555555, kRedA | kBlueB, 0x9F005FFF},
        {"4 bpp punch-through", false, 8, 8, 0xAAAAAAAA, kRedA | kBlueB | 1, 0x7F007F00},
        {"2 bpp 4 x 4, colour A", true, 4, 4, 0x00000000, kRedA | kBlueB, 0xFF0000FF},
        {"2 bpp 8 x 8, colour B", true, 8, 8, 0xFFFFFFFF, kRedA | kBlueB, 0x0000FFFF},
        {"2 bpp 16 x 8, interpolated mode", true, 16, 8, 0xFFFFFFFF, kRedA | kBlueB | 1, 0x0000FFFF},
        {"4 bpp 16 x 8, not square", false, 16, 8, 0x00000000, kWhiteA | kBlueB, 0xFFFFFFFF},
    };
    for (const sCase& c : cases) {
        uint32_t blockWidth = c.twoBit ? 8 : 4;
        int words = static_cast<int>(std::max(c.width / blockWidth, 2u) * std::max(c.height / 4, 2u));
        std::vector<uint8_t> rgba = Decode(Words(words, c.modulation, c.colours), c.twoBit, c.width, c.height);
        for (uint32_t y = 0; y < c.height; ++y)
            for (uint32_t x = 0; x < c.width; ++x)
                ASSERT_EQ(Pixel(rgba, c.width, x, y), c.rgba) << c.name << " at " << x << ", " << y;
    }
}

TEST(Pvrtc, BlockCentresShowTheirOwnWordInTwiddledOrder) {
    // Memory order of a 2 x 2-word picture: (0, 0), (0, 1) below, (1, 0) right, (1, 1).
    tBytes words;
    PutWord(words, 0, kRedA);
    PutWord(words, 0, kGreenA);
    PutWord(words, 0, kBlueA);
    PutWord(words, 0, kWhiteA);
    std::vector<uint8_t> rgba = Decode(words, false, 8, 8);
    EXPECT_EQ(Pixel(rgba, 8, 2, 2), 0xFF0000FFu);
    EXPECT_EQ(Pixel(rgba, 8, 2, 6), 0x00FF00FFu);
    EXPECT_EQ(Pixel(rgba, 8, 6, 2), 0x0000FFFFu);
    EXPECT_EQ(Pixel(rgba, 8, 6, 6), 0xFFFFFFFFu);
    // Between the centres the colours blend.
    uint32_t between = Pixel(rgba, 8, 4, 2);
    EXPECT_GT(between >> 24, 0x40u);
    EXPECT_GT((between >> 8) & 0xFF, 0x40u);
}

// Worked by hand from the bit layout, not through the decoder's steps.
TEST(Pvrtc, TranslucentColoursUnpackAndDecodeToHandWorkedValues) {
    // Colour A 0x7B6D (bit 15 clear; bit 0 is the mode and reads as 0): red = bits 7..11 0b10110 & 0x1E
    // = 22, | 22 >> 4 = 23; green = bits 3..7 0b01101 & 0x1E = 12; blue = 0b1100 << 1 = 24, | 24 >> 3 = 27;
    // alpha = bits 11..14 0b1111 & 0xE = 14. Colour B 0x2345: red 0b00110 = 6; green 0b01000 = 8; blue
    // 0b0101 << 1 = 10, | 10 >> 4 = 10 (colour A's rule would give 11); alpha 0b0100 = 4.
    const uint32_t colours = 0x23457B6Du;
    int a[4], b[4];
    UnpackColours(colours, a, b);
    EXPECT_EQ(std::vector<int>(a, a + 4), (std::vector<int>{23, 12, 27, 14}));
    EXPECT_EQ(std::vector<int>(b, b + 4), (std::vector<int>{6, 8, 10, 4}));

    // Four equal words at 4 bpp: a channel c becomes 16c >> 1 = 8c, then 8c + (8c >> 5); alpha 16a + a.
    // Modulation 0 shows colour A, modulation 3 (weight 8) colour B.
    const std::vector<uint8_t> allA = Decode(Words(4, 0x00000000, colours), false, 8, 8);
    const std::vector<uint8_t> allB = Decode(Words(4, 0xFFFFFFFF, colours), false, 8, 8);
    for (uint32_t y = 0; y < 8; ++y) {
        for (uint32_t x = 0; x < 8; ++x) {
            ASSERT_EQ(Pixel(allA, 8, x, y), 0xBD63DEEEu) << x << ", " << y; // 189, 99, 222, 238
            ASSERT_EQ(Pixel(allB, 8, x, y), 0x31425244u) << x << ", " << y; // 49, 66, 82, 68
        }
    }
}

TEST(Pvrtc, TwoBitInterpolatedModeAveragesDifferingNeighbours) {
    // Opaque black colour A with the mode bit set, opaque white colour B: a pixel's red is 255 x weight >> 3.
    const uint32_t colours = 0xFFFF8001u;
    // Stored values (where x xor y is even), two bits each, rows top to bottom: row 0 x = 0, 2, 4, 6 take
    // bits 0..7, row 1 x = 1, 3, 5, 7 bits 8..15, row 3 x = 1 bits 24..25. (0, 0) = 0, (2, 0) = 1, (1, 1) = 2,
    // (1, 3) = 3; weights 0, 3, 5, 8.
    const uint32_t modulation = 1u << 2 | 2u << 8 | 3u << 24;
    const std::vector<uint8_t> rgba = Decode(Words(4, modulation, colours), true, 16, 8);
    // Pixel (1, 0) sits at (9, 4) of the 2 x 2-word neighbourhood, on a position that stores nothing: its
    // neighbours are (9, 3) = 8, (9, 5) = 5, (8, 4) = 0 and (10, 4) = 3, so (8 + 5 + 0 + 3 + 2) / 4 = 4.
    EXPECT_EQ(Pixel(rgba, 16, 1, 0), 0x7F7F7FFFu); // 255 x 4 >> 3 = 127
    // Stored positions keep their own weights: (0, 0) at (8, 4) is 0, (2, 0) at (10, 4) is 3.
    EXPECT_EQ(Pixel(rgba, 16, 0, 0), 0x000000FFu);
    EXPECT_EQ(Pixel(rgba, 16, 2, 0), 0x5F5F5FFFu); // 255 x 3 >> 3 = 95
}

TEST(Pvrtc, RandomWordsDecodeAsThePixelByPixelWalkDoes) {
    struct sCase {
        bool twoBit;
        uint32_t width, height;
    };
    const sCase cases[] = {{false, 32, 16}, {true, 32, 16}, {false, 8, 64},  {true, 16, 4},    {true, 4, 4},
                           {false, 2, 8},   {false, 4, 4},  {false, 64, 8}, {false, 128, 128}};
    uint32_t seed = 12345;
    for (const sCase& c : cases) {
        uint32_t blockWidth = c.twoBit ? 8 : 4;
        tBytes words(size_t(std::max(c.width / blockWidth, 2u)) * std::max(c.height / 4, 2u) * 8);
        for (uint8_t& byte : words) {
            seed = seed * 1664525u + 1013904223u;
            byte = static_cast<uint8_t>(seed >> 24);
        }
        std::vector<uint8_t> expected(size_t(c.width) * c.height * 4);
        DecompressPvrtcReference(words.data(), c.twoBit, c.width, c.height, expected.data());
        EXPECT_EQ(Decode(words, c.twoBit, c.width, c.height), expected) << c.width << " x " << c.height;
    }
}

TEST(Pvrtc, ExtremeWordsDecodeAsThePixelByPixelWalkDoes) {
    // The brightest and darkest colours side by side, opaque and translucent, in both modulation modes and
    // with every modulation value: the blend's largest sums and steps, and punch-through, in the 4 bpp
    // decode.
    const uint32_t colours[] = {0xFFFFFFFFu, 0x00000000u, 0xFFFEFFFEu, 0x00010001u,
                                0x7FFF7FFFu, 0x80008001u, 0xFFFF0000u, 0x0000FFFFu};
    const uint32_t modulations[] = {0xFFFFFFFFu, 0x00000000u, 0xAAAAAAAAu, 0x55555555u, 0x1B1B1B1Bu};
    const uint32_t width = 32, height = 32;
    tBytes words;
    for (uint32_t i = 0; i < (width / 4) * (height / 4); ++i)
        PutWord(words, modulations[(i * 7) % 5], colours[(i * 3 + i / 8) % 8]);
    std::vector<uint8_t> expected(size_t(width) * height * 4);
    DecompressPvrtcReference(words.data(), false, width, height, expected.data());
    EXPECT_EQ(Decode(words, false, width, height), expected);
}

TEST(Pvr, HeadersAcceptedAndRefused) {
    tBytes pixels8888(8 * 8 * 4, 0x40);
    tBytes words = Words(4, 0, kRedA | kBlueB);
    struct sCase {
        const char* name;
        tBytes file;
        bool accepted;
        const char* logged; // a line only a PVR file earns
    };
    tBytes shortData = MakePvr(8, 8, 0x12, pixels8888);
    shortData.resize(shortData.size() - 1);
    // The data-size field is not read: a small one or a huge one changes nothing.
    tBytes smallSize = MakePvr(8, 8, 0x12, pixels8888);
    Poke32(smallSize, 20, 16);
    tBytes hugeSize = MakePvr(4, 4, 0x19, words);
    Poke32(hugeSize, 20, 0xFFFFFFFFu);
    const sCase cases[] = {
        {"44-byte header, 8888", MakePvr(8, 8, 0x12, pixels8888, 44), true, nullptr},
        {"52-byte header, no surface count", MakePvr(8, 8, 0x12, pixels8888, 52, 0), true, nullptr},
        {"PVRTC 4 bpp twiddled", MakePvr(8, 8, 0x19 | 0x200, words), true, nullptr},
        {"4 x 4 PVRTC takes the 2 x 2 minimum", MakePvr(4, 4, 0x19, words), true, nullptr},
        {"twiddled 8888", MakePvr(8, 8, 0x12 | 0x200, pixels8888), false, nullptr},
        {"cube map", MakePvr(8, 8, 0x12 | 0x1000, pixels8888), false, nullptr},
        {"header of 48 bytes", MakePvr(8, 8, 0x12, pixels8888, 48), false, nullptr},
        {"pixel type 0x14", MakePvr(8, 8, 0x14, pixels8888), false, nullptr},
        {"PVRTC of 12 x 8", MakePvr(12, 8, 0x19, Words(6, 0, 0)), false, "powers of two"},
        {"pixels cut short", shortData, false, "refused"},
        {"data size smaller than the picture", smallSize, true, nullptr},
        {"data size larger than the file", hugeSize, true, nullptr},
        {"PVRTC words missing", MakePvr(4, 4, 0x19, Words(3, 0, 0)), false, "refused"},
        {"huge", MakePvr(1u << 20, 8, 0x12, pixels8888), false, "refused"},
        {"too short for a header", tBytes(40, 0x34), false, nullptr},
    };
    for (const sCase& c : cases) {
        cMemoryStream stream;
        stream.Write(c.file.data(), static_cast<uint32_t>(c.file.size()));
        stream.Seek(0, kStreamBegin);
        sPvrImage image(&stream);
        ::testing::internal::CaptureStderr();
        bool read = ReadPvr(image);
        std::string log = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(read, c.accepted) << c.name;
        if (c.logged) {
            EXPECT_NE(log.find(c.logged), std::string::npos) << c.name << ": " << log;
        } else {
            EXPECT_TRUE(log.empty()) << c.name << ": " << log;
        }
        if (read) {
            EXPECT_NE(image.pixels, nullptr);
            EXPECT_EQ(image.ownsPixels, image.isPvrtc);
        }
    }
}

TEST(Pvr, UncompressedTypesReadInTheirOpenGlLayouts) {
    struct sCase {
        uint32_t type;
        tBytes pixel;
        uint32_t argb;
    };
    const sCase cases[] = {
        {0x12, {0x10, 0x20, 0x30, 0x80}, 0x80102030}, // R, G, B, A bytes
        {0x15, {0xFF, 0x00, 0x80}, 0xFFFF0080},       // R, G, B bytes
        {0x13, {0x10, 0xF8}, 0xFFFF0084},             // 565: red 31, green 0, blue 16
        {0x11, {0x01, 0xF8}, 0xFFFF0000},             // 5551: red 31, alpha 1
        {0x11, {0x00, 0xF8}, 0x00FF0000},             // 5551: red 31, alpha 0
        {0x10, {0x88, 0xF0}, 0x88FF0088},             // 4444: R F, G 0, B 8, A 8
    };
    for (const sCase& c : cases)
        EXPECT_EQ(PvrPixelToArgb(c.type, c.pixel.data()), c.argb) << std::hex << c.type;
}

} // namespace
