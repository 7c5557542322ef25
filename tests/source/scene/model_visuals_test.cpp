// Visuals that hold a model instance or a post effect, on the recording device: the model visual's
// properties, animation forwarding (and the render-target visual's differences), bounds, hit tests and
// drawing; the render-target object's quad, fill colour and drawing through its texture; the post-effect
// visual's capture; the motion-blur velocity; and the object types a device without shaders lacks.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/headless_gpu.h"
#include "source/directx/graphics.h"
#include "source/directx/shader/shader_effect.h"
#include "source/scene/game_object_manager.h"
#include "source/scene/geometry_object.h"
#include "source/scene/motion_player.h"
#include "source/scene/object_factory.h"
#include "source/scene/post_effect_object.h"
#include "source/scene/render_target_object.h"
#include "tests/source/directx/model_fixtures.h"
#include "tests/support/headless_graphics.h"
#include "tests/support/headless_scene.h"
#include "tests/support/math_expect.h"
#include "tests/support/recording_visual.h"
#include "tests/support/scene_content.h"

using namespace model_fixtures;
namespace hl = platform::headless;

namespace {

// Runs the visuals on the recording device, so a test can check the draw calls and the state each
// was made with. SetUp registers one model with an animation and one without; the test then calls
// StartScene once, which decides whether there are shaders and creates the manager, and builds its
// objects under the manager's root. Nothing may use the manager before StartScene. TearDown runs
// in the opposite order.
class ModelVisualsTest : public cHeadlessGraphicsTest {
protected:
    void SetUp() override {
        cHeadlessGraphicsTest::SetUp();
        // A failed ASSERT in the base SetUp returns from that function alone, so without this
        // check the models would be added on a fixture that was not set up.
        if (HasFatalFailure())
            return;
        resources.AddModel("morph", MorphQuad());
        sTestModel flat = TestQuadModel();
        // The box is written by hand as -1 to 1 on each axis. The segment made by Ray() runs from
        // z = -0.5 to 0.5 and so lies within it in depth, while a ray at x = 1.5 passes outside.
        for (int i = 0; i < 3; ++i) {
            flat.boxMin[i] = -1;
            flat.boxMax[i] = 1;
        }
        resources.AddModel("flat", flat);
    }
    // The scene manager registers its types as the device allows: make it after choosing.
    void StartScene(bool shaders) {
        if (shaders) {
            graphics->InitShaders(0x200, 0x200);
            // An ASSERT here leaves StartScene but not the test that called it, and the manager
            // stays null. That is why callers wrap the call in ASSERT_NO_FATAL_FAILURE.
            ASSERT_TRUE(cGraphics::s_shadersAvailable);
            resources.AddEffect("default", TestEffect({""}));
            resources.AddEffect("pe_default", TestEffect({""}));
            resources.AddEffect("glow", TestEffect({""}));
            // This effect declares g_velocity with four zeros, so the motion-blur test can find
            // the parameter and read back what the object sent.
            resources.AddEffect("pe_motionblur", TestEffect({""}, "g_velocity float4 0 0 0 0\n"));
        }
        manager = cGameObjectManager::Create();
    }
    void TearDown() override {
        // The manager is null when a test stopped before or inside StartScene. Scene objects are
        // deleted first, while the content, the resources and the graphics they were built on
        // still exist.
        if (manager)
            DeleteSceneObjects(*manager);
        content.Clear();
        resources.Clear();
        cHeadlessGraphicsTest::TearDown();
    }

    cGameObjectManager* manager = nullptr;
    cTestResources resources;
    test::cSceneContent content;
};

// The colour fills of that colour (a new render target is filled once with the engine's grey first).
size_t Fills(uint32_t argb) {
    // The recorded argument is cast to 32 unsigned bits before the comparison, so a colour with a
    // high alpha such as FF102030 matches even if it was recorded as a negative number.
    size_t count = 0;
    for (const hl::sGpuRecord& record : hl::GetGpuRecords())
        count += record.call == hl::eGpuCall::ColorFill && static_cast<uint32_t>(record.args[1]) == argb;
    return count;
}

// Returns copies in the order of recording, so the result stays usable after the device's records
// are cleared.
std::vector<hl::sGpuRecord> Records(hl::eGpuCall call) {
    std::vector<hl::sGpuRecord> found;
    for (const hl::sGpuRecord& record : hl::GetGpuRecords())
        if (record.call == call)
            found.push_back(record);
    return found;
}

// A ray through the plane z = 0, of length 1 as the model's pick wants it (the box test takes it as a
// segment).
sRay Ray(float x, float y) {
    // The segment starts at z = -0.5 and ends at z = 0.5, so it meets the plane halfway: Ray(0.5,
    // -0.25) must report the point (0.5, -0.25, 0).
    sRay ray;
    ray.origin = cVector3d(x, y, -0.5f);
    ray.direction = cVector3d(0, 0, 1);
    return ray;
}

// The built-in types a scene offers; the post-effect types only where the device has shaders.
void ExpectBuiltInTypes(bool shaders) {
    // An index of 0 or more means the type is registered. Call this after StartScene, as
    // registration comes with the manager.
    for (const char* type : {"object", "geometry", "camera", "render_target", "clear_z"})
        EXPECT_GE(cObjectFactory::GetObjectTypeIndex(type), 0) << type;
    // Comparing the result with the flag checks both directions: the types must be there with
    // shaders and must be absent without them.
    for (const char* type : {"posteffect", "motionblur"})
        EXPECT_EQ(cObjectFactory::GetObjectTypeIndex(type) >= 0, shaders) << type;
}

// Takes one visual through two states: first with a model name that finds nothing, where every
// call has to be harmless, then with a real model, to show that the failed name left the visual
// usable.
TEST_F(ModelVisualsTest, AModelOfNoNameDrawsNothingHitsNothingAndHasNoAnimation) {
    ASSERT_NO_FATAL_FAILURE(StartScene(false));
    ExpectBuiltInTypes(false);
    cGeometryObject* object = new cGeometryObject("thing", manager->GetRoot());
    cModelVisual* visual = object->modelVisual;
    // The visual's own name is what GetAnimationName falls back to without an animator, so a
    // distinct value makes the fallback visible.
    visual->name = "own";
    visual->SetModel("nowhere");
    EXPECT_FALSE(visual->HasModel());
    EXPECT_EQ(visual->GetModelInstance(), visual->GetInstance());
    // Drops what was recorded while the scene was built, so the check below sees the calls of this
    // Draw alone.
    hl::ClearGpuRecords();
    visual->Draw();
    EXPECT_TRUE(Records(hl::eGpuCall::DrawIndexed).empty());
    cVector3d point;
    EXPECT_FALSE(visual->HitTest(Ray(0, 0), point));
    EXPECT_FALSE(visual->HitTestRay(Ray(0, 0)));
    visual->PlayAnimation("grow");
    visual->Update(0.5f);
    EXPECT_EQ(visual->GetAnimationLength(), 0.0f);
    EXPECT_FALSE(visual->IsAnimationPlaying());
    EXPECT_EQ(visual->GetAnimationName(), "own");
    EXPECT_TRUE(object->transform.localBounds.IsEmpty());

    // With a model the owner's box is the model's, and the ray in the owner's space hits its triangles.
    visual->SetModel("flat");
    ASSERT_TRUE(visual->HasModel());
    EXPECT_FALSE(object->transform.localBounds.IsEmpty());
    EXPECT_TRUE(visual->HitTestRay(Ray(0.5f, 0.5f)));
    EXPECT_FALSE(visual->HitTestRay(Ray(1.5f, 0.5f)));
    ASSERT_TRUE(visual->HitTest(Ray(0.5f, -0.25f), point));
    EXPECT_VEC3_NEAR(point, 0.5f, -0.25f, 0.0f, 1e-5f);
    EXPECT_EQ(visual->GetAnimationName(), "own") << "a model without animation has no animator";
}

TEST_F(ModelVisualsTest, FilterAndShaderProperties) {
    ASSERT_NO_FATAL_FAILURE(StartScene(true));
    ExpectBuiltInTypes(true);
    cGeometryObject* object = new cGeometryObject("thing", manager->GetRoot());
    object->SetModel("flat");
    EXPECT_EQ(object->modelVisual->GetInstance()->GetEffectResource()->GetNameString(), "default")
        << "models draw through the default effect where there are shaders";
    object->properties.SetProperty("shader", "glow");
    EXPECT_EQ(object->modelVisual->GetInstance()->GetEffectResource()->GetNameString(), "glow");

    // The texts are matched exactly, including case: "linear" gives 2 but "Linear" gives 0, as do
    // the empty text and "1".
    struct sCase {
        const char* text;
        uint32_t mode;
    } cases[] = {{"true", 2}, {"linear", 2}, {"Linear", 0}, {"anisotropic", 3}, {"", 0}, {"point", 0}, {"1", 0}};
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.text);
        // Each case starts from mode 3. A text that was ignored would leave 3 behind, so reading 0
        // proves that an unknown text resets the filter.
        object->properties.SetProperty("filter", "anisotropic");
        object->properties.SetProperty("filter", c.text);
        EXPECT_EQ(object->modelVisual->GetFilter(), c.mode);
    }
    EXPECT_EQ(object->properties.GetProperty("filter"), "") << "set only";

    // The visual's filter is applied only while the graphics has no filter of its own.
    object->properties.SetProperty("filter", "linear");
    // A translation makes the world matrix differ from the identity; otherwise the comparison at
    // the end of the test would pass even if the owner's matrix were not used.
    cMatrix placed = cMatrix().Translation(cVector3d(1, 2, 3));
    object->transform.SetLocal(placed);
    cGameObject::UpdateTransformsFrom(object);
    struct sFilterCase {
        uint32_t global;
        const char* own;
        uint32_t drawn;
    } filters[] = {{0, "anisotropic", 3}, {0, "", 0}, {2, "anisotropic", 2}};
    for (const sFilterCase& c : filters) {
        SCOPED_TRACE(c.own);
        // The stored and the current filter are set alike, so both agree on the graphics' filter
        // in each case. In the last row it is 2 and the visual asks for 3, and the draw must use
        // 2.
        graphics->SetStoredTextureFilter(c.global);
        graphics->SetTextureFilter(c.global);
        object->properties.SetProperty("filter", c.own);
        hl::ClearGpuRecords();
        object->Draw();
        std::vector<hl::sGpuRecord> draws = Records(hl::eGpuCall::DrawIndexed);
        ASSERT_EQ(draws.size(), 1u);
        // The sampler state is part of the draw's record, so this is the filter in force at the
        // moment of drawing, whatever is set afterwards.
        EXPECT_EQ(draws[0].state.sampler[0][platform::kSsMinFilter], c.drawn);
    }
    hl::ClearGpuRecords();
    object->Draw();
    std::vector<hl::sGpuRecord> draws = Records(hl::eGpuCall::DrawIndexed);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_TRUE(draws[0].state.world == ToGpuMatrix(object->transform.world)) << "the owner's world matrix";
}

// Runs one sequence of calls on both kinds of visual through their common base. The renderTarget
// flag picks the expected value wherever they differ: the reported name, setting the time or
// position, resuming, and hit tests.
TEST_F(ModelVisualsTest, AnimationSlotsReachTheAnimatorAndTheRenderTargetsDifferWhereTheyShould) {
    ASSERT_NO_FATAL_FAILURE(StartScene(false));
    struct sCase {
        const char* what;
        bool renderTarget;
    } cases[] = {{"model visual", false}, {"render-target visual", true}};
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.what);
        cGameObject* object = c.renderTarget ? cRenderTargetObject::Create("rt", manager->GetRoot())
                                             : cGeometryObject::Create("geometry", manager->GetRoot());
        cObjectVisual* visual = object->visual;
        visual->name = "own";
        visual->SetModel("morph");
        // Later checks read the animator directly, so the test has to stop here if the model
        // brought none.
        ASSERT_NE(visual->GetModelInstance()->GetAnimator(), nullptr);
        cAnimator* animator = visual->GetModelInstance()->GetAnimator();

        visual->PlayAnimation("grow");
        EXPECT_TRUE(visual->IsAnimationPlaying());
        EXPECT_TRUE(visual->IsAnimationPlaying("grow"));
        EXPECT_FALSE(visual->IsAnimationPlaying("shrink"));
        EXPECT_EQ(visual->IsCurrentAnimation("grow"), !c.renderTarget);
        EXPECT_EQ(visual->GetAnimationName(), c.renderTarget ? "own" : "grow");
        EXPECT_TRUE(visual->IsAnimationLooped());
        EXPECT_FLOAT_EQ(visual->GetAnimationLength(), 1.0f);
        visual->PlayAnimation("dance");
        EXPECT_EQ(animator->GetAnimationName(), "grow") << "an unknown name changes nothing";
        EXPECT_TRUE(visual->IsAnimationPlaying());

        visual->Update(0.25f);
        EXPECT_FLOAT_EQ(visual->GetAnimationTime(), 0.25f);
        // The model visual jumps to 0.75, while the render-target visual ignores the call and
        // stays at the 0.25 reached by the update.
        visual->SetAnimationTime(0.75f);
        EXPECT_FLOAT_EQ(visual->GetAnimationTime(), c.renderTarget ? 0.25f : 0.75f);

        // A looped animation that plays is not restarted by playing it again.
        visual->StopAnimation();
        // The new value shows once the animation is stopped and played again: the length then
        // reads 4 instead of 1.
        visual->SetAnimationSpeed("grow", 4.0f);
        visual->PlayAnimation("grow");
        EXPECT_FLOAT_EQ(visual->GetAnimationLength(), 4.0f);
        // The model visual takes the position as a fraction of the length, 0.5 of 4 giving time 2.
        // The render-target visual takes the same number as the time itself, 0.5.
        visual->SetAnimationPosition(0.5f);
        EXPECT_FLOAT_EQ(visual->GetAnimationTime(), c.renderTarget ? 0.5f : 2.0f);

        // The animation is played again after the flag is cleared, and the playing animation then
        // reports that it is not looped.
        visual->SetAnimationLooped("grow", false);
        visual->PlayAnimation("grow");
        EXPECT_FALSE(visual->IsAnimationLooped());
        visual->StopAnimation();
        EXPECT_FALSE(visual->IsAnimationPlaying());
        // Resuming restarts the model visual's stopped animation but does nothing on the
        // render-target visual, which stays stopped.
        visual->ResumeAnimation();
        EXPECT_EQ(visual->IsAnimationPlaying(), !c.renderTarget);
        cVector3d point;
        // The render-target visual holds the same model yet reports no hit, so this ray tells the
        // two kinds apart. The owner's bounds further down are equal for both.
        EXPECT_EQ(visual->HitTestRay(Ray(0.5f, 0.5f)), !c.renderTarget);
        EXPECT_EQ(visual->HitTest(Ray(0.5f, 0.5f), point), !c.renderTarget);
        visual->UpdateOwnerBounds();
        EXPECT_FLOAT_EQ(object->transform.localBounds.max.x, 3.0f);
        // The object is removed before the next case, so the two kinds are not in the scene
        // together.
        delete object;
    }
}

// Setting the contents-lost flag plays the part of the device reset. The morph writes its vertices
// into a buffer owned by the instance, so a stopped animation must still rewrite its pose there,
// with its time unchanged.
TEST_F(ModelVisualsTest, AStoppedMorphShowsItsPoseAgainAfterADeviceReset) {
    ASSERT_NO_FATAL_FAILURE(StartScene(false));
    cGeometryObject* object = new cGeometryObject("thing", manager->GetRoot());
    object->SetModel("morph");
    cModelInstance* instance = object->modelVisual->GetInstance();
    object->modelVisual->PlayAnimation("shrink");
    object->modelVisual->Update(0.5f);
    object->modelVisual->StopAnimation();
    cVertexBuffer* own = instance->GetOwnVertexBuffer();
    ASSERT_NE(own, nullptr);
    // Marked lost after the animation has stopped, so the next update has no advance of time to
    // make it write the vertices and must react to the flag.
    own->SetContentsLost(true);
    const float time = object->modelVisual->GetAnimationTime();
    object->modelVisual->Update(0.5f);
    EXPECT_FALSE(own->IsContentsLost()) << "the pose was written again";
    EXPECT_FLOAT_EQ(object->modelVisual->GetAnimationTime(), time) << "without advancing";
}

// The factory's geometry is a still object while its model has no animation: given an animated model in a
// still holder, its animation plays in the frames.
TEST_F(ModelVisualsTest, AStillGeometryGivenAnAnimatedModelAnimatesInTheFrames) {
    // The first frame runs with the model that has no animation, so the object has already been
    // through an update as a still one when the animated model arrives. The two later frames must
    // each add exactly 0.25, which rules out a missed or a doubled update.
    ASSERT_NO_FATAL_FAILURE(StartScene(false));
    cGameObject* holder = cGameObject::CreateHolder("holder", manager->GetRoot());
    cGameObject* object =
        manager->factory.Create(manager->factory.GetIndex("geometry"), "thing", holder);
    ASSERT_NE(object, nullptr);
    object->SetModel("flat");
    manager->Update(0.25f);
    object->SetModel("morph");
    object->visual->PlayAnimation("grow");
    manager->Update(0.25f);
    EXPECT_FLOAT_EQ(object->visual->GetAnimationTime(), 0.25f);
    manager->Update(0.25f);
    EXPECT_FLOAT_EQ(object->visual->GetAnimationTime(), 0.5f);
}

// Reads the quad's vertices back from its buffer and checks its extent and texture coordinates.
TEST_F(ModelVisualsTest, RenderTargetQuadSpansExactlyTheScreen) {
    ASSERT_NO_FATAL_FAILURE(StartScene(false));
    cRenderTargetObject* object =
        static_cast<cRenderTargetObject*>(cRenderTargetObject::Create("rt", manager->GetRoot()));
    const cVertexBuffer& quad = object->GetTargetVisual()->GetQuad();
    // Six vertices make two triangles without an index buffer. The loop below reads exactly six,
    // so a different count must end the test.
    ASSERT_EQ(quad.GetCount(), 6u);
    EXPECT_EQ(quad.GetFvf(), 0x102u);
    const auto* v =
        static_cast<const cRenderTargetVisual::sQuadVertex*>(const_cast<cVertexBuffer&>(quad).Lock(0, 6));
    ASSERT_NE(v, nullptr);
    // The starting limits lie far outside the screen, so the first vertex replaces all four.
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    for (int i = 0; i < 6; ++i) {
        minX = std::min(minX, v[i].x);
        maxX = std::max(maxX, v[i].x);
        minY = std::min(minY, v[i].y);
        maxY = std::max(maxY, v[i].y);
        EXPECT_EQ(v[i].z, 0.0f);
        // The texture's top row at the top of the screen (y up).
        EXPECT_EQ(v[i].u, v[i].x > 0 ? 1.0f : 0.0f);
        // The quad's y is either 0.5 or 768.5, so comparing with 1 separates bottom from top: v is
        // 0 at the top and 1 at the bottom.
        EXPECT_EQ(v[i].v, v[i].y > 1 ? 0.0f : 1.0f);
    }
    const_cast<cVertexBuffer&>(quad).Unlock();
    // The edges are shifted by half a unit but the size is kept: 1023.5 - (-0.5) is 1024 and 768.5
    // - 0.5 is 768.
    EXPECT_EQ(minX, -0.5f);
    EXPECT_EQ(maxX, 1023.5f);
    EXPECT_EQ(minY, 0.5f);
    EXPECT_EQ(maxY, 768.5f) << "1024 x 768 units, not one more";
}

TEST_F(ModelVisualsTest, FillColourIsSetInHexadecimalAndReadInDecimal) {
    ASSERT_NO_FATAL_FAILURE(StartScene(false));
    cGameObject* object = cRenderTargetObject::Create("rt", manager->GetRoot());
    EXPECT_EQ(object->sortKey, 5);
    // The default reads as 3158064, which is 0x303030: 48 in each of the three colour bytes and 0
    // in the alpha byte.
    EXPECT_EQ(object->properties.GetProperty("fill_color"), "3158064");
    struct sCase {
        const char* text;
        const char* reads;
        bool logged;
    } cases[] = {
        {"ff000000", "4278190080", false}, {"FFFFFFFF", "4294967295", false}, {"0", "0", false},
        {"zz", "0", true},                 {"", "0", true},                   {"1ffffffff", "0", true},
        {"80", "128", false},
    };
    // Text that is not hexadecimal, is empty or needs more than 32 bits, such as "1ffffffff",
    // gives 0 and a log line. A plain "0" gives the same value without one, so the log is what
    // tells them apart.
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.text);
        // The error output is captured anew for each case, so a message from an earlier row cannot
        // satisfy a later one.
        testing::internal::CaptureStderr();
        object->properties.SetProperty("fill_color", c.text);
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(object->properties.GetProperty("fill_color"), c.reads);
        EXPECT_EQ(log.find("fill_color") != std::string::npos, c.logged) << log;
    }
}

TEST_F(ModelVisualsTest, RenderTargetDrawsThroughItsTextureOnlyWhileActive) {
    ASSERT_NO_FATAL_FAILURE(StartScene(false));
    sVisualLog log;
    cRenderTargetObject* target =
        static_cast<cRenderTargetObject*>(cRenderTargetObject::Create("rt", manager->GetRoot()));
    // The child notes its name in the log when drawn, which shows that the subtree is drawn
    // exactly once on either path.
    MakeDrawn("inside", target, &log);
    target->properties.SetProperty("fill_color", "ff102030");
    // The half alpha shows where the fade is applied. While the target is active it moves to the
    // target's quad and the subtree is drawn at full alpha; applied in both places it would come
    // out as 0.25.
    target->transform.SetColour(sColor(1, 1, 1, 0.5f));

    // Idle: the subtree is drawn directly and no target is pushed.
    manager->Update(0.1f);
    hl::ClearGpuRecords();
    manager->Render();
    EXPECT_EQ(log.draws, std::vector<std::string>{"inside"});
    EXPECT_TRUE(Records(hl::eGpuCall::ColorFill).empty());
    EXPECT_EQ(graphics->GetRenderTargetIndex(), -1);

    // Forced: the subtree goes into the filled target, which is drawn in the object's colour.
    log.draws.clear();
    target->properties.SetProperty("force", "true");
    manager->Update(0.1f);
    EXPECT_FLOAT_EQ(target->GetTargetVisual()->GetColor().a, 0.5f);
    EXPECT_FLOAT_EQ(target->transform.worldColour.a, 1.0f) << "the subtree is drawn without the fade";
    // Cleared after the update, so the fill and the draw counted below belong to Render.
    hl::ClearGpuRecords();
    manager->Render();
    EXPECT_EQ(log.draws, std::vector<std::string>{"inside"});
    EXPECT_EQ(Fills(0xFF102030u), 1u);
    // The quad is drawn without indices, so it appears under Draw and not under DrawIndexed.
    std::vector<hl::sGpuRecord> draws = Records(hl::eGpuCall::Draw);
    ASSERT_EQ(draws.size(), 1u);
    const hl::sGpuRecord& shown = draws.back();
    EXPECT_EQ(shown.args[0], 0);
    EXPECT_EQ(shown.args[1], 2) << "two triangles";
    platform::cGpuTexture* back = cGraphics::s_device->GetBackBuffer();
    EXPECT_EQ(shown.state.renderTarget, back) << "drawn on the back buffer";
    // GetBackBuffer hands out a reference that has to be given back. The pointer is compared
    // before the release, while it is still held.
    back->Release();
    EXPECT_NE(shown.state.textures[0], nullptr);
    // MakeARGB takes the alpha first whereas sColor takes it last, so 0.5, 1, 1, 1 here is the
    // same colour as 1, 1, 1, 0.5 above.
    EXPECT_EQ(shown.state.render[platform::kRsTextureFactor], cGraphics::MakeARGB(0.5f, 1, 1, 1))
        << "in the object's colour";
    EXPECT_EQ(shown.state.render[platform::kRsDepthEnable], 0u) << "without depth test";
    EXPECT_EQ(graphics->GetRenderTargetIndex(), -1);
}

// Nests two users of the render-target stack. The effect inside must capture and draw within the
// target's texture, and the stack index must be back at -1, meaning nothing is pushed, after both
// the update and the render.
TEST_F(ModelVisualsTest, PostEffectsInsideARenderTargetCaptureInsideItsTexture) {
    ASSERT_NO_FATAL_FAILURE(StartScene(true));
    cRenderTargetObject* target =
        static_cast<cRenderTargetObject*>(cRenderTargetObject::Create("rt", manager->GetRoot()));
    target->properties.SetProperty("force", "1");
    target->properties.SetProperty("fill_color", "ff102030");
    cGameObject* effect = cPostEffectObject::Create("effect", target);
    // Two effects in the list need one level each, so the target reports two extra levels. Each
    // level is filled with the target's own colour, which with the target itself makes three
    // fills.
    effect->properties.SetProperty("effect", "glow, glow");
    manager->Update(0.1f); // the tree state makes the effect visible for the next update
    manager->Update(0.1f);
    EXPECT_EQ(target->GetExtraLevels(), 2);
    EXPECT_EQ(graphics->GetRenderTargetIndex(), -1) << "taken off the stack after the update";
    hl::ClearGpuRecords();
    manager->Render();
    EXPECT_EQ(Fills(0xFF102030u), 3u) << "the effect's two levels and the target";
    EXPECT_EQ(graphics->GetRenderTargetIndex(), -1);
    EXPECT_FALSE(static_cast<cPostEffectObject*>(effect)->GetEffectVisual()->IsCaptured());
}

// Drives the visual directly, without the manager's frame, so the stack can be checked between
// Update and Draw. A capture needs an active visual, a visible owner and enough alpha: 0.5 is
// enough, 0.05 is not.
TEST_F(ModelVisualsTest, PostEffectCapturesOnlyWhileItsOwnerIsVisible) {
    ASSERT_NO_FATAL_FAILURE(StartScene(true));
    cPostEffectObject* object =
        static_cast<cPostEffectObject*>(cPostEffectObject::Create("effect", manager->GetRoot()));
    object->properties.SetProperty("effect", "glow");
    cPostEffectVisual* visual = object->GetEffectVisual();
    ASSERT_EQ(visual->GetPostEffect().GetChainLength(), 1u);
    struct sCase {
        const char* what;
        bool visible;
        bool active;
        float alpha;
        bool captures;
    } cases[] = {
        {"shown", true, true, 1.0f, true},       {"faded", true, true, 0.5f, true},
        {"almost gone", true, true, 0.05f, false}, {"hidden", false, true, 1.0f, false},
        {"inactive", true, false, 1.0f, false},
    };
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.what);
        object->properties.SetVisible(c.visible);
        visual->SetActive(c.active);
        object->transform.SetColour(sColor(1, 1, 1, c.alpha));
        // The visibility and colour set above must be carried through the tree state before the
        // visual's update decides whether to capture.
        object->UpdateTreeState(true, true);
        visual->Update(0.1f);
        EXPECT_EQ(visual->IsCaptured(), c.captures);
        EXPECT_EQ(graphics->GetRenderTargetIndex(), c.captures ? 0 : -1);
        // Draw ends the capture and takes its target off the stack, so the next case again starts
        // at -1.
        visual->Draw();
        EXPECT_EQ(graphics->GetRenderTargetIndex(), c.active ? -1 : (c.captures ? 0 : -1));
        EXPECT_FALSE(visual->IsCaptured() && c.active);
    }
}

// Follows the velocity from sample to sample. Nothing is sampled until a motion has played; then a
// timer of 0.03 s runs down, and a sample is taken when an update brings it below 0.
TEST_F(ModelVisualsTest, MotionBlurSamplesItsVelocityOnceItsMotionPlayed) {
    ASSERT_NO_FATAL_FAILURE(StartScene(true));
    test::sMotionKeys keys;
    keys.times = {0, 10};
    // Both keys hold the same position, so the motion itself moves nothing and the velocities
    // below come from the test's own moves.
    keys.positions = {{0, 0, 0, 0}, {0, 0, 0, 0}};
    content.AddMotion("hold", test::MotionBytes(keys));
    cMotionBlurObject* blur =
        static_cast<cMotionBlurObject*>(cMotionBlurObject::Create("blur", manager->GetRoot()));
    blur->properties.SetProperty("effect", "glow");
    EXPECT_EQ(blur->GetEffectVisual()->GetPostEffect().GetChainLength(), 1u) << "the description's effect is ignored";
    cResourceRef<cShaderResource> effect("pe_motionblur");
    ASSERT_TRUE(effect);
    const cEffectParameter velocity = effect->GetEffect()->GetParameter("g_velocity");
    ASSERT_TRUE(velocity.IsValid());
    // Collecting the draw items is what sends the velocity to the effect, so each call collects
    // first and then returns a copy of the parameter's values.
    auto sent = [&]() {
        tDrawList list;
        cCamera* camera = nullptr;
        blur->CollectDrawItems(list, camera);
        return *effect->GetEffect()->GetValues(velocity.handle);
    };
    // The world matrix is updated along with the local one, so the next sample sees the new
    // position.
    auto move = [&](float x) {
        blur->transform.SetLocal(cMatrix().Translation(cVector3d(x, 0, 0)));
        cGameObject::UpdateTransformsFrom(blur);
    };

    // It moves, but its motion never played: no velocity, the effect stays off.
    for (float x : {1.0f, 5.0f, 20.0f}) {
        move(x);
        blur->Update(0.05f);
    }
    EXPECT_FALSE(blur->IsMoving());
    EXPECT_EQ(blur->GetVelocity().Length(), 0.0f);
    EXPECT_FALSE(blur->GetEffectVisual()->IsActive());
    EXPECT_EQ(sent(), (std::vector<float>{0, 0, 0, 1}));

    blur->motions->SetMotion("hold");
    ASSERT_NE(blur->motions->player, nullptr);
    sMotionClip clip;
    clip.name = "go";
    clip.last = 10;
    clip.length = 1.0f;
    blur->motions->player->AddClips({clip});
    blur->motions->PlayMotion("go");
    move(0);
    blur->Update(0.05f);
    EXPECT_TRUE(blur->IsMoving());
    // The motion needs only to have played: the samples below are still taken after it has
    // stopped.
    blur->motions->StopMotions();
    EXPECT_FLOAT_EQ(blur->GetSampleTimer(), 0.03f);

    // 3 units in x over 0.04 s (0.03 s after the sample and 0.01 s over it).
    move(3);
    blur->Update(0.04f);
    // Velocity is the old position minus the new one over the time, (0 - 3) / 0.04 = -75, so it
    // points against the movement. The smoothed value is halfway from the previous 0, -37.5.
    EXPECT_NEAR(blur->GetVelocity().x, -75.0f, 1e-3f);
    EXPECT_NEAR(blur->GetSmoothedVelocity().x, -37.5f, 1e-3f);
    EXPECT_EQ(blur->GetVelocity().y, 0.0f);
    const std::vector<float> value = sent();
    ASSERT_EQ(value.size(), 4u);
    // The smoothed velocity is what gets sent, scaled by 0.00002: -37.5 becomes -0.00075.
    EXPECT_NEAR(value[0], -37.5f * 0.00002f, 1e-7f);
    EXPECT_EQ(value[1], 0.0f);
    EXPECT_EQ(value[3], 1.0f);
    // Exactly at 0 the timer takes no sample.
    move(10);
    blur->Update(0.03f);
    // The update of 0.03 brings the timer to exactly 0, so the old velocity stands although the
    // object has moved to 10. An update of no length leaves it there too.
    EXPECT_NEAR(blur->GetVelocity().x, -75.0f, 1e-3f);
    blur->Update(0.0f);
    EXPECT_TRUE(blur->GetEffectVisual()->IsActive());
    // Standing still switches the effect off after the next sample.
    blur->Update(0.01f);
    // The timer now passes 0 and the sample covers 0.03 + 0.01 s: (3 - 10) / 0.04 = -175. The move
    // made before the skipped sample is counted in full.
    EXPECT_NEAR(blur->GetVelocity().x, -175.0f, 1e-2f) << "from 3 to 10 since the last sample";
    blur->Update(0.04f);
    EXPECT_EQ(blur->GetVelocity().x, 0.0f);
    // The previous update sampled a velocity of 0. This one is too short to take another sample,
    // and after it the effect must be off.
    blur->Update(0.01f);
    EXPECT_FALSE(blur->GetEffectVisual()->IsActive());
}

} // namespace
