// labels: threads
// The start of the game on the headless engine: the logo chain (two or three logos, played last-created
// first, skipped by a click after 0.3 s), the loading screen that follows the work of its thread and never
// runs ahead of it, "on_complete" and the main menu, and closing the window before, during and after
// loading (under the sanitizers: nothing used after it went).
#include "source/windows/loading_screen.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "game/game.h"
#include "game/level_script.h"
#include "platform/headless.h"
#include "source/config.h"
#include "source/dsound/sound_manager.h"
#include "source/scene/cursor_manager.h"
#include "source/scene/game_object_manager.h"
#include "source/windows/dialog_manager.h"
#include "source/windows/game_loading_window.h"
#include "source/windows/game_panel.h"
#include "source/windows/global_panel.h"
#include "source/windows/level_map.h"
#include "source/windows/main_menu.h"
#include "source/windows/options_menu.h"
#include "source/windows/message_box.h"
#include "source/windows/research_lab.h"
#include "source/windows/results_window.h"
#include "tests/game/game_fixtures.h"
#include "tests/support/scripted_input.h"
#include "tests/support/wait.h"

namespace {

// A window scene whose one object carries the window clips over the test motion "clips".
std::string ClipScene(float appear, float working, float disappear) {
    auto clip = [](const char* name, float length) {
        return std::string("<add_motion name=\"") + name + "\" first=\"0\" last=\"10\" length=\"" +
               std::to_string(length) + "\"/>";
    };
    std::string clips = clip("appear", appear) + clip("disappear", disappear);
    if (working > 0.0f)
        clips += clip("working", working);
    return "<object name=\"picture\" motion=\"clips\">" + clips + "</object>";
}

// A loading screen whose steps wait for the test: each step runs only once allowed, and reports the share
// of the steps done as its progress.
class cGatedLoading : public cLoadingScreen {
public:
    cGatedLoading(bool withLogos, int total) : cLoadingScreen(withLogos), total(total) {}
    ~cGatedLoading() override { StopLoading(); }

    bool LoadStep() override {
        if (steps.load() == 0)
            boxesBeforeFirstStep = GetMessageBoxYesNo() != nullptr;
        while (allowed.load() <= steps.load() && !IsStopRequested())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (IsStopRequested())
            return true;
        const int done = steps.load() + 1;
        SetTarget(static_cast<float>(done) / static_cast<float>(total));
        steps.store(done);
        return done < total;
    }
    void InstallCloseHandler() override { ++installs; }

    const int total;
    std::atomic<int> allowed{0};
    std::atomic<int> steps{0};
    std::atomic<bool> boxesBeforeFirstStep{false};
    int installs = 0;
};

void CountCall(cGameObject*);
std::vector<std::string> g_calls;
void CountCall(cGameObject* sender) {
    g_calls.push_back(sender ? sender->name : "null");
}

class LoadingScreenTest : public game_fixtures::cGameTest {
protected:
    void SetUp() override {
        cGameTest::SetUp();
        if (HasFatalFailure())
            return;
        g_calls.clear();
        input.reset(new test::cScriptedInput());
        ASSERT_TRUE(input->ok);
        cSoundManager::Create();
        cDialogManager::Create();
    }
    void TearDown() override {
        game.reset();
        // Objects (and with them the loading thread) go before the content they were built from.
        if (cGameObjectManager::Exists())
            DeleteSceneObjects(*manager);
        input.reset();
        cGameTest::TearDown();
    }

    // One frame of the scene: input, then the update.
    void SceneFrame(float dt = 0.1f) {
        input->Step();
        manager->ProcessInput();
        manager->Update(dt);
    }
    cGameWindow* Window(const std::string& name) {
        for (cGameObject* child : manager->GetCamera()->GetChildren())
            if (child->name == name)
                return dynamic_cast<cGameWindow*>(child);
        return nullptr;
    }
    // The logos in the order they reach their working state, running frames until none is up.
    std::vector<std::string> PlayOrder(const std::vector<std::string>& names) {
        std::vector<std::string> order;
        for (int frame = 0; frame < 400; ++frame) {
            SceneFrame();
            bool up = false;
            for (const std::string& name : names) {
                cGameWindow* logo = Window(name);
                if (!logo)
                    continue;
                up = up || logo->properties.visible;
                if (logo->GetState() == cGameWindow::kWorking &&
                    (order.empty() || order.back() != name))
                    order.push_back(name);
            }
            if (!up)
                break;
        }
        return order;
    }
    void DeclareLogos() {
        for (const char* name : {"portal_logo", "miravel_logo_splash", "miravel_logo", "kestrow_logo"})
            content.DeclareScene(name, ClipScene(0.2f, 0.5f, 0.2f));
    }
    void Click() {
        input->Button(0, true);
        manager->ProcessInput();
        input->Button(0, false);
    }

    std::unique_ptr<test::cScriptedInput> input;
    std::unique_ptr<cGame> game;
};

TEST_F(LoadingScreenTest, TwoLogosOrThreeWithASplashTexturePlayedLastCreatedFirst) {
    DeclareLogos();
    const struct {
        bool splash;
        std::vector<std::string> order;
    } cases[] = {
        {false, {"miravel_logo", "kestrow_logo"}},
        {true, {"portal_logo", "miravel_logo_splash", "kestrow_logo"}},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.splash ? "with splash" : "without splash");
        if (entry.splash) {
            // Only that the splash group holds a texture of that name counts; it is never drawn here.
            Write("splash.png", "not looked at");
            Mount();
        }
        cGatedLoading* screen = new cGatedLoading(true, 1);
        const int expected = static_cast<int>(entry.order.size());
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(screen->logos[i] != nullptr, i < expected) << i;
        EXPECT_EQ(screen->logos[expected - 1]->name, entry.order.front());
        EXPECT_TRUE(screen->logos[expected - 1]->IsUp()) << "the last logo made shows at once";
        EXPECT_EQ(screen->logos[0]->next, screen);
        EXPECT_FALSE(screen->LogosClosed());

        std::vector<std::string> names = entry.order;
        EXPECT_EQ(PlayOrder(names), entry.order);
        EXPECT_TRUE(screen->LogosClosed());
        EXPECT_EQ(screen->properties.GetProperty("logo_end"), "true");
        EXPECT_TRUE(screen->IsUp()) << "the loading screen follows the last logo";
        delete screen;
        EXPECT_EQ(Window("kestrow_logo")->deletePending, 1) << "the screen takes its logos with it";
        SceneFrame();
        EXPECT_EQ(Window("kestrow_logo"), nullptr);
    }
}

TEST_F(LoadingScreenTest, AClickSkipsALogoOnlyAfterItsLock) {
    DeclareLogos();
    content.DeclareScene("bare_logo", "<object name=\"still\"/>");
    cGatedLoading* screen = new cGatedLoading(true, 1);
    cLogoWindow* shown = screen->logos[1];
    input->Cursor(500, 400);
    SceneFrame(0.1f);
    Click();
    SceneFrame(0.1f);
    EXPECT_TRUE(shown->IsUp()) << "a click within 0.3 s does nothing";
    SceneFrame(0.15f);
    Click();
    EXPECT_EQ(shown->GetState(), cGameWindow::kDisappearing) << "after 0.3 s the click starts the leaving";
    EXPECT_TRUE(screen->logos[0]->IsUp()) << "the next logo comes as this one leaves";

    // A logo whose content plays nothing (no clip of any length) leaves whole when clicked.
    cLogoWindow* bare = new cLogoWindow("bare_logo", nullptr, nullptr);
    bare->Show();
    for (int i = 0; i < 4; ++i)
        SceneFrame(0.1f);
    ASSERT_EQ(bare->GetState(), cGameWindow::kWorking);
    Click();
    EXPECT_EQ(bare->GetState(), cGameWindow::kDisappearing);
    SceneFrame(0.1f);
    SceneFrame(0.1f);
    EXPECT_FALSE(bare->properties.visible);
    delete bare;
    delete screen;
}

TEST_F(LoadingScreenTest, ProgressNeverRunsAheadOfTheLoading) {
    content.DeclareScene("game_loading", "<object name=\"bar\" motion=\"clips\"><add_motion name=\"loading\" "
                                         "first=\"0\" last=\"10\" length=\"2\"/></object>");
    cGatedLoading* screen = new cGatedLoading(false, 4);
    screen->SetEventHandler("on_complete", StaticDelegate(&CountCall));
    screen->SetEventHandler("on_delete", StaticDelegate(&CountCall));
    screen->Start();
    screen->Show();
    EXPECT_FLOAT_EQ(screen->duration, 2.0f);
    EXPECT_FLOAT_EQ(screen->progressTime, 0.0f);

    screen->allowed = 1;
    ASSERT_TRUE(test::WaitUntil([&] { return screen->steps.load() == 1; }));
    EXPECT_TRUE(screen->boxesBeforeFirstStep) << "the message boxes are made before the first step";
    for (int i = 0; i < 30; ++i) {
        SceneFrame(0.25f);
        ASSERT_LE(screen->progressTime, 0.5f + 1e-5f) << "a quarter of the work, a quarter of the clip";
    }
    EXPECT_FLOAT_EQ(screen->progressTime, 0.5f);
    EXPECT_EQ(screen->GetState(), cGameWindow::kWorking);
    EXPECT_EQ(screen->installs, 0);

    screen->allowed = 4;
    ASSERT_TRUE(test::WaitUntil([&] { return screen->IsDone(); }));
    // Without logos the thread waits for its stop once done; the screen goes on by itself.
    for (int frame = 0; frame < 100 && g_calls.empty(); ++frame)
        SceneFrame(0.25f);
    EXPECT_EQ(screen->installs, 1) << "the final close handler, once";
    EXPECT_FLOAT_EQ(screen->progressTime, 2.0f);
    ASSERT_EQ(g_calls, (std::vector<std::string>{"loading"})) << "on_complete as it starts disappearing";
    for (int frame = 0; frame < 100 && g_calls.size() < 2; ++frame)
        SceneFrame(0.25f);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"loading", "loading"})) << "deleted once closed";
    EXPECT_EQ(Window("loading"), nullptr);
}

TEST_F(LoadingScreenTest, LoadedBeforeTheLogosEndTheScreenLeavesAtOnce) {
    content.DeclareScene("game_loading", "<object name=\"bar\" motion=\"clips\"><add_motion name=\"loading\" "
                                         "first=\"0\" last=\"10\" length=\"2\"/></object>");
    cGatedLoading* screen = new cGatedLoading(false, 2);
    screen->SetEventHandler("on_complete", StaticDelegate(&CountCall));
    screen->allowed = 2;
    screen->Start();
    ASSERT_TRUE(test::WaitUntil([&] { return screen->IsDone(); }));
    screen->Show();
    EXPECT_EQ(screen->GetState(), cGameWindow::kDisappearing);
    EXPECT_FLOAT_EQ(screen->progressTime, 2.0f);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"loading"}));
}

TEST_F(LoadingScreenTest, ClosingTheWindowWhileLoadingEndsTheProgramAtOnce) {
    cGatedLoading* screen = new cGatedLoading(false, 3);
    screen->SetEventHandler("on_delete", StaticDelegate(&CountCall));
    screen->allowed = 1;
    screen->Start();
    screen->Show();
    ASSERT_TRUE(test::WaitUntil([&] { return screen->steps.load() == 1; }));
    cWin32Application* application = cWin32Application::Instance();
    // The thread waits inside a step: closing stops it and takes the screen away.
    application->WndProc(application->GetWindow(), platform::eMsg::SysCommand, platform::kSysClose, 0);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"loading"}));
    EXPECT_TRUE(application->IsQuitting());
    EXPECT_EQ(Window("loading"), nullptr);
    // The handler went with the screen: a second close finds the application's own behaviour.
    application->WndProc(application->GetWindow(), platform::eMsg::SysCommand, platform::kSysClose, 0);
    EXPECT_EQ(g_calls.size(), 1u);
}

TEST_F(LoadingScreenTest, TheGameStartsThroughTheLogosAndTheLoadingToTheMainMenu) {
    DeclareLogos();
    content.DeclareScene("game_loading", "<object name=\"bar\" motion=\"clips\"><add_motion name=\"loading\" "
                                         "first=\"0\" last=\"10\" length=\"0.5\"/></object>");
    content.DeclareScene("mainmenu", ClipScene(0.2f, 1.0f, 0.2f));
    Write("texts.xml", game_fixtures::TextTable({{"exit_title", "Leaving?"}, {"quit_game", "Quit the game?"}}));
    Write("game_config.xml", "<config><texts><text name=\"texts\"/></texts></config>");
    Mount();
    game.reset(new cGame());
    ASSERT_NE(game->loadingWindow, nullptr);
    EXPECT_EQ(cConfig::Instance()->GetValue("system_cursor"), "false");

    cMainMenuScreen* menu = nullptr;
    for (int frame = 0; frame < 600; ++frame) {
        game->Update(0.1f);
        menu = game->mainMenu.load();
        if (menu && menu->GetState() == cGameWindow::kWorking)
            break;
        if (frame % 20 == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->GetState(), cGameWindow::kWorking);
    // The loading screen, closed as the menu appeared, is deleted in a later frame.
    for (int frame = 0; frame < 4; ++frame)
        game->Update(0.1f);
    EXPECT_EQ(menu->GetParent(), manager->GetCamera());
    EXPECT_NE(game->gamePanel.load(), nullptr);
    EXPECT_NE(game->globalPanel.load(), nullptr);
    EXPECT_NE(game->resultsWindow.load(), nullptr);
    EXPECT_NE(game->researchLab.load(), nullptr);
    EXPECT_NE(game->levelMap.load(), nullptr);
    EXPECT_EQ(game->loadingWindow, nullptr) << "the loading window deleted itself";
    for (const char* logo : {"miravel_logo", "kestrow_logo", "loading"})
        EXPECT_EQ(Window(logo), nullptr) << logo;
    // Told on the main thread as the panel and the map entered the tree.
    EXPECT_EQ(cQuestManager::Instance()->GetGlobalPanel(), game->globalPanel.load());
    EXPECT_EQ(cLevelScript::Instance()->GetLevelMap(), game->levelMap.load());

    // Closing the window now asks first.
    cWin32Application* application = cWin32Application::Instance();
    application->WndProc(application->GetWindow(), platform::eMsg::SysCommand, platform::kSysClose, 0);
    EXPECT_FALSE(application->IsQuitting());
    ASSERT_NE(GetMessageBoxYesNo(), nullptr);
    EXPECT_TRUE(GetMessageBoxYesNo()->IsBusy());
}

TEST_F(LoadingScreenTest, WithTheSystemCursorTheOptionsBoxShowsItAndOnlyTheMainThreadTouchesTheCursor) {
    DeclareLogos();
    content.DeclareScene("mainmenu", ClipScene(0.2f, 1.0f, 0.2f));
    content.DeclareScene("options", "<object name=\"window_options\"><checkbox name=\"systemcursor\"/></object>");
    Mount();
    cCursorManager* cursors = cCursorManager::Create();
    SystemCursorFlag() = false;
    cConfig::Instance()->SetValue("system_cursor", "true");
    game.reset(new cGame());
    EXPECT_TRUE(SystemCursorFlag());

    // The main thread reads the cursor every frame while the loading thread builds the menu.
    cMainMenuScreen* menu = nullptr;
    bool hiddenSeen = false;
    for (int frame = 0; frame < 600 && !(menu && menu->optionsWindow); ++frame) {
        game->Update(0.1f);
        hiddenSeen = hiddenSeen || cursors->IsHidden();
        menu = game->mainMenu.load();
        if (frame % 20 == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(menu->optionsWindow, nullptr);
    EXPECT_FALSE(hiddenSeen || cursors->IsHidden()) << "the loading thread set the cursor";
    cGameObject* box = menu->optionsWindow->node->FindChildByPath("window_options/systemcursor");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->properties.GetProperty("checked"), "true");

    // The box keeps its handler: a change made on the main thread reaches the flag and the cursor.
    box->properties.SetProperty("checked", "false");
    EXPECT_FALSE(SystemCursorFlag());
    box->properties.SetProperty("checked", "true");
    EXPECT_TRUE(SystemCursorFlag());
    EXPECT_TRUE(cursors->IsHidden());
    SystemCursorFlag() = false;
}

TEST_F(LoadingScreenTest, ClosingDuringTheLogosThenLeavingUsesNothingFreed) {
    DeclareLogos();
    Mount();
    game.reset(new cGame());
    for (int frame = 0; frame < 5; ++frame)
        game->Update(0.1f);
    ASSERT_NE(game->loadingWindow, nullptr);
    // The loop ended (the window's own close behaviour while the logos play): the threads stop, then the
    // game and the scene go, the logos (made after the screen) before the screen.
    cThread::StopAll();
    game.reset();
    ASSERT_NE(Window("loading"), nullptr);
    ASSERT_NE(Window("kestrow_logo"), nullptr);
    const std::vector<cGameObject*> windows = manager->GetCamera()->GetChildren();
    for (auto window = windows.rbegin(); window != windows.rend(); ++window)
        delete *window;
    EXPECT_TRUE(manager->GetCamera()->GetChildren().empty());
}

} // namespace
