// Effects drawn for real on the offscreen OpenGL context: the standard "default" effect draws a textured
// quad tinted by g_cColor, and an effect whose GLSL does not compile logs and draws nothing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "platform/gpu.h"
#include "source/directx/graphics.h"
#include "source/directx/shader/shader_effect.h"
#include "source/directx/texture.h"
#include "sources/win32/memory_stream.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace platform;

// Draws effects on an offscreen GL device and checks the pixels read back from its 16 x 16 target.
// SetUp publishes the device through cGraphics, binds one quad and clears the target. A test then
// stores an effect in the fixture, and a texture if it needs one, before Draw steps through the
// passes and Pixels fetches the result. TearDown undoes the bindings before releasing what they
// refer to.
constexpr uint32_t kSize = 16;

// Has to match the layout of position plus one texture coordinate pair: five floats, 20 bytes,
// which is also the stream's stride.
struct sVertex {
    float x, y, z;
    float u, v;
};

class ShaderEffectGlTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        device = CreateOffscreenGpuDevice(kSize, kSize, &error);
        ASSERT_NE(device, nullptr) << error;
        cGraphics::s_device = device;
        // The projection below flips y and with it the winding of the triangles, so culling could
        // drop the quad. With blending off and point filtering, a pixel holds one texel's shader
        // result and nothing mixed in.
        device->SetRenderState(kRsCullMode, kCullNone);
        device->SetRenderState(kRsAlphaBlendEnable, 0);
        device->SetSamplerState(0, kSsMinFilter, kFilterPoint);
        device->SetSamplerState(0, kSsMagFilter, kFilterPoint);
        // Pixel coordinates, y down, onto clip space.
        cGraphics::s_world.SetIdentity();
        cGraphics::s_view.SetIdentity();
        // Vectors are rows, so the translation sits in the last row: x becomes x * 2 / 16 - 1 and
        // y becomes 1 - y * 2 / 16. Pixel coordinate (8, 8) lands on (0, 0).
        cGraphics::s_projection = cMatrix(2.0f / kSize, 0, 0, 0, 0, -2.0f / kSize, 0, 0, 0, 0, 1, 0, -1, 1, 0, 1);
        // One quad over the whole target, the texture's corners on its corners.
        const float lo = -0.5f, hi = kSize - 0.5f;
        // Whole coordinates stand for pixel centres, so the edges lie half a pixel outside, from
        // -0.5 to 15.5. At pixel 7 u is 7.5 / 16, still the left texel; at pixel 8 it is 8.5 / 16,
        // the right one.
        const sVertex quad[6] = {{lo, lo, 0.5f, 0, 0}, {hi, lo, 0.5f, 1, 0}, {hi, hi, 0.5f, 1, 1},
                                 {hi, hi, 0.5f, 1, 1}, {lo, hi, 0.5f, 0, 1}, {lo, lo, 0.5f, 0, 0}};
        vertices = device->CreateVertexBuffer(sizeof(quad), false);
        std::memcpy(vertices->Lock(0, 0), quad, sizeof(quad));
        vertices->Unlock();
        layout = device->CreateLayout(fvf::kXyz | fvf::Tex(1));
        device->SetStreamSource(vertices, sizeof(sVertex));
        device->SetLayout(layout);
        // Opaque black is what the test of the broken shader expects to find untouched. Depth 1
        // lies behind the quad's 0.5.
        device->Clear(kClearTarget | kClearDepth, 0xFF000000, 1.0f, 0);
    }
    void TearDown() override {
        // The effect and texture go while the device still exists.
        effect.reset();
        texture.reset();
        // A failed assertion in SetUp skips the test body but not TearDown, so there may be no
        // device to undo.
        if (!device)
            return;
        device->SetStreamSource(nullptr, 0);
        device->SetLayout(nullptr);
        device->SetProgram(nullptr);
        for (uint32_t s = 0; s < kGpuStages; ++s)
            device->SetTexture(s, nullptr);
        vertices->Release();
        layout->Release();
        cGraphics::s_device = nullptr;
        // The projection is static and would carry over into later tests. World and view are
        // already identity from SetUp.
        cGraphics::s_projection.SetIdentity();
        device->Release();
    }

    // The caller owns the result, which is null when the text cannot be read as an effect. GLSL
    // errors do not show here; they appear when a pass is built.
    static std::unique_ptr<cShaderEffect> Load(const std::string& text, const std::string& name) {
        cMemoryStream stream;
        stream.Write(text.data(), static_cast<uint32_t>(text.size()));
        return std::unique_ptr<cShaderEffect>(cShaderEffect::Create(stream, name));
    }

    // A 2 x 2 texture: red, green on the top row, blue, white below.
    void MakeTexture() {
        texture.reset(new cTexture(2, 2, PF_A8R8G8B8, eGpuPool::Managed, false));
        ASSERT_NE(texture->GetGpuTexture(), nullptr);
        sLockedRect rect = texture->GetGpuTexture()->Lock();
        ASSERT_NE(rect.bits, nullptr);
        const uint32_t texels[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
        // Rows are copied singly because the locked pitch may exceed the 8 bytes that two texels
        // take.
        for (uint32_t y = 0; y < 2; ++y)
            std::memcpy(static_cast<uint8_t*>(rect.bits) + y * rect.pitch, texels + 2 * y, 8);
        texture->GetGpuTexture()->Unlock();
    }

    // Runs the effect to its end and returns the number of passes drawn. The loop has to reach the
    // false result, since that call closes the run and restores the device state.
    uint32_t Draw() {
        uint32_t passes = 0;
        while (effect->NextPass()) {
            device->DrawTriangles(0, 2);
            ++passes;
        }
        return passes;
    }

    std::vector<uint32_t> Pixels() {
        std::vector<uint32_t> pixels;
        cGpuTexture* target = device->GetRenderTarget();
        // A fatal assertion cannot be used in a function that returns a value, so callers check
        // the size before indexing.
        EXPECT_TRUE(device->ReadPixels(target, pixels));
        target->Release();
        return pixels;
    }

    // These three are released by hand in TearDown and stay null until SetUp has created them.
    cGpuDevice* device = nullptr;
    cGpuBuffer* vertices = nullptr;
    cGpuLayout* layout = nullptr;
    std::unique_ptr<cTexture> texture;
    std::unique_ptr<cShaderEffect> effect;
};

TEST_F(ShaderEffectGlTest, DefaultDrawsTheTextureTintedByTheColour) {
    const char* source = std::getenv("ZT_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    effect = Load(cTempFolder::ReadFile(std::string(source) + "/content/data/shaders/default.fx"), "default");
    ASSERT_TRUE(effect);
    MakeTexture();
    effect->SetTexture(0, texture.get());
    const float tint[4] = {0.5f, 1.0f, 1.0f, 1.0f};
    effect->SetColor(tint);
    EXPECT_EQ(Draw(), 1u);
    // The end of the run has unbound the pass's program.
    EXPECT_EQ(device->GetState().program, nullptr);

    std::vector<uint32_t> pixels = Pixels();
    ASSERT_EQ(pixels.size(), kSize * kSize);
    struct sProbe {
        uint32_t x, y, argb;
    };
    // Red and white lose half their red; each texel covers one quarter of the target exactly.
    for (const sProbe& p : {sProbe{0, 0, 0xFF800000}, sProbe{7, 7, 0xFF800000}, sProbe{8, 0, 0xFF00FF00},
                            sProbe{15, 7, 0xFF00FF00}, sProbe{0, 8, 0xFF0000FF}, sProbe{7, 15, 0xFF0000FF},
                            sProbe{8, 8, 0xFF80FFFF}, sProbe{15, 15, 0xFF80FFFF}}) {
        // Pixels are stored row by row from the top: (8, 8) is element 8 * 16 + 8 = 136.
        uint32_t got = pixels[p.y * kSize + p.x];
        // One step of rounding either way in the halved channel.
        uint32_t red = (got >> 16) & 0xFF, expectedRed = (p.argb >> 16) & 0xFF;
        // Half of 255 is 127.5, which may become 127 or 128. The smaller value is taken from the
        // larger because unsigned subtraction would wrap.
        EXPECT_LE(red > expectedRed ? red - expectedRed : expectedRed - red, 1u) << p.x << "," << p.y;
        EXPECT_EQ(got & 0xFF00FFFF, p.argb & 0xFF00FFFF) << p.x << "," << p.y << " " << std::hex << got;
    }
}

TEST_F(ShaderEffectGlTest, EveryPassOfTheStandardEffectsBuilds) {
    const char* source = std::getenv("ZT_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    for (const char* name : {"default", "default_color_attr", "pe_default", "pe_motionblur"}) {
        SCOPED_TRACE(name);
        effect = Load(cTempFolder::ReadFile(std::string(source) + "/content/data/shaders/" + name + ".fx"), name);
        ASSERT_TRUE(effect);
        const auto& techniques = effect->GetFile().GetTechniques();
        for (size_t t = 0; t < techniques.size(); ++t) {
            for (uint32_t p = 0; p < techniques[t].passes.size(); ++p) {
                // Programs are built directly by technique and pass, without a run, so techniques
                // that the current light count would not select are compiled too.
                cGpuProgram* program = effect->GetProgram(static_cast<int32_t>(t), p);
                ASSERT_NE(program, nullptr);
                std::string errors;
                EXPECT_TRUE(device->BuildProgram(program, errors)) << techniques[t].name << ": " << errors;
            }
        }
    }
}

TEST_F(ShaderEffectGlTest, ShadersThatDoNotCompileLogAndDrawNothing) {
    // The parameter is g_cColor but the fragment shader reads g_cColour. The file itself is well
    // formed, so loading succeeds and the error waits for the first NextPass.
    effect = Load("zt-effect 1\n[parameters]\ng_cColor float4 1 1 1 1\n"
                  "[vertex V]\nvoid main() { zt_Output(zt_Position); }\n"
                  "[fragment F]\nout vec4 color;\nvoid main() { color = g_cColour; }\n"
                  "[technique T]\npass P\nvertex V\nfragment F\n",
                  "misspelt");
    ASSERT_TRUE(effect);
    testing::internal::CaptureStderr();
    EXPECT_EQ(Draw(), 0u);
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("Error: Effect 'misspelt': pass P of technique T does not compile"), std::string::npos) << log;
    EXPECT_NE(log.find("g_cColour"), std::string::npos) << log;
    // Reported once; later runs draw nothing quietly.
    testing::internal::CaptureStderr();
    EXPECT_EQ(Draw(), 0u);
    EXPECT_EQ(testing::internal::GetCapturedStderr().find("does not compile"), std::string::npos);
    for (uint32_t pixel : Pixels())
        ASSERT_EQ(pixel, 0xFF000000u);
}

} // namespace
