// The level screen from the game object on the headless engine: a level started from the level map with its
// scene, grid, properties, sound effects, periodic events and script, the script's callbacks in their order,
// completion and its results, the way back to the map with every pointer and handler taken back, restarts,
// one level following another on the same panel, a level deleted under the windows it was bound to, and the
// level's properties that the player, the panel and the game hold.
#include "game/game_level.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/building_manager.h"
#include "game/game.h"
#include "game/level_event.h"
#include "game/worker_controller.h"
#include "game/worker_crew.h"
#include "source/profile_manager.h"
#include "source/scene/object_handles.h"
#include "source/windows/game_panel.h"
#include "source/windows/global_panel.h"
#include "source/windows/in_game_options.h"
#include "source/windows/level_map.h"
#include "source/windows/main_menu.h"
#include "source/windows/research_lab.h"
#include "source/windows/results_window.h"
#include "tests/game/level_fixtures.h"
#include "tests/support/recording_visual.h"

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
        Write("reef.lua", "");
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
    EXPECT_FLOAT_EQ(level->GetRoadSpeed(), 55.0f);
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
    Write("location1.lua", "");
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
    // The restart click opens the goals again, their closing bound to the level.
    panel->inGameOptions->FireEvent("on_restart");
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

// A level leaves the screen only when it is hidden: a finite "working" clip on the island (a broken building's
// sign plays one) that stops while nothing else there plays leaves the level running.
TEST_F(GameLevelTest, AFiniteWorkingClipOnTheIslandLeavesTheLevelRunning) {
    Start();
    cGameLevel* isle = RunFromMap("isle");
    ASSERT_NE(isle, nullptr);
    sVisualLog log;
    auto* sign = static_cast<cRecordingVisual*>(MakeDrawn("sign", isle, &log)->visual);
    Play(isle);
    ASSERT_EQ(isle->GetState(), cGameWindow::kWorking);
    ASSERT_TRUE(sign->IsAnimationPlaying("working")) << "entering working played the clip on the island";
    sign->playing = false;
    for (int i = 0; i < 8; ++i)
        Step();
    EXPECT_EQ(isle->GetState(), cGameWindow::kWorking);
    EXPECT_EQ(game->level, isle);
    EXPECT_TRUE(isle->IsUp());

    // Going to the map still takes it off.
    isle->OnMap(nullptr);
    EXPECT_EQ(isle->GetState(), cGameWindow::kDisappearing);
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

// What the level binds on the windows that outlive it is bound by handle: a level deleted while the panel,
// its options, the goals and the results window stay is reached by none of their events (ASan watches), each
// fired the way the player's click fires it.
TEST_F(GameLevelTest, ALevelDeletedUnderThePanelIsReachedByNoneOfItsEvents) {
    Start();
    cGameLevel* isle = RunFromMap("isle");
    ASSERT_NE(isle, nullptr);
    Play(isle);
    ASSERT_TRUE(Complete()); // the results window's close is bound to the level
    panel->inGameOptions->FireEvent("on_restart");
    ASSERT_TRUE(panel->goals.windowOpen) << "the restart opened the goals, their closing bound to the level";
    ASSERT_FALSE(panel->events["on_build"].IsNull());
    ASSERT_EQ(panel->events["on_build"]->GetObject(), isle);

    const size_t calls = game_fixtures::Marks().size();
    delete isle;
    EXPECT_EQ(panel->events["on_build"]->GetObject(), nullptr) << "the connection names no object now";
    const struct {
        const char* what;
        std::function<void()> fire;
    } firings[] = {
        {"road mode on (on_build)", [this] { panel->placement.SetMode(nullptr, cPlacementControl::kRoad); }},
        {"road mode off (on_cancel_build)",
         [this] { panel->placement.SetMode(nullptr, cPlacementControl::kRoad); }},
        {"restart", [this] { panel->inGameOptions->FireEvent("on_restart"); }},
        {"back to the map", [this] { panel->inGameOptions->FireEvent("on_map"); }},
        {"results closed", [this] { results->FireEvent("on_close"); }},
        {"goals closed", [this] { panel->goals.CloseWindow(); }},
    };
    for (const auto& firing : firings) {
        firing.fire();
        EXPECT_EQ(game_fixtures::Marks().size(), calls) << firing.what;
    }
    EXPECT_FALSE(panel->goals.windowOpen);
    for (int i = 0; i < 3; ++i)
        Step();
    EXPECT_EQ(game_fixtures::Marks().size(), calls);
}

// "road_speed" from one level's document holds for the next level, which sets none, also once the first has
// gone, and the workers hired there walk at it. The game keeps it: the game of the program's next start walks
// at 100 again, with nothing left over from the game before.
TEST_F(GameLevelTest, TheRoadSpeedOfOneLevelHoldsForTheNextWhileTheGameLasts) {
    content.AddXml("fast_roads", "<level><settings road_speed=\"55\"/></level>");
    Write("reef.lua", "function Initialize() end\n");
    Start();
    cGameLevel* isle = RunFromMap("isle");
    ASSERT_NE(isle, nullptr);
    Play(isle);
    const auto roadSpeed = [this] { return Eval(Lua(), "level_setting('road_speed')"); };
    EXPECT_EQ(roadSpeed(), "100.000000");
    ASSERT_TRUE(Run(Lua(), "load_xml('fast_roads')"));
    EXPECT_EQ(roadSpeed(), "55.000000");

    ASSERT_TRUE(Run(Lua(), "load_level('reef')"));
    cGameLevel* reef = game->level;
    ASSERT_TRUE(reef && reef != isle);
    cObjectRef<cGameLevel> old(isle);
    for (int i = 0; i < 12 && old; ++i)
        Step();
    ASSERT_EQ(old.Get(), nullptr) << "the older level is deleted";
    EXPECT_EQ(roadSpeed(), "55.000000") << "read on the newer level";
    state->workers = 1;
    panel->hud.SetWorkersText(1, 0);
    ASSERT_EQ(panel->hud.crew.GetWorkers().size(), 1u);
    EXPECT_FLOAT_EQ(panel->hud.crew.GetWorkers()[0]->speed, 55.0f);

    // The player quits; the next start's first level reads the default.
    game.reset();
    game.reset(new cGame(false));
    std::unique_ptr<cGameLevel> next(new cGameLevel("reef", sLevelDesc()));
    EXPECT_EQ(next->properties.GetProperty("road_speed"), "100.000000");
}

// A newer level binds its own handlers; the older one going afterwards leaves them bound and working.
TEST_F(GameLevelTest, ANewerLevelsHandlersWorkAfterTheOlderLevelHasGone) {
    Write("reef.lua", "function Initialize() mark('reef Initialize') end\n"
                      "function on_goal_closed() mark('reef on_goal_closed') end\n"
                      "function OnLevelComplete() mark('reef OnLevelComplete') end\n");
    Start();
    cGameLevel* isle = RunFromMap("isle");
    Play(isle);
    ASSERT_TRUE(Run(Lua(), "load_level('reef')"));
    cGameLevel* reef = game->level;
    ASSERT_NE(reef, isle);
    cObjectRef<cGameLevel> old(isle);
    for (int i = 0; i < 12 && old; ++i)
        Step();
    ASSERT_EQ(old.Get(), nullptr) << "the older level is deleted";
    ASSERT_EQ(cGameLevel::GetCurrent(), reef);

    game_fixtures::Marks().clear();
    panel->inGameOptions->FireEvent("on_restart");
    ASSERT_TRUE(panel->goals.windowOpen);
    panel->goals.CloseWindow();
    ASSERT_TRUE(Complete());
    results->FireEvent("on_close");
    EXPECT_EQ(game_fixtures::Marks(), (std::vector<std::string>{"reef Initialize", "reef on_goal_closed", "reef OnLevelComplete"}));
    EXPECT_EQ(panel->events["on_build"]->GetObject(), reef);
    EXPECT_EQ(panel->events["on_cancel_build"]->GetObject(), reef);
    EXPECT_EQ(panel->inGameOptions->events["on_map"]->GetObject(), reef);
}

// The level's properties that other objects hold (the player's money, workers, materials and people, the
// panel's medal times) find their holder at each read and write: the level document a script loads reaches
// the player and panel of the moment, a player chosen afterwards takes over, and once the panel or the player
// has gone those properties read 0 and take nothing (ASan watches the writes).
TEST_F(GameLevelTest, TheLevelsPropertiesHeldElsewhereReachTheirHolderOfTheMoment) {
    content.AddXml("numbers", "<level><settings money=\"1234\" workers=\"3\" materials=\"40\" max_people=\"50\""
                              " initial_people=\"7\" gold_time=\"150\" silver_time=\"200.5\""
                              " bronze_time=\"250\"/></level>");
    content.AddXml("more", "<level><settings money=\"99\" gold_time=\"90\" workers=\"5\"/></level>");
    Start();
    cGameLevel* isle = RunFromMap("isle");
    Play(isle);
    cScriptInterface* lua = Lua();
    const auto setting = [&](const std::string& name) { return Eval(lua, "level_setting('" + name + "')"); };
    ASSERT_TRUE(Run(lua, "load_xml('numbers')"));
    const struct {
        const char* property;
        const char* text;
        std::function<float()> held;
    } cases[] = {
        {"money", "1234", [this] { return static_cast<float>(state->money); }},
        {"workers", "3", [this] { return static_cast<float>(state->workers); }},
        {"materials", "40", [this] { return static_cast<float>(state->materials); }},
        {"max_people", "50", [this] { return static_cast<float>(state->maxPeople); }},
        {"initial_people", "7", [this] { return static_cast<float>(state->initialPeople); }},
        {"gold_time", "150.000000", [this] { return panel->goals.goldTime; }},
        {"silver_time", "200.500000", [this] { return panel->goals.silverTime; }},
        {"bronze_time", "250.000000", [this] { return panel->goals.bronzeTime; }},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(setting(c.property), c.text) << c.property;
        EXPECT_FLOAT_EQ(c.held(), std::stof(c.text)) << c.property;
    }

    // Another player chosen: the level's numbers are the new player's.
    cGameState* first = state;
    state = Player(u"bert");
    ASSERT_NE(state, first);
    ASSERT_TRUE(Run(lua, "load_xml('more')"));
    EXPECT_EQ(state->money, 99);
    EXPECT_EQ(first->money, 1234) << "the player chosen before keeps what it had";
    EXPECT_EQ(setting("money"), "99");
    EXPECT_FLOAT_EQ(panel->goals.goldTime, 90.0f);

    // The panel gone: its times read 0 and a write goes nowhere; the player's numbers still work.
    game->gamePanel = nullptr;
    delete panel;
    panel = nullptr;
    ASSERT_TRUE(Run(lua, "load_xml('numbers')"));
    EXPECT_EQ(setting("gold_time"), "0.000000");
    EXPECT_EQ(setting("bronze_time"), "0.000000");
    EXPECT_EQ(setting("money"), "1234");

    // The player gone too: every borrowed number reads 0.
    ASSERT_TRUE(cProfileManager::Instance()->DeleteProfile(u"bert"));
    state = nullptr;
    ASSERT_EQ(cGameState::GetCurrent(), nullptr);
    ASSERT_TRUE(Run(lua, "load_xml('more')"));
    for (const char* name : {"money", "workers", "materials", "max_people", "initial_people"})
        EXPECT_EQ(setting(name), "0") << name;
    EXPECT_EQ(first->money, 1234);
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
