// Buildings on a running level on the headless engine: their footprint and area tests, ownership and the
// offers of outside owners, the worker jobs (construction, selling, demolition, cancel) with workers sent
// through the dispatch, the level's frame: the game-time gate, play time, the script timer and the research
// bonuses of a run, and a level deleted with its building selected.
#include "game/map_object.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "game/building_manager.h"
#include "game/game_level.h"
#include "game/level_event.h"
#include "platform/headless.h"
#include "source/random.h"
#include "source/scene/game_object_manager.h"
#include "source/scene/object_handles.h"
#include "source/string_utils.h"
#include "source/windows/game_panel.h"
#include "source/windows/hint_popup.h"
#include "source/windows/in_game_options.h"
#include "source/windows/message_box.h"
#include "source/windows/popup_window.h"
#include "sources/win32/application.h"
#include "tests/game/level_fixtures.h"
#include "tests/source/directx/model_fixtures.h"
#include "tests/support/scripted_input.h"

namespace {


const char kBuildingIsleScript[] = R"(
function Initialize() end
function OnTimer(t) mark(string.format('OnTimer %.2f', t)) end
function OnBuildComplete(b) mark('OnBuildComplete') end
function OnSellComplete(b) mark('OnSellComplete') end
function OnDemolishComplete(b) mark('OnDemolishComplete') end
function OnForSale(b) mark('OnForSale') end
function on_game_started() mark('on_game_started') end
)";

class BuildingTest : public game_fixtures::cLevelTest {
protected:
    void SetUp() override {
        cLevelTest::SetUp();
        if (HasFatalFailure())
            return;
        content.DeclareScene("isle", "<object name=\"sea\"/><geometry name=\"field\"/>");
        content.DeclareScene("buildings",
                             "<geometry name=\"hut\"><object name=\"parent\">"
                             "<object name=\"sales\"><object name=\"buy\"/></object></object>"
                             "<object name=\"cost\"/><object name=\"builds\"/></geometry>");
        content.AddXml("building_config",
                       "<building_config>"
                       "<building name=\"hut\" size=\"1, 1\" building_time=\"10\" worker=\"3\" materials=\"9\""
                       " demolish_time=\"2\" demolish_worker=\"0\" upgrade_cost_0=\"1000\"/>"
                       "<building name=\"shed\" size=\"2, 1\" building_time=\"4\" upgrade_cost_0=\"999\"/>"
                       "</building_config>");
        content.DeclareScene("buy_popup", "<object name=\"hotel_button_popup\"><object name=\"cost\"/></object>");
        Write("isle.lua", kBuildingIsleScript);
    }
    cBuilding* Make(cGameLevel* level, const std::string& type) {
        return dynamic_cast<cBuilding*>(cBuildingManager::Instance()->CreateBuilding(level, type));
    }
    // A hut whose scaffold "builds" plays its long clip "build_process"; null without either.
    cBuilding* BusyHut(cGameLevel* level, cGameObject*& builds) {
        cBuilding* hut = Make(level, "hut");
        builds = hut ? hut->node->FindChild("builds") : nullptr;
        if (!builds)
            return nullptr;
        GiveClips(builds, {{"build_process", 100.0f, false}});
        builds->motions->PlayMotion("build_process");
        return hut;
    }
    // The island as an 8 x 6 grid of 100-unit cells, for the walking workers; before Begin.
    void IsleWithCells() {
        resources.AddModel("field", model_fixtures::FieldModel(400.0f, 300.0f));
        content.DeclareScene("isle",
                             "<object name=\"sea\"/><geometry name=\"field\" model=\"field\" width=\"8\" height=\"6\"/>");
    }

    model_fixtures::cTestResources resources;
};

TEST_F(BuildingTest, GameTimeRunsOnlyWhileNothingHoldsTheLevel) {
    cGameLevel* level = Begin();
    ASSERT_NE(level, nullptr);
    struct sCase {
        const char* what;
        bool paused, frozen, stopped, options, goals;
        float expected;
    } cases[] = {
        {"free", false, false, false, false, false, 0.5f}, {"paused", true, false, false, false, false, 0.0f},
        {"frozen", false, true, false, false, false, 0.0f}, {"stopped", false, false, true, false, false, 0.0f},
        {"options", false, false, false, true, false, 0.0f}, {"goals", false, false, false, false, true, 0.0f},
    };
    for (const sCase& c : cases) {
        level->paused = c.paused;
        panel->frozen = c.frozen;
        panel->stopped = c.stopped;
        panel->inGameOptions->properties.visible = c.options;
        panel->goals.windowOpen = c.goals;
        EXPECT_EQ(level->GetGameStep(0.5f), c.expected) << c.what;
        EXPECT_EQ(panel->IsBusy(), c.expected == 0.0f && !c.paused) << c.what;
    }
}

TEST_F(BuildingTest, TheAmbientSoundIsKeptByIndexAndARunStartsWithoutOne) {
    cGameLevel* level = Begin();
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->drownProbability, 0.0f);
    cGameLevel::sAmbientSound waves, birds;
    waves.duration = 3.0f;
    birds.duration = 5.0f;
    level->ambientSounds = {waves, birds};
    level->currentAmbient = -1;
    // While the game is in the background no sound is chosen, however long it waits.
    auto activate = [](bool active) {
        platform::headless::SetFocused(active);
        cWin32Application* application = cWin32Application::Instance();
        application->WndProc(application->GetWindow(), platform::eMsg::ActivateApp, active ? 1 : 0, 0);
    };
    activate(false);
    for (int i = 0; i < 8; ++i)
        Step(0.25f);
    EXPECT_EQ(level->currentAmbient, -1);
    activate(true);
    RandomSeedWith(11);
    const int expected = RandomIndex(2);
    RandomSeedWith(11);
    Step(0.25f);
    ASSERT_EQ(level->currentAmbient, expected);
    EXPECT_EQ(level->ambientTimer, expected == 0 ? 3.0f : 5.0f);
    // More sounds later do not move the current one.
    level->ambientSounds.push_back(waves);
    EXPECT_EQ(level->currentAmbient, expected);
    level->Reinitialize();
    EXPECT_EQ(level->currentAmbient, -1);
    Step(0.25f);
    EXPECT_EQ(level->currentAmbient, -1) << "nothing to play";
}

TEST_F(BuildingTest, FrozenFramesKeepPlayTimeAndTheTimerPassesTheTimeSinceItsLastCall) {
    cGameLevel* level = Begin();
    ASSERT_NE(level, nullptr);
    level->Reinitialize();
    EXPECT_TRUE(panel->frozen);
    game_fixtures::Marks().clear();
    for (int i = 0; i < 100; ++i)
        Step(0.25f);
    EXPECT_EQ(state->levelTime, 0.0f);
    EXPECT_EQ(level->levelClock, 14.0f);
    EXPECT_TRUE(game_fixtures::Marks().empty());

    // As "setFreeze"(false) does.
    panel->frozen = false;
    level->scriptTimer = -1.0f;
    for (int i = 0; i < 8; ++i)
        Step(0.25f);
    EXPECT_EQ(state->levelTime, 2.0f);
    EXPECT_EQ(level->levelClock, 16.0f);
    // The first call passes 2.0 plus the game time since the start, then one each second.
    EXPECT_EQ(game_fixtures::Marks(), (std::vector<std::string>{"OnTimer 2.25", "OnTimer 1.25"}));
}

// An event that counts the times it fired.
class cCountingEvent : public cLevelEvent {
public:
    cCountingEvent() : cLevelEvent("counting", nullptr) {}
    const char* GetTypeName() const override { return "counting"; }
    bool Test(const std::string& /*target*/) override { return true; }
    void Execute(const std::string& target) override { fired.push_back(target); }
    std::vector<std::string> fired;
};

TEST_F(BuildingTest, RandomTroubleWaitsForItsStartTimeWhileAMedalCanBeWon) {
    cGameLevel* level = Begin();
    ASSERT_NE(level, nullptr);
    DeleteAllPointers(level->periodicEvents);
    struct sCase {
        float startAt, clock, played, bronze;
        bool open;
    } cases[] = {
        {-1.0f, 100.0f, 10.0f, 60.0f, false}, // a medal is reachable and nothing set a start
        {5.0f, 5.0f, 10.0f, 60.0f, false},    // not strictly after
        {5.0f, 5.0001f, 10.0f, 60.0f, true},
        {-1.0f, 0.0f, 61.0f, 60.0f, true},    // no medal left: always
    };
    for (const sCase& c : cases) {
        level->startRandomAt = c.startAt;
        level->levelClock = c.clock;
        state->levelTime = c.played;
        panel->goals.goldTime = panel->goals.silverTime = panel->goals.bronzeTime = c.bronze;
        EXPECT_EQ(level->RandomEventsOpen(), c.open) << c.startAt << " " << c.clock << " " << c.played;
    }

    // Periodic events step with game time while the gate is open.
    cCountingEvent* periodic = new cCountingEvent();
    periodic->repeating = true;
    periodic->time = 1.0f;
    periodic->targets = {"a", "b"};
    level->periodicEvents.push_back(periodic);
    // Timed events in the wrong order: the later one waits for the first.
    cCountingEvent* late = new cCountingEvent();
    late->time = 10.0f;
    late->targets = {"late"};
    cCountingEvent* early = new cCountingEvent();
    early->time = 5.0f;
    early->targets = {"early"};
    level->timedEvents = {late, early};
    level->pendingTimedEvents = level->timedEvents;
    level->startRandomAt = 0.5f;
    level->levelClock = 0.0f;
    state->levelTime = 0.0f;
    panel->goals.goldTime = panel->goals.silverTime = panel->goals.bronzeTime = 1000.0f;
    for (int i = 0; i < 36; ++i) // 9 s
        Step(0.25f);
    EXPECT_TRUE(early->fired.empty());
    EXPECT_EQ(level->pendingTimedEvents.size(), 2u);
    // Open from 0.75 s on the clock: 8.25 s gathered fire 8 times, the first target each time.
    EXPECT_EQ(periodic->fired.size(), 8u);
    EXPECT_EQ(periodic->fired[0], "a");
    for (int i = 0; i < 4; ++i)
        Step(0.25f);
    EXPECT_EQ(late->fired, (std::vector<std::string>{"late"}));
    EXPECT_EQ(early->fired, (std::vector<std::string>{"early"}));
    EXPECT_TRUE(level->pendingTimedEvents.empty());
    EXPECT_EQ(level->timedEvents.size(), 2u) << "kept for the next run";
}

TEST_F(BuildingTest, AClickSelectsAWorkingBuildingOrOneWhoseJobCanBeCancelled) {
    cGameLevel* level = Begin();
    ASSERT_NE(level, nullptr);
    test::cScriptedInput input;
    ASSERT_TRUE(input.ok);
    input.Button(0, true);
    struct sCase {
        const char* what;
        void (*prepare)(cBuilding*);
        bool selected;
    } cases[] = {
        {"working", [](cBuilding*) {}, true},
        {"selling", [](cBuilding* b) { b->StartSelling(); }, true},
        {"building", [](cBuilding* b) { b->PrepareBuild(); }, false},
        {"owned after an ended offer", [](cBuilding* b) { b->offerExpired = true; }, false},
        {"not owned", [](cBuilding* b) { b->SetPlayerOwn(false); }, true},
        {"not hovered", [](cBuilding* b) { b->hovered = false; }, false},
    };
    for (const sCase& c : cases) {
        cBuilding::ClearSelection();
        cBuilding* hut = Make(level, "hut");
        ASSERT_NE(hut, nullptr);
        hut->hovered = true;
        c.prepare(hut);
        EXPECT_FALSE(hut->HandleInput()) << "never takes the input";
        EXPECT_EQ(cBuilding::GetSelected() == hut, c.selected) << c.what;
        hut->CancelJob();
    }
    // A building that dies is no longer the selected one.
    cBuilding* hut = Make(level, "hut");
    hut->Select();
    delete hut;
    EXPECT_EQ(cBuilding::GetSelected(), nullptr);
    input.Button(0, false);
}

// The level, its walkers' and stopping roles and the building the player clicked are all known by handle: a
// level deleted with them set leaves nothing to reset by hand, and the level run next is the one each names.
TEST_F(BuildingTest, ALevelDeletedWithItsSelectedBuildingLeavesNothingBehind) {
    cGameLevel* level = Begin();
    ASSERT_NE(level, nullptr);
    test::cScriptedInput input;
    ASSERT_TRUE(input.ok);
    const auto click = [&input](cBuilding* building) {
        building->hovered = true;
        input.Button(0, true);
        building->HandleInput();
        input.Button(0, false);
    };
    cBuilding* hut = Make(level, "hut");
    ASSERT_NE(hut, nullptr);
    click(hut);
    ASSERT_EQ(cBuilding::GetSelected(), hut);
    ASSERT_TRUE(Run(Lua(), "level_complete()"));
    ASSERT_EQ(cGameLevel::GetStoppingLevel(), level);

    delete level;
    EXPECT_EQ(cGameLevel::GetCurrent(), nullptr);
    EXPECT_EQ(cGameLevel::GetWalkersLevel(), nullptr);
    EXPECT_EQ(cGameLevel::GetStoppingLevel(), nullptr);
    EXPECT_EQ(cBuilding::GetSelected(), nullptr);
    for (int i = 0; i < 3; ++i)
        Step();

    cGameLevel* next = RunFromMap("isle");
    ASSERT_NE(next, nullptr);
    Play(next);
    EXPECT_EQ(cGameLevel::GetCurrent(), next);
    EXPECT_EQ(cGameLevel::GetWalkersLevel(), next);
    EXPECT_EQ(cGameLevel::GetStoppingLevel(), nullptr) << "the next level is not complete";
    EXPECT_EQ(cBuilding::GetSelected(), nullptr);
    cBuilding* shed = Make(next, "shed");
    ASSERT_NE(shed, nullptr);
    click(shed);
    EXPECT_EQ(cBuilding::GetSelected(), shed);
}

// The glow under the mouse, through the level's input walk: lit while the pointer's ray meets the building,
// out once it leaves, while a dialog is up, and while a window elsewhere holds the input.
TEST_F(BuildingTest, ABuildingGlowsOnlyWhileThePointerRestsOnItAndNothingHoldsTheInput) {
    resources.AddModel("pad", model_fixtures::FieldModel(40.0f, 40.0f));
    content.DeclareScene("buildings", "<geometry name=\"hut\" model=\"pad\"><object name=\"parent\">"
                                      "<object name=\"glow\"/></object></geometry>");
    content.DeclareScene("mb_ok", "<object name=\"window_profile_small\"><object name=\"text_title\"/>"
                                  "<object name=\"text_window\"/><object name=\"ok\"/></object>");
    cGameLevel* level = Begin();
    ASSERT_NE(level, nullptr);
    CreateMessageBoxes();
    cBuilding* hut = Make(level, "hut");
    ASSERT_NE(hut, nullptr);
    cGameObject* glow = hut->node->FindChildByPath("parent/glow");
    ASSERT_NE(glow, nullptr);
    EXPECT_FALSE(glow->properties.visible) << "out until the pointer comes";
    Step();
    const cMatrix& world = hut->transform.world;
    const float x = world.m[3][0], y = world.m[3][1], z = world.m[3][2];
    struct sCase {
        const char* what;
        float offset;
        bool dialog;
        bool blocked;
        bool lit;
    } cases[] = {
        {"on it", 0.0f, false, false, true},
        {"still on it", 10.0f, false, false, true},
        {"off it", 100.0f, false, false, false},
        {"back on it", 0.0f, false, false, true},
        {"on it under a dialog", 0.0f, true, false, false},
        {"on it again", 0.0f, false, false, true},
        {"on it, the input held elsewhere", 0.0f, false, true, false},
        {"on it once more", -10.0f, false, false, true},
        {"off it again", -100.0f, false, false, false},
    };
    cGameObjectManager* scene = cGameObjectManager::Instance();
    for (const sCase& c : cases) {
        if (c.dialog)
            ShowMessageBoxOk(u"Title", u"Message", tObjectHandler());
        // Straight down through the building's ground, from the near plane to the far one.
        scene->pickRayOrigin[0] = x + c.offset;
        scene->pickRayOrigin[1] = y + c.offset;
        scene->pickRayOrigin[2] = z - 1000.0f;
        scene->pickRayDirection[0] = 0.0f;
        scene->pickRayDirection[1] = 0.0f;
        scene->pickRayDirection[2] = 2000.0f;
        for (int frame = 0; frame < 2; ++frame)
            level->ProcessInput(c.blocked);
        EXPECT_EQ(glow->properties.visible, c.lit) << c.what;
        if (!c.dialog)
            continue;
        // The box closes over a few frames.
        CloseMessageBoxes();
        for (int frame = 0; frame < 40 && IsAnyMessageBoxUp(); ++frame)
            Step();
        ASSERT_FALSE(IsAnyMessageBoxUp());
    }
    EXPECT_EQ(cBuilding::GetSelected(), nullptr) << "resting is not clicking";
}

// A building with a construction button, whose "fall" lasts as long as the test says.
class cFallingBuilding : public cBuilding {
public:
    cFallingBuilding(const std::string& name, cGameObject* level, int32_t button)
        : cBuilding(name, level), button(button) {}
    int32_t GetButtonIndex() const override { return button; }
    int32_t button;
};

TEST_F(BuildingTest, OwnedBuildingsFallInByButtonThenTheGameStarts) {
    cGameLevel* level = Begin();
    ASSERT_NE(level, nullptr);
    // Without a field the grid takes no objects: the fall list is filled by hand, in grid order.
    cFallingBuilding* second = new cFallingBuilding("b", level, 2);
    cFallingBuilding* first = new cFallingBuilding("a", level, 1);
    cFallingBuilding* alsoFirst = new cFallingBuilding("c", level, 1);
    level->Reinitialize();
    level->fallList = {second, first, alsoFirst};
    std::stable_sort(level->fallList.begin(), level->fallList.end(), [](cMapObject* a, cMapObject* b) {
        return static_cast<cBuilding*>(a)->GetButtonIndex() < static_cast<cBuilding*>(b)->GetButtonIndex();
    });
    game_fixtures::Marks().clear();
    for (int i = 0; i < 4; ++i)
        Step(0.1f);
    EXPECT_EQ(level->fallList.size(), 3u) << "not before the start is allowed";
    level->startAllowed = true;
    Step(0.1f);
    ASSERT_EQ(level->fallList.size(), 2u);
    EXPECT_EQ(level->fallList[0], alsoFirst) << "equal buttons keep their order";
    Step(0.1f);
    Step(0.1f);
    EXPECT_EQ(level->fallList.size(), 2u) << "0.3 s apart";
    Step(0.1f);
    Step(0.1f);
    EXPECT_EQ(level->fallList.size(), 1u);
    for (int i = 0; i < 8; ++i)
        Step(0.1f);
    EXPECT_TRUE(level->fallList.empty());
    EXPECT_TRUE(level->started);
    EXPECT_EQ(std::count(game_fixtures::Marks().begin(), game_fixtures::Marks().end(), "on_game_started"), 1);
    // The panel is still frozen: the clock keeps 14.0.
    EXPECT_EQ(level->levelClock, 14.0f);
}

// A building deleted while it waits for its turn to fall is passed over: the others fall in and the game
// starts as it would without it.
TEST_F(BuildingTest, ABuildingGoneBeforeItsFallIsPassedOver) {
    cGameLevel* level = Begin();
    ASSERT_NE(level, nullptr);
    cFallingBuilding* first = new cFallingBuilding("a", level, 1);
    cFallingBuilding* second = new cFallingBuilding("b", level, 2);
    cFallingBuilding* third = new cFallingBuilding("c", level, 3);
    level->Reinitialize();
    level->fallList = {first, second, third};
    game_fixtures::Marks().clear();
    delete first;
    level->startAllowed = true;
    Step(0.1f);
    ASSERT_EQ(level->fallList.size(), 1u) << "the first still there fell at once";
    EXPECT_EQ(level->fallList[0].Get(), third);
    delete third;
    for (int i = 0; i < 12; ++i)
        Step(0.1f);
    EXPECT_TRUE(level->fallList.empty());
    EXPECT_TRUE(level->started);
    EXPECT_EQ(std::count(game_fixtures::Marks().begin(), game_fixtures::Marks().end(), "on_game_started"), 1);
    delete second;
}

TEST_F(BuildingTest, TheMedalBonusIsGivenOncePerRunHoweverOftenTheRunStarts) {
    cGameLevel* level = Begin();
    ASSERT_NE(level, nullptr);
    state->technologies["dop_3"] = true;
    state->technologies["dop_1"] = true;
    panel->goals.goldTime = 100.0f;
    panel->goals.silverTime = 200.0f;
    panel->goals.bronzeTime = 300.0f;
    level->Show();
    level->Show();
    EXPECT_EQ(panel->goals.goldTime, 130.0f);
    EXPECT_EQ(panel->goals.silverTime, 230.0f);
    EXPECT_EQ(panel->goals.bronzeTime, 330.0f);
    EXPECT_EQ(state->money, 5000);
    level->OnRestart(nullptr);
    EXPECT_EQ(panel->goals.goldTime, 130.0f);
    EXPECT_EQ(state->money, 5000);
    // Limits set anew between runs get the bonus on top.
    panel->goals.goldTime = 50.0f;
    level->Reinitialize();
    EXPECT_EQ(panel->goals.goldTime, 80.0f);
}

TEST_F(BuildingTest, OffersArePricedBetweenTheCostsAndNeverBelowZero) {
    cGameLevel* level = Begin();
    ASSERT_NE(level, nullptr);
    cBuilding* hut = Make(level, "hut");
    ASSERT_NE(hut, nullptr);
    struct sCase {
        int32_t min, max, seedDraw;
    } cases[] = {{1000, 1000, -1}, {1000, 1001, -1}, {150, 10000, 1234}, {50, 100, 49}, {-500, -100, -1},
                 {-500, 120, -1}};
    for (const sCase& c : cases) {
        hut->minCost = c.min;
        hut->maxCost = c.max;
        RandomSeedWith(7);
        int expected = 0;
        const int low = c.min < 0 ? 0 : c.min;
        const int high = c.max < 0 ? 0 : c.max;
        if (high > low) {
            RandomSeedWith(7);
            expected = low + Random() % (high - low);
            if (expected > 100)
                expected -= expected % 100;
        } else {
            expected = low;
        }
        RandomSeedWith(7);
        hut->SetPlayerOwn(false);
        hut->PutForSale(20.0f);
        EXPECT_EQ(hut->offerPrice, expected) << c.min << ".." << c.max;
        EXPECT_GE(hut->offerPrice, 0);
        if (c.max > c.min && c.min >= 0) {
            EXPECT_LT(hut->offerPrice, c.max);
        }
    }
}

// A highest cost below the lowest offers the lowest, in whole hundreds as every price of unequal costs.
TEST_F(BuildingTest, AnUpsideDownCostRangeOffersTheLowestCostInHundreds) {
    cGameLevel* level = Begin();
    ASSERT_NE(level, nullptr);
    cBuilding* hut = Make(level, "hut");
    ASSERT_NE(hut, nullptr);
    hut->SetPlayerOwn(false);
    struct sCase {
        int32_t min, max, price;
    } cases[] = {{1050, 500, 1000}, {150, 100, 100}, {99, 50, 99}, {1050, 1050, 1050}};
    for (const sCase& c : cases) {
        hut->minCost = c.min;
        hut->maxCost = c.max;
        hut->PutForSale(20.0f);
        EXPECT_EQ(hut->offerPrice, c.price) << c.min << ".." << c.max;
    }
}

TEST_F(BuildingTest, AnOfferRunsItsTwentySecondsAndEndsBelowZero) {
    cGameLevel* level = Begin();
    ASSERT_NE(level, nullptr);
    cBuilding* hut = Make(level, "hut");
    ASSERT_NE(hut, nullptr);
    ASSERT_NE(hut->offerSign, nullptr);
    ASSERT_NE(hut->buyButton, nullptr);
    ASSERT_NE(hut->offerPopup->cost, nullptr);
    hut->SetPlayerOwn(false);
    EXPECT_TRUE(hut->IsAvailable());
    hut->minCost = hut->maxCost = 700;
    hut->PutForSale(20.0f);
    EXPECT_FALSE(hut->IsAvailable());
    EXPECT_EQ(game_fixtures::Marks().back(), "OnForSale");
    // The price shows over the sign's "buy"; the player has the offer selected.
    hut->hints->ShowFor(hut->buyButton, true);
    hut->Select();
    for (int i = 0; i < 80; ++i)
        Step(0.25f);
    EXPECT_TRUE(hut->offerSign->properties.visible) << "exactly 20 s is not over yet";
    EXPECT_FALSE(hut->offerExpired);
    EXPECT_EQ(hut->offerPopup->cost->properties.GetProperty("text"), "700");
    EXPECT_EQ(hut->offerPopup->GetState(), cGameWindow::kWorking);
    EXPECT_EQ(cBuilding::GetSelected(), hut);
    // Not bought without the money.
    state->money = 699;
    EXPECT_FALSE(hut->Buy());
    Step(0.25f);
    EXPECT_FALSE(hut->offerSign->properties.visible);
    EXPECT_TRUE(hut->offerExpired);
    EXPECT_LT(hut->offerTime, 0.0f);
    EXPECT_NE(hut->offerPopup->GetState(), cGameWindow::kWorking) << "the price goes with the sign";
    EXPECT_EQ(cBuilding::GetSelected(), nullptr);
    EXPECT_TRUE(hut->supportHints->properties.enabled);
    // An ended offer cannot be taken.
    state->money = 5000;
    EXPECT_FALSE(hut->Buy());
    EXPECT_FALSE(hut->owned);

    hut->PutForSale(20.0f);
    EXPECT_TRUE(hut->Buy());
    EXPECT_TRUE(hut->owned);
    EXPECT_EQ(state->money, 4300);
    EXPECT_FALSE(hut->Buy()) << "bought once";
}

TEST_F(BuildingTest, TheBuildingHintsOnlyWhileNothingIsBeingPlaced) {
    cGameLevel* level = Begin();
    ASSERT_NE(level, nullptr);
    cBuilding* hut = Make(level, "hut");
    ASSERT_NE(hut, nullptr);
    struct sCase {
        int32_t mode;
        bool hints;
    } cases[] = {{cPlacementControl::kBuild, false}, {cPlacementControl::kNone, true},
                 {cPlacementControl::kRoad, false}, {cPlacementControl::kDemolish, false},
                 {cPlacementControl::kNone, true}};
    for (const sCase& c : cases) {
        panel->placement.mode = c.mode;
        hut->Update(0.1f);
        EXPECT_EQ(hut->hints->properties.enabled, c.hints) << "mode " << c.mode;
    }
    // The offer's price sits in the building's hints, over the sign's "buy", below it.
    const std::vector<cHoverHint::sEntry>& entries = hut->hints->GetEntries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].target, hut->buyButton);
    EXPECT_EQ(entries[0].popup, hut->offerPopup);
    EXPECT_EQ(hut->offerPopup->alignment, static_cast<uint32_t>(cHintPopup::kAlignMinY));
    EXPECT_FALSE(hut->offerPopup->flipEnabled);
    EXPECT_EQ(hut->hints->delay, 1.0f);
    EXPECT_EQ(hut->supportHints->delay, 0.5f);
}

// An information window attached to a building: one entry however often it is attached, off while a job
// runs (also one that is cancelled), and its popup hidden when the building stops being the selected one.
TEST_F(BuildingTest, TheInformationWindowWaitsForTheJobAndGoesWithTheSelection) {
    cGameLevel* level = Begin();
    ASSERT_NE(level, nullptr);
    cBuilding* hut = Make(level, "hut");
    ASSERT_NE(hut, nullptr);
    cHintPopup* window = new cHintPopup("window", hut, false);
    cBuilding::AttachInfoPopup(hut, window);
    cBuilding::AttachInfoPopup(hut, window);
    const std::vector<cHoverHint::sEntry>& entries = hut->hints->GetEntries();
    EXPECT_EQ(std::count_if(entries.begin(), entries.end(),
                            [hut](const cHoverHint::sEntry& entry) { return entry.target == hut; }),
              1);
    EXPECT_EQ(window->alignment, static_cast<uint32_t>(cHintPopup::kAlignMaxY));
    EXPECT_EQ(window->transform.local.m[3][2], -1200.0f);
    auto windowEnabled = [hut]() {
        for (const cHoverHint::sEntry& entry : hut->hints->GetEntries())
            if (entry.target == hut)
                return entry.enabled;
        return false;
    };

    hut->StartSelling();
    EXPECT_FALSE(windowEnabled()) << "selling";
    hut->CancelJob();
    EXPECT_TRUE(windowEnabled()) << "cancelled";
    hut->StartJob(nullptr, 0, 1.0f);
    Step(0.25f);
    ASSERT_TRUE(hut->progressRunning);
    EXPECT_FALSE(windowEnabled()) << "running";
    for (int i = 0; i < 8 && hut->progress; ++i)
        Step(0.25f);
    ASSERT_EQ(hut->progress, nullptr);
    EXPECT_TRUE(windowEnabled()) << "done";

    hut->hints->ShowFor(hut, true);
    hut->Select();
    ASSERT_EQ(window->GetState(), cGameWindow::kAppearing);
    cBuilding::ClearSelection();
    EXPECT_EQ(window->GetState(), cGameWindow::kDisappearing);
    EXPECT_FALSE(hut->hints->pinned);
}

TEST_F(BuildingTest, ConstructionWaitsForItsWorkersThenRunsItsScaledTime) {
    IsleWithCells();
    cGameLevel* level = Begin();
    ASSERT_NE(level, nullptr);
    state->technologies["str_3"] = true;
    level->Reinitialize();
    panel->frozen = false;
    EXPECT_EQ(level->buildFactor, 0.75f);
    state->materials = 20;
    cBuilding* hut = Make(level, "hut");
    ASSERT_NE(hut, nullptr);
    ASSERT_TRUE(game_fixtures::RoadFromHomeTo(hut));
    hut->PrepareBuild();
    hut->PrepareBuild(); // a second start keeps one job-list entry
    EXPECT_EQ(std::count(level->jobList.begin(), level->jobList.end(), hut), 1);
    EXPECT_EQ(state->materials, 2) << "taken at placement, twice here";
    EXPECT_EQ(hut->workersNeeded, 3);
    panel->hud.AddWorkers(2);
    for (int i = 0; i < 20; ++i)
        Step(0.25f);
    EXPECT_FALSE(hut->progressRunning) << "two workers cannot start a job for three";
    EXPECT_EQ(hut->state, cBuilding::kBuilding);
    EXPECT_EQ(state->busyWorkers, 0);
    panel->hud.AddWorkers(1);
    // The three start 0.25 s apart and walk over; the job waits for the last.
    int steps = 0;
    while (!hut->progressRunning && steps < 20) {
        Step(0.25f);
        ++steps;
    }
    EXPECT_TRUE(hut->progressRunning);
    EXPECT_GE(steps, 3);
    EXPECT_EQ(state->busyWorkers, 3);
    EXPECT_TRUE(level->jobList.empty());
    // Nothing advances while the panel is busy.
    panel->frozen = true;
    for (int i = 0; i < 40; ++i)
        Step(0.25f);
    EXPECT_EQ(hut->state, cBuilding::kBuilding);
    panel->frozen = false;
    for (int i = 0; i < 30; ++i)
        Step(0.25f);
    EXPECT_EQ(hut->state, cBuilding::kBuilding) << "7.5 s is not over yet";
    Step(0.25f);
    EXPECT_EQ(hut->state, cBuilding::kWorking);
    EXPECT_EQ(hut->progress, nullptr);
    // The script's timer may beat in the same frame.
    EXPECT_EQ(std::count(game_fixtures::Marks().begin(), game_fixtures::Marks().end(), "OnBuildComplete"), 1);
    EXPECT_EQ(state->busyWorkers, 0) << "the finished job lets its workers go";
}

// While a job's bar shows, a busy panel holds the whole building with it: the scaffold's clip stops with
// the bar and goes on when the panel is free again.
TEST_F(BuildingTest, WhileThePanelIsBusyTheBuildingHoldsWithItsBar) {
    cGameLevel* level = Begin();
    ASSERT_NE(level, nullptr);
    cGameObject* builds = nullptr;
    cBuilding* hut = BusyHut(level, builds);
    ASSERT_NE(hut, nullptr);
    hut->StartJob(nullptr, 0, 5.0f);
    Step(0.25f);
    ASSERT_TRUE(hut->progressRunning);
    for (bool busy : {true, false, true}) {
        panel->frozen = busy;
        Step(0.25f);
        EXPECT_EQ(hut->paused, busy);
        EXPECT_EQ(builds->motions->player->IsPlaying(), !busy) << (busy ? "busy" : "free");
    }
    panel->frozen = false;
    for (int i = 0; i < 40 && hut->progress; ++i)
        Step(0.25f);
    EXPECT_EQ(hut->progress, nullptr) << "the job still ends";
}

// A job called off while the panel is busy takes its bar with it; the building it held goes on at once, as
// no bar is left to let it go when the panel is free.
TEST_F(BuildingTest, AJobCalledOffWhileThePanelIsBusyLetsTheBuildingGoOn) {
    cGameLevel* level = Begin();
    ASSERT_NE(level, nullptr);
    cGameObject* builds = nullptr;
    cBuilding* hut = BusyHut(level, builds);
    ASSERT_NE(hut, nullptr);
    hut->StartSelling();
    Step(0.25f);
    ASSERT_NE(hut->progress, nullptr);
    panel->frozen = true;
    Step(0.25f);
    ASSERT_TRUE(hut->paused);
    ASSERT_FALSE(builds->motions->player->IsPlaying());
    hut->CancelJob();
    EXPECT_EQ(hut->progress, nullptr);
    EXPECT_FALSE(hut->paused);
    EXPECT_TRUE(builds->motions->player->IsPlaying()) << "its clip goes on";
    panel->frozen = false;
}

// Records the frames in which it refreshed its actions.
class cRefreshingBuilding : public cBuilding {
public:
    using cBuilding::cBuilding;
    void RefreshActions() override { ++refreshes; }
    bool RefreshesEachFrame() const override { return !paced; }
    int refreshes = 0;
    bool paced = false;
};

// A selected building that the player owns and that runs no job refreshes its actions every frame; one
// with a job, one not selected, one the player does not own and one that paces its own refreshes do not.
TEST_F(BuildingTest, OnlyTheSelectedOwnedBuildingWithoutAJobRefreshesItsActions) {
    cGameLevel* level = Begin();
    ASSERT_NE(level, nullptr);
    struct sCase {
        const char* what;
        bool selected, owned, job, paced;
        int refreshes;
    } cases[] = {
        {"selected, owned, idle", true, true, false, false, 3},
        {"not selected", false, true, false, false, 0},
        {"not the player's", true, false, false, false, 0},
        {"a job runs", true, true, true, false, 0},
        {"paced by itself", true, true, false, true, 0},
    };
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.what);
        cRefreshingBuilding* hut = new cRefreshingBuilding("hut", level);
        hut->SetPlayerOwn(c.owned);
        hut->paced = c.paced;
        if (c.job)
            hut->StartJob(nullptr, 5, 1.0f);
        if (c.selected)
            hut->Select();
        for (int i = 0; i < 3; ++i)
            hut->Update(0.1f);
        EXPECT_EQ(hut->refreshes, c.refreshes);
        cBuilding::ClearSelection();
        hut->CancelJob();
        hut->DeleteLater();
    }
}

TEST_F(BuildingTest, SellingPaysTheCostAndPricesTheNextOfferAtTenPercentMore) {
    cGameLevel* level = Begin();
    ASSERT_NE(level, nullptr);
    struct sCase {
        const char* type;
        int32_t paid, next;
        int steps;
    } cases[] = {{"hut", 1000, 1100, 41}, {"shed", 999, 1098, 17}};
    for (const sCase& c : cases) {
        cBuilding* building = Make(level, c.type);
        ASSERT_NE(building, nullptr);
        state->money = 0;
        building->StartSelling();
        EXPECT_EQ(building->pendingCommand, "cancel_sell");
        Step(0.25f);
        EXPECT_TRUE(building->progressRunning) << c.type;
        // Selling takes the unscaled building time, without workers.
        EXPECT_EQ(building->progressLeft, building->type->buildTime) << c.type;
        for (int i = 0; i < c.steps; ++i)
            Step(0.25f);
        EXPECT_EQ(building->state, cBuilding::kWorking) << c.type;
        EXPECT_FALSE(building->owned);
        EXPECT_EQ(state->money, c.paid);
        EXPECT_EQ(building->minCost, c.next);
        EXPECT_EQ(building->maxCost, c.next);
        EXPECT_NE(std::find(game_fixtures::Marks().begin(), game_fixtures::Marks().end(), "OnSellComplete"), game_fixtures::Marks().end());
        game_fixtures::Marks().clear();
    }
}

TEST_F(BuildingTest, DemolitionGivesBackFourFifthsOfTheMaterialsAndACancelNothing) {
    cGameLevel* level = Begin();
    ASSERT_NE(level, nullptr);
    cBuilding* hut = Make(level, "hut");
    ASSERT_NE(hut, nullptr);
    state->materials = 0;
    state->money = 0;
    hut->StartDemolish();
    Step(0.25f);
    hut->CancelJob();
    EXPECT_EQ(hut->state, cBuilding::kWorking);
    EXPECT_TRUE(hut->owned);
    EXPECT_TRUE(hut->pendingCommand.empty());
    for (int i = 0; i < 20; ++i)
        Step(0.25f);
    EXPECT_EQ(state->materials, 0);

    hut->StartSelling();
    Step(0.25f);
    hut->CancelJob();
    for (int i = 0; i < 60; ++i)
        Step(0.25f);
    EXPECT_EQ(state->money, 0);
    EXPECT_TRUE(hut->owned);

    const int32_t handle = GetObjectHandle(hut);
    hut->StartDemolish();
    for (int i = 0; i < 20 && FindObjectByHandle(handle); ++i)
        Step(0.25f);
    EXPECT_EQ(FindObjectByHandle(handle), nullptr);
    EXPECT_EQ(state->materials, 7);
    EXPECT_EQ(game_fixtures::Marks().back(), "OnDemolishComplete");
}

TEST_F(BuildingTest, ADemolishAnswerForAGoneOrDemolishingBuildingDoesNothing) {
    cGameLevel* level = Begin();
    ASSERT_NE(level, nullptr);
    cBuilding* hut = Make(level, "hut");
    ASSERT_NE(hut, nullptr);
    const int32_t handle = GetObjectHandle(hut);
    hut->StartDemolish();
    cBuilding::AnswerDemolish(handle);
    EXPECT_EQ(std::count(level->jobList.begin(), level->jobList.end(), hut), 1);
    for (int i = 0; i < 20 && FindObjectByHandle(handle); ++i)
        Step(0.25f);
    ASSERT_EQ(FindObjectByHandle(handle), nullptr);
    state->materials = 0;
    cBuilding::AnswerDemolish(handle);
    Step(0.25f);
    EXPECT_EQ(state->materials, 0);
}

TEST_F(BuildingTest, AnObjectWithoutWidthKeepsItsCellsAndAreasOverlapOnlyPastTheirEdges) {
    cGameLevel* level = Begin();
    ASSERT_NE(level, nullptr);
    cMapObject flat("flat", level);
    flat.footprint = sCellRect{0, 0, 1, 1};
    flat.transform.localBounds = cBoundingBox();
    flat.FitToCells();
    EXPECT_EQ(flat.footprint, (sCellRect{0, 0, 1, 1}));

    struct sCase {
        float childMinX;
        bool overlaps;
    } cases[] = {{6.0f, true}, {5.9f, true}, {6.1f, false}};
    for (const sCase& c : cases) {
        cMapObject object("probe", level);
        object.groundBox.min = cVector3d(0.0f, 0.0f, 0.0f);
        object.groundBox.max = cVector3d(10.0f, 10.0f, 1.0f);
        cGameObject area("area", level);
        cGameObject* child = new cGameObject("c", &area);
        child->transform.localBounds.min = cVector3d(c.childMinX, 0.0f, 0.0f);
        child->transform.localBounds.max = cVector3d(c.childMinX + 10.0f, 10.0f, 1.0f);
        EXPECT_EQ(object.OverlapsArea(&area), c.overlaps) << c.childMinX;
    }
    cGameObject empty("empty", level);
    cMapObject lone("lone", level);
    EXPECT_FALSE(lone.OverlapsArea(&empty));
}

} // namespace
