// labels: display
// A real run of a breakdown and its repair: the game on the bundled content in a real window on the X
// display, location 1 running with an income building on its grid; the building breaks, a click through
// xdotool with too few materials starts nothing, and once the player has them a click starts the repair,
// its bar runs and the building works again; the HUD's warning lights with the breakdown and goes out with
// the repair; a click on the working building shows its figures on the action page. The window's pictures
// of each step are left in the test output folder.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "game/game.h"
#include "game/game_level.h"
#include "game/game_state.h"
#include "game/income_building.h"
#include "game/level_event.h"
#include "game/level_script.h"
#include "game/run_game.h"
#include "platform/clock.h"
#include "platform/platform.h"
#include "platform/window.h"
#include "source/config.h"
#include "source/directx/graphics.h"
#include "source/directx/graphics_text.h"
#include "source/profile_manager.h"
#include "source/resource/resource_manager.h"
#include "source/scene/camera_object.h"
#include "source/scene/cursor_manager.h"
#include "source/scene/game_object_manager.h"
#include "source/singleton.h"
#include "source/string_utils.h"
#include "source/text_manager.h"
#include "source/windows/game_panel.h"
#include "source/windows/global_panel.h"
#include "source/windows/level_map.h"
#include "source/windows/main_menu.h"
#include "source/windows/research_lab.h"
#include "source/windows/results_window.h"
#include "tests/support/screenshot.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_pictures.h"
#include "tests/support/test_support.h"

namespace {

using Clock = std::chrono::steady_clock;

class cRealGame {
public:
    explicit cRealGame(std::string display) : m_display(std::move(display)) {}

    void Pump() {
        platform::sMessage message;
        while (platform::PeekMessage(message) && platform::GetMessage(message)) {
            platform::TranslateMessage(message);
            platform::DispatchMessage(message);
        }
    }
    // One frame as the loop runs it, with the time since the last one (at most 0.1 s).
    void Frame() {
        Pump();
        const Clock::time_point now = Clock::now();
        float dt = std::chrono::duration<float>(now - m_last).count();
        m_last = now;
        if (dt > 0.1f)
            dt = 0.1f;
        game->Update(dt);
        if (cGraphics::IsDeviceOk())
            game->Render();
        platform::SleepMs(5);
    }
    // Frames until the condition holds or the time is out.
    bool FramesUntil(const std::function<bool()>& done, std::chrono::seconds limit) {
        const Clock::time_point deadline = Clock::now() + limit;
        while (!done()) {
            if (Clock::now() > deadline)
                return false;
            Frame();
        }
        return true;
    }
    sScreenshot Shoot(const std::string& step) {
        sScreenshot shot;
        std::string error;
        if (window && GrabWindow(m_display, window, shot, error))
            SaveScreenshot(shot, CurrentTestName() + "_" + step);
        return shot;
    }

    std::unique_ptr<cGame> game;
    unsigned long window = 0;

private:
    std::string m_display;
    Clock::time_point m_last = Clock::now();
};

TEST(EarningDisplay, AnIncomeBuildingOnLocationOneBreaksAndIsRepairedByClicks) {
    const char* display = test::TestDisplay();
    if (!display || !*display)
        GTEST_SKIP() << "no test display";
    if (test::Shell("command -v xdotool").empty())
        GTEST_SKIP() << "xdotool is not installed";
    const char* source = std::getenv("ZT_SOURCE_DIR");
    const std::string content = std::string(source ? source : "..") + "/content";
    setenv("DISPLAY", display, 1);
    platform::SetBackendForTests(platform::eBackend::Sdl);
    cTempFolder profiles;

    cConfig::Create()->SetValue("video.window", "1");
    cConfig::Instance()->SetValue("engine_directory", profiles.Path());
    sStartupInfo info;
    ASSERT_TRUE(CreateWindowAndServices(info));
    CreateGameServices(false);
    for (const char* group : {"data", "localization", "splash"})
        cResourceManager::Instance()->GetGroup(content + "/" + group);
    RegisterLevelEventTypes();
    cCursorManager::Create();
    {
        cRealGame run(display);
        run.game.reset(new cGame(false));
        const uint32_t* screen = cGraphics::Instance()->GetScreenRect();
        int32_t* box = cGraphicsText::Instance()->textBox;
        for (int i = 0; i < 4; ++i)
            box[i] = static_cast<int32_t>(screen[i]);
        SetUpSceneCamera();

        // The screens the loading task builds, a player, and the map.
        cGame* game = run.game.get();
        cGameObject* cameraObject = cGameObjectManager::Instance()->GetCamera();
        auto* panel = new cGamePanel();
        game->gamePanel = panel;
        game->globalPanel = new cGlobalPanel("global_panel", cameraObject);
        game->resultsWindow = new cResultsWindow("level_complete", cameraObject);
        game->researchLab = new cResearchLab("research_lab", cameraObject);
        auto* map = new cLevelMap("map", cameraObject);
        game->levelMap = map;
        game->mainMenu = new cMainMenuScreen();
        cLevelScript::Instance()->SetLevelMap(map);
        ASSERT_TRUE(cProfileManager::Instance()->CreateProfile(u"anna"));
        ASSERT_TRUE(cProfileManager::Instance()->SelectProfile(u"anna"));
        cGameState* state = cGameState::GetCurrent();
        ASSERT_NE(state, nullptr);
        run.Frame();
        map->Show();

        // Location 1, as its button on the map starts it, played once its goals are closed.
        cGameObject button("location1", nullptr);
        game->OnLevelRun(&button);
        cGameLevel* level = game->level;
        ASSERT_NE(level, nullptr);
        ASSERT_TRUE(run.FramesUntil([&] { return level->GetState() == cGameWindow::kWorking; },
                                    std::chrono::seconds(60)));
        panel->goals.CloseWindow();
        panel->frozen = false;

        const std::string title = WideToUtf8(cTextManager::Instance()->GetText("game_title"));
        std::string error;
        const Clock::time_point deadline = Clock::now() + std::chrono::minutes(2);
        for (int frame = 0; !run.window && Clock::now() < deadline; ++frame) {
            run.Frame();
            if (frame % 10 == 0)
                run.window = FindWindowOf(display, getpid(), title.empty() ? "Loading..." : title, error);
        }
        ASSERT_NE(run.window, 0u) << error << "\n" << DescribeWindows(display);

        // An income building in the middle of the island's grid, as a level document places one.
        const cCellGrid& grid = level->grid;
        ASSERT_GT(grid.GetWidth(), 0);
        const int32_t index = (grid.GetHeight() / 2) * grid.GetWidth() + grid.GetWidth() / 2;
        auto* shop = dynamic_cast<cIncomeBuilding*>(level->grid.OnBuild(index, "income_button_2", true));
        ASSERT_NE(shop, nullptr);
        run.FramesUntil([] { return false; }, std::chrono::seconds(1));
        ASSERT_TRUE(shop->CanBreak());
        shop->Break();
        run.FramesUntil([&] { return shop->signPhase == cRepairableBuilding::kSignWorking; },
                        std::chrono::seconds(10));
        run.Shoot("1_broken");
        EXPECT_TRUE(panel->hud.warningShown) << "a breakdown lights the warning, earning or not";

        // The pointer on the building, as the screen shows it (1024 x 768, y up).
        cGameObject::UpdateTransformsFrom(shop);
        const int x = static_cast<int>(shop->transform.world.m[3][0]);
        const int y = 768 - static_cast<int>(shop->transform.world.m[3][1]);

        // Once the popping sign has gone, the building still says it needs a repair: the spanner mark
        // stays on it, on the screen.
        ASSERT_TRUE(run.FramesUntil([&] { return shop->signPhase == cRepairableBuilding::kSignHidden; },
                                    std::chrono::seconds(20)));
        run.FramesUntil([] { return false; }, std::chrono::seconds(1));
        cGameObject* mark = shop->node->FindChildByPath("parent/repair/mark");
        ASSERT_NE(mark, nullptr);
        EXPECT_TRUE(mark->GetParent() && mark->GetParent()->properties.visible && mark->properties.visible);
        const sScreenshot brokenShot = run.Shoot("1b_needs_repair_mark");
        const std::string id = std::to_string(run.window);
        std::atomic<bool> stop{false};
        std::atomic<int> clicks{0};
        // Without a window manager the test gives the window the focus; a click is repeated until the game
        // has seen one.
        auto clickUntil = [&](const std::function<bool()>& seen) {
            clicks = 0;
            std::thread clicker([&] {
                for (int attempt = 0; attempt < 12 && !stop && clicks == 0; ++attempt) {
                    test::Shell("xdotool windowraise " + id);
                    test::Shell("xdotool windowfocus --sync " + id);
                    test::Shell("xdotool mousemove --window " + id + " " + std::to_string(x) + " " +
                                std::to_string(y));
                    test::Shell("xdotool click 1");
                    const Clock::time_point wait = Clock::now() + std::chrono::seconds(8);
                    while (!stop && clicks == 0 && Clock::now() < wait)
                        platform::SleepMs(20);
                }
            });
            const bool ok = run.FramesUntil(
                [&] {
                    if (seen())
                        clicks = 1;
                    return clicks != 0;
                },
                std::chrono::minutes(2));
            clicker.join();
            return ok;
        };

        // Too few materials: the click selects the building and starts nothing.
        state->materials = shop->repairMaterials - 1;
        state->workers = 1;
        game->gamePanel.load()->hud.SetWorkersText(state->workers, state->busyWorkers);
        ASSERT_TRUE(clickUntil([&] { return cBuilding::GetSelected() == shop; }));
        run.FramesUntil([] { return false; }, std::chrono::seconds(1));
        EXPECT_EQ(shop->progress, nullptr);
        EXPECT_TRUE(shop->broken);
        EXPECT_EQ(state->materials, shop->repairMaterials - 1);
        run.Shoot("2_too_few_materials");
        cBuilding::ClearSelection();

        // Materials bought: the next click pays and starts the repair.
        state->materials = shop->repairMaterials + 3;
        ASSERT_TRUE(clickUntil([&] { return shop->progress != nullptr; }));
        EXPECT_EQ(state->materials, 3);
        ASSERT_TRUE(run.FramesUntil([&] { return shop->progressRunning; }, std::chrono::seconds(20)));
        run.FramesUntil([] { return false; }, std::chrono::seconds(2));
        run.Shoot("3_repairing");
        // Frames step at most 0.1 s of game time: on a loaded machine the repair's seconds take far longer.
        ASSERT_TRUE(run.FramesUntil([&] { return !shop->broken; }, std::chrono::minutes(3)));
        EXPECT_EQ(shop->progress, nullptr);
        run.FramesUntil([] { return false; }, std::chrono::seconds(1));
        const sScreenshot repairedShot = run.Shoot("4_repaired");
        // The mark goes with the repair: the building's middle on the screen changes where the spanner was.
        if (brokenShot.width >= 1024 && repairedShot.width == brokenShot.width &&
            repairedShot.height == brokenShot.height) {
            const int sx = x * brokenShot.width / 1024, sy = y * brokenShot.height / 768;
            int changed = 0, ink = 0, inkAfter = 0;
            auto dark = [](uint32_t c) {
                return ((c >> 16) & 0xFF) < 0x50 && ((c >> 8) & 0xFF) < 0x50 && (c & 0xFF) < 0x60;
            };
            for (int dy = -8; dy <= 8; ++dy)
                for (int dx = -8; dx <= 8; ++dx) {
                    const size_t at = size_t(sy + dy) * brokenShot.width + size_t(sx + dx);
                    const uint32_t before = brokenShot.rgb[at];
                    changed += before != repairedShot.rgb[at];
                    // The spanner's dark ink, which neither the shop nor the island shows there.
                    ink += dark(before);
                    inkAfter += dark(repairedShot.rgb[at]);
                }
            EXPECT_GT(changed, 100) << "the repair mark is drawn over the broken building and goes with the repair";
            EXPECT_GT(ink, 10) << "the spanner shows in the middle of the broken building";
            EXPECT_LT(inkAfter, 5) << "the repaired building shows no spanner";
        }
        EXPECT_FALSE(panel->hud.warningShown) << "the repair puts the warning out";

        // Working again and clicked: the action page shows what it earns, the tourists in its range and,
        // below its upgrade ceiling, the upgrade note.
        ASSERT_TRUE(clickUntil([&] { return cBuilding::GetSelected() == shop; }));
        run.FramesUntil([] { return false; }, std::chrono::seconds(1));
        cGameObject* info = panel->node->FindChildByPath("page_6/income_info");
        ASSERT_NE(info, nullptr);
        EXPECT_TRUE(info->properties.visible);
        for (const char* child : {"name", "income", "cur_tourists", "upg_txt"})
            EXPECT_NE(info->node->FindChild(child), nullptr) << child;
        if (cGameObject* title = info->node->FindChild("name")) {
            EXPECT_EQ(title->properties.GetProperty("text_id"), "income_button_2");
        }
        if (cGameObject* income = info->node->FindChild("income")) {
            const std::string now = std::to_string(shop->GetIncome()),
                              full = std::to_string(shop->GetFullIncome());
            EXPECT_EQ(income->properties.GetProperty("text"), now == full ? now : now + "/" + full);
        }
        run.Shoot("5_income_info");
        stop = true;
        run.game.reset();
    }
    SingletoneBase::DestroyAll();
    platform::SetBackendForTests(platform::eBackend::Headless);
}

} // namespace
