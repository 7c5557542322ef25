// Model instances on the recording device: binding a model (materials, animator, own vertices), drawing in
// fixed function and through an effect's passes with the frame counters, ray hits and picks on known
// triangles, and copies that animate on their own.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "platform/headless_gpu.h"
#include "source/directx/graphics.h"
#include "source/directx/index_buffer.h"
#include "source/directx/model_instance.h"
#include "source/directx/shader/shader_effect.h"
#include "source/directx/skeletal_animator.h"
#include "source/directx/texture.h"
#include "source/directx/vertex_buffer.h"
#include "tests/source/directx/model_fixtures.h"
#include "tests/support/headless_graphics.h"
#include "tests/support/image_fixtures.h"
#include "tests/support/math_expect.h"

namespace {

using namespace platform;
using namespace model_fixtures;
namespace hl = platform::headless;

// Three subsets of 1, 2 and 3 triangles.
sTestModel ThreeSubsets() {
    // 18 points make (1 + 2 + 3) * 3 corners, and TriangleModel numbers the indices straight
    // through, so the subsets start at indices 0, 3 and 9. The draw tests below compare against
    // these numbers.
    std::vector<cVector3d> points;
    for (int i = 0; i < 18; ++i)
        points.push_back(cVector3d(static_cast<float>(i), static_cast<float>(i % 3), 0.0f));
    sTestModel m = TriangleModel(points, {1, 2, 3});
    // Two pictures on subset 0 make it bind two texture stages, while the other two subsets name
    // none; the test of the stage switched off after drawing relies on this.
    m.subsets[0].textures = {"red", "green"};
    return m;
}

// Gives the tests one headless device and a fixed set of named resources. SetUp registers the
// pictures, effects and models, and each test binds them to local instances by name. Those locals
// are gone before TearDown runs, so no instance is left holding a resource when Clear drops the
// remaining references and deletes it.
class ModelInstanceTest : public cHeadlessGraphicsTest {
protected:
    void SetUp() override {
        // The base goes first because InitShaders on the next line already needs its graphics. The
        // effects are added after InitShaders, since an "fx" resource is an effect once the
        // graphics offers shaders.
        cHeadlessGraphicsTest::SetUp();
        graphics->InitShaders(0x200, 0x200);
        resources.AddTexture("red", 0xFFFF0000);
        resources.AddTexture("green", 0xFF00FF00);
        // Two empty annotation strings give two plain passes, so a subset drawn through this
        // effect is recorded twice.
        resources.AddEffect("two_pass", TestEffect({"", ""}));
        // A technique without a pass: the name can be found, but there is nothing to draw with.
        // Instances given it are expected to draw in fixed function.
        resources.AddEffect("broken", "zt-effect 1\n[technique T]\n");
        resources.AddModel("three", ThreeSubsets());
        resources.AddModel("morph", MorphQuad());
    }
    void TearDown() override {
        // The resources go before the base tears down, while the graphics and registries they were
        // registered with are still there; this is the reverse of SetUp.
        resources.Clear();
        cHeadlessGraphicsTest::TearDown();
    }

    // Vertex v's position in the instance's own vertices.
    static cVector3d OwnPosition(cModelControllerBase& instance, uint32_t v) {
        // Reads the bytes of the instance's own buffer, not the model's shared one. Without an own
        // buffer the default vector comes back, so a test should first make sure that the buffer
        // exists.
        cVertexBuffer* own = instance.GetOwnVertexBuffer();
        cVector3d p;
        // Vertex v starts at v * stride and its position is taken from the first bytes. That holds
        // for the formats used here, which put the position first; a format with another element
        // in front would need an offset.
        if (own && own->GetBuffer())
            std::memcpy(&p, own->GetBuffer()->GetData() + v * own->GetStride(), sizeof(p));
        return p;
    }

    cTestResources resources;
};

TEST_F(ModelInstanceTest, WithoutAModelNothingIsDrawn) {
    cModelInstance instance;
    // Odd starting values show both kinds of mistake: an empty Render that adds to the counters
    // and one that sets them back to zero.
    cGraphics::s_drawCallCount = 7;
    cGraphics::s_triangleCount = 9;
    hl::ClearGpuRecords();
    instance.Render(sColor());
    EXPECT_TRUE(hl::GetGpuRecords().empty());
    EXPECT_EQ(cGraphics::s_drawCallCount, 7u);
    EXPECT_EQ(cGraphics::s_triangleCount, 9u);
    EXPECT_FALSE(instance.RayHit(sRay{cVector3d(0, 0, -1), cVector3d(0, 0, 1)}));
    // An unknown model leaves the instance empty too.
    instance.SetModel(cResourceRef<cModelResource>("nothing"));
    // A reference to an unregistered name must not leave a half-bound instance: model, animator
    // and materials are empty together.
    EXPECT_EQ(instance.GetModel(), nullptr);
    EXPECT_EQ(instance.GetAnimator(), nullptr);
    EXPECT_TRUE(instance.GetMaterials().empty());
}

TEST_F(ModelInstanceTest, BindingAModelBuildsMaterialsAndTheAnimatorItsDataCallsFor) {
    cModelInstance instance;
    instance.SetModel(cResourceRef<cModelResource>("three"));
    // The asserts stop the test here, because the lines below follow the model pointer and index
    // the third material.
    ASSERT_NE(instance.GetModel(), nullptr);
    ASSERT_EQ(instance.GetMaterials().size(), 3u);
    // The start is counted in indices, not triangles: subsets of 1 and 2 triangles lie before this
    // one, so (1 + 2) * 3 = 9.
    EXPECT_EQ(instance.GetMaterials()[2].GetStartIndex(), 9u);
    EXPECT_EQ(instance.GetMaterials()[2].GetTriangleCount(), 3u);
    // Without animation data there is no reason to copy vertices, so the instance draws straight
    // from the buffers it shares with its model.
    EXPECT_EQ(instance.GetAnimator(), nullptr);
    EXPECT_EQ(instance.GetOwnVertexBuffer(), nullptr);
    EXPECT_EQ(instance.GetDrawVertexBuffer(), instance.GetModel()->vertexBuffer);
    EXPECT_EQ(instance.GetIndexBuffer(), instance.GetModel()->indexBuffer);

    // A model that rewrites its vertices gets vertices of its own, drawn from then on.
    instance.SetModel(cResourceRef<cModelResource>("morph"));
    // The cast checks the kind of animator as well as its presence: morph tracks in the model must
    // lead to the morphing one.
    ASSERT_NE(dynamic_cast<cMorphingAnimator*>(instance.GetAnimator()), nullptr);
    ASSERT_NE(instance.GetOwnVertexBuffer(), nullptr);
    EXPECT_EQ(instance.GetDrawVertexBuffer(), instance.GetOwnVertexBuffer());
    EXPECT_TRUE(instance.GetOwnVertexBuffer()->IsDynamic());
    EXPECT_EQ(instance.GetOwnVertexBuffer()->GetCount(), 4u);

    // A texture shown on subset 0 and the scroll offset reach the materials.
    cTexture target(8, 8, PF_A8R8G8B8, eGpuPool::Default, true);
    instance.SetSubsetTexture(0, &target);
    // The quad has a single subset, so index 3 is out of range; the call has to be harmless rather
    // than reach past the materials.
    instance.SetSubsetTexture(3, &target);
    instance.ApplyTextureOffsets(0.25f, 0.5f);
    EXPECT_EQ(instance.GetMaterials()[0].GetOffsetV(), 0.5f);

    // An empty reference unbinds the model and with it the animator and own vertices. It also
    // comes before target is destroyed, which happens ahead of instance because target is declared
    // later.
    instance.SetModel(cResourceRef<cModelResource>());
    EXPECT_EQ(instance.GetModel(), nullptr);
    EXPECT_EQ(instance.GetAnimator(), nullptr);
    EXPECT_EQ(instance.GetOwnVertexBuffer(), nullptr);
    EXPECT_EQ(instance.GetDrawVertexBuffer(), nullptr);
}

TEST_F(ModelInstanceTest, EverySubsetIsOneDrawCallInFixedFunctionAndThroughEffects) {
    struct sCase {
        const char* effect;
        bool lighting;
        size_t draws; // two passes draw each subset twice
    };
    const sColor colour(0.5f, 0.25f, 1.0f, 0.75f);
    // The empty name selects fixed function, once without and once with lighting, because the two
    // carry the colour differently. "broken" expects the same three draws as no effect.
    for (const sCase& c : {sCase{"", false, 3}, sCase{"", true, 3}, sCase{"two_pass", false, 6},
                           sCase{"broken", false, 3}}) {
        SCOPED_TRACE(c.effect);
        SCOPED_TRACE(c.lighting);
        cModelInstance instance;
        instance.SetModel(cResourceRef<cModelResource>("three"));
        instance.SetResource(c.effect);
        graphics->SetLighting(c.lighting);
        // The counters are compared with plain numbers in each round, so a frame has to start them
        // afresh; carried over, the second round would see 6 draw calls instead of 3.
        graphics->BeginFrame();
        hl::ClearGpuRecords();
        instance.Render(colour);
        // The frame counters count a subset once however many passes draw it: with "two_pass" the
        // device records 6 draws, yet the counters still read 3 calls and 6 triangles.
        EXPECT_EQ(cGraphics::s_drawCallCount, 3u);
        EXPECT_EQ(cGraphics::s_triangleCount, 6u);
        std::vector<hl::sGpuRecord> draws = IndexedDraws();
        ASSERT_EQ(draws.size(), c.draws);
        const uint32_t starts[3] = {0, 3, 9}, triangles[3] = {1, 2, 3};
        const size_t passes = c.draws / 3;
        for (size_t i = 0; i < draws.size(); ++i) {
            // The passes of one subset follow each other before the next subset begins. With two
            // passes, draws 0 and 1 belong to subset 0, draws 2 and 3 to subset 1, and draws 4 and
            // 5 to subset 2.
            const size_t subset = i / passes;
            EXPECT_EQ(draws[i].args[0], 0);
            EXPECT_EQ(draws[i].args[1], 0);
            // The whole buffer of 18 vertices is offered to each draw; the subsets differ just in
            // start index and triangle count.
            EXPECT_EQ(draws[i].args[2], 18);
            EXPECT_EQ(draws[i].args[3], starts[subset]);
            EXPECT_EQ(draws[i].args[4], triangles[subset]);
        }
        // This is the state recorded with the first draw, so it still shows what Render set up
        // even where Render has put it back since.
        const sGpuState& first = draws[0].state;
        if (std::string(c.effect) == "two_pass") {
            auto found = draws[0].uniforms.find("g_cColor");
            ASSERT_NE(found, draws[0].uniforms.end());
            EXPECT_EQ(found->second.floats, (std::vector<float>{0.5f, 0.25f, 1.0f, 0.75f}));
        } else if (c.lighting) {
            // With lighting on, the colour travels in the material and the stage takes it from the
            // lit diffuse value, so the material has to be the diffuse source.
            EXPECT_EQ(first.material.diffuse.r, 0.5f);
            EXPECT_EQ(first.material.ambient.a, 0.75f);
            EXPECT_EQ(first.material.specular.a, 0.0f);
            EXPECT_EQ(first.render[kRsDiffuseMaterialSource], kSourceMaterial);
            EXPECT_EQ(first.stage[0][kTsColorArg2], kArgDiffuse);
            EXPECT_EQ(first.stage[0][kTsAlphaArg2], kArgDiffuse);
        } else {
            // Without lighting the colour travels in the texture factor. MakeARGB takes alpha
            // first, so (0.5, 0.25, 1, 0.75) appears here as 0.75, 0.5, 0.25, 1. The "broken" case
            // lands here too, which shows that it fell back to fixed function.
            EXPECT_EQ(first.render[kRsTextureFactor], cGraphics::MakeARGB(0.75f, 0.5f, 0.25f, 1.0f));
            EXPECT_EQ(first.stage[0][kTsColorArg2], kArgFactor);
            EXPECT_EQ(first.stage[0][kTsAlphaArg2], kArgFactor);
        }
        if (std::string(c.effect) != "two_pass") {
            // Subset 0 binds two stages; the second is switched off again after the draws.
            EXPECT_NE(first.textures[1], nullptr);
            EXPECT_EQ(cGraphics::s_device->GetState().textures[1], nullptr);
            EXPECT_EQ(cGraphics::s_device->GetState().stage[1][kTsColorOp], kStageDisable);
        }
        graphics->EndFrame();
    }
}

// A model whose picture is missing, or whose picture file cannot be read (cut short), is drawn with the one
// missing picture, in fixed function and through an effect, never with the picture the draw before it bound;
// a model that names no picture draws as it always did, with the stage as it stands.
TEST_F(ModelInstanceTest, AMissingOrUnreadablePictureDrawsTheMissingPictureNotTheOneBefore) {
    const tBytes png = MakePng(16, 16, std::vector<uint32_t>(256, 0xFF00FF00));
    // Half of the PNG's bytes: the resource is registered and its file exists, so the failure
    // comes from reading the picture and not from looking up the name.
    resources.AddFile("texture", "cut", std::string(png.begin(), png.begin() + png.size() / 2));
    const auto addQuad = [&](const std::string& name, const std::vector<std::string>& textures) {
        sTestModel quad = TestQuadModel();
        quad.subsets[0].textures = textures;
        resources.AddModel(name, quad);
    };
    // The model names a path, but the picture is found under the bare name: "portrait\red.png"
    // must reach the registered texture "red", without folder and extension.
    addQuad("portrait", {"portrait\\red.png"});
    addQuad("island", {"island\\tex_island_1.png"});
    addQuad("cut_island", {"cut.png"});
    // Two ways of naming no picture, an empty list and an empty name. Both must leave the stage
    // alone instead of showing the missing picture.
    addQuad("plain", {});
    addQuad("blank", {""});
    const cResourceRef<cTextureResource> portraitPicture("red"); // held: the portrait's picture stays loaded
    cGpuTexture* red = portraitPicture->GetTexture()->GetGpuTexture();
    struct sCase {
        const char* model;
        const char* effect;
        bool missing; // drawn with the missing picture; else with what the stage held (the portrait's)
    };
    const sCase cases[] = {
        {"island", "", true},         {"cut_island", "", true},     {"plain", "", false},
        {"blank", "", false},         {"island", "two_pass", true}, {"cut_island", "two_pass", true},
        {"plain", "two_pass", false},
    };
    for (const sCase& c : cases) {
        SCOPED_TRACE(std::string(c.model) + " " + c.effect);
        // Drawing the portrait first leaves red bound, in the stage or in the effect's parameter.
        // A second model that skips its own binding would then show red, which is what the cases
        // tell apart.
        cModelInstance portrait, drawn;
        portrait.SetModel(cResourceRef<cModelResource>("portrait"));
        drawn.SetModel(cResourceRef<cModelResource>(c.model));
        portrait.SetResource(c.effect);
        drawn.SetResource(c.effect);
        graphics->BeginFrame();
        hl::ClearGpuRecords();
        portrait.Render(sColor(1, 1, 1, 1));
        drawn.Render(sColor(1, 1, 1, 1));
        graphics->EndFrame();
        cTexture* missing = graphics->GetMissingPicture();
        ASSERT_NE(missing, nullptr);
        cGpuTexture* expected = c.missing ? missing->GetGpuTexture() : red;
        std::vector<hl::sGpuRecord> draws = IndexedDraws();
        // Each model has one subset, so two models make 2 draws in fixed function and 4 through
        // the two passes.
        ASSERT_EQ(draws.size(), *c.effect ? 4u : 2u);
        if (*c.effect) {
            cShaderEffect* effect = cResourceRef<cShaderResource>(c.effect)->GetEffect();
            ASSERT_NE(effect, nullptr);
            // Both instances use the same effect, and its parameter keeps the last value set. Read
            // after the frame, it tells what the second model was drawn with.
            EXPECT_EQ(effect->GetTextureValue(effect->GetParameter("g_Texture0").handle), expected);
        } else {
            EXPECT_EQ(draws[0].state.textures[0], red);
            EXPECT_EQ(draws[1].state.textures[0], expected);
        }
    }
    // The missing picture: magenta and grey squares of 8 texels, by turns.
    cTexture* missing = graphics->GetMissingPicture();
    sLockedRect bits = missing->Lock();
    ASSERT_NE(bits.bits, nullptr);
    const auto* pixels = static_cast<const uint32_t*>(bits.bits);
    // The pitch is in bytes and a pixel takes four, so rows are stepped by this value and not by
    // the picture's width, which may be smaller.
    const uint32_t row = bits.pitch / 4;
    // Pixel (7, 7) is the last of the first square; (8, 0) and (0, 8) begin its neighbours to the
    // right and below, and (8, 8) is the diagonal one, where the first colour returns.
    EXPECT_EQ(pixels[0], 0xFFFF00FFu);
    EXPECT_EQ(pixels[7 * row + 7], 0xFFFF00FFu);
    EXPECT_EQ(pixels[8], 0xFF808080u);
    EXPECT_EQ(pixels[8 * row], 0xFF808080u);
    EXPECT_EQ(pixels[8 * row + 8], 0xFFFF00FFu);
    missing->Unlock();
}

TEST_F(ModelInstanceTest, RaysAgainstKnownTriangles) {
    // The quad -1..1 at z 0; a triangle at z 10 over its right half; a triangle standing in z 1 beside it; a
    // triangle without area.
    const std::vector<cVector3d> points = {
        cVector3d(-1, -1, 0), cVector3d(-1, 1, 0), cVector3d(1, 1, 0),   cVector3d(1, 1, 0),  cVector3d(1, -1, 0),
        cVector3d(-1, -1, 0), cVector3d(0, -1, 10), cVector3d(0, 1, 10), cVector3d(1, 1, 10), cVector3d(4, 4, 1),
        cVector3d(6, 4, 1),   cVector3d(4, 6, 1),   cVector3d(-5, -5, 3), cVector3d(-4, -4, 3), cVector3d(-3, -3, 3)};
    // The box stays at the default -10..10, much larger than the triangles. So a ray can miss the
    // box (x 50) or enter it and still hit nothing (8, 8).
    resources.AddModel("targets", TriangleModel(points, {5}));
    cModelInstance instance;
    instance.SetModel(cResourceRef<cModelResource>("targets"));
    // Tells apart two ways for Pick to fail: a ray that misses the box leaves the point as it was,
    // while one that enters the box without hitting a triangle writes the point at kNoHitDistance
    // along the ray.
    const cVector3d untouched(123, 456, 789);
    struct sCase {
        const char* what;
        sRay ray;
        bool rayHit, picked;
        cVector3d point;
    };
    const float far = cModelControllerBase::kNoHitDistance;
    // The directions have length 1, so distances are in world units. In "behind" the ray starts at
    // z 5: the triangle at z 10 lies 5 ahead and satisfies RayHit, while the quad lies at -5,
    // which is smaller, so Pick returns z 0.
    const sCase cases[] = {
        {"centre", {cVector3d(-0.5f, 0, -5), cVector3d(0, 0, 1)}, true, true, cVector3d(-0.5f, 0, 0)},
        {"nearest of two", {cVector3d(0.5f, 0.5f, -5), cVector3d(0, 0, 1)}, true, true, cVector3d(0.5f, 0.5f, 0)},
        {"beside the box", {cVector3d(50, 0, -5), cVector3d(0, 0, 1)}, false, false, untouched},
        {"inside the box, no triangle", {cVector3d(8, 8, -5), cVector3d(0, 0, 1)}, false, false,
         cVector3d(8, 8, -5 + far)},
        // Behind the origin: no hit for RayHit, the smallest (negative) distance for Pick.
        {"behind", {cVector3d(0.5f, 0.5f, 5), cVector3d(0, 0, 1)}, true, true, cVector3d(0.5f, 0.5f, 0)},
        {"behind only", {cVector3d(-0.5f, -0.5f, 5), cVector3d(0, 0, 1)}, false, true, cVector3d(-0.5f, -0.5f, 0)},
        // Parallel to the standing triangle: its edges crossed in the XY plane (the far one counts).
        {"parallel", {cVector3d(3, 4.5f, 1), cVector3d(1, 0, 0)}, false, true,
         cVector3d(3 + std::sqrt(6.25f + 1.0f), 4.5f, 1)},
        {"no area", {cVector3d(-4, -4, -5), cVector3d(0, 0, 1)}, false, false, cVector3d(-4, -4, -5 + far)},
    };
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(instance.RayHit(c.ray), c.rayHit);
        // Set anew for each case, or a point written by the case before would pass for an
        // untouched one.
        cVector3d point = untouched;
        EXPECT_EQ(instance.Pick(c.ray, point), c.picked);
        EXPECT_VEC3_NEAR(point, c.point.x, c.point.y, c.point.z, 1e-3f);
    }
}

TEST_F(ModelInstanceTest, RaysReadTheVerticesAsDrawn) {
    cModelInstance instance;
    instance.SetModel(cResourceRef<cModelResource>("morph"));
    sAnimationRequest grow;
    grow.name = "grow";
    instance.GetAnimator()->Play(0, grow);
    instance.GetAnimator()->Update(0.5f); // 1.5 times the quad
    // x 1.25 lies outside the quad as stored (up to 1) but inside it at 1.5 times, so a hit proves
    // that the animated vertices were read.
    const sRay ray{cVector3d(1.25f, 0, -0.5f), cVector3d(0, 0, 1)};
    EXPECT_TRUE(instance.RayHit(ray));
    cVector3d point;
    EXPECT_TRUE(instance.Pick(ray, point));
    cModelInstance still;
    still.SetModel(cResourceRef<cModelResource>("morph"));
    // A second instance of the same model still misses, so the animation did not write into
    // vertices the two share.
    EXPECT_FALSE(still.RayHit(ray));
}

TEST_F(ModelInstanceTest, CopiesAnimateOnTheirOwn) {
    cModelInstance original;
    original.SetModel(cResourceRef<cModelResource>("morph"));
    original.SetResource("two_pass");
    sAnimationRequest grow;
    grow.name = "grow";
    original.GetAnimator()->Play(0, grow);
    original.GetAnimator()->Update(0.5f);
    // Halfway through the first second "grow" stands between scales 1 and 2, so corner (1, 1) of
    // the quad is at 1.5.
    EXPECT_VEC3_NEAR(OwnPosition(original, 2), 1.5f, 1.5f, 0.0f, 1e-5f);

    cModelInstance copy(original);
    // Model and effect are shared between the copies, while the animator and the vertices it
    // rewrites must be separate objects, and the new animator must name the copy as its owner.
    EXPECT_EQ(copy.GetModel(), original.GetModel());
    EXPECT_EQ(copy.GetEffectResource(), original.GetEffectResource());
    EXPECT_EQ(copy.GetMaterials().size(), 1u);
    ASSERT_NE(copy.GetAnimator(), nullptr);
    EXPECT_NE(copy.GetAnimator(), original.GetAnimator());
    EXPECT_EQ(copy.GetAnimator()->GetOwner(), &copy);
    ASSERT_NE(copy.GetOwnVertexBuffer(), nullptr);
    EXPECT_NE(copy.GetOwnVertexBuffer(), original.GetOwnVertexBuffer());
    EXPECT_EQ(copy.GetDrawVertexBuffer(), copy.GetOwnVertexBuffer());
    // The clone starts without a current animation, on the model's vertices.
    EXPECT_EQ(copy.GetAnimator()->GetAnimationName(), "");
    EXPECT_VEC3_NEAR(OwnPosition(copy, 2), 1.0f, 1.0f, 0.0f, 1e-5f);

    // The original goes on from 0.5 to 0.75 seconds and so to 1.75. The copy's vertices must not
    // move with it.
    original.GetAnimator()->Update(0.25f);
    EXPECT_VEC3_NEAR(OwnPosition(original, 2), 1.75f, 1.75f, 0.0f, 1e-5f);
    EXPECT_VEC3_NEAR(OwnPosition(copy, 2), 1.0f, 1.0f, 0.0f, 1e-5f);
    copy.GetAnimator()->Play(0, grow);
    // The copy's animation runs on its own clock: a tenth of a second from the start gives 1.1,
    // not the original's time plus a tenth.
    copy.GetAnimator()->Update(0.1f);
    EXPECT_VEC3_NEAR(OwnPosition(copy, 2), 1.1f, 1.1f, 0.0f, 1e-5f);
    EXPECT_VEC3_NEAR(OwnPosition(original, 2), 1.75f, 1.75f, 0.0f, 1e-5f);

    // Assignment replaces everything; an instance without animator drops its own vertices.
    cModelInstance plain;
    plain.SetModel(cResourceRef<cModelResource>("three"));
    copy = plain;
    EXPECT_EQ(copy.GetAnimator(), nullptr);
    EXPECT_EQ(copy.GetOwnVertexBuffer(), nullptr);
    EXPECT_EQ(copy.GetMaterials().size(), 3u);
    // The copy had "two_pass" until the assignment, and plain has no effect, so the empty value
    // must be carried over as well.
    EXPECT_EQ(copy.GetEffectResource(), nullptr);
}

TEST_F(ModelInstanceTest, AGivenIndexBufferIsDrawnInBatchesOverTheOwnVertices) {
    cModelInstance instance;
    instance.SetModel(cResourceRef<cModelResource>("three"));
    // Asking for the vertex buffer gives the instance vertices of its own, here for a model
    // without an animator; GetOwnVertexBuffer just reports whether there are any.
    cVertexBuffer* own = instance.GetVertexBuffer();
    ASSERT_NE(own, nullptr);
    // 18 vertices; a buffer of 2 triangles over 4 vertices, 7 triangles asked: batches 2, 2, 2, 1 at
    // vertices 0, 4, 8 and 12.
    cIndexBuffer indices;
    const uint16_t quad[6] = {0, 1, 2, 2, 3, 0};
    indices.Fill(quad, 6);
    // The 6 indices are 2 triangles, and 4 is the step in vertices from one batch to the next. The
    // buffer lives on the stack, so it stays the caller's and must outlive its use by the
    // instance.
    instance.SetIndexBuffer(&indices, 7, 4);
    EXPECT_EQ(instance.GetOwnTriangleCount(), 7u);
    graphics->BeginFrame();
    hl::ClearGpuRecords();
    instance.Render(sColor());
    // Four device draws count as one call for the frame, as the passes of an effect do, with the
    // triangles actually asked for.
    EXPECT_EQ(cGraphics::s_drawCallCount, 1u);
    EXPECT_EQ(cGraphics::s_triangleCount, 7u);
    std::vector<hl::sGpuRecord> draws = IndexedDraws();
    ASSERT_EQ(draws.size(), 4u);
    const int bases[4] = {0, 4, 8, 12}, counts[4] = {2, 2, 2, 1};
    for (size_t i = 0; i < draws.size(); ++i) {
        EXPECT_EQ(draws[i].args[0], bases[i]) << i;
        // Each batch moves the base vertex on, so fewer vertices remain behind it: 18, 14, 10 and
        // 6.
        EXPECT_EQ(draws[i].args[2], 18 - bases[i]) << i;
        EXPECT_EQ(draws[i].args[4], counts[i]) << i;
    }
    // Batches never start past the vertices.
    instance.SetIndexBuffer(&indices, 100, 4);
    hl::ClearGpuRecords();
    instance.Render(sColor());
    // 100 triangles would take 50 batches, but starts 0, 4, 8, 12 and 16 are the ones below 18;
    // the next, 20, is past the end.
    EXPECT_EQ(IndexedDraws().size(), 5u);
    // Null gives the model's own subsets back.
    instance.SetIndexBuffer(nullptr, 0, 0);
    hl::ClearGpuRecords();
    instance.Render(sColor());
    EXPECT_EQ(IndexedDraws().size(), 3u);
}

TEST_F(ModelInstanceTest, OwnVerticesWithoutAnAnimatorSurviveADeviceReset) {
    cModelInstance instance;
    instance.SetModel(cResourceRef<cModelResource>("three"));
    cVertexBuffer* own = instance.GetVertexBuffer();
    ASSERT_NE(own, nullptr);
    EXPECT_FALSE(own->IsDynamic());
    const cVector3d moved(100.0f, 200.0f, 300.0f);
    // Locks one vertex, starting at vertex 2, and overwrites just its position. The stored
    // position there is (2, 2, 0), so the value read after the reset tells restored contents from
    // a fresh copy of the model's vertices.
    void* bits = own->Lock(2, 1);
    ASSERT_NE(bits, nullptr);
    std::memcpy(bits, &moved, sizeof(moved));
    own->Unlock();
    // The mode stays the same, so the reset itself is what the buffer has to come through.
    ASSERT_TRUE(graphics->ResetDevice(graphics->GetCurrentMode()));
    EXPECT_FALSE(own->IsContentsLost());
    EXPECT_EQ(OwnPosition(instance, 2), moved);
    // An animated model's own vertices are rewritten by its animator and stay dynamic.
    cModelInstance morphing;
    morphing.SetModel(cResourceRef<cModelResource>("morph"));
    ASSERT_NE(morphing.GetVertexBuffer(), nullptr);
    EXPECT_TRUE(morphing.GetVertexBuffer()->IsDynamic());
}

} // namespace
