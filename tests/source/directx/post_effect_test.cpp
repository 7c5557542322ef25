// Post effects on the recording device: the chain from a list of names, the quads laid out per pass with
// "fScaleX" and "fScaleY", drawing each captured level through its effect onto the level below, the blend
// with "pe_default", and the back buffer cleared in frames that captured.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/headless_gpu.h"
#include "source/directx/graphics.h"
#include "source/directx/post_effect.h"
#include "source/directx/shader/shader_effect.h"
#include "source/directx/texture.h"
#include "tests/source/directx/model_fixtures.h"
#include "tests/support/headless_graphics.h"

namespace {

using namespace platform;
using namespace model_fixtures;
namespace hl = platform::headless;

// Builds post-effect chains on the headless device and compares their vertex data and recorded
// draws with values worked out beforehand. The fixture registers small effects under the names the
// tests put in their lists; Setup turns such a list into chain entries and one quad per pass, plus
// a final full-screen quad. BeginCapture then pushes render targets, and Render or RenderBlended
// works down through them to the back buffer. Tests that count draws clear the GPU records after
// setting up, so that what they read back comes from the call under test alone.
class PostEffectTest : public cHeadlessGraphicsTest {
protected:
    // The base SetUp runs first because graphics is used right after it. "half" has two passes,
    // the first scaled by 0.5 both ways and the second without annotations; "broken" has a
    // technique without a pass, so it cannot be loaded.
    void SetUp() override {
        cHeadlessGraphicsTest::SetUp();
        graphics->InitShaders(0x200, 0x200);
        resources.AddEffect("blur", TestEffect({""}));
        resources.AddEffect("glow", TestEffect({""}));
        resources.AddEffect("half", TestEffect({"annotation fScaleX float 0.5\nannotation fScaleY float 0.5", ""}));
        resources.AddEffect("pe_default", TestEffect({""}));
        resources.AddEffect("broken", "zt-effect 1\n[technique T]\n");
    }
    void TearDown() override {
        resources.Clear();
        cHeadlessGraphicsTest::TearDown();
    }

    // Copies the four vertices of quad q; quad 2, for instance, is vertices 8 to 11. Nothing here
    // checks the range, so callers assert the size of the whole list first.
    static std::vector<cPostEffect::sVertex> Quad(const std::vector<cPostEffect::sVertex>& all, size_t q) {
        return std::vector<cPostEffect::sVertex>(all.begin() + 4 * q, all.begin() + 4 * q + 4);
    }
    // Checks the corners in the order bottom left, top left, top right, bottom right. The left
    // edge (-0.5, u = 0) and the bottom edge (0.5, v = 1) are the same for every quad; the
    // arguments carry what scaling changes.
    static void ExpectQuad(const std::vector<cPostEffect::sVertex>& quad, float right, float top, float u, float vTop) {
        const float expected[4][5] = {{-0.5f, 0.5f, 0, 0, 1}, {-0.5f, top, 0, 0, vTop}, {right, top, 0, u, vTop},
                                      {right, 0.5f, 0, u, 1}};
        for (int i = 0; i < 4; ++i) {
            const float got[5] = {quad[i].x, quad[i].y, quad[i].z, quad[i].u, quad[i].v};
            for (int c = 0; c < 5; ++c)
                EXPECT_FLOAT_EQ(got[c], expected[i][c]) << "vertex " << i << " component " << c;
        }
    }

    cTestResources resources;
};

TEST_F(PostEffectTest, TwoNamesGiveTwoFullScreenQuadsAndTheFinalOne) {
    cPostEffect effect;
    ASSERT_NE(effect.GetBlendEffect(), nullptr);
    effect.Setup(" blur ,\tglow  ");
    ASSERT_EQ(effect.GetChainLength(), 2u);
    EXPECT_EQ(effect.GetChainEffect(0)->GetNameString(), "blur");
    EXPECT_EQ(effect.GetChainEffect(1)->GetNameString(), "glow");
    const std::vector<cPostEffect::sVertex>& quads = effect.GetQuads();
    ASSERT_EQ(quads.size(), 12u);
    EXPECT_EQ(effect.GetVertexBuffer().GetCount(), 12u);
    // 0x102 is D3DFVF_XYZ with one set of texture coordinates, which matches the x, y, z, u and v
    // of sVertex.
    EXPECT_EQ(effect.GetVertexBuffer().GetFvf(), 0x102u);
    // The half-pixel shift is on both edges, so the quad spans 1023.5 + 0.5 = 1024 by 768.5 - 0.5
    // = 768.
    ExpectQuad(Quad(quads, 0), 1023.5f, 768.5f, 1.0f, 0.0f);
    ExpectQuad(Quad(quads, 1), 1023.5f, 768.5f, 1.0f, 0.0f);
    ExpectQuad(Quad(quads, 2), 1023.5f, 768.5f, 1.0f, 0.0f);
    // Setup appends: the chain is not cleared first.
    effect.Setup("blur");
    EXPECT_EQ(effect.GetChainLength(), 3u);
    // 16 and not 20: three chain quads and a single final one, so the final quad of the first
    // Setup does not stay behind in the middle of the list.
    EXPECT_EQ(effect.GetQuads().size(), 16u);
}

TEST_F(PostEffectTest, ScaledPassesSampleWhatThePassBeforeWrote) {
    cPostEffect effect;
    effect.Setup("half");
    const std::vector<cPostEffect::sVertex>& quads = effect.GetQuads();
    ASSERT_EQ(quads.size(), 12u);
    // The first pass writes the lower left quarter from the whole picture; the second samples that quarter.
    ExpectQuad(Quad(quads, 0), 511.5f, 384.5f, 1.0f, 0.0f);
    // The second pass has no annotations yet keeps the reduced size; only its texture range
    // shrinks, to u 0..0.5 and v 0.5..1.
    ExpectQuad(Quad(quads, 1), 511.5f, 384.5f, 0.5f, 0.5f);
    ExpectQuad(Quad(quads, 2), 1023.5f, 768.5f, 1.0f, 0.0f);
}

TEST_F(PostEffectTest, NamesOfNoEffectAndDamagedEffectsAreLeftOut) {
    cPostEffect effect;
    testing::internal::CaptureStderr();
    effect.Setup("missing, broken,,");
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(effect.GetChainLength(), 0u);
    // A damaged effect is reported, while a name that has no effect is skipped without a message.
    EXPECT_NE(log.find("effect 'broken' could not be loaded"), std::string::npos) << log;
    EXPECT_EQ(log.find("missing"), std::string::npos) << log;
    // The final quad is laid out even when the chain is empty.
    ASSERT_EQ(effect.GetQuads().size(), 4u);
    effect.BeginCapture();
    // An empty chain captures no level, and -1 is the index while no target is pushed.
    EXPECT_EQ(graphics->GetRenderTargetIndex(), -1);
    hl::ClearGpuRecords();
    effect.Render();
    effect.RenderBlended(0.5f);
    EXPECT_TRUE(IndexedDraws().empty());
}

TEST_F(PostEffectTest, EachCapturedLevelIsDrawnThroughItsEffectOntoTheLevelBelow) {
    cPostEffect effect;
    effect.Setup("half,blur");
    effect.BeginCapture();
    ASSERT_EQ(graphics->GetRenderTargetIndex(), 1);
    cTexture* lower = graphics->GetRenderTargets()[0];
    cTexture* top = graphics->GetRenderTargets()[1];
    hl::ClearGpuRecords();
    effect.Render();
    EXPECT_EQ(graphics->GetRenderTargetIndex(), -1);
    std::vector<hl::sGpuRecord> draws = IndexedDraws();
    ASSERT_EQ(draws.size(), 3u);
    cGpuTexture* backBuffer = cGraphics::s_device->GetBackBuffer();
    struct sExpected {
        int64_t baseVertex;
        cGpuTexture* source;
        cGpuTexture* target;
    };
    // Both passes of "half" (vertices 0 and 4) read the top level and write the lower one; "blur"
    // (vertex 8) reads the lower level and writes the back buffer. The final quad at vertex 12 is
    // not drawn by Render.
    const sExpected expected[] = {{0, top->GetGpuTexture(), lower->GetGpuTexture()},
                                  {4, top->GetGpuTexture(), lower->GetGpuTexture()},
                                  {8, lower->GetGpuTexture(), backBuffer}};
    for (size_t i = 0; i < draws.size(); ++i) {
        EXPECT_EQ(draws[i].args[0], expected[i].baseVertex) << i;
        EXPECT_EQ(draws[i].args[1], 0) << i;
        // The vertex count covers the whole buffer, 4 quads x 4 = 16, and not just the quad being
        // drawn.
        EXPECT_EQ(draws[i].args[2], 16) << i;
        EXPECT_EQ(draws[i].args[3], 0) << i;
        EXPECT_EQ(draws[i].args[4], 2) << i;
        EXPECT_EQ(draws[i].state.textures[0], expected[i].source) << i;
        EXPECT_EQ(draws[i].state.renderTarget, expected[i].target) << i;
        EXPECT_EQ(draws[i].state.world, sGpuMatrix()) << i;
        EXPECT_NE(draws[i].state.program, nullptr) << i;
    }
    // GetBackBuffer hands out a reference that the caller has to give back.
    backBuffer->Release();
}

TEST_F(PostEffectTest, ARunOutOfTargetsEndsTheChain) {
    cPostEffect effect;
    effect.Setup("blur,glow");
    graphics->PushRenderTarget(); // only one level captured
    hl::ClearGpuRecords();
    effect.Render();
    EXPECT_EQ(IndexedDraws().size(), 1u);
    hl::ClearGpuRecords();
    // The first Render used up the only level, so a second one finds nothing to draw.
    effect.Render();
    EXPECT_TRUE(IndexedDraws().empty());
}

TEST_F(PostEffectTest, BlendDrawsTheCapturedPictureOverTheResult) {
    cPostEffect effect;
    effect.Setup("blur,glow");
    effect.BeginCapture();
    // Fetched before rendering, because the blend needs the untouched picture from the top level,
    // the one the first effect reads.
    cTexture* captured = graphics->GetRenderTargets()[1];
    hl::ClearGpuRecords();
    effect.RenderBlended(0.25f);
    std::vector<hl::sGpuRecord> draws = IndexedDraws();
    ASSERT_EQ(draws.size(), 3u);
    const hl::sGpuRecord& blend = draws[2];
    EXPECT_EQ(blend.args[0], 8); // the full-screen quad after the chain's two
    EXPECT_EQ(blend.state.textures[0], captured->GetGpuTexture());
    auto colour = blend.uniforms.find("g_cColor");
    ASSERT_NE(colour, blend.uniforms.end());
    ASSERT_EQ(colour->second.floats.size(), 4u);
    // The argument is the weight of the processed result: at 0.25 the captured picture is drawn
    // over it with alpha 1 - 0.25 = 0.75.
    EXPECT_FLOAT_EQ(colour->second.floats[3], 0.75f);
    EXPECT_FLOAT_EQ(colour->second.floats[0], 1.0f);
}

TEST_F(PostEffectTest, FramesThatCapturedClearTheBackBufferToo) {
    cPostEffect effect;
    effect.Setup("blur");
    effect.BeginCapture();
    hl::ClearGpuRecords();
    graphics->BeginFrame();
    std::vector<cGpuTexture*> cleared;
    for (const hl::sGpuRecord& record : hl::GetGpuRecords()) {
        if (record.call == hl::eGpuCall::Clear)
            cleared.push_back(record.state.renderTarget);
    }
    cGpuTexture* backBuffer = cGraphics::s_device->GetBackBuffer();
    ASSERT_EQ(cleared.size(), 2u);
    // The order matters: the back buffer is cleared first and the captured level last, which
    // leaves that level bound for the drawing that follows.
    EXPECT_EQ(cleared[0], backBuffer);
    EXPECT_EQ(cleared[1], graphics->GetRenderTargets()[0]->GetGpuTexture());
    // Drawing goes on into the captured level.
    EXPECT_EQ(cGraphics::s_device->GetState().renderTarget, graphics->GetRenderTargets()[0]->GetGpuTexture());
    backBuffer->Release();
    graphics->EndFrame();
}

} // namespace
