// Particles drawn through the graphics device on the recording GPU: one indexed draw per batch of 16384
// quads with depth off around it, nothing without particles.
#include <gtest/gtest.h>

#include "platform/headless_gpu.h"
#include "source/directx/vertex_buffer.h"
#include "source/particles/emitter_set.h"
#include "source/particles/particle_resources.h"
#include "source/particles/particle_system.h"
#include "source/random.h"
#include "tests/source/particles/particle_fixtures.h"
#include "tests/support/headless_graphics.h"

using namespace particle_fixtures;

namespace {

class ParticleRenderTest : public cHeadlessGraphicsTest {
protected:
    void SetUp() override {
        cHeadlessGraphicsTest::SetUp();
        RandomSeedWith(5);
        graphics->BeginFrame();
    }
    void TearDown() override {
        graphics->EndFrame();
        cHeadlessGraphicsTest::TearDown();
    }
};

TEST_F(ParticleRenderTest, SystemDrawsItsQuadsInOneCallWithDepthRestored) {
    sParticleSystemData data = PlainSystem();
    data.emitCount = 5;
    cParticleSystem system(&data);
    const uint32_t calls = cGraphics::s_drawCallCount;
    system.Render(); // nothing alive: no draw
    EXPECT_EQ(cGraphics::s_drawCallCount, calls);
    system.Play("loop");
    system.Update(0.1f);
    ASSERT_EQ(system.GetParticles().size(), 5u);
    graphics->SetDepthEnabled(true);
    // No buffer to lock: nothing is drawn (stale vertices would show).
    platform::headless::FailObjectCreation(true);
    system.Render();
    platform::headless::FailObjectCreation(false);
    EXPECT_EQ(cGraphics::s_drawCallCount, calls);
    const uint32_t triangles = cGraphics::s_triangleCount;
    system.Render();
    EXPECT_EQ(cGraphics::s_drawCallCount, calls + 1);
    EXPECT_EQ(cGraphics::s_triangleCount, triangles + 10);
    EXPECT_TRUE(graphics->IsDepthOn());
    EXPECT_EQ(cGraphics::s_world, cMatrix::Identity());
}

TEST_F(ParticleRenderTest, EmitterSetBatchesLargeCountsAt16384Quads) {
    sEmitterResourceData record;
    cByteBuilder b;
    Emitter(b, {sTrackSpec{kPropEmit, kKindEvent, 0, {{0.05f, 20000.0f}, {0.15f, 20000.0f}}}}, {});
    cMemoryStream stream;
    Fill(stream, b.Bytes());
    record.emitters.push_back(new cEmitterData());
    ASSERT_TRUE(record.emitters[0]->ReadTracks(stream));
    cEmitterSet set(&record);
    set.looping = true;
    set.Play();
    // Each burst owes 20000; one step creates at most 16384 of them.
    for (int frame = 0; frame < 10 && set.particleCount <= 16384; ++frame)
        set.Update(0.05f, sColor());
    ASSERT_GT(set.particleCount, 16384);
    ASSERT_LE(set.particleCount, 2 * 16384);
    graphics->SetDepthEnabled(false);
    const uint32_t calls = cGraphics::s_drawCallCount;
    set.Render();
    EXPECT_EQ(cGraphics::s_drawCallCount, calls + 2);
    EXPECT_FALSE(graphics->IsDepthOn());
}

} // namespace
