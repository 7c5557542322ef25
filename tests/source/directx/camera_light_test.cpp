// Cameras, lights and depth-stencil buffers against hand-computed values, on the recording device.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/headless.h"
#include "platform/headless_gpu.h"
#include "platform/platform.h"
#include "source/directx/camera.h"
#include "source/directx/graphics.h"
#include "source/directx/light.h"
#include "source/directx/stencil_buffer.h"
#include "sources/win32/application.h"
#include "tests/support/math_expect.h"
#include "tests/support/headless_graphics.h"

namespace {

using namespace platform;
namespace hl = platform::headless;


// Checks that cameras, lights and depth-stencil buffers turn their settings into the right
// matrices, device state and recorded calls. Each test sets up an object, applies or enables it,
// then compares the object's own values with the static members of cGraphics or cLight and with
// the state the device reports. Those statics are shared, so the order of calls inside a test
// matters: a slot number or a current view depends on what was enabled or applied before it. The
// fixture fixes the viewport that the picking and Apply checks count on.
class DeviceFixture : public cHeadlessGraphicsTest {
protected:
    void SetUp() override {
        cHeadlessGraphicsTest::SetUp();
        // A square viewport matches the aspect ratio of 1 used below, so pixel 100 is the middle
        // and pixels 0 and 200 are the edges on both axes.
        cGraphics::s_viewport = sViewport{0, 0, 200, 200, 0.0f, 1.0f};
    }
};

using CameraTest = DeviceFixture;

TEST_F(CameraTest, PickRaysThroughAPerspectiveCamera) {
    cCamera camera;
    camera.SetPerspective(kPi / 2, 1.0f, 1.0f, 101.0f);
    camera.SetTransform(cMatrix());
    struct sCase {
        float point[3];
        cVector3d origin, direction;
    };
    // The viewport is 200 x 200: its centre looks down +z; its top-right corner at 45 degrees both ways.
    const sCase cases[] = {{{100, 100, 0}, {0, 0, 1}, {0, 0, 100}},
                           {{200, 0, 0}, {1, 1, 1}, {100, 100, 100}},
                           {{0, 200, 0}, {-1, -1, 1}, {-100, -100, 100}}};
    for (const sCase& c : cases) {
        float ray[6];
        camera.GetPickRay(ray, c.point, cMatrix());
        EXPECT_TRUE(Vec3Near(cVector3d(ray[0], ray[1], ray[2]), c.origin.x, c.origin.y, c.origin.z, 1e-3f));
        EXPECT_TRUE(
            Vec3Near(cVector3d(ray[3], ray[4], ray[5]), c.direction.x, c.direction.y, c.direction.z, 1e-2f));
    }
    // A camera moved to x = 5 starts its rays there; the projection set afterwards keeps that view.
    cMatrix world;
    world.Translation(cVector3d(5, 0, 0));
    camera.SetTransform(world);
    camera.SetPerspective(kPi / 2, 1.0f, 1.0f, 101.0f);
    float ray[6];
    const float centre[3] = {100, 100, 0};
    camera.GetPickRay(ray, centre, cMatrix());
    // x is the camera's own position and z = 1 is the near plane in front of it.
    EXPECT_TRUE(Vec3Near(cVector3d(ray[0], ray[1], ray[2]), 5, 0, 1, 1e-3f));
}

TEST_F(CameraTest, FrustumFollowsViewAndProjection) {
    cCamera camera;
    camera.SetPerspective(kPi / 2, 1.0f, 1.0f, 101.0f);
    camera.SetTransform(cMatrix());
    // Held by reference across the later SetTransform, so the checks at the end also prove that
    // the camera updates this same frustum in place.
    const cFrustum& f = camera.GetFrustum();
    EXPECT_TRUE(f.Contains(cVector3d(0, 0, 50)));
    // With a 90 degree field of view the half-width equals the depth: at z = 50 an offset of 40 is
    // inside and 60 is outside.
    EXPECT_TRUE(f.Contains(cVector3d(40, -40, 50)));
    EXPECT_FALSE(f.Contains(cVector3d(60, 0, 50)));
    EXPECT_FALSE(f.Contains(cVector3d(0, 0, 0.5f)));
    EXPECT_FALSE(f.Contains(cVector3d(0, 0, 102)));
    cMatrix world;
    world.Translation(cVector3d(0, 0, -50));
    camera.SetTransform(world);
    // From z = -50 the visible range runs from -49 to 51, so 40 is now inside and 60 is past the
    // far plane.
    EXPECT_TRUE(f.Contains(cVector3d(0, 0, 40)));
    EXPECT_FALSE(f.Contains(cVector3d(0, 0, 60)));
}

TEST_F(CameraTest, ApplyMakesTheCameraCurrent) {
    cCamera camera;
    camera.SetOrtho(0, 0, 1024, 768, 1, 2000);
    EXPECT_NEAR(camera.GetProjection().m[0][0], 2.0f / 1024, 1e-7f);
    EXPECT_NEAR(camera.GetProjection().m[1][1], 2.0f / 768, 1e-7f);
    // The translation sits in the last row: x = 0 maps to -1 and x = 1024 to 1024 * 2 / 1024 - 1 =
    // 1.
    EXPECT_NEAR(camera.GetProjection().m[3][0], -1.0f, 1e-6f);
    EXPECT_NEAR(camera.GetProjection().m[3][1], -1.0f, 1e-6f);
    cMatrix world;
    world.Translation(cVector3d(0, 0, -1000));
    camera.SetTransform(world);
    const float box[6] = {10, 20, 0, 110, 220, 1};
    camera.SetClipRect(true, box);
    camera.SetDepth(false);
    cMatrix objectWorld;
    objectWorld.Translation(cVector3d(3, 4, 5));
    // Set before Apply, which must combine the world matrix already in place with the new view and
    // projection.
    cGraphics::SetWorldTransform(objectWorld);

    camera.Apply();
    EXPECT_EQ(graphics->m_currentCamera, &camera);
    EXPECT_EQ(cGraphics::s_view, camera.GetView());
    EXPECT_EQ(cGraphics::s_projection, camera.GetProjection());
    EXPECT_EQ(cGraphics::s_viewProjection, camera.GetView() * camera.GetProjection());
    EXPECT_EQ(cGraphics::s_worldViewProjection, objectWorld * cGraphics::s_viewProjection);
    // A live reference: the checks after the second Apply read the new state through it.
    const sGpuState& s = cGraphics::s_device->GetState();
    EXPECT_EQ(s.view, ToGpuMatrix(camera.GetView()));
    EXPECT_EQ(s.projection, ToGpuMatrix(camera.GetProjection()));
    EXPECT_EQ(s.viewport, (sGpuViewport{0, 0, 200, 200, 0.0f, 1.0f}));
    EXPECT_TRUE(graphics->IsClipActive());
    // Four bits, one clip plane for each side of the rectangle.
    EXPECT_EQ(s.render[kRsClipPlaneEnable], 0x0Fu);
    EXPECT_EQ(s.render[kRsDepthEnable], 0u);

    // A camera without a clip rectangle switches off what the previous one left.
    cCamera plain;
    plain.Apply();
    EXPECT_FALSE(graphics->IsClipActive());
    EXPECT_EQ(s.render[kRsClipPlaneEnable], 0u);
    EXPECT_EQ(s.render[kRsDepthEnable], 1u);
    graphics->BeginFrame();
    // BeginFrame forgets the current camera, so one has to be applied again after it to be
    // current.
    EXPECT_EQ(graphics->m_currentCamera, nullptr);
    graphics->EndFrame();
}

using LightTest = DeviceFixture;

TEST_F(LightTest, SlotsAreTakenLowestFirstAndAFifthLightStaysDark) {
    cLight a, b, c, d, e;
    a.Enable();
    b.Enable();
    c.Enable();
    EXPECT_EQ(a.GetSlot(), 0);
    EXPECT_EQ(b.GetSlot(), 1);
    EXPECT_EQ(c.GetSlot(), 2);
    // Frees slot 0 without moving the others: b and c keep 1 and 2, d then takes 0, and a comes
    // back in slot 3.
    a.Disable();
    EXPECT_EQ(cLight::s_enabledCount, 2u);
    EXPECT_FALSE(cGraphics::s_device->GetState().lightEnabled[0]);
    d.Enable();
    EXPECT_EQ(d.GetSlot(), 0);
    EXPECT_EQ(b.GetSlot(), 1);
    EXPECT_EQ(c.GetSlot(), 2);
    EXPECT_EQ(cLight::s_enabledCount, 3u);
    a.Enable();
    EXPECT_EQ(a.GetSlot(), 3);
    e.Enable();
    // With all four slots taken, Enable leaves the slot at -1 and the count at 4.
    EXPECT_EQ(e.GetSlot(), -1);
    EXPECT_EQ(cLight::s_enabledCount, 4u);
    EXPECT_EQ(cLight::s_slots[3], &a);

    // A changed light reaches its slot again without a new slot.
    cGraphics::s_shadersAvailable = true;
    cMatrix at;
    at.Translation(cVector3d(7, 8, 9));
    c.SetTransform(at);
    c.SetDiffuse(sColor(0.25f, 0.5f, 0.75f, 1.0f));
    // Enabling a light that already holds a slot sends its changed record there again. The setters
    // come first so that this call carries the new values.
    c.Enable();
    EXPECT_EQ(c.GetSlot(), 2);
    EXPECT_EQ(cLight::s_enabledCount, 4u);
    EXPECT_EQ(cGraphics::s_device->GetState().lights[2].diffuse.g, 0.5f);
    // The first index is the slot and the second the component, so this is the blue of slot 2.
    EXPECT_EQ(cLight::s_colors[2][2], 0.75f);
    EXPECT_EQ(cLight::s_positions[2][0], 7.0f);
    EXPECT_EQ(cLight::s_positions[2][3], 1.0f);

    e.Disable(); // holds no slot: nothing changes
    EXPECT_EQ(cLight::s_enabledCount, 4u);
}

TEST_F(LightTest, RecordDefaultsTypesAndTransform) {
    {
        // The inner scope makes the destructor run before the slot checks at the end.
        cLight light;
        // Stays bound to the light's own record, so later setter calls show through it.
        const sGpuLight& r = light.GetRecord();
        EXPECT_EQ(r.type, kLightPoint);
        EXPECT_EQ(r.diffuse.a, 1.0f);
        EXPECT_EQ(r.range, 1000.0f);
        EXPECT_EQ(r.attenuation0, 1.0f);
        EXPECT_EQ(r.attenuation1, 0.0f);
        // 0 is a point light and 1 a spot; other numbers, even negative ones, fall back to
        // directional.
        const std::pair<int, uint32_t> types[] = {{0, kLightPoint},
                                                  {1, kLightSpot},
                                                  {2, kLightDirectional},
                                                  {7, kLightDirectional},
                                                  {-1, kLightDirectional}};
        for (const auto& t : types) {
            light.SetType(t.first);
            EXPECT_EQ(light.GetRecord().type, t.second) << t.first;
        }
        cMatrix m;
        m.RotationX(kPi / 2);
        m.SetTranslation(cVector3d(1, 2, 3));
        light.SetTransform(m);
        EXPECT_EQ(r.position[2], 3.0f);
        // The direction is the matrix's z axis: a quarter turn about x takes (0, 0, 1) to (0, -1,
        // 0).
        EXPECT_NEAR(r.direction[1], -1.0f, 1e-6f);
        light.Enable();
        EXPECT_EQ(cLight::s_enabledCount, 1u);
    }
    // Destroying a lit light gives its slot back.
    EXPECT_EQ(cLight::s_enabledCount, 0u);
    EXPECT_EQ(cLight::s_slots[0], nullptr);
    EXPECT_FALSE(cGraphics::s_device->GetState().lightEnabled[0]);
}

using StencilBufferTest = DeviceFixture;

TEST_F(StencilBufferTest, KeepsItsSizeAcrossResetsAndClearsDepthOnly) {
    cStencilBuffer stencil;
    // The constructor enters the buffer in the device-object list, through which a reset reaches
    // it.
    EXPECT_TRUE(IsDeviceObjectListed(&stencil));
    ASSERT_NE(stencil.GetSurface(), nullptr);
    EXPECT_EQ(stencil.GetSurface()->GetWidth(), 1024u);
    sVideoMode mode = graphics->GetRequestedMode();
    mode.width = 1280;
    mode.height = 1024;
    ASSERT_TRUE(graphics->ResetDevice(mode));
    // Fetched again after the reset instead of keeping the earlier pointer, since the surface may
    // have been replaced.
    ASSERT_NE(stencil.GetSurface(), nullptr);
    EXPECT_EQ(stencil.GetSurface()->GetWidth(), 1024u); // the size of construction time
    // The device's main depth buffer follows the new mode, unlike the separate one above.
    EXPECT_EQ(cGraphics::s_depthStencil->GetWidth(), 1280u);

    // Drops the calls recorded by set-up and the reset, so the single record counted below can
    // only come from Clear.
    hl::ClearGpuRecords();
    cStencilBuffer::Clear();
    ASSERT_EQ(hl::GetGpuRecords().size(), 1u);
    // An exact match on the flags: a colour or stencil bit added to the clear would fail here.
    // Depth is cleared to 1, the far end of the viewport's range.
    EXPECT_EQ(hl::GetGpuRecords()[0].args[0], kClearDepth);
    EXPECT_EQ(hl::GetGpuRecords()[0].z, 1.0f);
    EXPECT_TRUE(cGraphics::s_device->TakeMisuseReports().empty());
}

} // namespace
