/*
 * Checks how a float colour converts to and from a packed 32-bit ARGB value, how out-of-range
 * channels pack, and how the members lie in memory.
 */
#include "source/color.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

TEST(Color, FromARGBTable) {
    const struct {
        // Alpha is the top byte: 0x01020304 unpacks to a = 1/255, r = 2/255, g = 3/255, b = 4/255,
        // so swapped channels show up.
        uint32_t argb;
        float a, r, g, b;
    } cases[] = {
        {0x80FF0000u, 128 / 255.0f, 1, 0, 0},
        {0x00000000u, 0, 0, 0, 0},
        {0xFFFFFFFFu, 1, 1, 1, 1},
        {0x01020304u, 1 / 255.0f, 2 / 255.0f, 3 / 255.0f, 4 / 255.0f},
    };
    for (const auto& c : cases) {
        sColor color;
        color.FromARGB(c.argb);
        EXPECT_FLOAT_EQ(color.a, c.a) << std::hex << c.argb;
        EXPECT_FLOAT_EQ(color.r, c.r) << std::hex << c.argb;
        EXPECT_FLOAT_EQ(color.g, c.g) << std::hex << c.argb;
        EXPECT_FLOAT_EQ(color.b, c.b) << std::hex << c.argb;
        EXPECT_EQ(color.ToARGB(), c.argb);

        float a, r, g, b;
        ColorFromARGB(c.argb, a, r, g, b);
        EXPECT_EQ(a, color.a);
        EXPECT_EQ(b, color.b);
    }
}

TEST(Color, ToARGBClampsEachChannelToItsByte) {
    // Out-of-range channels must not spill into the neighbouring byte.
    EXPECT_EQ(sColor(2.0f, 0, 0, 1).ToARGB(), 0xFFFF0000u);
    // Blue 0.5 x 255 is 127.5 and must pack as 0x80; truncating would give 0x7F.
    EXPECT_EQ(sColor(0, -1.0f, 0.5f, 1).ToARGB(), 0xFF000080u);
    // NaN compares false with both bounds, so a clamp needs care to yield 0.
    EXPECT_EQ(sColor(0, 0, std::numeric_limits<float>::quiet_NaN(), 0).ToARGB(), 0x00000000u);
}

TEST(Color, LayoutIsRGBA) {
    const sColor c(0.1f, 0.2f, 0.3f, 0.4f);
    const float* f = &c.r;
    EXPECT_EQ(sizeof(sColor), 4 * sizeof(float));
    EXPECT_EQ(f[0], 0.1f);
    EXPECT_EQ(f[3], 0.4f);
    // A default colour is opaque white.
    EXPECT_EQ(sColor(), sColor(1, 1, 1, 1));
}

} // namespace
