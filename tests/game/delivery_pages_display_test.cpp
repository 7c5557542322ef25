// labels: display
// A player buys materials and hires workers on the game panel, for real: the bundled panel scene built into
// a real window on the X display with the game's object types, the material page shown as its page button
// shows it, and xdotool's clicks on a material button and then, with the worker page shown, on a worker
// button. The delivery goes on counting while its page is hidden; both end by themselves and bring what
// they sold, played through SDL's disk audio driver. Screenshots of each step are left in the test output
// folder.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

#include "game/game_level.h"
#include "game/game_state.h"
#include "game/help_building.h"
#include "game/run_game.h"
#include "platform/audio.h"
#include "platform/clock.h"
#include "platform/platform.h"
#include "source/config.h"
#include "source/directx/graphics.h"
#include "source/directx/graphics_resources.h"
#include "source/directx/graphics_text.h"
#include "source/dsound/sound_manager.h"
#include "source/input_manager.h"
#include "source/profile_manager.h"
#include "source/scene/camera_object.h"
#include "source/scene/game_object_manager.h"
#include "source/scene/scene_resource.h"
#include "source/script/script_interface.h"
#include "source/script/script_server.h"
#include "source/singleton.h"
#include "source/windows/game_hud.h"
#include "source/windows/game_window.h"
#include "source/windows/material_page.h"
#include "source/windows/worker_page.h"
#include "tests/content/content_fixture.h"
#include "tests/support/screenshot.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_pictures.h"
#include "tests/support/test_support.h"
#include "tests/support/message_pump.h"

namespace {

using Clock = std::chrono::steady_clock;

class DeliveryPagesDisplay : public ::testing::Test {
protected:
    // One frame as the game runs it; the page the panel keeps hidden is updated as the panel updates it.
    void Frame() {
        test::PumpMessages();
        cInputManager::Instance()->Update(kStep);
        manager->ProcessInput();
        manager->Update(kStep);
        for (cGameObject* page : {static_cast<cGameObject*>(materials), static_cast<cGameObject*>(workers)})
            if (!page->properties.visible)
                page->Update(kStep);
        cGraphics* graphics = cGraphics::Instance();
        if (cGraphics::IsDeviceOk()) {
            graphics->BeginFrame();
            manager->Render();
            graphics->EndFrame();
        }
        platform::SleepMs(5);
    }
    // Frames until the condition holds (false past the deadline).
    bool FramesUntil(const std::function<bool()>& done,
                     std::chrono::seconds limit = std::chrono::seconds(120)) {
        const Clock::time_point deadline = Clock::now() + limit;
        while (!done()) {
            if (Clock::now() > deadline)
                return false;
            Frame();
        }
        return true;
    }
    // Clicks the interface point (the window shows the 1024 x 768 screen one to one) until the condition
    // holds: the program sees the pointer and the focus some time after xdotool returns.
    bool ClickUntil(float x, float y, const std::function<bool()>& done) {
        std::atomic<bool> stop{false};
        const std::string id = std::to_string(window);
        const std::string at =
            std::to_string(static_cast<int>(x)) + " " + std::to_string(768 - static_cast<int>(y));
        std::atomic<bool> seen{false};
        std::thread clicker([&] {
            for (int attempt = 0; attempt < 12 && !stop && !seen; ++attempt) {
                test::Shell("xdotool windowraise " + id);
                test::Shell("xdotool windowfocus --sync " + id);
                test::Shell("xdotool mousemove --window " + id + " " + at);
                test::Shell("xdotool click 1");
                const Clock::time_point wait = Clock::now() + std::chrono::seconds(10);
                while (!stop && !seen && Clock::now() < wait)
                    platform::SleepMs(20);
            }
        });
        const bool ok = FramesUntil([&] {
            seen = done();
            return seen.load();
        });
        stop = true;
        clicker.join();
        return ok;
    }
    void Photograph(const std::string& step) {
        for (int frame = 0; frame < 5; ++frame)
            Frame();
        sScreenshot shot;
        std::string error;
        ASSERT_TRUE(GrabWindow(display, window, shot, error)) << error;
        EXPECT_GT(DrawnShare(shot), 0.1) << step; // the panel along the bottom
        SaveScreenshot(shot, CurrentTestName() + "_" + step);
    }

    static constexpr float kStep = 0.02f;
    std::string display;
    unsigned long window = 0;
    cGameObjectManager* manager = nullptr;
    cMaterialPage* materials = nullptr;
    cWorkerPage* workers = nullptr;
};

TEST_F(DeliveryPagesDisplay, APlayerBuysMaterialsAndHiresWorkersOnThePanel) {
    const char* shown = test::TestDisplay();
    if (!shown || !*shown)
        GTEST_SKIP() << "no test display";
    if (test::Shell("command -v xdotool").empty())
        GTEST_SKIP() << "xdotool is not installed";
    display = shown;
    setenv("DISPLAY", shown, 1);
    cTempFolder folder;
    const std::string audioFile = folder / "out.raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", audioFile.c_str(), 1);
    platform::SetBackendForTests(platform::eBackend::Sdl);

    cConfig::Create()->SetValue("video.window", "1");
    cConfig::Instance()->SetValue("engine_directory", folder.Path());
    sStartupInfo info;
    ASSERT_TRUE(CreateWindowAndServices(info));
    CreateGameServices(true);
    manager = cGameObjectManager::Instance();
    content_test::Mount(content_test::ContentFolder());
    std::map<int, std::string> fonts;
    std::map<std::string, std::string> cursors;
    cXmlResource* config = content_test::LoadGameConfig(fonts, cursors);
    ASSERT_NE(config, nullptr);
    for (const auto& font : fonts) {
        cFontResource* resource = FindResource<cFontResource>(font.second);
        cGraphicsText::Instance()->SetFont(font.first, resource);
        ReleaseResource(resource);
    }
    cCamera& camera = manager->GetCamera()->camera;
    camera.SetOrtho(0.0f, 0.0f, 1024.0f, 768.0f, 1.0f, 2000.0f);
    cMatrix eye;
    eye.Translation(cVector3d(0.0f, 0.0f, -1800.0f));
    eye.LookAt(cVector3d(0.0f, 0.0f, 0.0f));
    camera.SetTransform(eye);

    cProfileManager* profiles = cProfileManager::Instance();
    ASSERT_TRUE(profiles->CreateProfile(u"tess"));
    ASSERT_TRUE(profiles->SelectProfile(u"tess"));
    cGameState* state = cGameState::GetCurrent();
    ASSERT_NE(state, nullptr);
    state->money = 3000;
    state->materials = 10;
    state->workers = 2;

    {
        // The panel as the game builds it, its first page swapped for the material page as its page button
        // does.
        cResourceRef<cSceneResource> scene("interface");
        ASSERT_TRUE(scene);
        cGameWindow* panel = new cGameWindow("game_panel", manager->GetCamera(), true);
        ASSERT_TRUE(panel->CreateChildren(scene->GetRoot()));
        panel->Show();
        materials = dynamic_cast<cMaterialPage*>(panel->node->FindChild("page_4"));
        workers = dynamic_cast<cWorkerPage*>(panel->node->FindChild("page_5"));
        ASSERT_TRUE(materials && workers);
        ASSERT_EQ(materials->buttons.size(), 4u);
        ASSERT_EQ(workers->buttons.size(), 3u);
        cScriptInterface* script = cScriptServer::Instance()->CreateInterface();
        const std::string offers = "material_config(0, 25, 500, 4.0) worker_config(0, 2, 400, 3.0)";
        ASSERT_TRUE(script->RunChunk(offers.data(), offers.size()));
        cScriptServer::ReleaseInterface(script);
        panel->node->FindChild("page_0")->SetVisible(false);
        materials->SetVisible(true);
        materials->Update(-1.0f);
        workers->Update(-1.0f);
        EXPECT_EQ(materials->buttons[0]->node->FindChild("lot")->properties.GetProperty("text"), "x25");

        const Clock::time_point deadline = Clock::now() + std::chrono::minutes(3);
        std::string error;
        for (int frame = 0; !window && Clock::now() < deadline; ++frame) {
            Frame();
            if (frame % 10 == 0)
                window = FindWindowOf(display, getpid(), "Loading...", error);
        }
        ASSERT_NE(window, 0u) << error << "\n" << DescribeWindows(display);
        Photograph("material_offers");

        // The material button: paid at once, the buttons go and the clocks run.
        const float pageX = 720.0f, pageY = 80.0f;
        ASSERT_TRUE(ClickUntil(pageX - 220.0f, pageY, [&] { return materials->deliverySlot == 0; }));
        EXPECT_EQ(state->money, 2500);
        EXPECT_FALSE(materials->buttons[0]->properties.visible);
        EXPECT_TRUE(materials->clocks[0]->properties.visible);
        Photograph("material_delivery");

        // The worker page comes; the material page goes on counting hidden.
        materials->SetVisible(false);
        workers->SetVisible(true);
        workers->Update(-1.0f);
        ASSERT_TRUE(ClickUntil(pageX - 220.0f, pageY, [&] { return workers->hireSlot == 0; }));
        EXPECT_EQ(state->money, 2100);
        EXPECT_EQ(materials->deliverySlot, 0) << "the delivery still runs";
        Photograph("worker_hire");

        ASSERT_TRUE(FramesUntil([&] { return workers->hireSlot < 0 && materials->deliverySlot < 0; }));
        EXPECT_EQ(state->workers, 4);
        EXPECT_EQ(state->materials, 35);
        Photograph("hired");
        workers->SetVisible(false);
        materials->SetVisible(true);
        materials->Update(-1.0f);
        Photograph("delivered");
        EXPECT_TRUE(materials->buttons[0]->properties.visible);

        // The money goes after the page was drawn with the button lit: the click starts nothing, and the
        // button greys as the money now says.
        ASSERT_TRUE(materials->buttons[0]->properties.enabled);
        ChangeMoney(-1700);
        ASSERT_TRUE(
            ClickUntil(pageX - 220.0f, pageY, [&] { return !materials->buttons[0]->properties.enabled; }));
        EXPECT_EQ(state->money, 400);
        EXPECT_EQ(materials->deliverySlot, -1);
        EXPECT_TRUE(materials->buttons[0]->properties.visible);
        Photograph("refused");

        // The island behind the panel: the bundled road set on a crossing and a lane, a repair yard with its
        // range shown, a flower garden, and a hotel whose free-places sign shows three guests.
        cGameLevel* level = new cGameLevel("location1", sLevelDesc());
        level->node->SetParent(manager->GetCamera(), false);
        level->SetVisible(true);
        level->properties.SetProperty("road_load", "roads");
        ASSERT_EQ(level->roadShapes.size(), 16u);
        const int32_t width = level->grid.GetWidth();
        ASSERT_GT(width, 10);
        for (int32_t column = 3; column <= 10; ++column)
            level->grid.PlaceRoad(4 * width + column);
        for (int32_t row = 1; row <= 7; ++row)
            level->grid.PlaceRoad(row * width + 6);
        level->grid.ChooseRoadShapes();
        EXPECT_EQ(level->grid.FindObjectAtCell(4 * width + 6), nullptr);
        auto* guard = dynamic_cast<cHelpBuilding*>(level->grid.OnBuild(2 * width + 4, "help_button_0", true));
        ASSERT_NE(guard, nullptr);
        guard->ShowRange();
        ASSERT_NE(level->grid.OnBuild(6 * width + 3, "raiting_button_2", true), nullptr);
        cMapObject* hotel = level->grid.OnBuild(5 * width + 8, "hotel_button_0", true);
        ASSERT_NE(hotel, nullptr);
        cGameObject* sign = hotel->node->FindChild("no_tourist");
        ASSERT_NE(sign, nullptr);
        sign->SetVisible(true);
        sign->properties.SetProperty("tourists", "3");
        Photograph("island");
    }
    DeleteSceneObjects(*manager);
    ReleaseResource(config);
    SingletoneBase::DestroyAll();
    platform::SetBackendForTests(platform::eBackend::Headless);
    // The start and completion sounds went through the mixer into the file.
    EXPECT_GT(cTempFolder::ReadFile(audioFile).size(), 0u);
}

} // namespace
