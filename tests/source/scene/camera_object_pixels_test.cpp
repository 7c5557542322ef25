// Real pixels: quads in world space drawn through a camera object's view and projection on the OpenGL
// device's offscreen context land where a perspective camera standing behind the origin shows them. The
// picture is left in the test output folder.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/gpu.h"
#include "source/directx/graphics.h"
#include "source/scene/camera_object.h"
#include "tests/support/headless_scene.h"
#include "tests/support/offscreen_draw.h"
#include "tests/support/test_pictures.h"

using namespace platform;

namespace {

constexpr uint32_t kWidth = 64;
constexpr uint32_t kHeight = 48; // the screen's 4:3

struct sVertex {
    float x, y, z;
    uint32_t color;
};

class CameraObjectPixels : public cHeadlessSceneTest {};

TEST_F(CameraObjectPixels, APerspectiveCameraObjectShowsWorldQuadsWhereItLooks) {
    // Ten units behind the origin, looking along +z, a quarter turn of vertical field of view.
    cCameraObject* eye = new cCameraObject("eye", manager->GetRoot());
    eye->properties.SetProperty("fov", "1.5707964");
    eye->properties.SetProperty("znear", "1");
    eye->properties.SetProperty("zfar", "100");
    eye->properties.SetProperty("offset", "1 0 0 0 1 0 0 0 1 0 0 -10");
    manager->Update(0.0f);

    std::string error;
    std::unique_ptr<cGpuDevice> device(CreateOffscreenGpuDevice(kWidth, kHeight, &error));
    ASSERT_TRUE(device) << error;
    device->SetRenderState(kRsLighting, 0);
    device->SetRenderState(kRsCullMode, kCullNone);
    device->SetTransform(kTransformView, ToGpuMatrix(eye->camera.GetView()));
    device->SetTransform(kTransformProjection, ToGpuMatrix(eye->camera.GetProjection()));

    // Red at the origin, green six units right, blue five units up; each 2 x 2 units at z = 0.
    auto quad = [](float cx, float cy, uint32_t color) {
        sVertex a{cx - 1, cy - 1, 0, color}, b{cx + 1, cy - 1, 0, color}, c{cx + 1, cy + 1, 0, color},
            d{cx - 1, cy + 1, 0, color};
        return std::vector<sVertex>{a, b, c, a, c, d};
    };
    std::vector<sVertex> triangles;
    for (const std::vector<sVertex>& q :
         {quad(0, 0, 0xFFFF0000u), quad(6, 0, 0xFF00FF00u), quad(0, 5, 0xFF0000FFu)})
        triangles.insert(triangles.end(), q.begin(), q.end());
    const std::vector<uint32_t> pixels =
        test::DrawTriangleList(*device, fvf::kXyz | fvf::kDiffuse, triangles.data(), sizeof(sVertex),
                               static_cast<uint32_t>(triangles.size()));
    ASSERT_EQ(pixels.size(), kWidth * kHeight);
    SaveTestPicture(CurrentTestName(), kWidth, kHeight, pixels);
    auto at = [&](uint32_t x, uint32_t y) {
        return pixels[y * kWidth + x] & 0x00FFFFFFu;
    };
    // x on screen = (1 + x / (10 * aspect)) / 2 of the width, y = (1 - y / 10) / 2 of the height.
    EXPECT_EQ(at(32, 24), 0xFF0000u);
    EXPECT_EQ(at(46, 24), 0x00FF00u); // 6 units right: 0.45 of the half width right of the centre
    EXPECT_EQ(at(32, 12), 0x0000FFu); // 5 units up: half the half height above the centre
    EXPECT_EQ(at(18, 24), 0u) << "nothing on the left";
    EXPECT_EQ(at(32, 36), 0u) << "nothing below";
    for (uint32_t corner : {0u, kWidth - 1, kWidth * (kHeight - 1), kWidth * kHeight - 1})
        EXPECT_EQ(pixels[corner] & 0x00FFFFFFu, 0u);
}

} // namespace
