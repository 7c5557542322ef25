// Real pixels of the bundled screens drawn by the engine itself: each screen's scene built into a window by
// the scene's own object types (text objects lay their texts out with the fonts of game_config; the other
// widgets show what their types draw as those types arrive), brought in by its clips, and drawn through the
// scene camera, set up as the game sets it up, onto the offscreen OpenGL context. The pictures are left in
// the test output folder; each must show more than a few colours and no pure magenta (a missing texture).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/gpu.h"
#include "source/bounding_box.h"
#include "source/directx/graphics.h"
#include "source/directx/graphics_resources.h"
#include "source/directx/graphics_text.h"
#include "source/scene/camera_object.h"
#include "source/scene/game_object_manager.h"
#include "source/scene/scene_resource.h"
#include "source/singleton.h"
#include "source/windows/game_window.h"
#include "tests/content/content_fixture.h"
#include "tests/support/test_pictures.h"

namespace {

using namespace platform;

constexpr uint32_t kWidth = 1024, kHeight = 768;
constexpr float kFrame = 1.0f / 30.0f;

const char* const kScreens[] = {"game_loading", "mainmenu",     "mb_yn",        "edit_box",   "options",
                                "profile_menu", "credits",      "document_welcome", "global_panel", "map",
                                "research_lab", "level_done",   "interface",    "location1",  "ispy_beach",
                                "cards_shells"};

class ContentScenePixels : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        cGpuDevice* device = CreateOffscreenGpuDevice(kWidth, kHeight, &error);
        ASSERT_NE(device, nullptr) << error;
        graphics = cGraphics::Create();
        ASSERT_TRUE(graphics->AttachDevice(device));
        graphics->InitShaders(0x200, 0x200);
        // The scene manager brings the scene description type and the object factory before the mount.
        manager = cGameObjectManager::Create();
        content_test::Mount(content_test::ContentFolder());
        std::map<std::string, std::string> cursors;
        config = content_test::LoadGameConfig(fonts, cursors);
        ASSERT_NE(config, nullptr);
        for (const auto& font : fonts) {
            cFontResource* resource = FindResource<cFontResource>(font.second);
            EXPECT_EQ(cGraphicsText::Instance()->SetFont(font.first, resource), font.first) << font.second;
            ReleaseResource(resource);
        }
        manager->Update(0.0f);
        // The interface screen seen from in front of the origin, as the game's start sets its camera up.
        cCamera& camera = manager->GetCamera()->camera;
        camera.SetOrtho(0.0f, 0.0f, float(kWidth), float(kHeight), 1.0f, 2000.0f);
        cMatrix eye;
        eye.Translation(cVector3d(0.0f, 0.0f, -1800.0f));
        eye.LookAt(cVector3d(0.0f, 0.0f, 0.0f));
        camera.SetTransform(eye);
    }
    void TearDown() override {
        if (manager)
            DeleteSceneObjects(*manager);
        ReleaseResource(config);
        SingletoneBase::DestroyAll();
    }

    // The screen's window, shown and run until its clips have brought it in (at most ten seconds).
    cGameWindow* BringIn(const std::string& scene) {
        cResourceRef<cSceneResource> description(scene);
        EXPECT_TRUE(description) << scene;
        cGameWindow* window = new cGameWindow(scene, nullptr, true);
        window->CreateChildren(description ? description->GetRoot() : nullptr);
        window->Show();
        for (int frame = 0; frame < 300 && window->GetState() != cGameWindow::kWorking; ++frame)
            manager->Update(kFrame);
        EXPECT_EQ(window->GetState(), cGameWindow::kWorking) << scene << " never came in";
        return window;
    }

    std::vector<uint32_t> Frame(const std::string& name) {
        manager->Update(kFrame);
        graphics->BeginFrame();
        manager->Render();
        std::vector<uint32_t> pixels;
        cGpuTexture* back = cGraphics::s_device->GetBackBuffer();
        EXPECT_TRUE(cGraphics::s_device->ReadPixels(back, pixels));
        back->Release();
        graphics->EndFrame();
        EXPECT_FALSE(SaveTestPicture("scene_" + name, kWidth, kHeight, pixels).empty());
        return pixels;
    }

    cGraphics* graphics = nullptr;
    cGameObjectManager* manager = nullptr;
    cXmlResource* config = nullptr;
    std::map<int, std::string> fonts;
};

// Whether two pixels differ by more than a level or two in a channel.
bool Far(uint32_t a, uint32_t b) {
    for (int shift = 0; shift < 24; shift += 8)
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 8)
            return true;
    return false;
}

// The pixels of a rectangle around the box's own centre (interface units, y up), half its size each way
// scaled by `share`.
std::vector<uint32_t> Inside(const std::vector<uint32_t>& pixels, const cBoundingBox& box, float share) {
    const float centreX = (box.min.x + box.max.x) * 0.5f, centreY = (box.min.y + box.max.y) * 0.5f;
    const float halfWidth = (box.max.x - box.min.x) * 0.5f * share;
    const float halfHeight = (box.max.y - box.min.y) * 0.5f * share;
    std::vector<uint32_t> out;
    const int top = std::max(0, int(float(kHeight) - (centreY + halfHeight)));
    const int bottom = std::min(int(kHeight), int(float(kHeight) - (centreY - halfHeight)));
    const int left = std::max(0, int(centreX - halfWidth)), right = std::min(int(kWidth), int(centreX + halfWidth));
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            out.push_back(pixels[size_t(y) * kWidth + size_t(x)]);
    return out;
}

TEST_F(ContentScenePixels, EveryScreenDrawsThroughTheScene) {
    for (const char* screen : kScreens) {
        SCOPED_TRACE(screen);
        cGameWindow* window = BringIn(screen);
        std::vector<uint32_t> pixels = Frame(screen);
        ASSERT_EQ(pixels.size(), size_t(kWidth) * kHeight);
        content_test::ExpectAScreen(pixels);
        if (std::string(screen) == "profile_menu") {
            // An entry's dark text colour is its text's: every player's picture keeps its bright colours.
            cGameObject* logo = window->node->FindChildByPath("window_users/user_text_0/logo");
            ASSERT_NE(logo, nullptr);
            const std::vector<uint32_t> picture = Inside(pixels, logo->transform.GetWorldBounds(), 0.5f);
            ASSERT_FALSE(picture.empty());
            uint64_t brightest = 0;
            for (uint32_t pixel : picture)
                brightest += std::max({(pixel >> 16) & 0xFFu, (pixel >> 8) & 0xFFu, pixel & 0xFFu});
            EXPECT_GT(brightest / picture.size(), 150u) << "the player's picture is darkened";
        }
        delete window;
    }
}

TEST_F(ContentScenePixels, ABoxOverAnotherHidesItAndShadesItToo) {
    // The boxes that open over other boxes: the name question over the player list (creating a player),
    // the options over the pause window, the Yes/No question over the options. Each must show whole, as
    // it does alone, and its shade must darken what lies below it.
    const struct {
        const char* below;
        const char* above;
        const char* panel;
    } cases[] = {
        {"profile_menu", "edit_box", "window_profile_small_q"},
        {"in_game_options", "options", "window_options"},
        {"options", "mb_yn", "window_profile_small"},
    };
    auto brightness = [](uint32_t pixel) {
        return (pixel & 0xFF) + ((pixel >> 8) & 0xFF) + ((pixel >> 16) & 0xFF);
    };
    // The main menu behind them all, so that a shade has something to darken.
    cGameWindow* menu = BringIn("mainmenu");
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.above) + " over " + c.below);
        cGameWindow* below = BringIn(c.below);
        const std::vector<uint32_t> belowAlone = Frame(std::string(c.below) + "_alone");
        cGameWindow* above = BringIn(c.above);
        const std::vector<uint32_t> stacked = Frame(std::string(c.above) + "_over_" + c.below);
        delete below;
        const std::vector<uint32_t> aboveAlone = Frame(std::string(c.above) + "_alone");
        cGameObject* panel = above->node->FindChild(c.panel);
        ASSERT_NE(panel, nullptr);
        const cBoundingBox box = panel->transform.GetWorldBounds();
        ASSERT_GT(box.max.x - box.min.x, 100.0f);
        ASSERT_LT(box.max.x - box.min.x, float(kWidth));
        ASSERT_LT(box.max.y - box.min.y, float(kHeight));

        // The panel is opaque: within it nothing of the box below may show (the panel's rim lets a trace
        // through, a level or two).
        const std::vector<uint32_t> inside = Inside(stacked, box, 0.9f);
        const std::vector<uint32_t> insideAlone = Inside(aboveAlone, box, 0.9f);
        size_t different = 0;
        for (size_t i = 0; i < inside.size(); ++i)
            different += Far(inside[i], insideAlone[i]);
        EXPECT_EQ(different, 0u) << "pixels of the box below show through";

        // Around the box what lies below is darker than alone.
        const float halfWidth = (box.max.x - box.min.x) * 0.5f, halfHeight = (box.max.y - box.min.y) * 0.5f;
        uint64_t before = 0, after = 0;
        for (size_t y = 0; y < kHeight; ++y) {
            for (size_t x = 0; x < kWidth; ++x) {
                if (std::abs(float(x) - kWidth / 2.0f) < halfWidth + 4 &&
                    std::abs(float(y) - kHeight / 2.0f) < halfHeight + 4)
                    continue;
                before += brightness(belowAlone[y * kWidth + x]);
                after += brightness(stacked[y * kWidth + x]);
            }
        }
        EXPECT_LT(double(after), double(before) * 0.8) << "the upper box's shade darkens the one below";
        delete above;
    }
    delete menu;
}

TEST_F(ContentScenePixels, AWindowShownLaterIsDrawnOverEveryWindowShownBefore) {
    // The menus' windows and boxes open in any order the player opens them, whatever depth each scene puts
    // its window at: every pair in both orders over the main menu, the later one whole over the earlier.
    const struct {
        const char* scene;
        const char* panel;
    } windows[] = {{"profile_menu", "window_users"},      {"options", "window_options"},
                   {"edit_box", "window_profile_small_q"}, {"mb_yn", "window_profile_small"},
                   {"mb_ok", "window_profile_small"},      {"document_welcome", "back"}};
    cGameWindow* menu = BringIn("mainmenu");
    for (const auto& below : windows) {
        for (const auto& above : windows) {
            if (&below == &above)
                continue;
            const std::string name = std::string(above.scene) + "_after_" + below.scene;
            SCOPED_TRACE(name);
            cGameWindow* first = BringIn(below.scene);
            cGameWindow* second = BringIn(above.scene);
            const std::vector<uint32_t> stacked = Frame(name);
            delete first;
            const std::vector<uint32_t> alone = Frame(std::string(above.scene) + "_alone_over_menu");
            cGameObject* panel = second->node->FindChild(above.panel);
            ASSERT_NE(panel, nullptr);
            const cBoundingBox box = panel->transform.GetWorldBounds();
            ASSERT_GT(box.max.x - box.min.x, 100.0f);
            const std::vector<uint32_t> inside = Inside(stacked, box, 0.9f);
            const std::vector<uint32_t> insideAlone = Inside(alone, box, 0.9f);
            ASSERT_EQ(inside.size(), insideAlone.size());
            size_t different = 0;
            for (size_t i = 0; i < inside.size(); ++i)
                different += Far(inside[i], insideAlone[i]);
            // A box's rim, antialiased, may let a trace through where two boxes' rims meet.
            EXPECT_LE(different, inside.size() / 2000)
                << "of " << inside.size() << " pixels of the later window, the earlier one hides some";
            delete second;
        }
    }
    delete menu;
}

} // namespace
