// Texture-frame and morphing animators on model instances: frames and offsets at times, plays of unknown and
// current names, looping, duration overrides, morph weights at and between key times, the components a
// morph writes and leaves, and the zero divisors of damaged or odd data.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "platform/headless_gpu.h"
#include "source/directx/animator.h"
#include "source/directx/graphics.h"
#include "source/directx/model.h"
#include "source/directx/model_instance.h"
#include "source/directx/vertex_buffer.h"
#include "tests/source/directx/model_fixtures.h"
#include "tests/support/headless_graphics.h"
#include "tests/support/math_expect.h"

namespace {

using namespace model_fixtures;

// Eight frames of a quarter by a half of the texture, four to a row.
sTestModel FramesQuad() {
    sTestModel m = TestQuadModel();
    m.frameWidth = 0.25f;
    m.frameHeight = 0.5f;
    m.frameCount = 8;
    m.framesPerRow = 4;
    m.textureAnimations = {{"walk", 0, 7, 1, 1}, {"once", 0, 7, 1, 0}, {"long", 0, 9, 1, 0}};
    return m;
}

sAnimationRequest Request(const std::string& name) {
    sAnimationRequest request;
    request.name = name;
    request.fadeIn = request.fadeOut = 0.3f;
    return request;
}

class AnimatorTest : public cHeadlessGraphicsTest {
protected:
    void SetUp() override {
        cHeadlessGraphicsTest::SetUp();
        resources.AddModel("frames", FramesQuad());
        sTestModel morph = MorphQuad();
        morph.morphAnimations.push_back({"late", 5, 6, 1, 1});
        resources.AddModel("morph", morph);
        frames.SetModel(cResourceRef<cModelResource>("frames"));
        testing::internal::CaptureStderr();
        morphed.SetModel(cResourceRef<cModelResource>("morph"));
        morphLog = testing::internal::GetCapturedStderr();
    }
    void TearDown() override {
        frames.SetModel(cResourceRef<cModelResource>());
        morphed.SetModel(cResourceRef<cModelResource>());
        resources.Clear();
        cHeadlessGraphicsTest::TearDown();
    }

    cTextureAnimator& Frames() { return *static_cast<cTextureAnimator*>(frames.GetAnimator()); }
    cMorphingAnimator& Morph() { return *static_cast<cMorphingAnimator*>(morphed.GetAnimator()); }
    void ExpectOffset(float u, float v) {
        EXPECT_FLOAT_EQ(frames.GetMaterials()[0].GetOffsetU(), u);
        EXPECT_FLOAT_EQ(frames.GetMaterials()[0].GetOffsetV(), v);
    }
    // The own vertices of the morphed quad: position, colour, texture pair.
    struct sVertex {
        float x, y, z;
        uint32_t colour;
        float u, v;
    };
    sVertex Vertex(uint32_t index) {
        sVertex out{};
        cVertexBuffer* own = morphed.GetOwnVertexBuffer();
        if (own && own->GetBuffer())
            std::memcpy(&out, own->GetBuffer()->GetData() + index * sizeof(sVertex), sizeof(out));
        return out;
    }
    // The quad at a scale (vertex 2 is the corner (1, 1)).
    void ExpectScale(float scale) {
        sVertex v = Vertex(2);
        EXPECT_NEAR(v.x, scale, 1e-5f);
        EXPECT_NEAR(v.y, scale, 1e-5f);
        EXPECT_EQ(v.colour, 0xFF336699u);
    }

    cTestResources resources;
    cModelInstance frames, morphed;
    std::string morphLog;
};

TEST_F(AnimatorTest, FramesAndTheirOffsetsAtTimes) {
    ASSERT_NE(dynamic_cast<cTextureAnimator*>(frames.GetAnimator()), nullptr);
    EXPECT_FALSE(Frames().IsSoftwareSkinned());
    EXPECT_EQ(frames.GetOwnVertexBuffer(), nullptr);
    Frames().Play(0, Request("walk"));
    EXPECT_EQ(Frames().GetAnimationName(), "walk");
    EXPECT_TRUE(Frames().GetPlaying());
    EXPECT_TRUE(Frames().IsLooped());
    struct sCase {
        float time;
        int32_t frame;
        float u, v;
    };
    // frame = first + (last - first) x fraction + 0.5, truncated; column = frame mod 4, row = frame / 4.
    for (const sCase& c : {sCase{0, 0, 0, 0}, sCase{0.25f, 2, 0.5f, 0}, sCase{0.5f, 4, 0, 0.5f},
                           sCase{0.9f, 6, 0.5f, 0.5f}, sCase{1, 7, 0.75f, 0.5f}, sCase{3, 7, 0.75f, 0.5f}}) {
        SCOPED_TRACE(c.time);
        Frames().SetTime(c.time);
        EXPECT_EQ(Frames().GetFrame(), c.frame);
        EXPECT_EQ(Frames().GetTime(), c.time);
        ExpectOffset(c.u, c.v);
    }
}

TEST_F(AnimatorTest, TexturePlaysLoopsStopsAndClamps) {
    Frames().Play(0, Request("walk"));
    Frames().Update(0.5f);
    // An unknown name keeps the animation that plays.
    Frames().Play(0, Request("fly"));
    EXPECT_EQ(Frames().GetAnimationName(), "walk");
    EXPECT_FLOAT_EQ(Frames().GetTime(), 0.5f);
    // Looped: past the length the time wraps.
    Frames().Update(0.75f);
    EXPECT_TRUE(Frames().GetPlaying());
    EXPECT_FLOAT_EQ(Frames().GetTime(), 0.25f);
    EXPECT_EQ(Frames().GetFrame(), 2);
    // A new play restarts, also of the animation that plays.
    Frames().Play(0, Request("walk"));
    EXPECT_EQ(Frames().GetTime(), 0.0f);

    // Once: stops on the last frame.
    Frames().Play(0, Request("once"));
    Frames().Update(1.5f);
    EXPECT_FALSE(Frames().GetPlaying());
    EXPECT_FLOAT_EQ(Frames().GetTime(), 1.0f);
    EXPECT_EQ(Frames().GetFrame(), 7);
    Frames().Resume(0);
    EXPECT_TRUE(Frames().GetPlaying());
    Frames().Stop(0);
    EXPECT_FALSE(Frames().GetPlaying());

    // A frame past the frame count is clamped while updating, not when set.
    Frames().Play(0, Request("long"));
    Frames().SetTime(1.0f);
    EXPECT_EQ(Frames().GetFrame(), 9);
    Frames().Play(0, Request("long"));
    Frames().Update(1.0f);
    EXPECT_EQ(Frames().GetFrame(), 7);
    ExpectOffset(0.75f, 0.5f);
}

TEST_F(AnimatorTest, OverridesApplyToLaterPlays) {
    Frames().SetAnimationSpeed("walk", 2.0f);
    Frames().SetLooped("walk", false);
    Frames().Play(0, Request("walk"));
    EXPECT_EQ(Frames().GetAnimationLength(), 2.0f);
    EXPECT_FALSE(Frames().IsLooped());
    Frames().Update(1.0f);
    EXPECT_EQ(Frames().GetFrame(), 4); // half of the two-second pass
    Frames().Update(1.5f);
    EXPECT_FALSE(Frames().GetPlaying());
    Frames().SetLooped(true);
    EXPECT_TRUE(Frames().IsLooped());

    // A clone keeps the overrides and starts without a current animation.
    std::unique_ptr<cAnimator> clone(Frames().Clone(&frames));
    EXPECT_EQ(clone->GetAnimationName(), "");
    clone->Play(0, Request("walk"));
    EXPECT_EQ(clone->GetAnimationLength(), 2.0f);
    EXPECT_FALSE(clone->IsLooped());
}

TEST_F(AnimatorTest, ZeroLengthsAndRowsAreNotDividedBy) {
    // A speed of 0: the pass has no length; the first frame shows and nothing becomes NaN.
    Frames().SetAnimationSpeed("walk", 0.0f);
    Frames().Play(0, Request("walk"));
    Frames().Update(0.3f);
    EXPECT_EQ(Frames().GetTime(), 0.0f);
    EXPECT_EQ(Frames().GetFrame(), 0);
    ExpectOffset(0, 0);

    // Frames without frames per row (the reader refuses such files; the animator does not divide by it).
    sTextureAnimationData rowless;
    rowless.frameCount = 8;
    rowless.animations["walk"] = sAnimationRange{0, 7, 1, true};
    cTextureAnimator animator(&frames, rowless);
    frames.ApplyTextureOffsets(0.125f, 0.125f);
    animator.Play(0, Request("walk"));
    animator.Update(0.5f);
    EXPECT_EQ(animator.GetFrame(), 4);
    ExpectOffset(0.125f, 0.125f);

    // First frames so large they pass every integer.
    sTextureAnimationData huge;
    huge.frameCount = 8;
    huge.framesPerRow = 4;
    huge.animations["far"] = sAnimationRange{3e30f, -3e30f, 1, true};
    cTextureAnimator far(&frames, huge);
    far.Play(0, Request("far"));
    far.Update(0.9f);
    EXPECT_LE(far.GetFrame(), 7);
}

TEST_F(AnimatorTest, MorphWeightsAtAndBetweenKeyTimes) {
    ASSERT_NE(morphed.GetOwnVertexBuffer(), nullptr);
    EXPECT_TRUE(Morph().IsSoftwareSkinned());
    EXPECT_NE(morphLog.find("Model 'quad': morph track 2 writes a component its vertices do not hold"),
              std::string::npos)
        << morphLog;
    Morph().Play(0, Request("grow"));
    EXPECT_EQ(Morph().GetFirstKey(), 0u);
    EXPECT_EQ(Morph().GetLastKey(), 1u);
    struct sCase {
        float time;
        uint32_t previous, next;
        float weight, scale;
    };
    for (const sCase& c : {sCase{0, 0, 0, 0, 1}, sCase{0.25f, 0, 1, 0.25f, 1.25f}, sCase{0.5f, 0, 1, 0.5f, 1.5f},
                           sCase{1, 0, 1, 1, 2}}) {
        SCOPED_TRACE(c.time);
        Morph().SetTime(c.time);
        EXPECT_EQ(Morph().GetPreviousKey(), c.previous);
        EXPECT_EQ(Morph().GetNextKey(), c.next);
        EXPECT_FLOAT_EQ(Morph().GetWeight(), c.weight);
        ExpectScale(c.scale);
        // The texture pair follows its own track: two floats written.
        EXPECT_NEAR(Vertex(0).u, c.weight, 1e-5f);
        EXPECT_NEAR(Vertex(0).v, 2 * c.weight, 1e-5f);
    }
    // The working copy is what the instance draws.
    ASSERT_NE(Morph().GetVertexBuffer(), nullptr);
    EXPECT_EQ(std::memcmp(Morph().GetVertexBuffer()->data(), morphed.GetOwnVertexBuffer()->GetBuffer()->GetData(),
                          4 * sizeof(sVertex)),
              0);

    // "shrink" runs from key 1 to key 2.
    Morph().Play(0, Request("shrink"));
    EXPECT_EQ(Morph().GetFirstKey(), 1u);
    EXPECT_EQ(Morph().GetLastKey(), 2u);
    Morph().SetTime(0.5f);
    ExpectScale(1.25f);
}

TEST_F(AnimatorTest, MorphPlaysRestartsAndEnds) {
    Morph().Play(0, Request("grow"));
    Morph().Update(0.5f);
    // Playing the current looped animation again while it plays changes nothing.
    Morph().Play(0, Request("grow"));
    EXPECT_FLOAT_EQ(Morph().GetTime(), 0.5f);
    Morph().Update(0.75f); // wraps to 0.25
    EXPECT_TRUE(Morph().GetPlaying());
    EXPECT_FLOAT_EQ(Morph().GetTime(), 0.25f);
    ExpectScale(1.25f);
    // After a stop it restarts.
    Morph().Stop(0);
    Morph().Play(0, Request("grow"));
    EXPECT_EQ(Morph().GetTime(), 0.0f);
    ExpectScale(1.0f);
    // Once: ends on the last key.
    Morph().Play(0, Request("shrink"));
    Morph().Update(1.5f);
    EXPECT_FALSE(Morph().GetPlaying());
    EXPECT_EQ(Morph().GetTime(), 1.0f);
    ExpectScale(0.5f);
    Morph().Resume(0);
    EXPECT_TRUE(Morph().GetPlaying());
    // The looped override of the current animation takes effect at once.
    Morph().SetLooped("shrink", true);
    EXPECT_TRUE(Morph().IsLooped());
}

TEST_F(AnimatorTest, MorphWithoutKeysOrLengthNeitherPlaysNorDivides) {
    // The first time lies beyond every key: current, but nothing to blend and no play.
    Morph().Play(0, Request("late"));
    EXPECT_EQ(Morph().GetAnimationName(), "late");
    EXPECT_FALSE(Morph().GetPlaying());
    EXPECT_EQ(Morph().GetFirstKey(), cMorphingAnimator::kNoKey);
    Morph().Update(0.5f);
    Morph().SetTime(0.5f);
    Morph().Resume(0);
    EXPECT_FALSE(Morph().GetPlaying());
    ExpectScale(1.0f);

    Morph().SetAnimationSpeed("grow", 0.0f);
    Morph().Play(0, Request("grow"));
    Morph().Update(0.3f);
    EXPECT_EQ(Morph().GetTime(), 0.0f);
    ExpectScale(1.0f);
}

TEST_F(AnimatorTest, AResetGetsThePausedPoseBackWithoutAdvancing) {
    Morph().Play(0, Request("grow"));
    Morph().Update(0.5f);
    Morph().Stop(0);
    ASSERT_TRUE(graphics->ResetDevice(graphics->GetCurrentMode()));
    cVertexBuffer* own = morphed.GetOwnVertexBuffer();
    ASSERT_TRUE(own->IsContentsLost());
    EXPECT_EQ(Vertex(2).x, 0.0f);
    Morph().Update(0.0f);
    EXPECT_FALSE(own->IsContentsLost());
    EXPECT_FLOAT_EQ(Morph().GetTime(), 0.5f);
    EXPECT_FALSE(Morph().GetPlaying());
    ExpectScale(1.5f);
}

TEST_F(AnimatorTest, MorphWritesStayInsideTheVertices) {
    struct sCase {
        const char* what;
        void (*damageFile)(sTestModel&);
        void (*damageModel)(cModel&); // after reading: the reader refuses such files
        const char* log;
    };
    const sCase cases[] = {
        {"values beyond the vertices", nullptr,
         [](cModel& m) {
             for (auto& key : m.morph.tracks[0].keys)
                 key.resize(key.size() + 3, cVector3d(5, 5, 5));
         },
         nullptr},
        // A position of one float: three would run into the next vertex.
        {"a component too small",
         [](sTestModel& file) {
             file.fvf = 0xFFFFFFFF;
             file.elements = {{0, 0, 8, 0, platform::kElemFloat1, 0, platform::kUsePosition, 0},
                              {0, 0, 12, 0, platform::kElemColor, 0, platform::kUseColor, 0},
                              {0, 0, 16, 0, platform::kElemFloat2, 0, platform::kUseTexCoord, 0},
                              {0, 0, 0, 0, platform::kElemFloat2, 0, platform::kUseNormal, 0}};
         },
         nullptr, "morph track 0 writes a component its vertices do not hold"},
    };
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.what);
        sTestModel file = MorphQuad();
        if (c.damageFile)
            c.damageFile(file);
        const std::string name = std::string("damaged ") + c.what;
        resources.AddModel(name, file);
        cResourceRef<cModelResource> handle(name);
        ASSERT_TRUE(handle && handle->GetModel());
        if (c.damageModel)
            c.damageModel(*handle->GetModel());
        cModelInstance instance;
        testing::internal::CaptureStderr();
        instance.SetModel(handle);
        std::string log = testing::internal::GetCapturedStderr();
        if (c.log) {
            EXPECT_NE(log.find(c.log), std::string::npos) << log;
        }
        const std::vector<uint8_t> before = handle->GetModel()->vertices;
        sAnimationRequest grow = Request("grow");
        instance.GetAnimator()->Play(0, grow);
        instance.GetAnimator()->Update(0.5f);
        ASSERT_NE(instance.GetAnimator()->GetVertexBuffer(), nullptr);
        EXPECT_EQ(instance.GetAnimator()->GetVertexBuffer()->size(), before.size());
        EXPECT_EQ(handle->GetModel()->vertices, before); // the model's own bytes are never written
    }
}

} // namespace
