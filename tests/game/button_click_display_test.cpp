// labels: display
// A real click on a button: a test scene with one button shown in a real window on the X display, and
// xdotool moving the pointer onto it and clicking; the click reaches the button's "on_click" through the
// mouse thread, the input slots, the camera object's pick ray and the scene's input walk. A screenshot of
// the window is left in the test output folder.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "game/run_game.h"
#include "platform/clock.h"
#include "platform/platform.h"
#include "platform/window.h"
#include "source/config.h"
#include "source/directx/graphics.h"
#include "source/input_manager.h"
#include "source/scene/button_object.h"
#include "source/scene/camera_object.h"
#include "source/scene/game_object_manager.h"
#include "source/scene/scene_resource.h"
#include "source/singleton.h"
#include "tests/source/directx/model_fixtures.h"
#include "tests/support/scene_content.h"
#include "tests/support/screenshot.h"
#include "tests/support/test_pictures.h"
#include "tests/support/test_support.h"
#include "tests/support/message_pump.h"

namespace {

using Clock = std::chrono::steady_clock;

class cClickCounter {
public:
    void OnClick(cGameObject* sender) {
        if (sender && sender->name == "ok")
            clicks.fetch_add(1);
    }
    std::atomic<int> clicks{0};
};

// One frame as the game runs it: input, the scene's input walk and update, then the picture.
void Frame(cGameObjectManager* manager) {
    test::PumpMessages();
    cInputManager::Instance()->Update(0.02f);
    manager->ProcessInput();
    manager->Update(0.02f);
    cGraphics* graphics = cGraphics::Instance();
    if (cGraphics::IsDeviceOk()) {
        graphics->BeginFrame();
        manager->Render();
        graphics->EndFrame();
    }
    // The machine is shared: a frame need not come faster than this.
    platform::SleepMs(5);
}

TEST(ButtonClickDisplay, AnXdotoolClickOnASceneButtonReachesItsOnClick) {
    const char* display = test::TestDisplay();
    if (!display || !*display)
        GTEST_SKIP() << "no test display";
    if (test::Shell("command -v xdotool").empty())
        GTEST_SKIP() << "xdotool is not installed";
    setenv("DISPLAY", display, 1);
    platform::SetBackendForTests(platform::eBackend::Sdl);

    // A 1024 x 768 window, not the full screen.
    cConfig::Create()->SetValue("video.window", "1");
    sStartupInfo info;
    ASSERT_TRUE(CreateWindowAndServices(info));
    cGameObjectManager* manager = cGameObjectManager::Create();
    manager->GetCamera()->camera.SetOrtho(0, 0, 1024, 768, 1, 2000);

    cClickCounter counter;
    {
        model_fixtures::cTestResources resources;
        sTestModel quad = TestQuadModel();
        for (int i = 0; i < 3; ++i) {
            quad.boxMin[i] = -1;
            quad.boxMax[i] = 1;
        }
        resources.AddModel("quad", quad);
        test::cSceneContent content;
        // 200 x 100 around the centre of the screen.
        content.DeclareScene("click_test",
                             "<button name=\"ok\" model=\"quad\" local=\"100 0 0 0 50 0 0 0 1 512 384 10\"/>");
        cResourceRef<cSceneResource> scene("click_test");
        ASSERT_TRUE(scene);
        cGameObject* holder = new cGameObject("holder", manager->GetRoot());
        ASSERT_TRUE(holder->CreateChildren(scene->GetRoot()));
        cGameObject* button = holder->node->FindChild("ok");
        ASSERT_NE(button, nullptr);
        ASSERT_EQ(button->GetTypeName(), "button");
        button->SetEventHandler("on_click", MemberDelegate(&counter, &cClickCounter::OnClick));

        // The window is found by this process's id once it is viewable.
        const Clock::time_point deadline = Clock::now() + std::chrono::minutes(3);
        std::string error;
        unsigned long window = 0;
        for (int frame = 0; !window && Clock::now() < deadline; ++frame) {
            Frame(manager);
            if (frame % 10 == 0)
                window = FindWindowOf(display, getpid(), "Loading...", error);
        }
        ASSERT_NE(window, 0u) << error << "\n" << DescribeWindows(display);

        // Without a window manager the test gives the window the focus; the program sees the focus and the
        // pointer some time after xdotool returns, so a click is repeated until one arrives.
        std::atomic<bool> stop{false};
        std::thread clicker([&] {
            const std::string id = std::to_string(window);
            for (int attempt = 0; attempt < 12 && !stop && counter.clicks == 0; ++attempt) {
                test::Shell("xdotool windowraise " + id);
                test::Shell("xdotool windowfocus --sync " + id);
                test::Shell("xdotool mousemove --window " + id + " 512 384");
                test::Shell("xdotool click 1");
                const Clock::time_point wait = Clock::now() + std::chrono::seconds(10);
                while (!stop && counter.clicks == 0 && Clock::now() < wait)
                    platform::SleepMs(20);
            }
        });
        while (counter.clicks == 0 && Clock::now() < deadline)
            Frame(manager);
        // A few frames more: nothing else arrives, and the picture shows the button as the pointer left it.
        for (int frame = 0; frame < 10; ++frame)
            Frame(manager);
        stop = true;
        clicker.join();
        EXPECT_EQ(counter.clicks, 1) << "one click, one on_click";
        auto* ok = static_cast<cButtonObject*>(button);
        EXPECT_TRUE(ok->hover) << "the pointer rests on the button";

        sScreenshot shot;
        if (GrabWindow(display, window, shot, error))
            SaveScreenshot(shot, CurrentTestName());
        delete holder;
    }
    SingletoneBase::DestroyAll();
    platform::SetBackendForTests(platform::eBackend::Headless);
}

} // namespace
