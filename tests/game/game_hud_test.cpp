// The panel's counters on the headless scene: the income cycle paying once per "income" clip with its sound
// (and nothing while the level is frozen, or when the clip is missing), the floating money indicator and
// its restart, tourists arriving one clip after another, the time texts and medal lines, and the walking
// workers: the counter, replacing them all, a busy one giving its job back, and jobs they cannot reach.
#include "source/windows/game_hud.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/game_level.h"
#include "game/map_object.h"
#include "game/worker_controller.h"
#include "source/dsound/sound_player.h"
#include "source/scene/object_handles.h"
#include "tests/game/level_fixtures.h"
#include "tests/game/panel_fixtures.h"
#include "tests/source/directx/model_fixtures.h"

namespace {

// Appended to the interface scene by Working, so the tests here read the worker counter under
// "back_5/worker_icon/worker".
const char kWorkerCounter[] = "<object name=\"back_5\"><object name=\"worker_icon\"><text name=\"worker\"/>"
                              "</object></object>";

const char kMaterialCounter[] = "<object name=\"back_4\"><object name=\"material_icon\">"
                                "<text name=\"material\"/></object></object>";

class GameHudTest : public panel_fixtures::cPanelTest {
protected:
    // Makes the panel from the given scene plus the worker counter, so a caller passes a scene
    // without that counter. The two steps of no length bring the panel to kWorking while using up
    // none of the income clip's 2 s, which the step counts of the tests rely on.
    cGamePanel* Working(const std::string& scene = panel_fixtures::InterfaceScene()) {
        cGamePanel* made = MakePanel(scene + kWorkerCounter);
        Steps(2, 0.0f);
        EXPECT_EQ(made->GetState(), cGameWindow::kWorking);
        return made;
    }
    // Asks the sound player about the HUD's own cycle sound; the tests take it as the sign that an
    // income cycle has ended, whether or not it paid anything.
    bool CyclePlays(cGamePanel* panel) {
        return cSoundPlayer::Instance()->IsPlaying(panel->hud.cycleSound.Get());
    }
};

TEST_F(GameHudTest, OneIncomeClipPaysTheIncomeOnceWithTheSoundAndNothingWhileFrozen) {
    cGamePanel* panel = Working();
    cGameHud& hud = panel->hud;
    ASSERT_TRUE(hud.cycleSound);
    state->money = 100;
    hud.incomePerCycle = 50;
    int steps = 0;
    // The clip of 2 s in steps of 0.25 s ends after 8 steps, and the bounds below allow one step
    // either way. The limit of 20 ends the loop when nothing is ever paid, and the check before
    // each step proves that the sound does not start ahead of the payment.
    while (state->money == 100 && steps < 20) {
        EXPECT_FALSE(CyclePlays(panel));
        Step(0.25f);
        ++steps;
    }
    EXPECT_EQ(state->money, 150);
    EXPECT_GE(steps, 7) << "the clip lasts 2 s";
    EXPECT_LE(steps, 9);
    EXPECT_TRUE(CyclePlays(panel));
    EXPECT_EQ(Text(Child(panel, "small_money")), "+50");
    EXPECT_EQ(Text(Child(panel, "money_icon/money")), "150");
    // Six steps are 1.5 s, less than one clip, so a second payment here would mean the same cycle
    // paid twice.
    Steps(6, 0.25f);
    EXPECT_EQ(state->money, 150) << "paid once a cycle";

    ASSERT_TRUE(Run(Lua(), "setFreeze(true)"));
    // Ten seconds are five clips' worth, so an income cycle that ran on through the freeze would
    // show up in the money.
    Steps(40, 0.25f);
    EXPECT_EQ(state->money, 150) << "frozen, the cycle stands";
    ASSERT_TRUE(Run(Lua(), "setFreeze(false)"));
    // With the 1.5 s from before the freeze these 2 s make 3.5 s of cycle: enough for one more
    // payment, 150 to 200, and too little for two.
    Steps(8, 0.25f);
    EXPECT_EQ(state->money, 200);

    // No income: no indicator, but the cycle still ends with its sound.
    hud.incomePerCycle = 0;
    Steps(12, 0.0f);
    // The payment just made may have left its sound playing and its indicator showing. Both are
    // put back to rest by hand, so that what is found after the next cycle can only come from that
    // cycle.
    cSoundPlayer::Instance()->Stop(hud.cycleSound.Get());
    hud.floatingState = 0;
    Child(panel, "small_money")->SetVisible(false);
    // Nine steps are 2.25 s, longer than the clip, so one end of a cycle falls within them
    // wherever the clip stood before.
    Steps(9, 0.25f);
    EXPECT_EQ(state->money, 200);
    EXPECT_TRUE(CyclePlays(panel));
    EXPECT_FALSE(Visible(Child(panel, "small_money")));
}

// Every price of a level goes through the one payment: taken once and shown on its counter when the player
// has it, and refused with nothing changed (the counter, the floating money, the pages) when not.
TEST_F(GameHudTest, APriceIsTakenAndShownOnceWhenThePlayerHasItAndRefusedUntouchedWhenNot) {
    cGamePanel* panel = Working(panel_fixtures::InterfaceScene() + kMaterialCounter);
    cGameHud& hud = panel->hud;
    cGameObject* floating = Child(panel, "small_money");
    state->money = 100;
    state->materials = 5;
    state->workers = 3;
    // The amounts above are written straight into the state, past the functions that update the
    // panel. Without this refresh the refused prices, which change no counter, would be compared
    // with older texts.
    hud.RefreshCounters();
    const char* money = "money_icon/money";
    const char* materials = "back_4/material_icon/material";
    const char* workers = "back_5/worker_icon/worker";
    // The cases share one state and run in order, each refusal before the payment that lowers the
    // same resource: money 100 to 60, materials 5 to 0, workers 3 to 2. The worker counter reads
    // free/total, and a worker paid leaves the total too, hence "2/2" and not "2/3". Only money
    // has a floating text.
    const struct {
        const char* what;
        eResource resource;
        int32_t price;
        bool paid;
        const char* counter;
        const char* shows;
        const char* floats;
    } cases[] = {
        {"money short by 1", eResource::Money, 101, false, money, "100", ""},
        {"money", eResource::Money, 40, true, money, "60", "-40"},
        {"materials short by 1", eResource::Materials, 6, false, materials, "5", ""},
        {"all the materials", eResource::Materials, 5, true, materials, "0", ""},
        {"more workers than hired", eResource::Workers, 4, false, workers, "3/3", ""},
        {"a worker", eResource::Workers, 1, true, workers, "2/2", ""},
    };
    for (const auto& c : cases) {
        // Cleared for each case, or the "-40" and the refresh request of a payment would still be
        // there when a later refusal is checked.
        hud.needRefresh = false;
        floating->properties.SetProperty("text", "");
        const int32_t before = state->Held(c.resource);
        EXPECT_EQ(PayResource(c.resource, c.price), c.paid) << c.what;
        EXPECT_EQ(state->Held(c.resource), c.paid ? before - c.price : before) << c.what;
        EXPECT_EQ(Text(Child(panel, c.counter)), c.shows) << c.what;
        EXPECT_EQ(Text(floating), c.floats) << c.what;
        EXPECT_EQ(hud.needRefresh, c.paid) << c.what << ": the pages grey or light by what is left";
    }
    // A count of people stops at none whatever is taken; money may be owed (a script's charge).
    ChangeResource(eResource::Workers, -10);
    EXPECT_EQ(Text(Child(panel, workers)), "0/0");
    // Unlike PayResource, this takes the amount without asking whether the player has it: 60 - 100
    // leaves -40.
    ChangeMoney(-100);
    EXPECT_EQ(Text(Child(panel, money)), "-40");
    EXPECT_FALSE(PayResource(eResource::Money, 1));
    // The money stands at -40 here, so comparing what is held with the price would refuse even 0;
    // a price of nothing has to pass all the same.
    EXPECT_TRUE(PayResource(eResource::Money, 0)) << "a price of nothing is always met";
    EXPECT_EQ(state->money, -40);
}

TEST_F(GameHudTest, WithoutTheIncomeClipNothingIsPaidAndTheFaultIsToldOnce) {
    std::string scene = panel_fixtures::InterfaceScene();
    const std::string clip = panel_fixtures::Clip("income", 2.0f);
    // The clip is cut out by its exact text. Should the scene stop containing that text, find
    // gives npos and replace throws, so the test cannot go on with the clip still in place.
    scene.replace(scene.find(clip), clip.size(), "");
    state->money = 10;
    cGamePanel* panel = nullptr;
    // The panel is made inside the capture as well, so a message counts whether it is written
    // while the panel is made or while it steps. The 20 steps last 5 s, time for two whole cycles.
    const std::string log = Logged([&] {
        panel = Working(scene);
        panel->hud.incomePerCycle = 50;
        Steps(20, 0.25f);
    });
    EXPECT_EQ(state->money, 10);
    EXPECT_FALSE(CyclePlays(panel));
    const std::string told = "has no clip \"income\"";
    ASSERT_NE(log.find(told), std::string::npos) << log;
    // The second search begins one character past the first hit, so finding nothing means the
    // message stands in the log once.
    EXPECT_EQ(log.find(told, log.find(told) + 1), std::string::npos) << "told once: " << log;
}

TEST_F(GameHudTest, TheFloatingMoneyRunsItsThreeClipsAndANewAmountStartsItAgain) {
    cGamePanel* panel = Working();
    cGameHud& hud = panel->hud;
    cGameObject* floating = Child(panel, "small_money");
    state->money = 1000;
    // A gain is written with a plus sign in font 39, a loss in font 40. A silent change and a
    // change of 0 leave the indicator hidden and its text alone, though the silent one still
    // reaches the money and its counter.
    const struct {
        int32_t delta;
        bool silent;
        bool shown;
        const char* text;
        const char* font;
    } cases[] = {
        {250, false, true, "+250", "39"}, {-80, false, true, "-80", "40"},
        {500, true, false, "", ""},       {0, false, false, "", ""},
    };
    int32_t money = 1000;
    for (const auto& c : cases) {
        // Back to rest before each case, since a shown indicator keeps its state and text until
        // its clips have run, which no step here lets them do.
        floating->SetVisible(false);
        floating->properties.SetProperty("text", "");
        hud.floatingState = 0;
        hud.AddMoney(c.delta, c.silent);
        money += c.delta;
        EXPECT_EQ(state->money, money) << c.delta;
        EXPECT_EQ(Text(Child(panel, "money_icon/money")), std::to_string(money));
        EXPECT_EQ(Visible(floating), c.shown) << c.delta;
        EXPECT_EQ(hud.floatingState, c.shown ? 1 : 0) << c.delta;
        EXPECT_EQ(Text(floating), c.text);
        if (c.shown) {
            EXPECT_EQ(floating->properties.GetProperty("font_id"), c.font);
        }
    }

    hud.AddMoney(30, false);
    // Each of the three clips lasts two steps of 0.25 s, and the state is read before each step:
    // 1, 1, 2, 2, 3, 3, then 0 with the indicator hidden.
    for (int expected : {1, 2, 3})
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(hud.floatingState, expected);
            Step(0.25f);
        }
    EXPECT_EQ(hud.floatingState, 0);
    EXPECT_FALSE(Visible(floating));

    // Halfway through, a new amount begins again at "appear" with its own text.
    hud.AddMoney(30, false);
    // Three steps are 0.75 s: the first clip is over after 0.5 s and the second is half played.
    Steps(3, 0.25f);
    ASSERT_EQ(hud.floatingState, 2);
    hud.AddMoney(-5, false);
    EXPECT_EQ(hud.floatingState, 1);
    EXPECT_EQ(Text(floating), "-5");
    // It takes two whole steps again to reach state 2, so nothing of the earlier run's time is
    // carried into the new one.
    Steps(2, 0.25f);
    EXPECT_EQ(hud.floatingState, 2);
}

TEST_F(GameHudTest, TouristsArriveOneClipAfterAnotherAndNeverCountBelowZero) {
    cGamePanel* panel = Working();
    cGameHud& hud = panel->hud;
    cGameObject* bag = Child(panel, "back_1/bag_animated");
    hud.AddTourists(5);
    EXPECT_EQ(hud.tourists, 5);
    int started = 0;
    // The count of tourists is raised at once, while pendingArrivals falls as the arrival clips
    // start; each drop is counted as one clip. Asking for started == 0 keeps the loop from ending
    // before the first clip, and 40 frames bound it if none starts.
    for (int frame = 0; frame < 40 && (hud.pendingArrivals > 0 || started == 0); ++frame) {
        const int32_t pending = hud.pendingArrivals;
        Step(0.25f);
        if (hud.pendingArrivals < pending) {
            ++started;
            EXPECT_TRUE(bag->motions->IsNamedMotionPlaying("tourist_in"));
        }
    }
    EXPECT_EQ(started, 5);
    EXPECT_EQ(Text(Child(panel, "back_0/tourist/tourist")), "5");
    EXPECT_EQ(Text(Child(panel, "page_0/tourist_big_icon/tourist")), "5");

    // The first call leaves 5 - 3 = 2, the second would leave -1 and stops at 0.
    hud.AddTourists(-3);
    hud.AddTourists(-3);
    EXPECT_EQ(hud.tourists, 0);
    EXPECT_EQ(hud.pendingArrivals, 0);
    hud.AddRating(4);
    hud.AddRating(-10);
    EXPECT_EQ(hud.rating, 0);
}

TEST_F(GameHudTest, TimeTextsAndTheMedalLines) {
    cGameObject text("time", nullptr);
    // Seconds are cut, not rounded: 75.9 is 01:15. A negative time reads as zero, and from 3600 s
    // on, where the minutes would need more than 59, the text is hidden. 1e30 fits no integer
    // type, so the range has to be tested before the value is converted.
    const struct {
        float seconds;
        const char* shown;
    } cases[] = {
        {75.9f, "01:15"}, {59.0f, "00:59"}, {600.0f, "10:00"}, {3599.9f, "59:59"},
        {0.0f, "00:00"},  {-5.0f, "00:00"}, {3600.0f, nullptr}, {1e30f, nullptr},
    };
    for (const auto& c : cases) {
        text.properties.SetProperty("text", "");
        SetTimeText(&text, c.seconds);
        EXPECT_EQ(text.properties.visible, c.shown != nullptr) << c.seconds;
        if (c.shown) {
            EXPECT_EQ(text.properties.GetProperty("text"), c.shown) << c.seconds;
        }
    }
    SetTimeText(nullptr, 1.0f);

    cGamePanel* panel = Working();
    panel->goals.goldTime = 120.0f;
    panel->goals.silverTime = 180.0f;
    panel->goals.bronzeTime = 240.0f;
    // The goal shown is the limit of the best medal still within reach: at 150 s gold's 120 has
    // passed, so silver's 180 reads 03:00. A limit holds through its last whole second: 240.9
    // still earns bronze against 240, while 241 earns nothing and hides the goal.
    const struct {
        float played;
        const char* line;
        const char* goal;
    } medals[] = {
        {30.0f, "gold", "02:00"}, {150.0f, "silver", "03:00"}, {240.9f, "bronze", "04:00"}, {241.0f, "", nullptr},
    };
    for (const auto& m : medals) {
        state->levelTime = m.played;
        // A step of no length lets the panel take up the new time without adding to it, which
        // matters for values as close to a limit as 240.9.
        Step(0.0f);
        for (const char* line : {"gold", "silver", "bronze"})
            EXPECT_EQ(Visible(Child(panel, std::string("line/") + line)), std::string(line) == m.line)
                << m.played << " " << line;
        cGameObject* goal = Child(panel, "line/goal_time");
        EXPECT_EQ(Visible(goal), m.goal != nullptr) << m.played;
        if (m.goal) {
            EXPECT_EQ(Text(goal), m.goal);
        }
    }
}

TEST_F(GameHudTest, WorkersFollowTheTotalAndABusyOneDeletedGivesItsJobBack) {
    cGamePanel* panel = Working();
    cGameHud& hud = panel->hud;
    // The arguments are the total and the busy ones, and the text shows free/total: 3 with 1 busy
    // reads "2/3". The call also makes as many walkers as the total.
    hud.SetWorkersText(3, 1);
    EXPECT_EQ(Text(Child(panel, "back_5/worker_icon/worker")), "2/3");
    ASSERT_EQ(hud.GetWorkers().size(), 3u);
    for (cWorkerController* worker : hud.GetWorkers())
        EXPECT_EQ(worker->GetParent(), panel) << "no level yet: they wait below the panel";
    hud.SetWorkersText(0, 0);
    EXPECT_TRUE(hud.GetWorkers().empty());

    // With a level they are its walkers: an 8 x 6 grid of 100-unit cells, the hut on the cell at its
    // origin, the work place on a road just below it.
    resources.AddModel("field", model_fixtures::FieldModel(400.0f, 300.0f));
    content.DeclareScene("isle", "<geometry name=\"field\" model=\"field\" width=\"8\" height=\"6\"/>");
    std::unique_ptr<cGameLevel> level(new cGameLevel("isle", sLevelDesc()));
    ASSERT_EQ(cGameLevel::GetWalkersLevel(), level.get());
    auto* hut = new cBuilding("hut", level.get());
    ASSERT_TRUE(game_fixtures::RoadFromHomeTo(hut));
    hud.SetWorkersText(4, 0);
    // A copy of the list, kept so that these four can still be looked at once the HUD has replaced
    // them.
    const std::vector<cWorkerController*> four = hud.GetWorkers();
    ASSERT_EQ(four.size(), 4u);
    for (cWorkerController* worker : four) {
        EXPECT_EQ(worker->name, "worker");
        EXPECT_EQ(worker->GetParent(), level.get());
        EXPECT_FALSE(Visible(worker));
    }
    // The level's step for its walkers: the visible ones move on.
    const auto walkUntil = [&](const std::function<bool()>& done) {
        // The list is asked for anew on each pass. At 0.05 s a pass the limit of 200 gives the
        // walkers 10 s, so a job that is never reached fails the test and does not hang it.
        for (int i = 0; i < 200 && !done(); ++i)
            for (cWorkerController* worker : hud.GetWorkers())
                if (Visible(worker))
                    worker->Update(0.05f);
        return done();
    };

    // Two walk to a job for two; the first is there when the total drops and all four go.
    state->workers = 4;
    hut->workersNeeded = 2;
    hut->workersArrived = 0;
    ASSERT_TRUE(hud.DispatchWorkers(2, hut));
    // Both count as busy from the moment they are sent, not from their arrival.
    EXPECT_EQ(state->busyWorkers, 2);
    EXPECT_FALSE(hud.DispatchWorkers(2, hut)) << "its workers are on the way already";
    ASSERT_TRUE(walkUntil([&] { return hut->workersArrived >= 1; }));
    EXPECT_EQ(hut->workersArrived, 1) << "the first starts at once, the second 0.25 s later";
    state->workers = 3;
    hud.SetWorkersText(3, state->busyWorkers);
    // Replaced workers are only marked for deletion, so the old pointers may still be read here,
    // before any scene step has run.
    for (cWorkerController* worker : four)
        EXPECT_TRUE(worker->deletePending);
    EXPECT_EQ(hud.GetWorkers().size(), 3u);
    EXPECT_EQ(state->busyWorkers, 0);
    EXPECT_EQ(hut->workersArrived, 0) << "the job waits for new workers";
    EXPECT_EQ(Text(Child(panel, "back_5/worker_icon/worker")), "3/3");

    // The same job for two is accepted again, which it was not while its first workers were on the
    // way.
    ASSERT_TRUE(hud.DispatchWorkers(2, hut));
    EXPECT_TRUE(walkUntil([&] { return hut->workersArrived >= 2; }));
    EXPECT_EQ(hut->workersArrived, 2);
    // One call frees both workers of the job: busy goes from 2 to 0.
    EXPECT_TRUE(hud.ReleaseWorker(hut));
    EXPECT_EQ(state->busyWorkers, 0);
    EXPECT_EQ(Text(Child(panel, "back_5/worker_icon/worker")), "3/3");
    EXPECT_FALSE(hud.DispatchWorkers(1, nullptr));
    // The level goes with its workers: the HUD finds none and keeps no pointer to them.
    level.reset();
    EXPECT_TRUE(hud.GetWorkers().empty());
}

TEST_F(GameHudTest, AJobIsRefusedWhenTooFewFreeWorkersCanReachIt) {
    cGamePanel* panel = Working();
    resources.AddModel("field", model_fixtures::FieldModel(400.0f, 300.0f));
    content.DeclareScene("isle", "<geometry name=\"field\" model=\"field\" width=\"8\" height=\"6\"/>");
    std::unique_ptr<cGameLevel> level(new cGameLevel("isle", sLevelDesc()));
    ASSERT_EQ(cGameLevel::GetWalkersLevel(), level.get());
    cCellGrid& grid = level->grid;
    ASSERT_EQ(grid.GetWidth(), 8);
    // A road along the top row from the corner to the hut; a wall down column 4 cuts the right side off.
    for (int32_t column = 0; column < 3; ++column)
        grid.cells[static_cast<size_t>(column)].occupant = sCell::kRoad;
    // Cells are stored row by row, so column 4 of a row is at row * 8 + 4; the 8 is the width
    // checked above. All six rows are closed, leaving no way round the wall.
    for (int32_t row = 0; row < 6; ++row)
        grid.cells[static_cast<size_t>(row * 8 + 4)].available = false;
    // The workers' work place is the corner.
    level->workPlaces = {sCellRect{0, 0, 1, 1}};
    cGameHud& hud = panel->hud;
    state->workers = 3;
    hud.SetWorkersText(3, 0);
    const std::vector<cWorkerController*> workers = hud.GetWorkers();
    ASSERT_EQ(workers.size(), 3u);
    // Also makes the worker visible, since a hidden one would count as able to reach the hut
    // wherever it was put.
    const auto placeAt = [&](cGameObject* worker, int32_t column, int32_t row) {
        worker->SetVisible(true);
        cMatrix at;
        const cVector3d point = grid.GetCellPosition(column, row);
        at.Translation(point);
        worker->transform.SetWorldMatrix(at);
    };
    // On the road; on open ground beside the hut but off the road; behind the wall.
    placeAt(workers[0], 0, 0);
    placeAt(workers[1], 0, 3);
    placeAt(workers[2], 7, 5);
    cBuilding hut("hut", nullptr);
    hut.footprint = sCellRect{1, 1, 3, 3};
    hut.workersNeeded = 2;
    hut.workersArrived = 0;

    EXPECT_FALSE(hud.DispatchWorkers(2, &hut)) << "three free, one can reach it by road";
    // A refused job takes nobody: the one worker who could have gone stays free.
    EXPECT_EQ(state->busyWorkers, 0);
    EXPECT_TRUE(hud.DispatchWorkers(1, &hut));
    EXPECT_EQ(state->busyWorkers, 1);
    EXPECT_TRUE(hud.ReleaseWorker(&hut));
    // A hidden worker counts as able to reach it.
    workers[2]->SetVisible(false);
    // Two now count, the one on the road and the hidden one; the worker off the road still does
    // not.
    EXPECT_TRUE(hud.DispatchWorkers(2, &hut));
    EXPECT_EQ(state->busyWorkers, 2);
    EXPECT_TRUE(hud.ReleaseWorker(&hut));
    // The level goes while the hut its workers were sent to still exists. Left to the end of the
    // scope, the hut, declared later, would be destroyed first.
    level.reset();
}

} // namespace
