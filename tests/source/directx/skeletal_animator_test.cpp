// Skeletal animation of a two-bone fixture on the recording device: poses against matrices worked out by
// hand, two sets cross-fading on a channel, durations, skinning on the processor or through an effect with
// "g_Bones", the refill after a device reset, copies, and damaged skeletons.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "platform/headless_gpu.h"
#include "source/directx/graphics.h"
#include "source/directx/model.h"
#include "source/directx/model_instance.h"
#include "source/directx/shader/shader_effect.h"
#include "source/directx/skeletal_animator.h"
#include "source/directx/vertex_buffer.h"
#include "tests/source/directx/model_fixtures.h"
#include "tests/support/headless_graphics.h"
#include "tests/support/math_expect.h"

namespace {

using namespace platform;
using namespace model_fixtures;
namespace hl = platform::headless;

sAnimationRequest BlendRequest(const std::string& name, float fadeIn = 0.0f, float fadeOut = 0.0f) {
    sAnimationRequest request;
    request.name = name;
    request.fadeIn = fadeIn;
    request.fadeOut = fadeOut;
    return request;
}

cMatrix Translation(float x, float y, float z) {
    cMatrix m;
    return m.Translation(cVector3d(x, y, z));
}

cMatrix Turn(float degrees) {
    cMatrix m;
    return m.RotationZ(degrees * kPi / 180.0f);
}

class SkeletalAnimatorTest : public cHeadlessGraphicsTest {
protected:
    void SetUp() override {
        cHeadlessGraphicsTest::SetUp();
        graphics->InitShaders(0x200, 0x200);
        resources.AddModel("two_bones", TwoBoneModel());
        resources.AddEffect("plain", TestEffect({""}));
        resources.AddEffect("skinning", TestEffect({""}, "g_Bones matrix[4]\n"));
        instance.SetModel(cResourceRef<cModelResource>("two_bones"));
    }
    void TearDown() override {
        instance.SetModel(cResourceRef<cModelResource>());
        resources.Clear();
        cHeadlessGraphicsTest::TearDown();
    }

    cSkeletalAnimator& Skeleton(cModelControllerBase& of) { return *static_cast<cSkeletalAnimator*>(of.GetAnimator()); }
    cSkeletalAnimator& Skeleton() { return Skeleton(instance); }
    const cMatrix& World(const char* node) {
        return Skeleton().GetNodes()[static_cast<size_t>(Skeleton().FindNode(node))].world;
    }
    static cVector3d Position(cModelControllerBase& of, uint32_t v) {
        cVector3d p;
        cVertexBuffer* own = of.GetOwnVertexBuffer();
        if (own && own->GetBuffer())
            std::memcpy(&p, own->GetBuffer()->GetData() + v * own->GetStride(), sizeof(p));
        return p;
    }
    cVector3d Position(uint32_t v) { return Position(instance, v); }
    // The last indexed draw recorded (empty when none was).
    hl::sGpuRecord LastDraw() {
        std::vector<hl::sGpuRecord> draws = IndexedDraws();
        return draws.empty() ? hl::sGpuRecord{} : draws.back();
    }
    // The arm at an angle, the hip at a height: vertex 2 (3, 0, 0) and vertex 3 (half of each bone).
    void ExpectPose(float degrees, float hipHeight) {
        const float c = std::cos(degrees * kPi / 180), s = std::sin(degrees * kPi / 180);
        EXPECT_VEC3_NEAR(Position(2), 2 + c, s + hipHeight, 0, 1e-4f);
        EXPECT_VEC3_NEAR(Position(3), 0.5f * 2 + 0.5f * (2 - s), 0.5f + 0.5f * c + hipHeight, 0, 1e-4f);
        EXPECT_VEC3_NEAR(Position(1), 0, 1 + hipHeight, 0, 1e-4f);
        EXPECT_VEC3_NEAR(Position(4), 9, 9, 9, 0); // no influences: as the model has it
    }

    cTestResources resources;
    cModelInstance instance;
};

TEST_F(SkeletalAnimatorTest, PoseOfTheTwoBonesAgainstHandWorkedMatrices) {
    ASSERT_NE(dynamic_cast<cSkeletalAnimator*>(instance.GetAnimator()), nullptr);
    EXPECT_TRUE(Skeleton().IsSoftwareSkinned());
    ASSERT_NE(instance.GetOwnVertexBuffer(), nullptr);
    EXPECT_EQ(instance.GetDrawVertexBuffer(), instance.GetOwnVertexBuffer());
    EXPECT_EQ(Skeleton().GetBoneNodes(), (std::vector<int32_t>{0, 1}));
    ExpectMatrixNear(Skeleton().GetSkinMatrices()[1], cMatrix(), 0, "skin before any update");

    Skeleton().Play(0, BlendRequest("wave"));
    EXPECT_TRUE(Skeleton().GetPlaying());
    EXPECT_TRUE(Skeleton().IsPlaying(0));
    EXPECT_FALSE(Skeleton().IsPlaying(1));
    EXPECT_EQ(Skeleton().GetLength(0), 1.0f); // no duration set: one second a pass
    Skeleton().Update(0.5f);
    // Half of wave: key time 0.5, the arm at 45 degrees; the hip's keys hold it at the origin.
    ExpectMatrixNear(World("hip"), cMatrix(), 1e-6f, "hip");
    ExpectMatrixNear(World("arm"), Turn(45) * Translation(2, 0, 0), 1e-6f, "arm");
    ExpectMatrixNear(World("tail"), Translation(0, -1, 0), 1e-6f, "tail (no set moves it)");
    ExpectMatrixNear(Skeleton().GetSkinMatrices()[1], Translation(-2, 0, 0) * Turn(45) * Translation(2, 0, 0), 1e-6f,
                     "arm skin");
    ExpectMatrixNear(Skeleton().GetBoneMatrix("arm"), Skeleton().GetSkinMatrices()[1], 0, "by name");
    ExpectMatrixNear(Skeleton().GetBoneMatrix("nobody"), cMatrix(), 0, "unknown name");
    ExpectPose(45, 0);
    // The skeletal animator keeps no current animation of its own.
    EXPECT_EQ(Skeleton().GetAnimationName(), "");
    EXPECT_EQ(Skeleton().GetTime(), 0.0f);
    EXPECT_EQ(Skeleton().GetAnimationLength(), 0.0f);

    // The pass repeats: a second half second wraps to key time 0.
    Skeleton().Update(0.5f);
    ExpectPose(0, 0);
    Skeleton().Update(0.25f);
    ExpectPose(22.5f, 0);
}

TEST_F(SkeletalAnimatorTest, TwoSetsCrossFadeOnAChannel) {
    Skeleton().Play(0, BlendRequest("wave", 0.0f, 0.5f));
    Skeleton().Update(0.25f);
    ExpectPose(22.5f, 0);
    Skeleton().Play(0, BlendRequest("lift", 0.5f, 0.3f));
    cSkeletalAnimationSet* wave = Skeleton().FindSet("wave");
    cSkeletalAnimationSet* lift = Skeleton().FindSet("lift");
    EXPECT_EQ(wave->GetState(), cSkeletalAnimationSet::kFadingOut);
    EXPECT_EQ(lift->GetState(), cSkeletalAnimationSet::kFadingIn);
    // Playing a set that is active changes nothing.
    Skeleton().Play(0, BlendRequest("wave", 0.0f, 0.5f));
    EXPECT_EQ(wave->GetState(), cSkeletalAnimationSet::kFadingOut);
    ASSERT_EQ(Skeleton().GetActiveSets().size(), 2u);

    // A quarter second on: wave has faded to 0.5, lift has come up to 0.5, and each counts half.
    Skeleton().Update(0.25f);
    EXPECT_FLOAT_EQ(wave->GetFade(), 0.5f);
    EXPECT_FLOAT_EQ(lift->GetFade(), 0.5f);
    EXPECT_FLOAT_EQ(wave->GetBlendWeight(), 0.5f);
    EXPECT_FLOAT_EQ(lift->GetBlendWeight(), 0.5f);
    // The arm halfway between wave's 45 degrees and lift's 112.5 (key time 1.25); the hip at half of lift's 1.
    ExpectMatrixNear(World("arm"), Turn(78.75f) * Translation(2, 0, 0) * Translation(0, 0.5f, 0), 1e-5f, "arm");
    ExpectPose(78.75f, 0.5f);

    // Wave's fade-out is over: it leaves, lift counts alone at key time 1.5.
    Skeleton().Update(0.25f);
    ASSERT_EQ(Skeleton().GetActiveSets().size(), 1u);
    EXPECT_EQ(Skeleton().GetActiveSets()[0], lift);
    EXPECT_EQ(lift->GetState(), cSkeletalAnimationSet::kFull);
    EXPECT_EQ(wave->GetState(), cSkeletalAnimationSet::kFinished);
    ExpectPose(135, 2);

    // Stop fades lift out; when it has finished nothing plays and the last pose stays.
    Skeleton().Stop(0);
    Skeleton().Update(0.2f);
    EXPECT_TRUE(Skeleton().GetPlaying());
    Skeleton().Update(0.2f);
    EXPECT_FALSE(Skeleton().GetPlaying());
    EXPECT_FALSE(Skeleton().IsPlaying(0));
    EXPECT_EQ(Skeleton().GetLength(0), 0.0f);
    cVector3d before = Position(2);
    Skeleton().Update(0.5f);
    EXPECT_VEC3_NEAR(Position(2), before.x, before.y, before.z, 0);
    // A finished set may be played again.
    Skeleton().Play(0, BlendRequest("wave"));
    EXPECT_EQ(Skeleton().GetActiveSets().size(), 1u);
}

TEST_F(SkeletalAnimatorTest, DurationsAreSetUnderTheSecondName) {
    Skeleton().SetAnimationSpeed("wave", 4.0f); // not the name the set reads
    Skeleton().SetAnimationSpeed("wave_speed", 2.0f);
    Skeleton().Play(0, BlendRequest("wave"));
    EXPECT_EQ(Skeleton().GetLength(0), 2.0f);
    Skeleton().Update(1.0f);
    ExpectPose(45, 0);

    // A duration of 0 cannot be wrapped by: the set shows its first key.
    cModelInstance still;
    still.SetModel(cResourceRef<cModelResource>("two_bones"));
    Skeleton(still).SetAnimationSpeed("lift", 0.0f);
    Skeleton(still).Play(0, BlendRequest("lift"));
    Skeleton(still).Update(0.7f);
    Skeleton(still).Update(0.7f);
    EXPECT_VEC3_NEAR(Position(still, 2), 2, 1, 0, 1e-4f); // 90 degrees, hip at 0: key 1
}

TEST_F(SkeletalAnimatorTest, SkinningThroughAnEffectWithBonesOnly) {
    Skeleton().Play(0, BlendRequest("wave"));
    Skeleton().Update(0.5f);
    cVertexBuffer* own = instance.GetOwnVertexBuffer();
    cVertexBuffer* model = instance.GetModel()->vertexBuffer;

    // An effect without "g_Bones" draws the vertices skinned on the processor.
    instance.SetResource("plain");
    hl::ClearGpuRecords();
    instance.Render(sColor());
    ASSERT_EQ(LastDraw().call, hl::eGpuCall::DrawIndexed);
    EXPECT_EQ(LastDraw().state.vertexBuffer, own->GetBuffer());
    EXPECT_FALSE(Skeleton().IsEffectSkinning());

    // With "g_Bones" the effect skins the model's own vertices with the skin matrices.
    instance.SetResource("skinning");
    hl::ClearGpuRecords();
    instance.Render(sColor());
    ASSERT_EQ(LastDraw().call, hl::eGpuCall::DrawIndexed);
    EXPECT_TRUE(Skeleton().IsEffectSkinning());
    EXPECT_EQ(instance.GetDrawVertexBuffer(), model);
    EXPECT_EQ(LastDraw().state.vertexBuffer, model->GetBuffer());
    const hl::sGpuRecord draw = LastDraw();
    auto bones = draw.uniforms.find("g_Bones");
    ASSERT_NE(bones, draw.uniforms.end());
    ASSERT_EQ(bones->second.floats.size(), 64u);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(bones->second.floats[16 + i], (&Skeleton().GetSkinMatrices()[1].m[0][0])[i]) << i;
    // The processor leaves the own vertices alone meanwhile.
    Skeleton().Update(0.25f);
    ExpectPose(45, 0);

    // Back to drawing without the effect: the own vertices catch up with the pose at once.
    instance.SetResource("");
    hl::ClearGpuRecords();
    instance.Render(sColor());
    EXPECT_FALSE(Skeleton().IsEffectSkinning());
    EXPECT_EQ(LastDraw().state.vertexBuffer, own->GetBuffer());
    ExpectPose(67.5f, 0);
}

TEST_F(SkeletalAnimatorTest, AResetRefillsTheVerticesBeforeSkinning) {
    Skeleton().Play(0, BlendRequest("wave"));
    Skeleton().Update(0.5f);
    ASSERT_TRUE(graphics->ResetDevice(graphics->GetCurrentMode()));
    ASSERT_TRUE(instance.GetOwnVertexBuffer()->IsContentsLost());
    EXPECT_VEC3_NEAR(Position(4), 0, 0, 0, 0);
    Skeleton().Update(0.0f);
    EXPECT_FALSE(instance.GetOwnVertexBuffer()->IsContentsLost());
    ExpectPose(45, 0);

    // Also with nothing playing: the last pose comes back.
    Skeleton().Stop(0);
    Skeleton().Update(0.0f);
    EXPECT_FALSE(Skeleton().GetPlaying());
    ASSERT_TRUE(graphics->ResetDevice(graphics->GetCurrentMode()));
    Skeleton().Update(0.0f);
    ExpectPose(45, 0);
}

TEST_F(SkeletalAnimatorTest, CopiesTakeThePoseAndAnimateOnTheirOwn) {
    Skeleton().Play(0, BlendRequest("wave"));
    Skeleton().Update(0.5f);
    cModelInstance copy(instance);
    ASSERT_NE(dynamic_cast<cSkeletalAnimator*>(copy.GetAnimator()), nullptr);
    EXPECT_TRUE(Skeleton(copy).GetActiveSets().empty());
    EXPECT_FALSE(Skeleton(copy).GetPlaying());
    ExpectMatrixNear(Skeleton(copy).GetSkinMatrices()[1], Skeleton().GetSkinMatrices()[1], 0, "copied skin");
    // The copied pose reaches the copy's own vertices when it is first drawn.
    copy.Render(sColor());
    EXPECT_VEC3_NEAR(Position(copy, 2), 2 + std::cos(kPi / 4), std::sin(kPi / 4), 0, 1e-4f);

    Skeleton().Update(0.25f);
    ExpectPose(67.5f, 0);
    EXPECT_VEC3_NEAR(Position(copy, 2), 2 + std::cos(kPi / 4), std::sin(kPi / 4), 0, 1e-4f);
    Skeleton(copy).Play(0, BlendRequest("lift"));
    Skeleton(copy).Update(0.5f);
    EXPECT_VEC3_NEAR(Position(copy, 1), 0, 3, 0, 1e-4f);
    ExpectPose(67.5f, 0);
}

TEST_F(SkeletalAnimatorTest, DamagedSkeletonsKeepTheirRestPose) {
    struct sCase {
        const char* what;
        void (*change)(sTestModel&);    // the file
        void (*damage)(cModel&);        // the read model, where the reader would refuse the file
        const char* log;
        cVector3d arm; // vertex 2 after half of "lift"
    };
    const sCase cases[] = {
        {"a bone no node carries",
         [](sTestModel& m) {
             m.boneNames.push_back("ghost");
             sTestModel::sBone ghost;
             ghost.name = "ghost";
             ghost.weights = {{4, 1.0f}};
             ghost.offset = {1, 0, 0, 0, 1, 0, 0, 0, 1, 5, 5, 5};
             m.bones.push_back(ghost);
         },
         nullptr, "no node carries bone 'ghost'", cVector3d(2 - std::cos(kPi / 4) * 1, 2 + std::sin(kPi / 4), 0)},
        {"no key times",
         [](sTestModel& m) {
             m.skeletalTimes.clear();
             for (auto& channel : m.channels)
                 channel.rotation.clear(), channel.position.clear(), channel.scale.clear();
         },
         nullptr, nullptr, cVector3d(3, 0, 0)},
        {"fewer keys than times", nullptr,
         [](cModel& m) { m.skeletalChannels[0].rotation.resize(1); }, nullptr, cVector3d(3, 2, 0)},
        {"weights beyond the vertices", nullptr,
         [](cModel& m) { m.bones[1].weights.push_back(sVertexWeight{50, 1.0f}); },
         "bone 'arm' weighs vertex 50 of 5", cVector3d(2 - std::cos(kPi / 4), 2 + std::sin(kPi / 4), 0)},
        {"a bone name without a bone", nullptr, [](cModel& m) { m.boneNames.push_back("extra"); }, nullptr,
         cVector3d(2 - std::cos(kPi / 4), 2 + std::sin(kPi / 4), 0)},
    };
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.what);
        sTestModel file = TwoBoneModel();
        if (c.change)
            c.change(file);
        resources.AddModel(std::string("damaged ") + c.what, file);
        cResourceRef<cModelResource> handle(std::string("damaged ") + c.what);
        ASSERT_TRUE(handle && handle->GetModel());
        if (c.damage)
            c.damage(*handle->GetModel());
        cModelInstance damaged;
        testing::internal::CaptureStderr();
        damaged.SetModel(handle);
        std::string log = testing::internal::GetCapturedStderr();
        if (c.log) {
            EXPECT_NE(log.find(c.log), std::string::npos) << log;
        }
        Skeleton(damaged).Play(0, BlendRequest("lift"));
        Skeleton(damaged).Update(0.5f);
        EXPECT_VEC3_NEAR(Position(damaged, 2), c.arm.x, c.arm.y, c.arm.z, 1e-4f);
        EXPECT_VEC3_NEAR(Position(damaged, 4), 9, 9, 9, 0);
        ExpectMatrixNear(Skeleton(damaged).GetBoneMatrix("extra"), cMatrix(), 0, "a name without a bone");
        ExpectMatrixNear(Skeleton(damaged).GetBoneMatrix("ghost"), cMatrix(), 0, "a bone without a node");
    }
}

} // namespace
