// The camera object: projection rules from its properties (perspective on the screen's shape, ortho as a
// copy of the scene camera, degenerate values keeping the last good projection), the offset text, the
// placement at creation and while a motion plays, and the pick ray through the mouse cursor.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "source/directx/graphics.h"
#include "source/scene/camera_object.h"
#include "source/scene/game_object_manager.h"
#include "source/scene/motion_player.h"
#include "tests/support/headless_scene.h"
#include "tests/support/math_expect.h"
#include "tests/support/scene_content.h"
#include "tests/support/scripted_input.h"

namespace {

// Drives a camera object by writing text properties, then compares the matrices, pick ray and
// child order that result. Setting a property does not finish the job: the projection is rebuilt
// in Update, so tests call Update before reading it. PreInput then uses the finished projection to
// leave a pick ray in the scene manager. Most tests share the fixture's headless scene, screen and
// declared content, while the last one runs with no graphics at all and checks that none appear.
// Log text is captured around the calls expected to complain.
struct sProperty {
    const char* name;
    const char* value;
};

// Builds the expected matrix through the same matrix routine, so tests can compare exactly. A
// rejected input is recorded as a failure here, but the matrix is still returned.
cMatrix Perspective(float fov, float aspect, float zNear, float zFar) {
    cMatrix m;
    EXPECT_TRUE(m.PerspectiveFovLH(fov, aspect, zNear, zFar));
    return m;
}

// Rejects infinities as well as NaN, both of which a degenerate projection could spread into other
// matrices.
bool AllFinite(const cMatrix& m) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (!std::isfinite(m.m[r][c]))
                return false;
    return true;
}

class CameraObjectTest : public cHeadlessSceneTest {
protected:
    // The scene goes first and the content after it, so objects built from declared scenes and
    // motions do not outlast them.
    void TearDown() override {
        cHeadlessSceneTest::TearDown();
        content.Clear();
    }
    // Hangs the camera under the scene root and applies the properties in list order. The
    // projection is not rebuilt yet; the caller must run Update. A test may delete the camera
    // itself or leave it to the scene.
    cCameraObject* MakeCamera(const std::vector<sProperty>& properties) {
        cCameraObject* camera = new cCameraObject("lens", manager->GetRoot());
        for (const sProperty& p : properties)
            camera->properties.SetProperty(p.name, p.value);
        return camera;
    }
    test::cSceneContent content;
};

TEST_F(CameraObjectTest, ProjectionFollowsTheScreenShapeOrCopiesTheSceneCamera) {
    const uint32_t* screen = graphics->GetScreenRect();
    ASSERT_EQ(screen[2], 1024u);
    ASSERT_EQ(screen[3], 768u);
    const float aspect = 1024.0f / 768.0f;
    // A reference, not a copy: the ortho rows below read this camera's projection while the table
    // is being built, so it must be set up before the table.
    cCamera& sceneCamera = manager->GetCamera()->camera;
    sceneCamera.SetOrtho(0, 0, 1024, 768, 1, 2000);
    const float clip[6] = {1, 2, 3, 4, 5, 6};
    sceneCamera.SetClipRect(true, clip);

    // Rows that omit a value show the defaults: a field of view of 1.5707964 (90 degrees), near 1
    // and far 1000. The aspect rows use 3 and 0.1, far from the screen's 1024 / 768 = 1.333, so
    // using the property would give a different matrix.
    struct sCase {
        const char* what;
        std::vector<sProperty> properties;
        cMatrix expected;
    } cases[] = {
        {"nothing set keeps the fresh camera's projection", {}, cMatrix()},
        {"fov alone", {{"fov", "0.5"}}, Perspective(0.5f, aspect, 1.0f, 1000.0f)},
        {"aspect is taken but never used", {{"aspect", "3"}}, Perspective(1.5707964f, aspect, 1.0f, 1000.0f)},
        {"every value",
         {{"fov", "0.75"}, {"znear", "2"}, {"zfar", "50"}, {"aspect", "0.1"}},
         Perspective(0.75f, aspect, 2.0f, 50.0f)},
        {"ortho true", {{"fov", "0.5"}, {"ortho", "true"}}, sceneCamera.GetProjection()},
        {"ortho 1", {{"ortho", "1"}}, sceneCamera.GetProjection()},
        {"ortho other text is false", {{"ortho", "yes"}}, Perspective(1.5707964f, aspect, 1.0f, 1000.0f)},
    };
    // Each row gets a new camera, so no projection carries over from the row before.
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.what);
        cCameraObject* camera = MakeCamera(c.properties);
        camera->Update(0.0f);
        EXPECT_EQ(camera->camera.GetProjection(), c.expected);
        EXPECT_FALSE(camera->projectionStale);
        delete camera;
    }

    // Ortho copies the clip rectangle too; the view then comes from the object's own placement.
    cCameraObject* ortho = MakeCamera({{"ortho", "true"}, {"offset", "1 0 0 0 1 0 0 0 1 10 20 30"}});
    ortho->Update(0.0f);
    EXPECT_TRUE(ortho->camera.IsClipEnabled());
    // The six clip numbers are the minimum followed by the maximum, so the maximum is 4, 5, 6. A
    // plain copy allows a tolerance of 0.
    EXPECT_VEC3_NEAR(ortho->camera.GetClipRect().max, 4, 5, 6, 0);
    // The view is the inverse of the placement: an eye at 10, 20, 30 gives a translation of -10,
    // -20, -30.
    EXPECT_VEC3_NEAR(ortho->camera.GetView().GetTranslation(), -10, -20, -30, 1e-5f);
    // Reading the projection values back gives nothing: they have no getter.
    EXPECT_EQ(ortho->properties.GetProperty("fov"), "");
}

TEST_F(CameraObjectTest, ValuesWithoutAProjectionKeepTheLastGoodOneAndSayWhy) {
    cCameraObject* camera = MakeCamera({{"fov", "0.5"}, {"znear", "1"}, {"zfar", "100"}});
    camera->Update(0.0f);
    // Taken by value, so the failing updates below cannot change what they are compared with.
    const cMatrix good = camera->camera.GetProjection();
    const std::vector<std::vector<sProperty>> bad = {
        {{"fov", "0"}},
        {{"fov", "not a number"}},
        {{"fov", "0.5"}, {"znear", "7"}, {"zfar", "7"}},
    };
    // The rows run on one camera, since the point is that its earlier projection survives. Equal
    // near and far planes, 7 and 7, leave no depth range to divide by.
    for (const std::vector<sProperty>& properties : bad) {
        SCOPED_TRACE(properties.back().name + std::string("=") + properties.back().value);
        for (const sProperty& p : properties)
            camera->properties.SetProperty(p.name, p.value);
        // Capture starts after the properties are set, so the message has to come from the rebuild
        // in Update.
        testing::internal::CaptureStderr();
        camera->Update(0.0f);
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_NE(log.find("Camera lens: no projection"), std::string::npos) << log;
        EXPECT_EQ(camera->camera.GetProjection(), good);
        EXPECT_TRUE(AllFinite(camera->camera.GetView()));
        // Puts the planes back for the next row. The field of view stays as the row left it; the
        // last row leaves a usable 0.5.
        camera->properties.SetProperty("zfar", "100");
        camera->properties.SetProperty("znear", "1");
    }
    // An empty screen has no shape to project on.
    const uint32_t none[4] = {0, 0, 0, 0};
    graphics->SetScreenRect(none);
    // A valid value that differs from the current 0.5 makes the projection stale again, leaving
    // the empty screen as the only reason to fail.
    camera->properties.SetProperty("fov", "0.6");
    testing::internal::CaptureStderr();
    camera->Update(0.0f);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("no projection"), std::string::npos);
    EXPECT_EQ(camera->camera.GetProjection(), good);

    // The pick ray through such a camera stays a number.
    test::cScriptedInput input;
    ASSERT_TRUE(input.ok);
    input.Cursor(100, 100);
    camera->PreInput();
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(std::isfinite(manager->pickRayOrigin[i]));
        EXPECT_TRUE(std::isfinite(manager->pickRayDirection[i]));
    }
}

TEST_F(CameraObjectTest, OffsetTextReadsTwelveNumbersAndKeepsWhatItDoesNotRead) {
    cCameraObject* camera = MakeCamera({});
    EXPECT_EQ(
        camera->properties.GetProperty("offset"),
        "1.000000 0.000000 0.000000 0.000000 1.000000 0.000000 0.000000 0.000000 1.000000 0.000000 0.000000 "
        "0.000000");
    camera->properties.SetProperty("offset", "2 0 0 0 3 0 0 0 4 5 6 7");
    // The text holds three numbers for each of four rows. The fourth column is not in it and
    // becomes 0, 0, 0, 1, so 5 6 7 lands in the translation row.
    EXPECT_EQ(camera->offset, cMatrix(2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 5, 6, 7, 1));
    // Fewer numbers: the rest keep their values, the fourth column is forced all the same.
    camera->offset.m[0][3] = 9.0f;
    camera->properties.SetProperty("offset", "8 9");
    // Only the first two numbers changed, to 8 and 9, and the 9 planted in the fourth column is
    // back to 0.
    EXPECT_EQ(camera->offset, cMatrix(8, 9, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 5, 6, 7, 1));
    EXPECT_EQ(
        camera->properties.GetProperty("offset"),
        "8.000000 9.000000 0.000000 0.000000 3.000000 0.000000 0.000000 0.000000 4.000000 5.000000 6.000000 "
        "7.000000");
}

TEST_F(CameraObjectTest, CreationPlacesTheCameraFirstAmongItsSiblingsAndRefreshesOnlyItsOwnSubtree) {
    content.DeclareScene("view",
                         "<object name=\"a\" local=\"1 0 0 0 1 0 0 0 1 1 0 0\"><object name=\"inner\" "
                         "local=\"1 0 0 0 1 0 0 0 1 0 2 0\"/></object><object name=\"b\"/>"
                         "<camera name=\"eye\" offset=\"1 0 0 0 1 0 0 0 1 0 0 -5\" "
                         "local=\"1 0 0 0 1 0 0 0 1 3 0 0\"/>");
    // A live object whose world matrix is stale: building a detached screen must not touch the live tree.
    cGameObject* live = new cGameObject("live", manager->GetRoot());
    // Cleans the live object's world matrix first, so that the SetLocal after it is what marks it
    // dirty. A refresh reaching the live tree would clear that mark and move the world translation
    // to 9, 9, 9.
    manager->Update(0.0f);
    live->transform.SetLocal(cMatrix().Translation(cVector3d(9, 9, 9)));

    cResourceRef<cSceneResource> scene("view");
    ASSERT_TRUE(scene);
    // With no parent, the screen is outside the tree that the manager updates.
    cGameObject* screen = new cGameObject("screen", nullptr);
    ASSERT_TRUE(screen->CreateChildren(scene->GetRoot()));
    std::vector<std::string> order;
    for (cGameObject* child : screen->GetChildren())
        order.push_back(child->name);
    // The scene text declares the camera last, yet it comes out first; the others keep their
    // order.
    EXPECT_EQ(order, (std::vector<std::string>{"eye", "a", "b"}));
    EXPECT_EQ(live->transform.worldDirty, 1) << "the live tree was refreshed from the loading side";
    EXPECT_VEC3_NEAR(live->transform.world.GetTranslation(), 0, 0, 0, 0);
    cGameObject* inner = screen->node->FindChildByPath("a/inner");
    ASSERT_NE(inner, nullptr);
    // No Update has run on this tree, so creation itself refreshed it: 1, 0, 0 from the parent
    // plus 0, 2, 0 of its own gives 1, 2, 0.
    EXPECT_EQ(inner->transform.worldDirty, 0);
    EXPECT_VEC3_NEAR(inner->transform.world.GetTranslation(), 1, 2, 0, 0);
    // Placement: offset first, then the local matrix.
    auto* eye = static_cast<cCameraObject*>(screen->node->FindChild("eye"));
    // The offset's 0, 0, -5 and the local 3, 0, 0 put the eye at 3, 0, -5, and the view negates
    // that.
    EXPECT_VEC3_NEAR(eye->camera.GetView().GetTranslation(), -3, 0, 5, 1e-5f);

    // A sibling added later stays behind it, and a camera added later is not moved to the front.
    new cGameObject("later", screen);
    new cCameraObject("late_eye", screen);
    EXPECT_EQ(screen->GetChildren().front()->name, "eye");
    EXPECT_EQ(screen->GetChildren().back()->name, "late_eye");
    // No parent owns the detached screen, so the test has to delete it.
    delete screen;
}

TEST_F(CameraObjectTest, AMovingCameraFollowsItsMotionAndAStillOneIsNotRecomputed) {
    // Ten units along x over keys 0 to 10, played as a one-second clip: each 0.25 s step moves the
    // camera 2.5 units, and the view shows the negative.
    test::sMotionKeys keys;
    keys.times = {0, 10};
    keys.positions = {{0, 0, 0, 0}, {10, 0, 0, 0}};
    content.AddMotion("pan", test::MotionBytes(keys));
    cCameraObject* camera = MakeCamera({});
    camera->motions->SetMotion("pan");
    ASSERT_NE(camera->motions->player, nullptr);
    sMotionClip clip;
    clip.name = "go";
    clip.last = 10;
    clip.length = 1.0f;
    camera->motions->player->AddClips({clip});
    camera->motions->PlayMotion("go");
    const float expected[] = {-2.5f, -5.0f, -7.5f, -10.0f};
    for (float x : expected) {
        manager->Update(0.25f);
        EXPECT_NEAR(camera->camera.GetView().GetTranslation().x, x, 1e-4f);
    }
    // Stopped: a change of the local matrix alone does not move the view.
    ASSERT_FALSE(camera->motions->IsPlayerPlaying());
    camera->transform.SetLocal(cMatrix().Translation(cVector3d(50, 0, 0)));
    manager->Update(0.25f);
    EXPECT_NEAR(camera->camera.GetView().GetTranslation().x, -10.0f, 1e-4f);
}

TEST_F(CameraObjectTest, PickRayRunsThroughTheCursorFromTheNearPlane) {
    test::cScriptedInput input;
    ASSERT_TRUE(input.ok);
    cCameraObject* camera = MakeCamera({{"fov", "1.5707964"}, {"znear", "2"}, {"zfar", "100"}});
    // Builds the projection with these planes; the pick ray below depends on it.
    camera->Update(0.0f);
    const sViewport& v = cGraphics::s_viewport;
    ASSERT_GT(v.width, 0u);
    input.Cursor(static_cast<int>(v.x + v.width / 2), static_cast<int>(v.y + v.height / 2));
    camera->PreInput();
    // The ray starts on the near plane, at z = 2. The small tolerance allows for the cursor
    // sitting on a whole pixel rather than the exact centre.
    EXPECT_VEC3_NEAR(
        cVector3d(manager->pickRayOrigin[0], manager->pickRayOrigin[1], manager->pickRayOrigin[2]), 0, 0, 2,
        0.02f);
    EXPECT_NEAR(manager->pickRayDirection[0], 0.0f, 0.5f);
    EXPECT_NEAR(manager->pickRayDirection[1], 0.0f, 0.5f);
    // The direction is not normalised: it reaches from the near plane to the far one, 100 - 2 =
    // 98.
    EXPECT_NEAR(manager->pickRayDirection[2], 98.0f, 0.01f);
    // Left of the centre the ray leans towards -x, above it towards +y (screen y runs down).
    input.Cursor(static_cast<int>(v.x), static_cast<int>(v.y));
    camera->PreInput();
    EXPECT_LT(manager->pickRayDirection[0], -50.0f);
    // At 90 degrees the half height equals the depth, so a ray at the top edge climbs about 98 on
    // its way to the far plane, well past 50.
    EXPECT_GT(manager->pickRayDirection[1], 50.0f);
}

// Before the graphics exist (a screen built early, a tool) a camera reads no screen and makes no graphics.
TEST(CameraObjectWithoutGraphics, RebuildingTheProjectionMakesNoGraphics) {
    // The test means something only if no graphics exist beforehand, so a leftover instance stops
    // it here.
    ASSERT_EQ(cGraphics::Peek(), nullptr);
    {
        // Lives in an inner block so that its destructor has also run before the graphics are
        // looked for again.
        cCameraObject camera("eye", nullptr);
        testing::internal::CaptureStderr();
        camera.properties.SetProperty("fov", "1");
        camera.Update(0.0f);
        const std::string log = testing::internal::GetCapturedStderr();
        // With no graphics to ask, the screen counts as 0x0, and the rebuild fails with a message
        // instead of creating them.
        EXPECT_NE(log.find("on a 0x0 screen"), std::string::npos) << log;
    }
    EXPECT_EQ(cGraphics::Peek(), nullptr);
    SingletoneBase::DestroyAll();
}

} // namespace
