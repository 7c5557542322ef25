// Real pixels: a line of text laid out and drawn by the text renderer (its font texture padded to powers of
// two, alignment in the text box, the colour from the texture factor, the shared quad indices) on the OpenGL
// device's offscreen context, against a reference picture composed from the block font's glyph patterns.
// Both pictures are left in the test output folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/gpu.h"
#include "source/directx/camera.h"
#include "source/directx/graphics.h"
#include "source/directx/graphics_text.h"
#include "tests/support/test_font.h"
#include "tests/support/test_pictures.h"

namespace {

using namespace platform;
namespace bf = test::block_font;

constexpr uint32_t kWidth = 160, kHeight = 40;
constexpr uint32_t kBlack = 0xFF000000u, kYellow = 0xFFFFFF00u;

// The line as the block font draws it at scale 1, its right end at the right edge and its top at the top.
std::vector<uint32_t> ReferencePicture(const std::u16string& line) {
    uint32_t width = 0;
    for (char16_t c : line)
        width += c == u' ' ? bf::kSpaceWidth : bf::kAdvance;
    std::vector<uint32_t> argb(kWidth * kHeight, kBlack);
    uint32_t pen = kWidth - width;
    for (char16_t c : line) {
        if (c == u' ') {
            pen += bf::kSpaceWidth;
            continue;
        }
        const char* const* rows = bf::Pattern(c);
        for (uint32_t y = 0; y < bf::kGlyphHeight; ++y)
            for (uint32_t x = 0; x < bf::kGlyphWidth; ++x)
                if (rows[y / bf::kTexelsPerPixel][x / bf::kTexelsPerPixel] == '#')
                    argb[y * kWidth + pen + x] = kYellow;
        pen += bf::kAdvance;
    }
    return argb;
}

TEST(TextPixels, ALineOfTextShowsItsGlyphsWhereTheLayoutPutsThem) {
    std::string error;
    cGpuDevice* device = CreateOffscreenGpuDevice(kWidth, kHeight, &error);
    ASSERT_NE(device, nullptr) << error;
    // The engine's graphics on that device: it releases the device when it goes.
    cGraphics* graphics = cGraphics::Create();
    cGraphics::s_device = device;
    graphics->BuildQuadIndices();
    cGraphics::s_viewport = sViewport{0, 0, kWidth, kHeight, 0.0f, 1.0f};
    std::unique_ptr<test::cTestFont> font = test::MakeBlockFont();
    cGraphicsText* text = cGraphicsText::Instance();
    ASSERT_EQ(text->SetFont(0, font->Get()), 0);

    graphics->SetLighting(false); // the texture times the texture factor
    graphics->BeginFrame();
    // World units are pixels, y up, seen from in front as the overlay camera sees the logical screen.
    cCamera camera;
    camera.SetOrtho(0.0f, 0.0f, float(kWidth), float(kHeight), 1.0f, 2000.0f);
    cMatrix eye;
    eye.Translation(cVector3d(0.0f, 0.0f, -1000.0f));
    camera.SetTransform(eye.LookAt(cVector3d(0.0f, 0.0f, 0.0f)));
    camera.Apply();
    // Pixel centres sit on integer screen coordinates: half a pixel left and up puts texel centres on them.
    cMatrix world;
    world.Translation(cVector3d(-0.5f, 0.5f, 0.0f));
    cGraphics::SetWorldTransform(world);

    const std::u16string line = u"Hello 42!";
    const int32_t box[4] = {0, 0, int32_t(kWidth), int32_t(kHeight)};
    std::copy(box, box + 4, text->textBox);
    std::vector<sTextVertex> storage(GetTextVertexCapacity(line.size()));
    sTextLayout layout;
    layout.vertices = storage.data();
    layout.capacity = uint32_t(storage.size());
    layout.alignment = kTextAlignRight | kTextAlignBottom;
    ASSERT_TRUE(text->DrawText(0, box, layout, line, kTextOneRun));
    text->DrawGlyphs(layout, sColor(1.0f, 1.0f, 0.0f, 1.0f));
    device->EndScene();

    std::vector<uint32_t> pixels;
    cGpuTexture* back = device->GetBackBuffer();
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(device->ReadPixels(back, pixels));
    back->Release();
    EXPECT_TRUE(device->TakeMisuseReports().empty());
    ASSERT_EQ(pixels.size(), size_t(kWidth) * kHeight);
    const std::vector<uint32_t> reference = ReferencePicture(line);
    SaveTestPicture(CurrentTestName(), kWidth, kHeight, pixels);
    SaveTestPicture(CurrentTestName() + "_reference", kWidth, kHeight, reference);

    // Within a few steps per channel; a handful of pixels may differ at glyph edges.
    uint32_t differing = 0, lit = 0;
    for (size_t i = 0; i < pixels.size(); ++i) {
        lit += reference[i] == kYellow;
        for (int shift : {0, 8, 16})
            if (std::abs(int(pixels[i] >> shift & 0xFF) - int(reference[i] >> shift & 0xFF)) > 8) {
                ++differing;
                break;
            }
    }
    EXPECT_GT(lit, 200u);
    EXPECT_LE(differing, lit / 100) << differing << " of " << pixels.size()
                                    << " pixels differ from the reference";

    SingletoneBase::DestroyAll();
    font.reset();
}

} // namespace
