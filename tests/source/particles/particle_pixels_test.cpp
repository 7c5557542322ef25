// Real pixels: an emitter's particles, simulated by the engine and drawn as the engine lays their quads out
// (format 0x142, two triangles a quad), on the OpenGL device's offscreen context. The picture is left in the
// test output folder.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "platform/gpu.h"
#include "source/particles/emitter_set.h"
#include "source/particles/particle_resources.h"
#include "source/random.h"
#include "tests/source/particles/particle_fixtures.h"
#include "tests/support/offscreen_draw.h"
#include "tests/support/test_pictures.h"

using namespace particle_fixtures;
using namespace platform;

namespace {

constexpr uint32_t kTargetSize = 64;

TEST(ParticlePixels, EmitterQuadsLightTheirPixels) {
    std::string error;
    std::unique_ptr<cGpuDevice> device(CreateOffscreenGpuDevice(kTargetSize, kTargetSize, &error));
    ASSERT_TRUE(device) << error;

    // Three bursts of red particles at the centre, rising slowly; 8 units across each.
    RandomSeedWith(3);
    sEmitterResourceData record;
    record.emitters.push_back(MakeEmitter({sTrackSpec{kPropEmit, kKindEvent, 0, {{0.05f, 3.0f}}},
                                           sTrackSpec{kPropScale, kKindCurve, 0, {{1.0f, 8.0f}}},
                                           sTrackSpec{kPropColor, kKindCurve, 0, {{0.0f, 1.0f, 1.0f, 0.0f, 0.0f}}},
                                           sTrackSpec{kPropBoundingBox, kKindCurve, 0, {{0.0f, 16.0f, 16.0f, 0.0f}}}},
                                          {})
                                  .release());
    cEmitterSet set(&record);
    set.position = cVector3d(32.0f, 32.0f, 0.5f);
    set.Play();
    for (int frame = 0; frame < 3; ++frame)
        set.Update(0.05f, sColor());
    ASSERT_EQ(set.particleCount, 3);
    std::vector<sParticleVertex> quads(4 * 3);
    ASSERT_EQ(set.CopyVertices(quads.data(), 0, 3), 3u);
    std::vector<sParticleVertex> triangles;
    for (int q = 0; q < 3; ++q)
        for (int corner : {0, 1, 2, 0, 2, 3})
            triangles.push_back(quads[4 * q + corner]);

    // World units are pixels: x right, y down (the billboards face the identity view).
    sGpuMatrix projection;
    const float values[16] = {
        2.0f / kTargetSize, 0, 0, 0, 0, -2.0f / kTargetSize, 0, 0, 0, 0, 1, 0, -1, 1, 0, 1};
    std::memcpy(projection.m, values, sizeof(values));
    device->SetRenderState(kRsLighting, 0);
    device->SetRenderState(kRsCullMode, kCullNone);
    device->SetTransform(kTransformProjection, projection);
    const std::vector<uint32_t> pixels =
        test::DrawTriangleList(*device, kParticleVertexFormat, triangles.data(), sizeof(sParticleVertex),
                               static_cast<uint32_t>(triangles.size()));
    ASSERT_EQ(pixels.size(), kTargetSize * kTargetSize);
    SaveTestPicture(CurrentTestName(), kTargetSize, kTargetSize, pixels);
    // Each particle's centre pixel is red; the corners of the picture, outside the emission box, stay black.
    for (int q = 0; q < 3; ++q) {
        const float cx = (quads[4 * q].x + quads[4 * q + 2].x) * 0.5f;
        const float cy = (quads[4 * q].y + quads[4 * q + 2].y) * 0.5f;
        const uint32_t pixel = pixels[static_cast<uint32_t>(cy) * kTargetSize + static_cast<uint32_t>(cx)];
        EXPECT_EQ(pixel & 0x00FFFFFFu, 0x00FF0000u) << cx << ", " << cy;
    }
    for (uint32_t corner :
         {0u, kTargetSize - 1, kTargetSize * (kTargetSize - 1), kTargetSize * kTargetSize - 1})
        EXPECT_EQ(pixels[corner] & 0x00FFFFFFu, 0u);
}

} // namespace
