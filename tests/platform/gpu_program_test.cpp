// Program uniforms: kept by each program whether bound or not, recorded with each draw by the recording
// device, and drawn for real (scalars, ints, bools, matrix arrays) on the offscreen OpenGL context; the
// recording device's injected build failures and the colours it reads back from render targets.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "platform/gpu.h"
#include "platform/headless_gpu.h"
#include "platform/platform.h"

using namespace platform;

namespace {

// zt_Output is called but not declared in this source, so the device has to supply it when it
// builds the program; plain GLSL would reject the string as it stands.
const char* const kVertex = "in vec4 zt_Position;\nvoid main() { zt_Output(zt_Position); }\n";
const char* const kFragment = "out vec4 color;\nvoid main() { color = vec4(1.0); }\n";

// Gives each test a fresh recording device with a 64x32 back buffer, a bound vertex buffer and a
// position-only layout, so a test only has to bind a program before it draws.
class RecordedProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The backend is chosen before CreateGpuSystem runs, since that call takes no argument
        // saying which kind of system to make.
        SetBackendForTests(eBackend::Headless);
        headless::ResetGpu();
        m_system.reset(CreateGpuSystem());
        sGpuPresent present;
        present.width = 64;
        present.height = 32;
        uint32_t code = 0;
        device = m_system->CreateDevice(present, code);
        ASSERT_NE(device, nullptr);
        // 36 bytes hold three vertices of 12 bytes each (x, y, z as floats), exactly enough for
        // the single triangle the tests draw.
        vertices = device->CreateVertexBuffer(36, false);
        layout = device->CreateLayout(fvf::kXyz);
        device->SetStreamSource(vertices, 12);
        device->SetLayout(layout);
    }
    void TearDown() override {
        // Everything is unbound before the references are dropped, and the device goes last
        // because the calls above it still need it.
        device->SetStreamSource(nullptr, 0);
        device->SetLayout(nullptr);
        device->SetProgram(nullptr);
        vertices->Release();
        layout->Release();
        device->Release();
        headless::ResetGpu();
    }

    // Owns the system; it is destroyed with the fixture, after TearDown has released the device it
    // created.
    std::unique_ptr<cGpuSystem> m_system;
    cGpuDevice* device = nullptr;
    cGpuBuffer* vertices = nullptr;
    cGpuLayout* layout = nullptr;
};

TEST_F(RecordedProgramTest, EachProgramKeepsItsValuesAndDrawsRecordThem) {
    cGpuProgram* first = device->CreateProgram(kVertex, kFragment);
    cGpuProgram* second = device->CreateProgram(kVertex, kFragment);
    // The null data with a count of 1 also checks that the call returns before reading any values
    // when no program is bound.
    device->SetProgramFloats("ignored", nullptr, 1); // nothing bound: nothing kept
    device->SetProgram(first);
    const float scale[2] = {0.5f, 2.0f};
    const int32_t modes[3] = {1, 0, -4};
    // Two 4x4 matrices whose elements equal their own index, so floats[31] == 31 below shows that
    // the copy reached the end of the second matrix.
    float bones[32];
    for (int i = 0; i < 32; ++i)
        bones[i] = static_cast<float>(i);
    const float colour[4] = {1, 0, 0, 1};
    const float blue[4] = {0, 0, 1, 1};
    device->SetProgramFloats("g_fScale", scale, 2);
    device->SetProgramInts("g_iModes", modes, 3);
    device->SetProgramMatrices("g_Bones", bones, 2);
    device->SetProgramVectors("g_cColor", colour, 1);
    device->SetProgramSampler("g_Texture0", 3);
    // Both programs use the name g_cColor. Setting blue on the second and then rebinding the first
    // shows that the first one's red survives without being set again.
    device->SetProgram(second);
    device->SetProgramVectors("g_cColor", blue, 1);
    device->SetProgram(first);
    headless::ClearGpuRecords();
    device->DrawTriangles(0, 1);

    const sGpuUniform* bound = first->FindUniform("g_Bones");
    ASSERT_NE(bound, nullptr);
    EXPECT_EQ(bound->type, eGpuUniform::Matrix);
    EXPECT_EQ(bound->count, 2u);
    EXPECT_EQ(bound->floats[31], 31.0f);
    EXPECT_EQ(first->FindUniform("ignored"), nullptr);
    // The second program is not bound here; its values are read from the program object itself.
    EXPECT_EQ(second->FindUniform("g_cColor")->floats, (std::vector<float>{0, 0, 1, 1}));

    ASSERT_EQ(headless::GetGpuRecords().size(), 1u);
    const auto& uniforms = headless::GetGpuRecords()[0].uniforms;
    ASSERT_EQ(uniforms.size(), 5u);
    EXPECT_EQ(uniforms.at("g_fScale").type, eGpuUniform::Float);
    EXPECT_EQ(uniforms.at("g_fScale").floats, (std::vector<float>{0.5f, 2.0f}));
    EXPECT_EQ(uniforms.at("g_iModes").ints, (std::vector<int32_t>{1, 0, -4}));
    EXPECT_EQ(uniforms.at("g_cColor").floats, (std::vector<float>{1, 0, 0, 1}));
    // A sampler is recorded as an int uniform holding its stage number.
    EXPECT_EQ(uniforms.at("g_Texture0").ints, (std::vector<int32_t>{3}));
    // A later change does not reach the record of a draw already made.
    device->SetProgramVectors("g_cColor", blue, 1);
    EXPECT_EQ(headless::GetGpuRecords()[0].uniforms.at("g_cColor").floats[0], 1.0f);
    device->SetProgram(nullptr);
    first->Release();
    second->Release();
}

TEST_F(RecordedProgramTest, InjectedBuildFailuresDrawNothing) {
    headless::FailProgramBuilds(true);
    // CreateProgram still returns an object when builds fail; the failure shows up through
    // BuildProgram and in the draw that is dropped.
    cGpuProgram* program = device->CreateProgram(kVertex, kFragment);
    std::string errors;
    EXPECT_FALSE(device->BuildProgram(program, errors));
    EXPECT_EQ(errors, "injected build failure");
    device->SetProgram(program);
    headless::ClearGpuRecords();
    device->DrawTriangles(0, 1);
    EXPECT_TRUE(headless::GetGpuRecords().empty());
    device->SetProgram(nullptr);
    program->Release();
}

TEST_F(RecordedProgramTest, RenderTargetsReadAsTheirLastFill) {
    cGpuTexture* target = device->CreateTexture(4, 2, eGpuFormat::A8R8G8B8, eGpuPool::Default, true);
    std::vector<uint32_t> pixels;
    ASSERT_TRUE(device->ReadPixels(target, pixels));
    // 4 x 2 gives 8 pixels, which read as zero before any fill.
    EXPECT_EQ(pixels, std::vector<uint32_t>(8, 0));
    device->ColorFill(target, 0xFF303030);
    ASSERT_TRUE(device->ReadPixels(target, pixels));
    EXPECT_EQ(pixels, std::vector<uint32_t>(8, 0xFF303030));
    // GetRenderTarget hands back a reference the caller must release, hence back->Release() at the
    // end.
    cGpuTexture* back = device->GetRenderTarget();
    device->SetRenderTarget(target);
    device->Clear(kClearTarget, 0xFF102030, 1.0f, 0);
    ASSERT_TRUE(device->ReadPixels(target, pixels));
    EXPECT_EQ(pixels[7], 0xFF102030u);
    device->SetRenderTarget(back);
    device->Clear(kClearTarget, 0xFFFFFFFF, 1.0f, 0);
    ASSERT_TRUE(device->ReadPixels(back, pixels));
    EXPECT_EQ(pixels.size(), 64u * 32u);
    EXPECT_EQ(pixels[0], 0xFFFFFFFFu);
    back->Release();
    target->Release();
}

// On OpenGL: one full-target quad whose colour comes from uniforms of every kind.
TEST(GlProgramUniforms, EveryKindReachesTheShader) {
    std::string error;
    cGpuDevice* device = CreateOffscreenGpuDevice(4, 4, &error);
    ASSERT_NE(device, nullptr) << error;
    // Two triangles, six vertices of three floats, spanning -1 to 1 in x and y so that they cover
    // every pixel of the 4x4 target.
    const float quad[18] = {-1, -1, 0.5f, 1, -1, 0.5f, 1, 1, 0.5f, 1, 1, 0.5f, -1, 1, 0.5f, -1, -1, 0.5f};
    cGpuBuffer* vertices = device->CreateVertexBuffer(sizeof(quad), false);
    std::memcpy(vertices->Lock(0, 0), quad, sizeof(quad));
    vertices->Unlock();
    cGpuLayout* layout = device->CreateLayout(fvf::kXyz);
    device->SetStreamSource(vertices, 12);
    device->SetLayout(layout);
    // With culling off the winding of the quad does not matter, and with blending off the shader's
    // colour arrives unmixed.
    device->SetRenderState(kRsCullMode, kCullNone);
    device->SetRenderState(kRsAlphaBlendEnable, 0);
    cGpuProgram* program = device->CreateProgram(
        "in vec4 zt_Position;\nvoid main() { zt_Output(zt_Position); }\n",
        "uniform float g_fHalf[2];\nuniform int g_iChannel;\nuniform bool g_bBlue;\nuniform mat4 g_Bones[3];\n"
        "out vec4 color;\n"
        "void main() {\n"
        "    vec4 c = vec4(0.0, 0.0, 0.0, 1.0);\n"
        "    c[g_iChannel] = g_fHalf[1];\n"
        "    if (g_bBlue) c.b = g_Bones[2][3][1];\n" // the engine's row 3, column 1
        "    color = c;\n"
        "}\n");
    device->SetProgram(program);
    // The shader reads element 1, so an upload that stopped at the first element would leave green
    // at 0.
    const float halves[2] = {0.0f, 0.5f};
    // Channel 1 selects green in c[g_iChannel]; blue is an int that feeds a bool uniform.
    const int32_t channel = 1, blue = 1;
    float bones[48] = {};
    // The flat index is 2 * 16 + 3 * 4 + 1 = 45, which the shader reads as g_Bones[2][3][1]. A
    // transposed upload would put the 1 elsewhere and leave blue at 0.
    bones[32 + 13] = 1.0f; // third matrix, fourth row, second column
    device->SetProgramFloats("g_fHalf", halves, 2);
    device->SetProgramInts("g_iChannel", &channel, 1);
    device->SetProgramInts("g_bBlue", &blue, 1);
    device->SetProgramMatrices("g_Bones", bones, 3);
    // The clear leaves green and blue at 0, so both must come from the draw; the quad's depth of
    // 0.5 lies in front of the cleared 1.0.
    device->Clear(kClearTarget | kClearDepth, 0xFF000000, 1.0f, 0);
    device->DrawTriangles(0, 2);
    std::vector<uint32_t> pixels;
    cGpuTexture* target = device->GetRenderTarget();
    ASSERT_TRUE(device->ReadPixels(target, pixels));
    target->Release();
    ASSERT_EQ(pixels.size(), 16u);
    // Pixels are packed as ARGB, so green sits in bits 8 to 15. 0.5 * 255 is 127.5, which may
    // round either way, hence the tolerance of 1.
    uint32_t green = (pixels[5] >> 8) & 0xFF;
    EXPECT_NEAR(static_cast<int>(green), 128, 1);
    // The mask drops green and checks the rest exactly: alpha FF, red 00, and blue FF from the
    // matrix element.
    EXPECT_EQ(pixels[5] & 0xFFFF00FF, 0xFF0000FFu) << std::hex << pixels[5];
    std::string errors;
    EXPECT_TRUE(device->BuildProgram(program, errors)) << errors;

    device->SetProgram(nullptr);
    device->SetStreamSource(nullptr, 0);
    device->SetLayout(nullptr);
    program->Release();
    vertices->Release();
    layout->Release();
    device->Release();
}

} // namespace
