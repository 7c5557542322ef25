// Small scenes drawn by the OpenGL device on an offscreen context and read back; each test leaves its back
// buffer as a PNG picture in the test output folder.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

#include "platform/gl/gl_device.h"
#include "platform/gpu.h"
#include "tests/support/test_pictures.h"

using namespace platform;

namespace {

// Side of the square back buffer. PixelsAre takes it as the row length, and many quads write its
// edge as the literal 7.5 (kSize - 0.5), so a new size means changing those too.
constexpr uint32_t kSize = 8;

// Copied byte for byte into the vertex buffer, so the order and size of the fields must agree with
// kFvf: 12 bytes of position, 4 of colour (0xAARRGGBB) and 8 of texture coordinates, a stride of
// 24.
struct sVertex {
    float x, y, z;
    uint32_t color;
    float u, v;
};
constexpr uint32_t kFvf = fvf::kXyz | fvf::kDiffuse | fvf::Tex(1);

// Row-vector projection of pixel coordinates (y down) onto clip space, depth z as given.
sGpuMatrix PixelProjection(float width, float height) {
    // The vector multiplies from the left, so the translation sits in the last four values. With
    // width and height 8, x 0 goes to -1 and x 4 to 0, while y 0 goes to +1 and y 4 to 0; the
    // negative y scale turns the picture's downward axis round.
    sGpuMatrix m;
    const float values[16] = {2 / width, 0, 0, 0, 0, -2 / height, 0, 0, 0, 0, 1, 0, -1, 1, 0, 1};
    std::memcpy(m.m, values, sizeof(values));
    return m;
}

struct sDeviceDeleter {
    void operator()(cGpuDevice* device) const { delete device; }
};

// Gives each test a fresh device whose back buffer is opaque black, with lighting and culling off
// and vertices given in pixels. A test changes state as it likes, since the device is thrown away
// afterwards, but it must release the objects it creates itself.
class GlDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        // If this fails, the assertion leaves SetUp, the test body is skipped and TearDown still
        // runs, which is why TearDown looks for a null device.
        m_device.reset(CreateOffscreenGpuDevice(kSize, kSize, &error));
        ASSERT_TRUE(m_device) << error;
        cGpuDevice& d = *m_device;
        d.SetRenderState(kRsLighting, 0);
        d.SetRenderState(kRsCullMode, kCullNone);
        d.SetTransform(kTransformProjection, PixelProjection(kSize, kSize));
        m_layout = d.CreateLayout(kFvf);
        // Room for 64 vertices. Draw fills it from the start, so one call can take ten quads of
        // six vertices.
        m_vertices = d.CreateVertexBuffer(sizeof(sVertex) * 64, true);
        d.SetLayout(m_layout);
        d.SetStreamSource(m_vertices, sizeof(sVertex));
        // Sets the starting point that the tests count on: untouched pixels read 0xFF000000, and a
        // depth of 1 lets the first quad through.
        d.Clear(kClearTarget | kClearDepth, 0xFF000000, 1.0f, 0);
    }
    void TearDown() override {
        if (!m_device)
            return;
        // Read while the device is still complete, and from the back buffer even if the test last
        // drew into another target.
        SaveTestPicture(CurrentTestName(), kSize, kSize, Pixels());
        // Bindings go first, then the fixture's own references, and the device last, because the
        // objects were created by it.
        m_device->SetStreamSource(nullptr, 0);
        m_device->SetLayout(nullptr);
        for (uint32_t s = 0; s < kGpuStages; ++s)
            m_device->SetTexture(s, nullptr);
        m_vertices->Release();
        m_layout->Release();
        // Any report left over fails the test. A test that provokes one on purpose has to take it
        // out itself before it ends.
        EXPECT_TRUE(m_device->TakeMisuseReports().empty());
        m_device.reset();
    }

    // Draws triangles given as vertices (pixel coordinates).
    void Draw(const std::vector<sVertex>& vertices) {
        // Each call overwrites the buffer from its first vertex, so a second Draw in a test reuses
        // memory the first one drew from, and the earlier picture must not change with it.
        void* bits = m_vertices->Lock(0, static_cast<uint32_t>(vertices.size() * sizeof(sVertex)));
        ASSERT_NE(bits, nullptr);
        std::memcpy(bits, vertices.data(), vertices.size() * sizeof(sVertex));
        m_vertices->Unlock();
        // Three vertices make a triangle, so six give two; a remainder would not be drawn.
        m_device->DrawTriangles(0, static_cast<uint32_t>(vertices.size() / 3));
    }

    // A quad from (x0, y0) to (x1, y1), clockwise on screen, texture 0..1.
    static std::vector<sVertex> Quad(float x0, float y0, float x1, float y1, float z, uint32_t color) {
        // The corners run from top left through top right and bottom right to bottom left, and the
        // two triangles share the diagonal a-c. Pixel centres lie at whole coordinates, so a quad
        // from -0.5 to 7.5 covers pixels 0 to 7 exactly.
        sVertex a{x0, y0, z, color, 0, 0}, b{x1, y0, z, color, 1, 0}, c{x1, y1, z, color, 1, 1},
            d{x0, y1, z, color, 0, 1};
        return {a, b, c, a, c, d};
    }

    // The back buffer arrives with a reference that is given up here. A surface passed in stays
    // the caller's and is not released.
    std::vector<uint32_t> Pixels(cGpuTexture* surface = nullptr) {
        cGpuTexture* target = surface ? surface : m_device->GetBackBuffer();
        std::vector<uint32_t> pixels;
        EXPECT_TRUE(m_device->ReadPixels(target, pixels));
        if (!surface)
            target->Release();
        return pixels;
    }

    // The caller owns the result and releases it. The data is copied in one piece of pitch * rows
    // bytes, so it must be laid out with the texture's own pitch and be at least that long.
    cGpuTexture* MakeTexture(eGpuFormat format, uint32_t width, uint32_t height, const void* data) {
        cGpuTexture* texture = m_device->CreateTexture(width, height, format, eGpuPool::Managed, false);
        sLockedRect rect = texture->Lock();
        std::memcpy(rect.bits, data, static_cast<size_t>(rect.pitch) * rect.rows);
        texture->Unlock();
        return texture;
    }

    std::unique_ptr<cGpuDevice, sDeviceDeleter> m_device;
    // References held by the fixture from SetUp to TearDown. Tests that bind a layout or buffer of
    // their own bind these again before releasing theirs.
    cGpuLayout* m_layout = nullptr;
    cGpuBuffer* m_vertices = nullptr;
};

// Compares byte by byte, since a difference of the whole numbers would mislead: green 0x80 against
// 0x7F is one step of colour but 256 as a number.
bool Near(uint32_t a, uint32_t b, int tolerance = 2) {
    for (int shift = 0; shift < 32; shift += 8) {
        int ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
        if (std::abs(ca - cb) > tolerance)
            return false;
    }
    return true;
}

::testing::AssertionResult PixelsAre(const std::vector<uint32_t>& pixels,
                                     const std::function<uint32_t(uint32_t x, uint32_t y)>& expected,
                                     int tolerance = 2) {
    // Goes through the picture from the top row down and stops at the first pixel that is off, so
    // a failure names one place and both colours.
    for (uint32_t y = 0; y < kSize; ++y) {
        for (uint32_t x = 0; x < kSize; ++x) {
            uint32_t want = expected(x, y), got = pixels[y * kSize + x];
            if (!Near(want, got, tolerance))
                return ::testing::AssertionFailure()
                       << "pixel (" << x << ", " << y << ") is " << std::hex << got << ", expected " << want;
        }
    }
    return ::testing::AssertionSuccess();
}

TEST_F(GlDeviceTest, ClockwiseIsFrontAndTheDefaultCullingRemovesCounterClockwise) {
    // The fixture turned culling off; this sets the mode that the test is about.
    m_device->SetRenderState(kRsCullMode, kCullCounterClockwise);
    // Top half: clockwise on screen (drawn). Bottom half: the same quad wound the other way (culled).
    std::vector<sVertex> top = Quad(-0.5f, -0.5f, 7.5f, 3.5f, 0.5f, 0xFFFF0000);
    std::vector<sVertex> bottom = Quad(-0.5f, 3.5f, 7.5f, 7.5f, 0.5f, 0xFF00FF00);
    // Exchanging the second and third corner of both triangles makes a, b, c into a, c, b: the
    // same pixels, run round the other way.
    std::swap(bottom[1], bottom[2]);
    std::swap(bottom[4], bottom[5]);
    top.insert(top.end(), bottom.begin(), bottom.end());
    Draw(top);
    EXPECT_TRUE(PixelsAre(Pixels(), [](uint32_t, uint32_t y) { return y < 4 ? 0xFFFF0000u : 0xFF000000u; }));
}

// Relies on the depth comparison the device starts with. The last quad covers the whole picture,
// so blue would show anywhere that the rejection failed.
TEST_F(GlDeviceTest, DepthPassesOnEqualAndRejectsFarther) {
    Draw(Quad(-0.5f, -0.5f, 7.5f, 7.5f, 0.5f, 0xFFFF0000));
    Draw(Quad(-0.5f, -0.5f, 7.5f, 3.5f, 0.5f, 0xFF00FF00)); // equal depth: drawn
    Draw(Quad(-0.5f, -0.5f, 7.5f, 7.5f, 0.7f, 0xFF0000FF)); // farther: rejected
    EXPECT_TRUE(PixelsAre(Pixels(), [](uint32_t, uint32_t y) { return y < 4 ? 0xFF00FF00u : 0xFFFF0000u; }));
}

TEST_F(GlDeviceTest, ClearReachesDepthWhileDepthWritesAreOff) {
    Draw(Quad(-0.5f, -0.5f, 7.5f, 7.5f, 0.2f, 0xFFFF0000));
    m_device->SetRenderState(kRsDepthWrite, 0);
    // OpenGL's own clear obeys the depth write mask, so the device has to lift the mask for it.
    // Were the depth left at 0.2, the blue quad at 0.9 would be rejected and the picture would
    // stay red.
    m_device->Clear(kClearDepth, 0, 1.0f, 0);
    m_device->SetRenderState(kRsDepthWrite, 1);
    Draw(Quad(-0.5f, -0.5f, 7.5f, 7.5f, 0.9f, 0xFF0000FF));
    EXPECT_TRUE(PixelsAre(Pixels(), [](uint32_t, uint32_t) { return 0xFF0000FFu; }));
}

TEST_F(GlDeviceTest, PointSampledQuadMapsTexelsOntoPixelsExactly) {
    std::vector<uint32_t> texels(kSize * kSize);
    // Red climbs by 4 per texel while green falls by 4, so no two texels are alike and a shift by
    // one texel or a flipped picture shows up.
    for (uint32_t i = 0; i < texels.size(); ++i)
        texels[i] = 0xFF000000u | (i * 4) << 16 | (255 - i * 4) << 8 | ((i * 37) & 0xFF);
    cGpuTexture* texture = MakeTexture(eGpuFormat::A8R8G8B8, kSize, kSize, texels.data());
    m_device->SetTexture(0, texture);
    m_device->SetStageState(0, kTsColorArg2, kArgDiffuse);
    // Texture coordinates run from 0 to 1 over -0.5 to 7.5, so pixel x samples (x + 0.5) / 8.
    // Pixel 3 reads 0.4375, the middle of texel 3, which is why no tolerance is needed.
    Draw(Quad(-0.5f, -0.5f, kSize - 0.5f, kSize - 0.5f, 0.5f, 0xFFFFFFFF));
    EXPECT_TRUE(PixelsAre(
        Pixels(), [&](uint32_t x, uint32_t y) { return texels[y * kSize + x]; }, 0));
    m_device->SetTexture(0, nullptr);
    texture->Release();
}

TEST_F(GlDeviceTest, TextureFormatsUploadInTheirByteOrder) {
    // The bytes stand in memory order, lowest first, while the expected value is 0xAARRGGBB.
    // Formats without alpha must read as opaque, and short channels must widen to the full range:
    // an alpha of 8 in four bits becomes 8 * 17 = 0x88.
    struct sCase {
        eGpuFormat format;
        std::vector<uint8_t> bytes; // one pixel
        uint32_t expected;
    };
    const sCase cases[] = {
        {eGpuFormat::A8R8G8B8, {0x30, 0x20, 0x10, 0x80}, 0x80102030},
        {eGpuFormat::X8R8G8B8, {0x30, 0x20, 0x10, 0x00}, 0xFF102030},
        {eGpuFormat::R8G8B8, {0x30, 0x20, 0x10}, 0xFF102030},
        {eGpuFormat::R5G6B5, {0x00, 0xF8}, 0xFFFF0000},   // red only
        {eGpuFormat::R5G6B5, {0xE0, 0x07}, 0xFF00FF00},   // green only
        {eGpuFormat::A1R5G5B5, {0x1F, 0x80}, 0xFF0000FF}, // opaque blue
        {eGpuFormat::A1R5G5B5, {0x00, 0x7C}, 0x00FF0000}, // transparent red
        {eGpuFormat::A4R4G4B4, {0x0F, 0xF0}, 0xFF0000FF}, // a F, r 0, g 0, b F
        {eGpuFormat::A4R4G4B4, {0x00, 0x8F}, 0x88FF0000}, // a 8, r F
        {eGpuFormat::X1R5G5B5, {0x1F, 0x00}, 0xFF0000FF}, // blue, the top bit ignored
        {eGpuFormat::V8U8, {0x7F, 0x81}, 0xFFFF00FF},     // u +1, v -1; blue and alpha read 1
        // DXT3: alpha 8 in every nibble, colour 0 red, every index 0.
        {eGpuFormat::Dxt3, {0x88, 0x88, 0x88, 0x88, 0x88, 0x88, 0x88, 0x88, 0x00, 0xF8, 0, 0, 0, 0, 0, 0},
         0x88FF0000},
    };
    m_device->SetStageState(0, kTsColorArg2, kArgDiffuse);
    // Takes alpha from the first argument alone, so the texture's alpha reaches the picture
    // without being multiplied by the vertex's.
    m_device->SetStageState(0, kTsAlphaOp, kStageSelectArg1);
    for (const sCase& c : cases) {
        std::vector<uint8_t> data;
        // For the DXT3 row the bytes are a block of 4 x 4 pixels, so this makes far more data than
        // the texture holds; MakeTexture copies only the part it needs.
        for (uint32_t i = 0; i < kSize * kSize; ++i)
            data.insert(data.end(), c.bytes.begin(), c.bytes.end());
        cGpuTexture* texture = MakeTexture(c.format, kSize, kSize, data.data());
        m_device->SetTexture(0, texture);
        // Wipes the previous format's picture to transparent black, so a draw that fails cannot
        // pass on old pixels.
        m_device->Clear(kClearTarget | kClearDepth, 0, 1.0f, 0);
        Draw(Quad(-0.5f, -0.5f, kSize - 0.5f, kSize - 0.5f, 0.5f, 0xFFFFFFFF));
        EXPECT_TRUE(PixelsAre(
            Pixels(), [&](uint32_t, uint32_t) { return c.expected; }, 3))
            << "format " << static_cast<int>(c.format);
        m_device->SetTexture(0, nullptr);
        texture->Release();
    }
}

TEST_F(GlDeviceTest, StageZeroModulatesTheTextureWithTheFactor) {
    std::vector<uint32_t> texels(kSize * kSize, 0xFF80FF40);
    cGpuTexture* texture = MakeTexture(eGpuFormat::A8R8G8B8, kSize, kSize, texels.data());
    m_device->SetTexture(0, texture);
    m_device->SetRenderState(kRsTextureFactor, 0xFF808080);
    m_device->SetStageState(0, kTsColorOp, kStageModulate);
    m_device->SetStageState(0, kTsColorArg1, kArgTexture);
    m_device->SetStageState(0, kTsColorArg2, kArgFactor);
    Draw(Quad(-0.5f, -0.5f, kSize - 0.5f, kSize - 0.5f, 0.5f, 0xFFFFFFFF));
    // Each channel is texel * factor / 255: 0x80 * 0x80 gives 0x40, 0xFF * 0x80 gives 0x80, 0x40 *
    // 0x80 gives 0x20, and alpha stays 0xFF.
    EXPECT_TRUE(PixelsAre(Pixels(), [](uint32_t, uint32_t) { return 0xFF408020u; }));
    m_device->SetTexture(0, nullptr);
    texture->Release();
}

TEST_F(GlDeviceTest, ClearTouchesOnlyTheViewport) {
    // Covers columns 2 to 4 and rows 1 to 4. OpenGL's clear ignores the viewport, so the device
    // must limit it in another way. One row lies above and three below, so counting rows from the
    // bottom would be noticed.
    m_device->SetViewport(sGpuViewport{2, 1, 3, 4, 0.0f, 1.0f});
    m_device->Clear(kClearTarget, 0xFFFF0000, 1.0f, 0);
    EXPECT_TRUE(PixelsAre(Pixels(), [](uint32_t x, uint32_t y) {
        return x >= 2 && x < 5 && y >= 1 && y < 5 ? 0xFFFF0000u : 0xFF000000u;
    }));
}

TEST_F(GlDeviceTest, RenderTargetRoundTrip) {
    cGpuTexture* target =
        m_device->CreateTexture(kSize, kSize, eGpuFormat::A8R8G8B8, eGpuPool::Default, true);
    ASSERT_NE(target, nullptr);
    // Comes with a reference that keeps the back buffer at hand while another target is bound; it
    // is released once the buffer is bound again.
    cGpuTexture* back = m_device->GetRenderTarget();
    // Made small on purpose: the check after the switch shows that a new render target resets the
    // viewport to its full size.
    m_device->SetViewport(sGpuViewport{0, 0, 4, 4, 0.0f, 1.0f});
    ASSERT_EQ(m_device->SetRenderTarget(target), kGpuOk);
    EXPECT_EQ(m_device->GetState().viewport, (sGpuViewport{0, 0, kSize, kSize, 0.0f, 1.0f}));
    m_device->ColorFill(target, 0xFF0000FF);
    Draw(Quad(-0.5f, -0.5f, 7.5f, 1.5f, 0.5f, 0xFF00FF00)); // top two rows green
    std::vector<uint32_t> rendered = Pixels(target);
    EXPECT_TRUE(PixelsAre(rendered, [](uint32_t, uint32_t y) { return y < 2 ? 0xFF00FF00u : 0xFF0000FFu; }));

    // Drawn back as a texture the picture keeps its orientation.
    m_device->SetRenderTarget(back);
    back->Release();
    // Bound for reading only after the back buffer is the target again, since OpenGL leaves
    // sampling from the texture being drawn into undefined.
    m_device->SetTexture(0, target);
    m_device->SetStageState(0, kTsColorArg2, kArgDiffuse);
    Draw(Quad(-0.5f, -0.5f, 7.5f, 7.5f, 0.5f, 0xFFFFFFFF));
    EXPECT_TRUE(PixelsAre(
        Pixels(), [](uint32_t, uint32_t y) { return y < 2 ? 0xFF00FF00u : 0xFF0000FFu; }, 0));
    m_device->SetTexture(0, nullptr);
    target->Release();
}

TEST_F(GlDeviceTest, WorldClipPlaneCutsAQuad) {
    // The distance is x - 4, and points at 0 or more stay: pixel 3 gives -1 and goes, pixel 4
    // gives 0 and stays. The world transform is untouched, so world space is pixel space here.
    const float keepRight[4] = {1, 0, 0, -4}; // x >= 4 in world (pixel) space
    m_device->SetClipPlane(0, keepRight);
    m_device->SetRenderState(kRsClipPlaneEnable, 1);
    Draw(Quad(-0.5f, -0.5f, 7.5f, 7.5f, 0.5f, 0xFFFFFFFF));
    EXPECT_TRUE(PixelsAre(Pixels(), [](uint32_t x, uint32_t) { return x >= 4 ? 0xFFFFFFFFu : 0xFF000000u; }));
    // Switched off, the plane keeps nothing out.
    m_device->SetRenderState(kRsClipPlaneEnable, 0);
    // Drawn at the same depth as before; the right half passes because equal depth is accepted.
    Draw(Quad(-0.5f, -0.5f, 7.5f, 7.5f, 0.5f, 0xFFFFFFFF));
    EXPECT_TRUE(PixelsAre(Pixels(), [](uint32_t, uint32_t) { return 0xFFFFFFFFu; }));
}

TEST_F(GlDeviceTest, AlphaBlendingAndSeparateMaxForAlpha) {
    m_device->Clear(kClearTarget, 0x40000080, 1.0f, 0);
    m_device->SetRenderState(kRsAlphaBlendEnable, 1);
    m_device->SetRenderState(kRsSrcBlend, kBlendSrcAlpha);
    m_device->SetRenderState(kRsDestBlend, kBlendInvSrcAlpha);
    // Gives alpha its own blend operation. Under the colour's factors it would come out near 0x60
    // instead of 0x80. For colour, red is 0xFF * 0.502 = 0x80 and blue is 0x80 * 0.498 = 0x40.
    m_device->SetRenderState(kRsSeparateAlphaBlendEnable, 1);
    m_device->SetRenderState(kRsBlendOpAlpha, kOpMax);
    m_device->SetStageState(0, kTsColorOp, kStageSelectArg1);
    m_device->SetStageState(0, kTsColorArg1, kArgDiffuse);
    m_device->SetStageState(0, kTsAlphaArg1, kArgDiffuse);
    Draw(Quad(-0.5f, -0.5f, 7.5f, 7.5f, 0.5f, 0x80FF0000));
    // colour: half red over blue; alpha: the larger of 0x80 and 0x40.
    EXPECT_TRUE(PixelsAre(Pixels(), [](uint32_t, uint32_t) { return 0x80800040u; }));
}

TEST_F(GlDeviceTest, IndexedDrawWithBaseVertex) {
    // The size counts 16-bit indices, whereas CreateVertexBuffer takes bytes.
    cGpuBuffer* indices = m_device->CreateIndexBuffer(6);
    uint16_t* index = static_cast<uint16_t*>(indices->Lock(0, 0));
    const uint16_t quad[6] = {0, 1, 2, 2, 3, 0};
    std::memcpy(index, quad, sizeof(quad));
    indices->Unlock();
    // The first two vertices are padding that the base vertex has to skip. With the base ignored,
    // the indices would pick them up and the lower half would not be filled.
    std::vector<sVertex> vertices = {{0, 0, 0.5f, 0, 0, 0},
                                     {0, 0, 0.5f, 0, 0, 0},
                                     {-0.5f, 3.5f, 0.5f, 0xFFFFFF00, 0, 0},
                                     {7.5f, 3.5f, 0.5f, 0xFFFFFF00, 0, 0},
                                     {7.5f, 7.5f, 0.5f, 0xFFFFFF00, 0, 0},
                                     {-0.5f, 7.5f, 0.5f, 0xFFFFFF00, 0, 0}};
    void* bits = m_vertices->Lock(0, static_cast<uint32_t>(vertices.size() * sizeof(sVertex)));
    std::memcpy(bits, vertices.data(), vertices.size() * sizeof(sVertex));
    m_vertices->Unlock();
    m_device->SetIndices(indices);
    // The base of 2 is added to each index, so indices 0 to 3 read vertices 2 to 5; the last
    // argument asks for two triangles.
    m_device->DrawIndexedTriangles(2, 0, 4, 0, 2);
    EXPECT_TRUE(PixelsAre(Pixels(), [](uint32_t, uint32_t y) { return y >= 4 ? 0xFFFFFF00u : 0xFF000000u; }));
    m_device->SetIndices(nullptr);
    indices->Release();
}

TEST_F(GlDeviceTest, DirectionalLightShadesByTheNormal) {
    struct sLitVertex {
        float x, y, z, nx, ny, nz;
    };
    cGpuLayout* layout = m_device->CreateLayout(fvf::kXyz | fvf::kNormal);
    cGpuBuffer* buffer = m_device->CreateVertexBuffer(sizeof(sLitVertex) * 6, false);
    // The light shines along +z; a normal facing it (-z) is lit fully, one at 60 degrees by half.
    const float n = -1.0f;
    sLitVertex v[6] = {{-0.5f, -0.5f, 0.5f, 0, 0, n}, {7.5f, -0.5f, 0.5f, 0, 0, n},
                       {7.5f, 7.5f, 0.5f, 0, 0, n},   {-0.5f, -0.5f, 0.5f, 0, 0, n},
                       {7.5f, 7.5f, 0.5f, 0, 0, n},   {-0.5f, 7.5f, 0.5f, 0, 0, n}};
    std::memcpy(buffer->Lock(0, 0), v, sizeof(v));
    buffer->Unlock();
    m_device->SetLayout(layout);
    m_device->SetStreamSource(buffer, sizeof(sLitVertex));
    m_device->SetRenderState(kRsLighting, 1);
    // These vertices carry a normal but no colour, so the diffuse colour has to come from the
    // material.
    m_device->SetRenderState(kRsDiffuseMaterialSource, kSourceMaterial);
    sGpuMaterial material;
    material.diffuse = sGpuColor{1, 0.5f, 0, 1};
    m_device->SetMaterial(material);
    sGpuLight light;
    light.type = kLightDirectional;
    light.diffuse = sGpuColor{1, 1, 1, 1};
    light.direction[0] = 0;
    light.direction[1] = 0;
    light.direction[2] = 1;
    m_device->SetLight(0, light);
    m_device->EnableLight(0, true);
    m_device->DrawTriangles(0, 2);
    // The normal faces the light squarely, so the material's diffuse colour arrives undimmed: 1,
    // 0.5 and 0 become FF, 80 and 00.
    EXPECT_TRUE(PixelsAre(Pixels(), [](uint32_t, uint32_t) { return 0xFFFF8000u; }));
    // The fixture's layout and buffer are bound again first, so that neither object released below
    // is still in use by the device.
    m_device->SetLayout(m_layout);
    m_device->SetStreamSource(m_vertices, sizeof(sVertex));
    buffer->Release();
    layout->Release();
}

} // namespace

namespace {

TEST_F(GlDeviceTest, StageZeroTextureTransformScalesCoordinates) {
    std::vector<uint32_t> texels(kSize * kSize);
    // Red holds the column and blue the row, each in the upper four bits, so a wrong scale can be
    // traced to its axis.
    for (uint32_t i = 0; i < texels.size(); ++i)
        texels[i] = 0xFF000000u | (i % kSize) << 20 | (i / kSize) << 4;
    cGpuTexture* texture = MakeTexture(eGpuFormat::A8R8G8B8, kSize, kSize, texels.data());
    m_device->SetTexture(0, texture);
    m_device->SetStageState(0, kTsColorArg2, kArgDiffuse);
    m_device->SetStageState(0, kTsTransformFlags, kTexTransformCount2);
    sGpuMatrix half; // the quad shows the top-left quarter of the texture, each texel on 2 x 2 pixels
    half.m[0] = 0.5f;
    half.m[5] = 0.5f;
    m_device->SetTransform(kTransformTexture0, half);
    Draw(Quad(-0.5f, -0.5f, kSize - 0.5f, kSize - 0.5f, 0.5f, 0xFFFFFFFF));
    // Pixel 5 samples 5.5 / 8 * 0.5 = 0.34375, which is 2.75 texels in and so texel 2, the same as
    // 5 / 2 in whole numbers.
    EXPECT_TRUE(PixelsAre(
        Pixels(), [&](uint32_t x, uint32_t y) { return texels[(y / 2) * kSize + x / 2]; }, 0));
    m_device->SetTexture(0, nullptr);
    texture->Release();
}

TEST_F(GlDeviceTest, EffectProgramDrawsWithClipSpacePlanes) {
    // zt_Output is not defined in this text, so the device has to supply it when it builds the
    // program; it takes the clip-space position. The matrix stands on the left here, yet it is the
    // same sixteen numbers: rows for a row vector are columns for GLSL.
    const char* vertex = R"(
in vec3 zt_Position;
in vec4 zt_Color;
uniform mat4 g_mWorldViewProj;
uniform vec4 g_cColor;
out vec4 color;
void main() {
    color = zt_Color * g_cColor;
    zt_Output(g_mWorldViewProj * vec4(zt_Position, 1.0));
}
)";
    const char* fragment = R"(
in vec4 color;
out vec4 result;
void main() { result = color; }
)";
    cGpuProgram* program = m_device->CreateProgram(vertex, fragment);
    std::string errors;
    ASSERT_TRUE(m_device->BuildProgram(program, errors)) << errors;
    m_device->SetProgram(program);
    m_device->SetProgramMatrix("g_mWorldViewProj", PixelProjection(kSize, kSize));
    const float green[4] = {0, 1, 0, 1};
    m_device->SetProgramVectors("g_cColor", green, 1);
    // In clip space: keep y >= 0.125 w, the rows whose centres lie above pixel y 3.5.
    const float keepTop[4] = {0, 1, 0, -0.125f};
    // Clip-space y is 1 - 2 * y / 8, so row 3 gives 0.25 and stays, and row 4 gives 0 and goes.
    m_device->SetClipPlane(0, keepTop);
    m_device->SetRenderState(kRsClipPlaneEnable, 1);
    Draw(Quad(-0.5f, -0.5f, 7.5f, 7.5f, 0.5f, 0xFFFFFFFF));
    EXPECT_TRUE(PixelsAre(Pixels(), [](uint32_t, uint32_t y) { return y < 4 ? 0xFF00FF00u : 0xFF000000u; }));
    // Switched off, the plane keeps nothing out of the program's draw either (a program writes a distance
    // for every plane, enabled or not).
    m_device->SetRenderState(kRsClipPlaneEnable, 0);
    Draw(Quad(-0.5f, -0.5f, 7.5f, 7.5f, 0.5f, 0xFFFFFFFF));
    EXPECT_TRUE(PixelsAre(Pixels(), [](uint32_t, uint32_t) { return 0xFF00FF00u; }));
    m_device->SetRenderState(kRsClipPlaneEnable, 1);

    // Back on the fixed-function path the plane registers are world planes: keep y >= 3.5 pixels.
    m_device->SetProgram(nullptr);
    const float keepBottom[4] = {0, 1, 0, -3.5f};
    // The same register now holds a plane in pixels: row 3 gives -0.5 and is cut, row 4 gives 0.5
    // and is drawn. The upper half therefore keeps the program's green from the draw before.
    m_device->SetClipPlane(0, keepBottom);
    Draw(Quad(-0.5f, -0.5f, 7.5f, 7.5f, 0.5f, 0xFFFF0000));
    EXPECT_TRUE(PixelsAre(Pixels(), [](uint32_t, uint32_t y) { return y < 4 ? 0xFF00FF00u : 0xFFFF0000u; }));
    program->Release();

    // A source that does not compile fails the build and fills the error text. It must leave no
    // misuse report, which TearDown would count as a failure.
    cGpuProgram* broken = m_device->CreateProgram("void main() { nonsense; }", fragment);
    EXPECT_FALSE(m_device->BuildProgram(broken, errors));
    EXPECT_FALSE(errors.empty());
    broken->Release();
}

TEST_F(GlDeviceTest, CompressedBlocksUpload) {
    // One DXT1 block per 4 x 4 pixels: colour 0 pure red (R5G6B5 0xF800), every index 0.
    std::vector<uint8_t> blocks;
    // Four blocks of 8 bytes, two across and two down, cover the 8 x 8 texture.
    for (int i = 0; i < 4; ++i) {
        const uint8_t block[8] = {0x00, 0xF8, 0x00, 0x00, 0, 0, 0, 0};
        blocks.insert(blocks.end(), block, block + 8);
    }
    cGpuTexture* texture = MakeTexture(eGpuFormat::Dxt1, kSize, kSize, blocks.data());
    m_device->SetTexture(0, texture);
    m_device->SetStageState(0, kTsColorArg2, kArgDiffuse);
    Draw(Quad(-0.5f, -0.5f, 7.5f, 7.5f, 0.5f, 0xFFFFFFFF));
    EXPECT_TRUE(PixelsAre(Pixels(), [](uint32_t, uint32_t) { return 0xFFFF0000u; }));
    // Read back from the GPU, its processor copy gone: the blocks as they went up.
    EXPECT_FALSE(texture->HasProcessorCopy());
    EXPECT_TRUE(PixelsAre(
        Pixels(texture), [](uint32_t, uint32_t) { return 0xFFFF0000u; }, 0));
    m_device->SetTexture(0, nullptr);
    texture->Release();
}

} // namespace

namespace {

// A half float of a value that has one (the pixel coordinates below do).
uint16_t Half(float value) {
    // The bits are copied rather than cast, which is the defined way to look at a float's
    // representation.
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    // Zero has no leading one and an exponent field of 0, which moving the bias would turn into
    // nonsense. Only its sign bit is carried over.
    if ((bits & 0x7FFFFFFF) == 0)
        return static_cast<uint16_t>(bits >> 16);
    // Moves the exponent from bias 127 to bias 15 and keeps the top ten mantissa bits, without
    // rounding or range checks. For 7.5, or 1.875 * 4, the exponent is 17 and the mantissa 0x380,
    // giving 0x4780; -0.5 gives 0xB800.
    uint32_t sign = (bits >> 16) & 0x8000, exponent = ((bits >> 23) & 0xFF) - 127 + 15, mantissa = (bits >> 13) & 0x3FF;
    return static_cast<uint16_t>(sign | exponent << 10 | mantissa);
}

TEST_F(GlDeviceTest, OnlyTheLockedVerticesGoUp) {
    std::vector<sVertex> quads = Quad(-0.5f, -0.5f, 7.5f, 3.5f, 0.5f, 0xFFFF0000);
    std::vector<sVertex> bottom = Quad(-0.5f, 3.5f, 7.5f, 7.5f, 0.5f, 0xFF00FF00);
    quads.insert(quads.end(), bottom.begin(), bottom.end());
    // The first draw brings all twelve vertices to the GPU, so that there is an old colour to
    // keep.
    Draw(quads);
    m_device->Clear(kClearTarget | kClearDepth, 0xFF000000, 1.0f, 0);

    // The top quad changes behind the buffer's back (no lock): the GPU copy must keep the old colour, since
    // only the locked bottom quad goes up again.
    auto* cpu = reinterpret_cast<sVertex*>(const_cast<uint8_t*>(m_vertices->GetData()));
    for (int i = 0; i < 6; ++i)
        cpu[i].color = 0xFFFFFFFF;
    // Offset and size are in bytes: the second quad starts at 6 * 24 = 144 and ends at 288, and
    // exactly that span must be marked as changed.
    auto* locked = static_cast<sVertex*>(m_vertices->Lock(6 * sizeof(sVertex), 6 * sizeof(sVertex)));
    ASSERT_NE(locked, nullptr);
    for (int i = 0; i < 6; ++i)
        locked[i].color = 0xFF0000FF;
    m_vertices->Unlock();
    sDirtySpan span = m_vertices->GetDirtySpan();
    EXPECT_EQ(span.begin, 6 * sizeof(sVertex));
    EXPECT_EQ(span.end, 12 * sizeof(sVertex));
    // Draws directly, because the fixture's Draw would lock the buffer from its start and send the
    // top quad up as well.
    m_device->DrawTriangles(0, 4);
    EXPECT_TRUE(PixelsAre(Pixels(), [](uint32_t, uint32_t y) { return y < 4 ? 0xFFFF0000u : 0xFF0000FFu; }));
    // Drawing uses up the span; were it to stay, later draws would send the same bytes again.
    EXPECT_TRUE(m_vertices->GetDirtySpan().IsEmpty());
}

TEST_F(GlDeviceTest, OnlyTheLockedTextureRowsGoUp) {
    std::vector<uint32_t> texels(kSize * kSize);
    for (uint32_t i = 0; i < texels.size(); ++i)
        texels[i] = 0xFF000000u | (i * 4) << 16 | 0x40u << 8 | (255 - i * 4);
    cGpuTexture* texture = MakeTexture(eGpuFormat::A8R8G8B8, kSize, kSize, texels.data());
    m_device->SetTexture(0, texture);
    m_device->SetStageState(0, kTsColorArg2, kArgDiffuse);
    // The upload happens with this draw, not with the unlock in MakeTexture, so the checks on the
    // processor's copy have to come after it.
    Draw(Quad(-0.5f, -0.5f, kSize - 0.5f, kSize - 0.5f, 0.5f, 0xFFFFFFFF));
    // Uploaded, the picture is held by the GPU alone: the processor's copy is gone, and reading the texture
    // reads the GPU's pixels.
    EXPECT_FALSE(texture->HasProcessorCopy());
    EXPECT_EQ(Pixels(texture), texels);
    // A lock of rows 6..7 writes into a new copy: only those rows reach the GPU, the others keep their texels
    // (the new copy's other rows are cleared, and would show black).
    sLockedRect rect = texture->Lock(6, 2);
    ASSERT_NE(rect.bits, nullptr);
    EXPECT_EQ(rect.rows, 2u);
    // The pointer is to the first locked row, not to the start of the copy: 6 rows of 32 bytes, or
    // 192 bytes in.
    EXPECT_EQ(static_cast<uint8_t*>(rect.bits), texture->GetData() + 6 * rect.pitch);
    std::fill(static_cast<uint32_t*>(rect.bits), static_cast<uint32_t*>(rect.bits) + 2 * kSize, 0xFF00FF00u);
    texture->Unlock();
    Draw(Quad(-0.5f, -0.5f, kSize - 0.5f, kSize - 0.5f, 0.5f, 0xFFFFFFFF));
    EXPECT_TRUE(PixelsAre(
        Pixels(), [&](uint32_t x, uint32_t y) { return y >= 6 ? 0xFF00FF00u : texels[y * kSize + x]; }, 0));
    EXPECT_FALSE(texture->HasProcessorCopy());
    m_device->SetTexture(0, nullptr);
    texture->Release();
}

TEST_F(GlDeviceTest, DeclaredLayoutsReadEveryTypeAndHigherTextureSets) {
    // Position as half floats, colour as normalised bytes (red first), texture set 5 as normalised shorts.
    struct sPacked {
        // Offsets 0, 8 and 12 in the element list below repeat this order of fields; the two must
        // change together.
        uint16_t position[4];
        uint8_t color[4];
        int16_t uv[2];
    };
    const sVertexElement elements[] = {{0, 0, kElemFloat16x4, 0, kUsePosition, 0},
                                       {0, 8, kElemUByte4N, 0, kUseColor, 0},
                                       {0, 12, kElemShort2N, 0, kUseTexCoord, 5},
                                       {0xFF, 0, kElemUnused, 0, 0, 0}};
    cGpuLayout* layout = m_device->CreateLayout(elements, 4);
    ASSERT_NE(layout, nullptr);
    // The stride comes from the elements: the last starts at 12 and takes 4 bytes, which makes 16.
    // The closing 0xFF entry adds nothing.
    EXPECT_EQ(layout->GetStride(), sizeof(sPacked));
    auto vertex = [](float x, float y, int16_t u, int16_t v) {
        return sPacked{{Half(x), Half(y), Half(0.5f), Half(1.0f)}, {255, 255, 255, 255}, {u, v}};
    };
    // The largest signed short, which normalises to 1.0 and so reaches the far edge of the
    // texture.
    const int16_t one = 32767;
    sPacked a = vertex(-0.5f, -0.5f, 0, 0), b = vertex(7.5f, -0.5f, one, 0), c = vertex(7.5f, 7.5f, one, one),
            d = vertex(-0.5f, 7.5f, 0, one);
    const sPacked quad[6] = {a, b, c, a, c, d};
    cGpuBuffer* buffer = m_device->CreateVertexBuffer(sizeof(quad), false);
    std::memcpy(buffer->Lock(0, 0), quad, sizeof(quad));
    buffer->Unlock();
    std::vector<uint32_t> texels(kSize * kSize);
    for (uint32_t i = 0; i < texels.size(); ++i)
        texels[i] = 0xFF000000u | (i * 4) << 16 | (255 - i * 4) << 8 | ((i * 37) & 0xFF);
    cGpuTexture* texture = MakeTexture(eGpuFormat::A8R8G8B8, kSize, kSize, texels.data());
    m_device->SetTexture(0, texture);
    m_device->SetStageState(0, kTsTexCoordIndex, 5);
    m_device->SetStageState(0, kTsColorArg2, kArgDiffuse);
    m_device->SetLayout(layout);
    m_device->SetStreamSource(buffer, sizeof(sPacked));
    m_device->DrawTriangles(0, 2);
    EXPECT_TRUE(PixelsAre(
        Pixels(), [&](uint32_t x, uint32_t y) { return texels[y * kSize + x]; }, 1));
    m_device->SetLayout(m_layout);
    m_device->SetStreamSource(m_vertices, sizeof(sVertex));
    m_device->SetTexture(0, nullptr);
    texture->Release();
    buffer->Release();
    layout->Release();
}

TEST_F(GlDeviceTest, AFixedFunctionShaderThatFailsToBuildDrawsNothingAndIsReportedOnce) {
    Draw(Quad(-0.5f, -0.5f, 7.5f, 7.5f, 0.5f, 0xFFFF0000));
    // A switch outside the device that affects builds from here on. The red draw came first so
    // that its shader already exists and red pixels are there to be kept.
    gl::BreakFixedFunctionBuildsForTests(true);
    // A state never drawn before needs a shader of its own, which fails: nothing is drawn with it, neither
    // now nor the next time, and the failure is reported once.
    m_device->SetRenderState(kRsAlphaTestEnable, 1);
    m_device->SetRenderState(kRsAlphaFunc, kCmpGreater);
    Draw(Quad(-0.5f, -0.5f, 7.5f, 7.5f, 0.5f, 0xFF00FF00));
    // Repeats the draw to show that the failure is remembered: a second attempt would add a second
    // report.
    Draw(Quad(-0.5f, -0.5f, 7.5f, 7.5f, 0.5f, 0xFF00FF00));
    // Turned off before the checks, so that a failed assertion cannot leave it on for later tests.
    gl::BreakFixedFunctionBuildsForTests(false);
    EXPECT_TRUE(PixelsAre(Pixels(), [](uint32_t, uint32_t) { return 0xFFFF0000u; }));
    // Taking the reports also empties the list, without which TearDown would fail the test.
    std::vector<std::string> reports = m_device->TakeMisuseReports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find("fixed-function shader failed to build"), std::string::npos) << reports[0];
    // The state that built before still draws.
    m_device->SetRenderState(kRsAlphaTestEnable, 0);
    Draw(Quad(-0.5f, -0.5f, 7.5f, 3.5f, 0.5f, 0xFF0000FF));
    EXPECT_TRUE(PixelsAre(Pixels(), [](uint32_t, uint32_t y) { return y < 4 ? 0xFF0000FFu : 0xFFFF0000u; }));
}

// Uniforms go up to a shader only when their group changed since that shader last drew: a change made
// while another fixed-function shader or an effect program drew must still reach the first one.
TEST_F(GlDeviceTest, ChangesMadeWhileAnotherShaderDrewReachTheFirstWhenItDrawsAgain) {
    cGpuDevice& d = *m_device;
    // A copy, taken before anything is changed, so that restore can go back to the fixture's
    // starting state.
    const sGpuState defaults = d.GetState();
    // Undoes what the groups and the other shaders below set. A new group that touches another
    // render state must add it to this list, or it leaks into the combinations that follow.
    auto restore = [&] {
        d.SetProgram(nullptr);
        for (eRenderState state : {kRsLighting, kRsTextureFactor, kRsClipPlaneEnable, kRsAlphaTestEnable,
                                   kRsAlphaFunc, kRsAlphaRef})
            d.SetRenderState(state, defaults.render[state]);
        for (uint32_t s = 0; s < kStageStateCount; ++s)
            d.SetStageState(0, static_cast<eStageState>(s), defaults.stage[0][s]);
        d.SetTransform(kTransformWorld, sGpuMatrix());
        d.SetMaterial(sGpuMaterial());
        d.SetClipPlane(0, defaults.clipPlanes[0]);
    };
    // With lighting on and no light enabled, the emissive colour is what shows: 0.2, 0.4 and 0.6
    // times 255 are 0x33, 0x66 and 0x99. The diffuse part only supplies the alpha.
    auto material = [&](float r, float g, float b) {
        sGpuMaterial m;
        m.diffuse.a = 1;
        m.emissive = sGpuColor{r, g, b, 1};
        d.SetMaterial(m);
    };
    // Planes with no direction: the distance is 1 or -1 at every point, so one keeps the whole
    // quad and the other removes it.
    const float keepAll[4] = {0, 0, 0, 1}, keepNone[4] = {0, 0, 0, -1};
    constexpr uint32_t kQuadColor = 0xFF3060C0, kBlack = 0xFF000000;
    // One kind of shader input, with the colour expected before and after its change. The change
    // may alter values only; if it altered a state that selects the shader, the last draw would
    // use a new shader and prove nothing.
    struct sGroup {
        const char* name;
        std::function<void()> setUp, change;
        uint32_t before, after;
    };
    const sGroup groups[] = {
        {"world transform", [] {},
         [&] {
             sGpuMatrix away;
             away.m[12] = 100; // moves the quad off the picture
             d.SetTransform(kTransformWorld, away);
         },
         kQuadColor, kBlack},
        {"material",
         [&] {
             d.SetRenderState(kRsLighting, 1);
             material(0.2f, 0.4f, 0.6f);
         },
         [&] { material(0.6f, 0.4f, 0.2f); }, 0xFF336699, 0xFF996633},
        {"texture factor",
         [&] {
             d.SetStageState(0, kTsColorOp, kStageSelectArg1);
             d.SetStageState(0, kTsColorArg1, kArgFactor);
             d.SetStageState(0, kTsAlphaOp, kStageSelectArg1);
             d.SetStageState(0, kTsAlphaArg1, kArgFactor);
             d.SetRenderState(kRsTextureFactor, 0xFF336699);
         },
         [&] { d.SetRenderState(kRsTextureFactor, 0xFF996633); }, 0xFF336699, 0xFF996633},
        {"clip plane",
         [&] {
             d.SetRenderState(kRsClipPlaneEnable, 1);
             d.SetClipPlane(0, keepAll);
         },
         [&] { d.SetClipPlane(0, keepNone); }, kQuadColor, kBlack},
    };

    const char* vertex = R"(
in vec3 zt_Position;
uniform mat4 g_mWorldViewProj;
void main() { zt_Output(g_mWorldViewProj * vec4(zt_Position, 1.0)); }
)";
    cGpuProgram* program = d.CreateProgram(vertex, "out vec4 result;\nvoid main() { result = vec4(0, 1, 0, 1); }\n");
    std::string errors;
    ASSERT_TRUE(d.BuildProgram(program, errors)) << errors;
    // The other shader: a fixed-function state of its own (an alpha test that passes everything), or the
    // effect program.
    struct sOther {
        // Leave has to return to the very state in which the first shader was chosen, since that
        // same shader must draw again.
        const char* name;
        std::function<void()> enter, leave;
    };
    const sOther others[] = {
        {"another fixed-function shader",
         [&] {
             d.SetRenderState(kRsAlphaTestEnable, 1);
             d.SetRenderState(kRsAlphaFunc, kCmpGreaterEqual);
             d.SetRenderState(kRsAlphaRef, 0);
         },
         [&] { d.SetRenderState(kRsAlphaTestEnable, 0); }},
        {"an effect program",
         [&] {
             d.SetProgram(program);
             d.SetProgramMatrix("g_mWorldViewProj", PixelProjection(kSize, kSize));
         },
         [&] { d.SetProgram(nullptr); }},
    };

    const std::vector<sVertex> quad = Quad(-0.5f, -0.5f, 7.5f, 7.5f, 0.5f, kQuadColor);
    // Clears the colour but not the depth; the quad is drawn at one depth throughout, and equal
    // depth passes.
    auto drawnColour = [&](uint32_t colour) {
        d.Clear(kClearTarget, kBlack, 1.0f, 0);
        Draw(quad);
        return PixelsAre(Pixels(), [&](uint32_t, uint32_t) { return colour; });
    };
    // Runs four groups against two other shaders. The first shader draws with the old value, the
    // other draws after the change, and then the first draws again. A device that marked the group
    // as sent once the other shader drew would show the old value here.
    for (const sGroup& group : groups) {
        for (const sOther& other : others) {
            SCOPED_TRACE(std::string(group.name) + " changed while " + other.name + " drew");
            restore();
            group.setUp();
            EXPECT_TRUE(drawnColour(group.before));
            other.enter();
            group.change();
            d.Clear(kClearTarget, kBlack, 1.0f, 0);
            // The picture of this draw is not compared. It is here only so that the other shader
            // takes up the change first.
            Draw(quad);
            other.leave();
            EXPECT_TRUE(drawnColour(group.after));
        }
    }
    // Unbinds the program before its reference is released.
    restore();
    program->Release();
}

// Pure arithmetic that needs no device, hence no fixture. The picture grows by the smaller of the
// two size ratios, and what is left over is split evenly between both sides.
TEST(GlPresent, ThePictureKeepsItsShapeCentredWithBars) {
    struct sCase {
        uint32_t backWidth, backHeight;
        int drawableWidth, drawableHeight;
        gl::sPictureRect expected;
    };
    // For 1920 x 1080 the ratios are 1.875 and 1.40625; the smaller gives a width of 1440, and
    // (1920 - 1440) / 2 leaves 240 on the left. A drawable area of no size must give an empty
    // rectangle.
    const sCase cases[] = {
        {1024, 768, 1024, 768, {0, 0, 1024, 768}},    // the same size
        {1024, 768, 1920, 1080, {240, 0, 1440, 1080}}, // 4:3 on 16:9: bars beside
        {1024, 768, 1280, 1024, {0, 32, 1280, 960}},   // 4:3 on 5:4: bars above and below
        {1280, 800, 1024, 768, {0, 64, 1024, 640}},
        {1024, 768, 0, 0, {0, 0, 0, 0}},
    };
    for (const sCase& c : cases) {
        gl::sPictureRect r = gl::FitPicture(c.backWidth, c.backHeight, c.drawableWidth, c.drawableHeight);
        EXPECT_EQ(r.left, c.expected.left) << c.drawableWidth << " x " << c.drawableHeight;
        EXPECT_EQ(r.top, c.expected.top) << c.drawableWidth << " x " << c.drawableHeight;
        EXPECT_EQ(r.width, c.expected.width) << c.drawableWidth << " x " << c.drawableHeight;
        EXPECT_EQ(r.height, c.expected.height) << c.drawableWidth << " x " << c.drawableHeight;
    }
}

} // namespace
