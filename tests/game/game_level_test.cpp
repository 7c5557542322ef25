// The level screen from the game object on the headless engine: a level started from the level map with its
// scene, grid, properties, sound effects, periodic events and script, the script's callbacks in their order,
// completion and its results, the way back to the map with every pointer and handler taken back, restarts,
// and one level following another on the same panel.
#include "game/game_level.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/building_manager.h"
#include "game/game.h"
#include "game/level_event.h"
#include "source/windows/game_panel.h"
#include "source/windows/global_panel.h"
#include "source/windows/in_game_options.h"
#include "source/windows/level_map.h"
#include "source/windows/main_menu.h"
#include "source/windows/research_lab.h"
#include "source/windows/results_window.h"
#include "tests/game/level_fixtures.h"

namespace {


// Logs every callback of the level script; "OnLoading" sets the level's money through its property.
const char kLevelIsleScript[] = R"(
function OnLoading() mark('OnLoading') add_param('money', 0) end
function Initialize() mark('Initialize') end
function on_goal_closed() mark('on_goal_closed') end
function OnLevelComplete() mark('OnLevelComplete') end
function OnBuild(handle) mark('OnBuild') end
)";

class GameLevelTest : public game_fixtures::cLevelTest {
protected:
    void SetUp() override {
        cLevelTest::SetUp();
        if (HasFatalFailure())
            return;
        content.DeclareScene("isle", "<object name=\"sea\"/><geometry name=\"field\"/>");
        content.DeclareScene("reef", "<object name=\"coral\"/>");
        content.AddXml("building_config",
                       "<building_config>"
                       "<building name=\"hq\" size=\"1, 1\" pad_type=\"land\"/>"
                       "<building name=\"pier\" size=\"1, 1\" periodicity_buy_time=\"40\"/>"
                       "<building name=\"kiosk\" size=\"1, 1\" periodicity_buy_time=\"nan\"/>"
                       "</building_config>");
        Write("isle.lua", kLevelIsleScript);
        MakeSound("level_complete");
        MakeSound("financial_operation");
    }

    void Start() {
        cLevelTest::Start();
        map->levelDescs["isle"].medalResearch[1] = 1;
        map->levelDescs["isle"].medalResearch[2] = 10;
        map->levelDescs["isle"].medalResearch[4] = 100;
    }
    bool Complete() {
        cScriptInterface* lua = Lua();
        return Run(lua, "level_complete()");
    }
};

TEST_F(GameLevelTest, ALocationButtonStartsTheLevelWithItsSceneGridPropertiesEffectsAndScript) {
    Start();
    cGameLevel* level = RunFromMap("isle");
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(cGameLevel::GetCurrent(), level);
    EXPECT_EQ(cGameLevel::GetWalkersLevel(), level);
    EXPECT_EQ(cLevelScript::Instance()->GetLevel(), level);
    EXPECT_NE(level->node->FindChild("sea"), nullptr);
    EXPECT_NE(level->node->FindChild("wait"), nullptr);
    EXPECT_NE(level->helicopter, nullptr);
    EXPECT_FALSE(level->helicopter->properties.visible);
    for (cGameObject* figure : level->figures)
        ASSERT_NE(figure, nullptr);
    EXPECT_EQ(level->grid.GetGridObject(), level->node->FindChild("field"));
    EXPECT_EQ(panel->hud.extraIncomeObject, level);
    EXPECT_EQ(level->rescueRewards[3], 3000);
    EXPECT_EQ(level->soundEffects.size(), 14u);
    EXPECT_TRUE(level->soundEffects["level_complete"]);
    EXPECT_FALSE(level->soundEffects["drown"]) << "no such sound in the content";

    // "OnLoading" already reached the bound money; then each start ran "Initialize" (twice: at once and once
    // attached).
    ASSERT_TRUE(level->script);
    Step();
    EXPECT_EQ(level->GetParent(), manager->GetCamera());
    EXPECT_EQ(game_fixtures::Marks(), (std::vector<std::string>{"OnLoading", "Initialize", "Initialize"}));
    level->properties.SetProperty("money", "750");
    EXPECT_EQ(state->money, 750);
    level->properties.SetProperty("gold_time", "120");
    EXPECT_FLOAT_EQ(panel->goals.goldTime, 120.0f);
    level->properties.SetProperty("road_speed", "55");
    EXPECT_FLOAT_EQ(cGameLevel::s_roadSpeed, 55.0f);
    level->properties.SetProperty("drown_check", "7");
    EXPECT_FLOAT_EQ(level->drownCheck, 7.0f);

    // Three periodic events, and a sale for the one type with a sale period (NaN is none).
    ASSERT_EQ(level->periodicEvents.size(), 4u);
    EXPECT_EQ(level->periodicEvents[0]->name, "drown");
    EXPECT_EQ(level->periodicEvents[0]->targets, (std::vector<std::string>{"1"}));
    EXPECT_EQ(level->periodicEvents[1]->name, "refill");
    EXPECT_EQ(level->periodicEvents[1]->targets, (std::vector<std::string>{"hq", "kiosk", "pier"}));
    EXPECT_EQ(level->periodicEvents[2]->name, "break");
    EXPECT_STREQ(level->periodicEvents[2]->GetTypeName(), "breakdown");
    EXPECT_EQ(level->periodicEvents[3]->name, "sale");
    EXPECT_FLOAT_EQ(level->periodicEvents[3]->time, 40.0f);
    EXPECT_FLOAT_EQ(level->periodicEvents[3]->duration, 20.0f);
    EXPECT_EQ(level->periodicEvents[3]->targets, (std::vector<std::string>{"pier"}));

    // The goals open once the level has appeared; closing them lets the level begin.
    Play(level);
    EXPECT_TRUE(level->startAllowed);
    EXPECT_EQ(game_fixtures::Marks().back(), "on_goal_closed");
}

TEST_F(GameLevelTest, ClickingALocationOnTheMapRunsItsLevelOnceTheMapHasGone) {
    content.DeclareScene("map", "<object name=\"zoom_parent\"><object name=\"zoom_parent_scale\">"
                                "<level_button name=\"location1\"/><level_button name=\"location2\"/>"
                                "<level_button name=\"location4\"/></object></object>");
    content.DeclareScene("location1", "<object name=\"beach\"/>");
    content.AddXml("levels_desc", "<levels_desc><locations_desc><location1 common=\"1\" bronze=\"2\" "
                                  "silver=\"3\" gold=\"5\"/></locations_desc></levels_desc>");
    content.AddXml("location1", "<level><settings gold_money=\"900\"/><availability island=\"0\" "
                                "money=\"100\"/><available_building_types><type name=\"hq\"/>"
                                "</available_building_types></level>");
    Start();
    map->SetEventHandler("on_level_run", MemberDelegate(game.get(), &cGame::OnLevelRun));
    ASSERT_EQ(map->locations.size(), 2u) << "numbered from 1 until one is missing";
    const sLevelDesc& description = map->levelDescs["location1"];
    EXPECT_EQ(description.medalResearch[4], 5);
    EXPECT_EQ(description.medalMoney[4], 900);
    EXPECT_EQ(description.island, 0);
    EXPECT_EQ(description.money, 100);
    EXPECT_EQ(description.level, -1);
    EXPECT_EQ(description.buildingTypes, (std::vector<std::string>{"hq"}));
    EXPECT_EQ(map->levelDescs["location2"].money, -1) << "no document: the defaults";

    map->locations[0]->FireEvent("on_click");
    EXPECT_EQ(map->zoomClip, "zoom_0") << "the map zooms to the location's island before it goes";
    EXPECT_FALSE(map->properties.enabled);
    map->locations[0]->FireEvent("on_click"); // a second click while it goes changes nothing
    EXPECT_EQ(game->level, nullptr) << "the level runs once the map has gone";
    for (int i = 0; i < 30 && !game->level; ++i)
        Step();
    ASSERT_NE(game->level, nullptr);
    EXPECT_EQ(game->level->name, "location1");
    EXPECT_EQ(game->level->levelDesc.medalResearch[4], 5);
    EXPECT_NE(game->level->node->FindChild("beach"), nullptr);
    for (int i = 0; i < 12; ++i)
        Step();
    EXPECT_TRUE(game->level->IsUp());
    EXPECT_FALSE(map->IsUp());
    map->Show();
    EXPECT_TRUE(map->properties.enabled);
}

TEST_F(GameLevelTest, CompletionCountsOncePerRunAndTheBestResultOnlyRises) {
    Start();
    cGameLevel* level = RunFromMap("isle");
    Play(level);
    panel->goals.goldTime = 100.0f;
    panel->goals.silverTime = 200.0f;
    panel->goals.bronzeTime = 300.0f;
    panel->hud.tourists = 12;
    state->levelTime = 250.0f; // bronze
    ASSERT_TRUE(Complete());
    EXPECT_EQ(state->locations["isle"].best, 2);
    EXPECT_EQ(state->locations["isle"].value, 12);
    EXPECT_EQ(state->researchPoints, 10);
    EXPECT_TRUE(panel->frozen);
    EXPECT_TRUE(level->complete);
    EXPECT_EQ(cGameLevel::GetStoppingLevel(), level);
    EXPECT_TRUE(results->IsUp());

    // Twice on one level: neither the best result nor the points change.
    state->levelTime = 10.0f;
    ASSERT_TRUE(Complete());
    EXPECT_EQ(state->locations["isle"].best, 2);
    EXPECT_EQ(state->researchPoints, 10);

    // Results closed: "OnLevelComplete" before the way back to the map.
    results->FireEvent("on_close");
    EXPECT_EQ(game_fixtures::Marks().back(), "OnLevelComplete");
    EXPECT_TRUE(map->IsUp());
    EXPECT_EQ(level->GetState(), cGameWindow::kDisappearing);

    // A later run: worse adds its points but keeps the best; better raises it.
    for (int i = 0; i < 10; ++i)
        Step();
    cGameLevel* again = RunFromMap("isle");
    Play(again);
    state->levelTime = 1000.0f; // no medal
    ASSERT_TRUE(Complete());
    EXPECT_EQ(state->locations["isle"].best, 2);
    EXPECT_EQ(state->researchPoints, 11);
    again->complete = false; // a restart's fresh run
    again->OnRestart(nullptr);
    state->levelTime = 50.0f; // gold
    ASSERT_TRUE(Complete());
    EXPECT_EQ(state->locations["isle"].best, 4);
    EXPECT_EQ(state->researchPoints, 111);
}

TEST_F(GameLevelTest, BackOnTheMapEveryPointerAndHandlerIsTakenBack) {
    Start();
    cGameLevel* level = RunFromMap("isle");
    Play(level);
    ASSERT_TRUE(Complete());
    panel->goals.ShowWindow(MemberDelegate(level, &cGameLevel::OnGoalClosed));
    level->OnMap(nullptr);
    EXPECT_TRUE(map->IsUp());
    for (int i = 0; i < 12 && cGameLevel::GetCurrent(); ++i)
        Step();
    EXPECT_EQ(cGameLevel::GetCurrent(), nullptr);
    EXPECT_EQ(cGameLevel::GetWalkersLevel(), nullptr);
    EXPECT_EQ(cGameLevel::GetStoppingLevel(), nullptr);
    EXPECT_EQ(cLevelScript::Instance()->GetLevel(), nullptr);
    EXPECT_EQ(panel->hud.extraIncomeObject, nullptr);

    // Every event the level was bound to now calls nothing (ASan watches).
    const size_t calls = game_fixtures::Marks().size();
    panel->FireEvent("on_build");
    panel->FireEvent("on_cancel_build");
    panel->inGameOptions->FireEvent("on_restart");
    panel->inGameOptions->FireEvent("on_map");
    results->FireEvent("on_close");
    panel->goals.CloseWindow();
    cScriptInterface* lua = Lua();
    EXPECT_TRUE(Run(lua, "level_complete() stop_level(true) set_loc_var('a', 'b')"));
    EXPECT_EQ(game_fixtures::Marks().size(), calls);
    EXPECT_FALSE(panel->stopped);
}

// The game keeps its running level by handle: a level deleted while it still counts as running (shown, not
// yet hidden) is no longer reached, and the game's next frames go on without it.
TEST_F(GameLevelTest, ARunningLevelDeletedUnderTheGameIsNoLongerReached) {
    Start();
    cGameLevel* isle = RunFromMap("isle");
    ASSERT_NE(isle, nullptr);
    Play(isle);
    ASSERT_EQ(game->level, isle);
    delete isle;
    EXPECT_EQ(game->level, nullptr);
    for (int i = 0; i < 3; ++i)
        Step();
    EXPECT_EQ(game->level, nullptr);
}

TEST_F(GameLevelTest, ALevelLoadedFromAnotherKeepsThePanelWorking) {
    Start();
    cGameLevel* isle = RunFromMap("isle");
    Play(isle);
    cScriptInterface* lua = Lua();
    ASSERT_TRUE(Run(lua, "load_level('reef')"));
    cGameLevel* reef = game->level;
    ASSERT_NE(reef, isle);
    EXPECT_EQ(cGameLevel::GetCurrent(), reef);
    for (int i = 0; i < 12; ++i)
        Step();
    // The old level went without touching the panel the new one uses.
    EXPECT_EQ(cGameLevel::GetCurrent(), reef);
    EXPECT_TRUE(panel->IsUp());
    EXPECT_TRUE(panel->properties.enabled);
    EXPECT_EQ(panel->hud.extraIncomeObject, reef);
    EXPECT_TRUE(reef->IsUp());
    // The panel's events reach the new level.
    ASSERT_NE(panel->events["on_build"].Get(), nullptr);
    EXPECT_EQ(panel->events["on_build"]->GetObject(), reef);
    EXPECT_EQ(panel->inGameOptions->events["on_restart"]->GetObject(), reef);
    // The new level has no field: a grid of no cells.
    EXPECT_TRUE(reef->grid.cells.empty());
}

TEST_F(GameLevelTest, AScriptStartingALevelWhenResultsCloseKeepsTheNewLevel) {
    Write("isle.lua", "function OnLevelComplete() load_level('reef') end");
    Start();
    cGameLevel* isle = RunFromMap("isle");
    Play(isle);
    ASSERT_TRUE(Complete());
    results->FireEvent("on_close");
    cGameLevel* reef = game->level;
    ASSERT_NE(reef, isle);
    EXPECT_EQ(reef->name, "reef");
    EXPECT_EQ(isle->GetState(), cGameWindow::kDisappearing);
    // The new level shows once the next scene update has attached it.
    Step();
    EXPECT_TRUE(reef->IsUp()) << "the stop hides the level that sent it, not the new one";
    EXPECT_EQ(cGameLevel::GetCurrent(), reef);
}

TEST_F(GameLevelTest, AStoppedLevelHasGameTimeAgainAfterARestartAndInTheNextLevel) {
    Start();
    cGameLevel* level = RunFromMap("isle");
    Play(level);
    EXPECT_FLOAT_EQ(level->GetGameStep(0.5f), 0.5f);
    cScriptInterface* lua = Lua();
    ASSERT_TRUE(Run(lua, "stop_level(true)"));
    EXPECT_TRUE(level->paused);
    EXPECT_TRUE(panel->stopped);
    EXPECT_FLOAT_EQ(level->GetGameStep(0.5f), 0.0f);
    const float played = state->levelTime;
    Step();
    EXPECT_FLOAT_EQ(state->levelTime, played);

    level->OnRestart(nullptr);
    EXPECT_FALSE(level->paused);
    EXPECT_FALSE(panel->stopped);
    panel->goals.CloseWindow();
    panel->frozen = false;
    EXPECT_FLOAT_EQ(level->GetGameStep(0.5f), 0.5f);
    Step(0.5f);
    EXPECT_FLOAT_EQ(state->levelTime, 0.5f);

    ASSERT_TRUE(Run(lua, "stop_level(true)"));
    level->OnMap(nullptr);
    for (int i = 0; i < 12; ++i)
        Step();
    cGameLevel* next = RunFromMap("isle");
    Play(next);
    EXPECT_FALSE(next->paused);
    EXPECT_FALSE(panel->stopped);
    EXPECT_FLOAT_EQ(next->GetGameStep(0.5f), 0.5f);
}

TEST_F(GameLevelTest, ARestartReloadsTheScriptAndTheCatalogue) {
    Start();
    cGameLevel* level = RunFromMap("isle");
    Play(level);
    cScriptInterface* lua = Lua();
    ASSERT_TRUE(Run(lua, "set_loc_var('kept', 'yes')"));
    EXPECT_EQ(level->scriptVariables["kept"], "yes");
    game_fixtures::Marks().clear();
    panel->inGameOptions->FireEvent("on_restart");
    EXPECT_EQ(game_fixtures::Marks(), (std::vector<std::string>{"Initialize"}));
    EXPECT_TRUE(panel->goals.windowOpen);
    EXPECT_TRUE(panel->frozen);
    EXPECT_FLOAT_EQ(level->levelClock, 14.0f);
    EXPECT_EQ(level->scriptVariables["kept"], "yes") << "the level's variables outlive its script state";
    EXPECT_EQ(cBuildingManager::Instance()->FindType("pier")->salePeriod, 40.0f);
}

} // namespace
