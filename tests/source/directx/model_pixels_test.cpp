// Real pixels on the offscreen OpenGL context, through the engine's graphics: a post-effect chain over a
// captured model (with scaled passes, and blended back with the standard "pe_default"), and a skinned model
// drawn skinned on the processor (fixed function, and through the standard "default" effect, which has no
// bones) and by an effect with "g_Bones", giving the same picture. The pictures are left in the test output
// folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/gpu.h"
#include "source/directx/camera.h"
#include "source/directx/graphics.h"
#include "source/directx/model_instance.h"
#include "source/directx/post_effect.h"
#include "source/directx/skeletal_animator.h"
#include "source/singleton.h"
#include "tests/source/directx/model_fixtures.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_pictures.h"

namespace {

using namespace platform;
using namespace model_fixtures;

// Post effects lay their quads out for a 1024 x 768 screen; the skinned model needs fewer pixels.
constexpr uint32_t kScreenWidth = 1024, kScreenHeight = 768;
constexpr uint32_t kSmallWidth = 64, kSmallHeight = 48;

// A post effect of one pass over the captured picture; the body makes the colour from c, the texel.
std::string ScreenEffect(const std::string& body, const std::string& annotations = "") {
    return "zt-effect 1\n[parameters]\ng_cColor float4 1 1 1 1\ng_Texture0 texture\n"
           "[vertex Screen]\nout vec2 vUv;\nvoid main() {\n    vUv = zt_TexCoord0.xy;\n"
           "    zt_Output(vec4(zt_Position.x / 512.0 - 1.0, zt_Position.y / 384.0 - 1.0, 0.0, 1.0));\n}\n"
           "[fragment Picture]\nin vec2 vUv;\nout vec4 color;\nvoid main() {\n"
           "    vec4 c = texture(g_Texture0, vUv);\n    color = " +
           body + ";\n}\n[technique Render]\npass Main\nvertex Screen\nfragment Picture\nstate cull none\n" +
           "state depth_test off\nstate depth_write off\n" + annotations;
}

// Model effects: textured and tinted, the vertices as given or skinned by up to four bones.
const char* const kModelParameters = "zt-effect 1\n[parameters]\ng_mWorldViewProj matrix\ng_cColor float4 1 1 1 1\n"
                                     "g_Texture0 texture\ng_TextureOffset0 matrix\n";
const char* const kModelShaders = R"([fragment Textured]
in vec2 vUv;
out vec4 color;
void main() { color = texture(g_Texture0, vUv) * g_cColor; }
[technique Render]
pass Main
vertex Model
fragment Textured
state cull none
)";
const char* const kSkinningEffect = R"(g_Bones matrix[4]
[vertex Model]
out vec2 vUv;
void main() {
    mat4 skin = g_Bones[int(zt_BlendIndices.x)] * zt_BlendWeight.x + g_Bones[int(zt_BlendIndices.y)] * zt_BlendWeight.y +
                g_Bones[int(zt_BlendIndices.z)] * zt_BlendWeight.z + g_Bones[int(zt_BlendIndices.w)] * zt_BlendWeight.w;
    vUv = (g_TextureOffset0 * vec4(zt_TexCoord0.xy, 1.0, 0.0)).xy;
    zt_Output(g_mWorldViewProj * (skin * vec4(zt_Position.xyz, 1.0)));
}
)";

// A bar from x 0 to 4, half a unit high: the hip moves x 0..2, the arm (a child node at x 2) moves x 2..4, and
// the vertices at x 2 follow half of each. The arm stands turned 90 degrees: the bar bends upwards at x 2.
// The vertices carry their bone indices and weights for the effect.
sTestModel BentBar() {
    sTestModel m;
    m.name = "bar";
    for (int i = 0; i < 3; ++i) {
        m.boxMin[i] = -5;
        m.boxMax[i] = 5;
    }
    m.fvf = 0xFFFFFFFF;
    auto element = [](uint8_t offset, uint8_t type, uint8_t usage) {
        return std::vector<uint8_t>{0, 0, offset, 0, type, 0, usage, 0};
    };
    m.elements = {element(0, kElemFloat3, kUsePosition), element(12, kElemFloat4, kUseBlendWeight),
                  element(28, kElemUByte4, kUseBlendIndices), element(32, kElemFloat2, kUseTexCoord),
                  {0xFF, 0, 0, 0, kElemUnused, 0, 0, 0}};
    cByteBuilder b;
    const float xs[3] = {0, 2, 4}, hipWeights[3] = {1, 0.5f, 0};
    for (int column = 0; column < 3; ++column) {
        for (float y : {-0.25f, 0.25f}) {
            b.F32(xs[column]).F32(y).F32(0);
            b.F32(hipWeights[column]).F32(1 - hipWeights[column]).F32(0).F32(0);
            b.Byte(0).Byte(1).Byte(0).Byte(0);
            b.F32(xs[column] / 4).F32(y + 0.5f);
        }
    }
    m.vertices = b.Bytes();
    m.indices = {0, 1, 3, 0, 3, 2, 2, 3, 5, 2, 5, 4};
    sTestModel::sSubset subset;
    subset.triangles = 4;
    subset.textures = {"orange"};
    m.subsets.push_back(subset);
    m.boneNames = {"hip", "arm"};
    sTestModel::sBone hip, arm;
    hip.name = "hip";
    hip.weights = {{0, 1}, {1, 1}, {2, 0.5f}, {3, 0.5f}};
    arm.name = "arm";
    arm.weights = {{2, 0.5f}, {3, 0.5f}, {4, 1}, {5, 1}};
    arm.offset = {1, 0, 0, 0, 1, 0, 0, 0, 1, -2, 0, 0};
    m.bones = {hip, arm};
    sTestModelNode hipNode, armNode;
    hipNode.name = "hip";
    armNode.name = "arm";
    armNode.bone = 1;
    armNode.position[0] = 2;
    hipNode.children = {armNode};
    m.nodes = {hipNode};
    m.skeletal = {{"bend", "bend", 0, 1}};
    m.skeletalTimes = {0, 1};
    sTestModel::sChannel channel;
    channel.node = "arm";
    channel.rotation = {RotationZ(3.14159265f / 2), RotationZ(3.14159265f / 2)};
    m.channels = {channel};
    return m;
}

class ModelPixelsTest : public ::testing::Test {
protected:
    void Start(uint32_t width, uint32_t height) {
        kWidth = width;
        kHeight = height;
        StartOffscreenGraphics(width, height, resources, graphics);
    }
    void TearDown() override {
        resources.Clear();
        SingletoneBase::DestroyAll();
    }

    // The world from x, y (y up) over w x h units onto the whole target.
    void Look(float x, float y, float w, float h) {
        camera.SetOrtho(x, y, w, h, -10, 10);
        camera.Apply();
        cGraphics::SetWorldTransform(cMatrix::Identity());
        cGraphics::s_device->SetRenderState(kRsCullMode, kCullNone);
    }
    std::vector<uint32_t> BackBuffer(const std::string& name) {
        std::vector<uint32_t> pixels;
        cGpuTexture* back = cGraphics::s_device->GetBackBuffer();
        EXPECT_TRUE(cGraphics::s_device->ReadPixels(back, pixels));
        back->Release();
        SaveTestPicture(CurrentTestName() + "_" + name, kWidth, kHeight, pixels);
        return pixels;
    }
    static int Channel(uint32_t argb, int shift) { return static_cast<int>((argb >> shift) & 0xFF); }
    // Every channel within tolerance.
    static ::testing::AssertionResult Near(uint32_t got, uint32_t expected, int tolerance) {
        for (int shift : {16, 8, 0}) {
            if (std::abs(Channel(got, shift) - Channel(expected, shift)) > tolerance)
                return ::testing::AssertionFailure() << std::hex << got << " is not near " << expected;
        }
        return ::testing::AssertionSuccess();
    }
    uint32_t At(const std::vector<uint32_t>& pixels, uint32_t x, uint32_t y) { return pixels[y * kWidth + x]; }

    uint32_t kWidth = 0, kHeight = 0;
    cGraphics* graphics = nullptr;
    cCamera camera;
    cTestResources resources;
};

TEST_F(ModelPixelsTest, PostEffectChainOverACapturedModel) {
    ASSERT_NO_FATAL_FAILURE(Start(kScreenWidth, kScreenHeight));
    resources.AddTexture("red", 0xFFFF0000);
    resources.AddEffect("invert", ScreenEffect("vec4(1.0 - c.rgb, 1.0)"));
    resources.AddEffect("swap", ScreenEffect("vec4(c.b, c.g, c.r, 1.0)"));
    resources.AddEffect("shrink", ScreenEffect("c", "annotation fScaleX float 0.5\nannotation fScaleY float 0.5\n"));
    resources.AddEffect("grow", ScreenEffect("c"));
    // A red square over the top left quarter of the screen.
    sTestModel square = TestQuadModel();
    square.vertices = TestVertices({{-1, 0, 0, 0, 1}, {-1, 1, 0, 0, 0}, {0, 1, 0, 1, 0}, {0, 0, 0, 1, 1}});
    square.subsets[0].textures = {"red"};
    resources.AddModel("square", square);
    cModelInstance instance;
    instance.SetModel(cResourceRef<cModelResource>("square"));

    // The red square's pixels: the top left quarter of the screen, or (scaled) part of it.
    struct sRect {
        uint32_t left, top, right, bottom;
    };
    struct sCase {
        const char* name;
        const char* chain;
        float blend; // < 0: not blended
        sRect square;
        uint32_t inside, outside;
    };
    const sRect quarter{0, 0, kWidth / 2, kHeight / 2};
    const sCase cases[] = {
        // No chain: the square as drawn.
        {"none", "", -1, quarter, 0xFFFF0000, 0xFF000000},
        // Red and black inverted to cyan and white, then red and blue swapped.
        {"chain", "invert, swap", -1, quarter, 0xFFFFFF00, 0xFFFFFFFF},
        // The first pass writes the picture at half size into the lower left quarter; the next pass samples
        // that quarter and writes it there again (scaled passes stay scaled).
        {"scaled", "shrink,grow", -1, sRect{0, kHeight / 2, kWidth / 4, kHeight * 3 / 4}, 0xFFFF0000, 0xFF000000},
        // The captured picture at alpha 0.75 over the inverted one.
        {"blended", "invert", 0.25f, quarter, 0xFFBF4040, 0xFF404040},
    };
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.chain);
        cPostEffect effect;
        effect.Setup(c.chain);
        // As the post-effect object does it: capture in the update, draw the subtree, run the chain.
        effect.BeginCapture();
        graphics->BeginFrame();
        // Half a pixel over, so that the square's edges lie between pixel centres: which side a centre
        // exactly on an edge falls is the device's choice.
        Look(-1 + 1.0f / kWidth, -1 - 1.0f / kHeight, 2, 2);
        instance.Render(sColor());
        if (c.blend < 0)
            effect.Render();
        else
            effect.RenderBlended(c.blend);
        EXPECT_EQ(graphics->GetRenderTargetIndex(), -1);
        std::vector<uint32_t> pixels = BackBuffer(c.name);
        graphics->EndFrame();
        ASSERT_EQ(pixels.size(), kWidth * kHeight);
        // Texels fall on pixels: the square's edges stay sharp through every pass.
        for (uint32_t y = 0; y < kHeight; ++y) {
            for (uint32_t x = 0; x < kWidth; ++x) {
                const bool inside = x >= c.square.left && x < c.square.right && y >= c.square.top && y < c.square.bottom;
                ASSERT_TRUE(Near(At(pixels, x, y), inside ? c.inside : c.outside, 3)) << x << ", " << y;
            }
        }
    }
}

TEST_F(ModelPixelsTest, SkinnedOnTheProcessorAndByTheEffectLookTheSame) {
    ASSERT_NO_FATAL_FAILURE(Start(kSmallWidth, kSmallHeight));
    resources.AddTexture("orange", 0xFFFF8000);
    resources.AddEffect("skinning", std::string(kModelParameters) + kSkinningEffect + kModelShaders);
    resources.AddModel("bar", BentBar());

    struct sWay {
        const char* name;
        const char* effect;
        bool byEffect;
    };
    std::vector<std::vector<uint32_t>> pictures;
    for (const sWay& way : {sWay{"processor", "", false}, sWay{"processor_default", "default", false},
                            sWay{"effect", "skinning", true}}) {
        SCOPED_TRACE(way.name);
        cModelInstance instance;
        instance.SetModel(cResourceRef<cModelResource>("bar"));
        instance.SetResource(way.effect);
        sAnimationRequest bend;
        bend.name = "bend";
        instance.GetAnimator()->Play(0, bend);
        instance.GetAnimator()->Update(0.5f);
        graphics->BeginFrame();
        Look(-1, -1, 6, 4.5f);
        instance.Render(sColor());
        EXPECT_EQ(static_cast<cSkeletalAnimator*>(instance.GetAnimator())->IsEffectSkinning(), way.byEffect);
        pictures.push_back(BackBuffer(way.name));
        graphics->EndFrame();
    }
    // World (x, y) to a pixel: 6 x 4.5 units from (-1, -1) over 64 x 48 pixels, y down.
    auto pixel = [&](const std::vector<uint32_t>& picture, float x, float y) {
        const uint32_t px = static_cast<uint32_t>((x + 1) / 6 * kWidth);
        const uint32_t py = static_cast<uint32_t>(kHeight - (y + 1) / 4.5f * kHeight);
        return At(picture, px, py);
    };
    for (size_t i = 0; i < pictures.size(); ++i) {
        SCOPED_TRACE(i);
        // The hip lies along x, the arm stands up from x 2; where the straight arm would lie is empty.
        EXPECT_TRUE(Near(pixel(pictures[i], 1.0f, 0.0f), 0xFFFF8000, 4));
        EXPECT_TRUE(Near(pixel(pictures[i], 2.0f, 1.5f), 0xFFFF8000, 4));
        EXPECT_TRUE(Near(pixel(pictures[i], 3.5f, 0.0f), 0xFF000000, 4));
        // The same picture all three ways, but for a few pixels along the edges.
        uint32_t differing = 0;
        for (size_t p = 0; p < pictures[i].size(); ++p)
            differing += !Near(pictures[i][p], pictures.back()[p], 16);
        EXPECT_LE(differing, kWidth * kHeight / 100) << "pixels differing from the effect-skinned picture";
    }
}

// A portrait drawn first, then an island whose picture is missing: the island shows the missing picture's
// magenta and grey squares, not the portrait's orange, in fixed function and through the standard effect.
TEST_F(ModelPixelsTest, AModelWhosePictureIsMissingShowsTheMissingPictureNotThePortraitBefore) {
    ASSERT_NO_FATAL_FAILURE(Start(kSmallWidth, kSmallHeight));
    resources.AddTexture("portrait", 0xFFFF8000);
    // Quads of 2 x 3 units, the texture's whole picture over each: the portrait left of x 0, the island
    // right.
    const auto quad = [](float left, const std::string& picture) {
        sTestModel m = TestQuadModel();
        m.vertices = TestVertices({{left, -1.5f, 0, 0, 1},
                                   {left, 1.5f, 0, 0, 0},
                                   {left + 2, 1.5f, 0, 1, 0},
                                   {left + 2, -1.5f, 0, 1, 1}});
        m.subsets[0].textures = {picture};
        return m;
    };
    resources.AddModel("portrait_quad", quad(-2, "portraits\\portrait.png"));
    resources.AddModel("island_quad", quad(0, "textures\\tex_island_1.png"));
    for (const char* effect : {"", "default"}) {
        SCOPED_TRACE(effect);
        cModelInstance portrait, island;
        portrait.SetModel(cResourceRef<cModelResource>("portrait_quad"));
        island.SetModel(cResourceRef<cModelResource>("island_quad"));
        portrait.SetResource(effect);
        island.SetResource(effect);
        graphics->BeginFrame();
        Look(-2, -1.5f, 4, 3);
        portrait.Render(sColor());
        island.Render(sColor());
        const std::vector<uint32_t> picture = BackBuffer(*effect ? effect : "fixed_function");
        graphics->EndFrame();
        uint32_t orange = 0, magenta = 0, grey = 0;
        for (uint32_t y = 0; y < kHeight; ++y) {
            for (uint32_t x = kWidth / 2 + 1; x < kWidth; ++x) {
                orange += Near(At(picture, x, y), 0xFFFF8000, 24);
                magenta += Near(At(picture, x, y), 0xFFFF00FF, 24);
                grey += Near(At(picture, x, y), 0xFF808080, 24);
            }
        }
        const uint32_t half = (kWidth / 2 - 1) * kHeight;
        EXPECT_EQ(orange, 0u) << "the island drawn with the portrait's picture";
        EXPECT_GT(magenta, half / 4);
        EXPECT_GT(grey, half / 4);
        EXPECT_TRUE(Near(At(picture, kWidth / 4, kHeight / 2), 0xFFFF8000, 4)) << "the portrait as it is";
    }
}

} // namespace
