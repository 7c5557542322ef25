// Material controllers on the recording device: texture names to resources (each on its own stage), stage
// overrides, the scroll offset on the texture's own transform, binding to the fixed-function stages and to an
// effect's texture parameters, and copies sharing the resources.
#include <gtest/gtest.h>

#include <string>

#include "platform/headless_gpu.h"
#include "source/directx/graphics.h"
#include "source/directx/material_controller.h"
#include "source/directx/model.h"
#include "source/directx/shader/shader_effect.h"
#include "source/directx/texture.h"
#include "tests/source/directx/model_fixtures.h"
#include "tests/support/headless_graphics.h"

namespace {

using namespace platform;
using namespace model_fixtures;

// Fixture with three named textures that controllers look up by name. A test builds a controller
// from a Subset, calls Apply or ApplyToEffect, then reads the result back from the device's
// recorded state or the effect's parameters. The raw pointers serve for comparison and hold no
// reference, so the counts the tests read come from controllers and cResourceRef objects.
class MaterialControllerTest : public cHeadlessGraphicsTest {
protected:
    void SetUp() override {
        cHeadlessGraphicsTest::SetUp();
        graphics->InitShaders(0x200, 0x200);
        // The one texture whose picture does not fill it: 300 x 200 inside 512 x 256. Offsets and
        // scales therefore come out different from their plain values, which the transform test
        // relies on.
        wall = resources.AddTexture("wall", 0xFFFF0000, 512, 256, 300, 200);
        detail = resources.AddTexture("detail", 0xFF00FF00);
        third = resources.AddTexture("third", 0xFF0000FF);
    }
    void TearDown() override {
        // Undoes SetUp in reverse: the resources go while the base fixture's graphics are still
        // up.
        resources.Clear();
        cHeadlessGraphicsTest::TearDown();
    }

    // The index, triangle and matrix values are arbitrary but distinctive, so that a controller
    // which failed to take them over would show; the names test reads them back.
    static sModelSubset Subset(const std::vector<std::string>& textures) {
        sModelSubset subset;
        subset.startIndex = 6;
        subset.triangleCount = 4;
        subset.matrices.resize(2);
        subset.matrices[1].m[3][0] = 5.0f;
        subset.textures = textures;
        return subset;
    }

    const sGpuState& State() { return cGraphics::s_device->GetState(); }
    // Needs a resource that something still references: once its count falls to zero GetTexture
    // returns null, and this would dereference it.
    cGpuTexture* Gpu(cTextureResource* resource) { return resource->GetTexture()->GetGpuTexture(); }

    cTestResources resources;
    cTextureResource* wall = nullptr;
    cTextureResource* detail = nullptr;
    cTextureResource* third = nullptr;
};

TEST_F(MaterialControllerTest, NamesBecomeTheResourcesOfTheirOwnStages) {
    struct sCase {
        std::vector<std::string> names;
        // Its length is also the expected stage count, so a name that is empty or not found still
        // takes up a stage.
        std::vector<const char*> resources; // per stage, null for none
    };
    // Lookup ignores directory, extension and letter case: "Data\\Tex\\Wall.PNG" and
    // "data/tex/WALL" both reach "wall".
    const sCase cases[] = {
        {{"Data\\Tex\\Wall.PNG", "detail.dds"}, {"wall", "detail"}},
        {{"data/tex/WALL"}, {"wall"}},
        // An empty name keeps the later texture on its own stage.
        {{"wall.png", "", "third.tga"}, {"wall", nullptr, "third"}},
        {{"missing.png", "detail.png"}, {nullptr, "detail"}},
        {{}, {}},
    };
    for (const sCase& c : cases) {
        // Lives for one pass of the loop, so its references are gone before the counts are checked
        // below.
        cMaterialController material(Subset(c.names));
        ASSERT_EQ(material.GetStageCount(), c.resources.size());
        for (uint32_t stage = 0; stage < c.resources.size(); ++stage) {
            cTextureResource* resource = material.GetTextureResource(stage);
            if (!c.resources[stage])
                EXPECT_EQ(resource, nullptr) << stage;
            else
                EXPECT_TRUE(resource && resource->GetNameString() == c.resources[stage]) << stage;
        }
        EXPECT_EQ(material.GetStartIndex(), 6u);
        EXPECT_EQ(material.GetTriangleCount(), 4u);
        ASSERT_EQ(material.GetMatrices().size(), 2u);
        EXPECT_EQ(material.GetMatrices()[1].m[3][0], 5.0f);
    }
    // Every held reference goes with the controllers.
    EXPECT_EQ(wall->GetRefCount(), 0);
    EXPECT_EQ(wall->GetTexture(), nullptr);
}

TEST_F(MaterialControllerTest, MoreThanEightNamesBindEightStages) {
    testing::internal::CaptureStderr();
    // The warning is logged during construction, so the capture has to surround this line and not
    // Apply.
    cMaterialController material(Subset(std::vector<std::string>(9, "detail")));
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(material.GetStageCount(), 8u);
    EXPECT_NE(log.find("names 9 textures; only the first 8 stages are drawn"), std::string::npos) << log;
    material.Apply();
    for (uint32_t stage = 0; stage < 8; ++stage)
        EXPECT_EQ(State().textures[stage], Gpu(detail)) << stage;
}

TEST_F(MaterialControllerTest, ApplyBindsEachStageAndResetsTheRest) {
    // Stages 1..4 carry a texture from an earlier draw.
    cResourceRef<cTextureResource> earlier("third");
    for (uint32_t stage = 1; stage < 5; ++stage)
        earlier->GetTexture()->Apply(stage);
    // Stage 1 is a gap inside the names, while stages 3 and 4 lie past their end; both kinds still
    // hold the earlier texture and must be emptied.
    cMaterialController material(Subset({"wall", "", "detail"}));
    material.Apply();
    EXPECT_EQ(State().textures[0], Gpu(wall));
    EXPECT_EQ(State().textures[1], nullptr);
    EXPECT_EQ(State().stage[1][kTsColorOp], kStageDisable);
    EXPECT_EQ(State().textures[2], Gpu(detail));
    EXPECT_EQ(State().stage[2][kTsColorOp], kStageSelectArg1);
    EXPECT_EQ(State().stage[2][kTsAlphaOp], kStageModulate);
    for (uint32_t stage = 3; stage < 5; ++stage) {
        EXPECT_EQ(State().textures[stage], nullptr) << stage;
        EXPECT_EQ(State().stage[stage][kTsColorOp], kStageDisable) << stage;
    }
}

TEST_F(MaterialControllerTest, OffsetIsInPictureUnitsOnEachBindersOwnTransform) {
    cMaterialController scrolled(Subset({"wall"}));
    // Shares one texture, and so one transform, with the other controller. Apply has to write its
    // own offset each time, or the last scroll would leak into this draw.
    cMaterialController still(Subset({"wall"}));
    scrolled.SetTextureOffset(0.5f, 0.25f);
    scrolled.Apply();
    // 300 of 512 texels wide, 200 of 256 high.
    EXPECT_FLOAT_EQ(wall->GetTexture()->GetTransform().m[2][0], 0.29296875f);
    EXPECT_FLOAT_EQ(wall->GetTexture()->GetTransform().m[2][1], 0.1953125f);
    // The device holds the matrix flat, so m[2][0] is element 2 * 4 + 0 = 8 and m[2][1] is element
    // 9.
    EXPECT_FLOAT_EQ(State().texture[0].m[8], 0.29296875f);
    EXPECT_FLOAT_EQ(State().texture[0].m[9], 0.1953125f);
    // The same texture bound by another controller carries that one's offset.
    still.Apply();
    EXPECT_EQ(State().texture[0].m[8], 0.0f);
    EXPECT_EQ(State().texture[0].m[9], 0.0f);
    // A zero offset leaves the scale in place, which still maps 0..1 onto the picture's part of
    // the texture.
    EXPECT_FLOAT_EQ(State().texture[0].m[0], 300.0f / 512.0f);
}

TEST_F(MaterialControllerTest, StageTexturesReplaceTheResourceUntilCleared) {
    cTexture target(8, 8, PF_A8R8G8B8, eGpuPool::Default, true);
    cMaterialController material(Subset({"wall", "detail"}));
    material.SetStageTexture(0, &target);
    material.SetStageTexture(5, &target); // past the subset's names
    EXPECT_EQ(material.GetStageTexture(0), &target);
    // An override beyond the stage count is dropped, not stored: with two names, stage 5 reads
    // back null and Apply binds nothing there.
    EXPECT_EQ(material.GetStageTexture(5), nullptr);
    material.Apply();
    EXPECT_EQ(State().textures[0], target.GetGpuTexture());
    EXPECT_EQ(State().textures[1], Gpu(detail));
    EXPECT_EQ(State().textures[5], nullptr);
    // Null removes the override; the resource found by name was kept underneath and is bound
    // again.
    material.SetStageTexture(0, nullptr);
    material.Apply();
    EXPECT_EQ(State().textures[0], Gpu(wall));
}

TEST_F(MaterialControllerTest, EffectsGetTheFirstFourStagesThatHaveATexture) {
    resources.AddEffect("textures", TestEffect({""}, "g_TextureOffset0 matrix\n"));
    cResourceRef<cShaderResource> resource("textures");
    ASSERT_TRUE(resource && resource->GetEffect());
    cShaderEffect* effect = resource->GetEffect();
    auto value = [&](const char* name) { return effect->GetTextureValue(effect->GetParameter(name).handle); };
    cResourceRef<cTextureResource> earlier("third");
    // Gives stage 1 a known texture beforehand, so that a parameter left alone can be told from
    // one set to null.
    effect->SetTexture(1, earlier->GetTexture());

    // Five names against four texture parameters: the fifth, on stage 4, has no g_Texture
    // parameter checked here.
    cMaterialController material(Subset({"wall", "", "detail", "third", "wall"}));
    material.SetTextureOffset(0.5f, 0.0f);
    material.ApplyToEffect(effect);
    EXPECT_EQ(value("g_Texture0"), Gpu(wall));
    EXPECT_EQ(value("g_Texture1"), Gpu(third)); // no texture on stage 1: the effect keeps its own
    EXPECT_EQ(value("g_Texture2"), Gpu(detail));
    EXPECT_EQ(value("g_Texture3"), Gpu(third));
    const std::vector<float>* offset = effect->GetValues(effect->GetParameter("g_TextureOffset0").handle);
    ASSERT_TRUE(offset);
    // The same picture-unit offset as on the fixed-function path, 0.5 * 300 / 512, handed over as
    // the effect's matrix parameter.
    EXPECT_FLOAT_EQ((*offset)[8], 0.29296875f);
    // Fixed-function stages are left alone by the effect path.
    EXPECT_EQ(State().textures[0], nullptr);

    // A null effect is the fixed-function path.
    material.ApplyToEffect(nullptr);
    EXPECT_EQ(State().textures[0], Gpu(wall));
    EXPECT_EQ(State().textures[3], Gpu(third));
}

TEST_F(MaterialControllerTest, CopiesShareTheTextures) {
    cMaterialController material(Subset({"wall", "detail"}));
    EXPECT_EQ(wall->GetRefCount(), 1);
    {
        cMaterialController copy(material);
        EXPECT_EQ(wall->GetRefCount(), 2);
        EXPECT_EQ(detail->GetRefCount(), 2);
        EXPECT_EQ(copy.GetTextureResource(1), detail);
        cMaterialController assigned(Subset({"third"}));
        // Assignment releases what the target held and then shares the source's resources: "third"
        // drops from 1 to 0, and "wall" rises from 2 to 3 with material, copy and assigned.
        assigned = material;
        EXPECT_EQ(third->GetRefCount(), 0);
        EXPECT_EQ(wall->GetRefCount(), 3);
    }
    // Leaving the block destroys both copies, taking 3 back to 1; the original's reference keeps
    // the texture loaded.
    EXPECT_EQ(wall->GetRefCount(), 1);
    EXPECT_NE(wall->GetTexture(), nullptr);
}

} // namespace
