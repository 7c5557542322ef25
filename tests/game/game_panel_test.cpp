// The game panel on the headless scene: pages opened by real clicks on the page buttons (also while the panel
// appears, when the buttons' own click handlers get nothing; the click sounds once either way), page numbers
// it does not have, the page buttons following their pages' content, "panel_hide" and Hide, "setFreeze" and
// the stopped flag holding the subtree while the goals and the options keep their time, "setupColor", and
// what can be built.
#include "source/windows/game_panel.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/game_level.h"
#include "source/dsound/sound_player.h"
#include "tests/game/panel_fixtures.h"

namespace {

// A test builds the panel from the fixture's interface scene, sets the shared state (quests,
// state, content) or runs a script call, then advances time with Step and reads the panel's fields
// and the visibility of its children. Nothing is advanced between steps by the test itself, so a
// result checked without a Step has to come from the call just made.
class GamePanelTest : public panel_fixtures::cPanelTest {
protected:
    // How many times the page buttons' click sound was started since the player was last cleared.
    static int ClicksStarted() {
        // Handles are matched by resource pointer, so other sounds in the player are not counted.
        // The count covers what the player still holds, which is why callers clear the player
        // before they measure a new click.
        cResourceRef<cSoundResource> click;
        click.SetByName("click");
        int playing = 0;
        for (cSoundHandle* handle : cSoundPlayer::Instance()->GetHandles())
            if (handle->GetResource() == click.Get())
                ++playing;
        return playing;
    }
};

// The same button is clicked once while the panel appears and once while it works. The page
// changes both times and one sound starts both times, but the button's own event arrives only the
// second time.
TEST_F(GamePanelTest, PagesOpenByClicksInEveryStateButTheButtonsHandlersOnlyWhileWorking) {
    cGamePanel* panel = MakePanel(panel_fixtures::InterfaceScene(), false);
    // The clip has to be there before Show: its one second keeps the panel in kAppearing long
    // enough for the first click.
    GiveClips(panel, {{"appear", 1.0f, false}});
    panel->Show();
    Step(0.0f);
    ASSERT_EQ(panel->GetState(), cGameWindow::kAppearing);
    EXPECT_EQ(VisiblePages(panel), "0") << "a level starts on page 0";
    cGameObject* button = Child(panel, "button_2");
    events.Watch(button, {"on_click"});

    ASSERT_EQ(ClicksStarted(), 0);
    ClickAt(300, 100);
    EXPECT_EQ(VisiblePages(panel), "2");
    EXPECT_EQ(panel->currentPage, 2);
    EXPECT_TRUE(events.Take().empty()) << "the button's own handler gets no input while the panel appears";
    EXPECT_EQ(ClicksStarted(), 1) << "the panel plays the button's click for it";
    cSoundPlayer::Instance()->Clear();

    // Six steps of 0.25 make 1.5 seconds, past the end of the one second clip, so the panel has
    // reached kWorking.
    Steps(6, 0.25f);
    ASSERT_EQ(panel->GetState(), cGameWindow::kWorking);
    // Page 2 is still open from the first click. Going to page 1 first makes the next click on
    // button_2 a visible change.
    ClickAt(200, 100);
    EXPECT_EQ(VisiblePages(panel), "1");
    cSoundPlayer::Instance()->Clear();
    ClickAt(300, 100);
    EXPECT_EQ(VisiblePages(panel), "2");
    // Only button_2 is watched, so the click that opened page 1 leaves no entry here.
    EXPECT_EQ(events.Take(), std::vector<std::string>{"button_2:click"});
    EXPECT_EQ(ClicksStarted(), 1) << "the button clicks once, not once more for the panel";

    // The story holds the panel's input: nothing changes.
    quests->controlAllowed = false;
    // The same point is clicked again once control is allowed and then opens page 0, which shows
    // that the first click was refused and did not simply miss the button.
    ClickAt(100, 100);
    EXPECT_EQ(VisiblePages(panel), "2");
    quests->controlAllowed = true;
    ClickAt(100, 100);
    EXPECT_EQ(VisiblePages(panel), "0");
}

TEST_F(GamePanelTest, APageNumberThePanelDoesNotHaveIsRefusedAndButtonsFollowContent) {
    cGamePanel* panel = MakePanel(panel_fixtures::InterfaceScene());
    ASSERT_EQ(panel->pages.size(), 4u);
    ASSERT_EQ(panel->backs.size(), 2u);
    panel->SelectPage(1);
    // With four pages the valid indices are 0 to 3: -1 lies just below them and 4 just above. A
    // refused index is logged and leaves page 1 open.
    for (int32_t index : {-1, 4, 6, 1000}) {
        const std::string log = Logged([&] { panel->SelectPage(index); });
        EXPECT_NE(log.find("no page " + std::to_string(index)), std::string::npos) << log;
        EXPECT_EQ(VisiblePages(panel), "1") << index;
    }

    // Page 2 loses its content: its button goes, the others stay; with content again it comes back.
    auto* page2 = dynamic_cast<cPanelPage*>(panel->pages[2]);
    ASSERT_NE(page2, nullptr);
    page2->hasContent = false;
    // Buttons are refreshed by a direct call here. The second half sets hud.needRefresh instead,
    // and the next Step does the refresh and clears the flag, even with a time step of zero.
    panel->RefreshPageButtons();
    EXPECT_TRUE(Visible(panel->pageButtons[0]));
    EXPECT_TRUE(Visible(panel->backs[1]));
    EXPECT_FALSE(Visible(panel->pageButtons[2]));
    page2->hasContent = true;
    panel->hud.needRefresh = true;
    Step(0.0f);
    EXPECT_TRUE(Visible(panel->pageButtons[2]));
    EXPECT_FALSE(panel->hud.needRefresh);
}

TEST_F(GamePanelTest, PanelHideHidesEachFoundPathAndHideShowsThemAgain) {
    cGamePanel* panel = MakePanel(panel_fixtures::InterfaceScene());
    cScriptInterface* lua = Lua();
    const struct {
        const char* call;
        std::vector<const char*> hidden;
        // Expected size of hiddenByScript: one entry for each argument that was found. An unknown
        // path adds nothing, so 'no/such/thing' with 'remove' gives 1, while a repeated path is
        // listed twice, so 'money_icon' given twice gives 2.
        size_t listed;
    } cases[] = {
        {"panel_hide('line/gold')", {"line/gold"}, 1},
        {"panel_hide('button_0', 'back_1/bag_icon', 'menu')", {"button_0", "back_1/bag_icon", "menu"}, 3},
        {"panel_hide('no/such/thing', 'remove')", {"remove"}, 1},
        {"panel_hide('money_icon', 'money_icon')", {"money_icon"}, 2},
        {"panel_hide()", {}, 0},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(Run(lua, c.call)) << c.call;
        EXPECT_EQ(panel->hiddenByScript.size(), c.listed) << c.call;
        for (const char* path : c.hidden) {
            EXPECT_FALSE(Visible(Child(panel, path))) << c.call << " " << path;
            EXPECT_TRUE(panel->IsHiddenByScript(Child(panel, path))) << c.call;
        }
        panel->Hide();
        for (const char* path : c.hidden)
            EXPECT_TRUE(Visible(Child(panel, path))) << c.call << " " << path;
        EXPECT_TRUE(panel->hiddenByScript.empty());
        // Hide has emptied the list and closed the panel, so it is shown again for the next case
        // to start from an open panel.
        panel->Show();
    }

    // A hidden object deleted meanwhile is skipped.
    ASSERT_TRUE(Run(lua, "panel_hide('remove', 'menu')"));
    // The deleted object was named first, so Hide has to get past its dead entry and still reach
    // 'menu' behind it.
    delete Child(panel, "remove");
    panel->Hide();
    EXPECT_TRUE(Visible(Child(panel, "menu")));
    EXPECT_TRUE(panel->hiddenByScript.empty());
}

TEST_F(GamePanelTest, AMedalLineHiddenByScriptStaysHiddenWhenItsMedalComes) {
    cGamePanel* panel = MakePanel(panel_fixtures::InterfaceScene());
    panel->goals.goldTime = 100.0f;
    panel->goals.silverTime = 200.0f;
    panel->goals.bronzeTime = 300.0f;
    state->levelTime = 150.0f;
    // At 150 the gold limit of 100 has passed and the silver limit of 200 has not, so the silver
    // line would be due now. The script's hiding must win over the medal's own update in the next
    // Step.
    ASSERT_TRUE(Run(Lua(), "panel_hide('line/silver')"));
    Step(0.0f);
    EXPECT_FALSE(Visible(Child(panel, "line/gold")));
    EXPECT_FALSE(Visible(Child(panel, "line/silver")));
    // At 50 the time is within the gold limit again. The gold line was not named by the script, so
    // it still follows the level time.
    state->levelTime = 50.0f;
    Step(0.0f);
    EXPECT_TRUE(Visible(Child(panel, "line/gold")));
}

TEST_F(GamePanelTest, FrozenOrStoppedTheSubtreeStandsWhileGoalsAndOptionsRun) {
    cGamePanel* panel = MakePanel(panel_fixtures::InterfaceScene());
    Steps(4, 0.25f);
    ASSERT_EQ(panel->GetState(), cGameWindow::kWorking);
    cGameObject* progress = Child(panel, "income_progress");
    cGameObject* goalsProbe = new cGameObject("probe", panel->goals.window);
    cGameObject* optionsProbe = new cGameObject("probe", panel->inGameOptions);
    for (cGameObject* probe : {goalsProbe, optionsProbe}) {
        // The 100 second clip cannot end during the five half-second steps, so a probe whose time
        // stands still was held and did not just finish.
        GiveClips(probe, {{"tick", 100.0f, false}});
        probe->motions->PlayMotion("tick");
    }
    cScriptInterface* lua = Lua();
    const struct {
        const char* what;
        const char* freeze;
        bool stopped, goals, options;
        // Expected IsBusy: true when at least one of freeze, stopped, goals or options is on.
        // Freeze is tried with the goals up and stopped with the options up, so both holds are
        // seen next to a window that keeps running.
        bool busy;
    } cases[] = {
        {"free", "setFreeze(false)", false, false, false, false},
        {"frozen by the script", "setFreeze(true)", false, true, false, true},
        {"stopped", "setFreeze(false)", true, false, true, true},
        {"goals up", "setFreeze(false)", false, true, false, true},
        {"options up", "setFreeze(false)", false, false, true, true},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(Run(lua, c.freeze));
        panel->SetStopped(c.stopped);
        // Both windows are set in every case, as are freeze and stopped, so nothing carries over
        // from the case before.
        panel->goals.window->ChangeState(c.goals ? cGameWindow::kWorking : cGameWindow::kHidden);
        panel->inGameOptions->ChangeState(c.options ? cGameWindow::kWorking : cGameWindow::kHidden);
        EXPECT_EQ(panel->IsBusy(), c.busy) << c.what;
        // The times are read after the case is set up and before the step, so the comparisons
        // below concern this half second alone.
        const float income = progress->motions->player->time;
        const float goals = goalsProbe->motions->player->time;
        const float options = optionsProbe->motions->player->time;
        Step(0.5f);
        EXPECT_EQ(progress->motions->player->time > income, !c.busy) << c.what;
        EXPECT_EQ(goalsProbe->motions->player->time > goals, c.goals) << c.what;
        EXPECT_EQ(optionsProbe->motions->player->time > options, c.options) << c.what;
        // Income visibility follows the script's freeze alone, not IsBusy: in the "stopped" case
        // the panel is busy and income is still visible.
        EXPECT_EQ(Visible(Child(panel, "income")), !panel->frozen) << c.what;
    }
}

TEST_F(GamePanelTest, SetupColorReadsAlphaRedGreenBlueAndKeepsAColourItCannotRead) {
    cGamePanel* panel = MakePanel(panel_fixtures::InterfaceScene());
    cScriptInterface* lua = Lua();
    ASSERT_TRUE(Run(lua, "setupColor('1 0.1 0.2 0.3', '0.5 1 0 0', '1 0 1 0')"));
    // The text starts with alpha but sColor takes it last: '0.5 1 0 0' becomes sColor(1, 0, 0,
    // 0.5). The second argument sets the warning colour and the third the normal one.
    EXPECT_EQ(panel->warningColour, sColor(1.0f, 0.0f, 0.0f, 0.5f));
    EXPECT_EQ(panel->normalColour, sColor(0.0f, 1.0f, 0.0f, 1.0f));
    // An unreadable first text is logged and does not stop the second from being applied. The
    // third is left out, so the normal colour keeps its earlier value. A failed ASSERT inside the
    // lambda leaves only the lambda, not the test.
    std::string log = Logged([&] { ASSERT_TRUE(Run(lua, "setupColor('red', '0.2 1 1 1')")); });
    EXPECT_NE(log.find("\"red\" is not four numbers"), std::string::npos) << log;
    EXPECT_EQ(panel->warningColour, sColor(1.0f, 1.0f, 1.0f, 0.2f));
    EXPECT_EQ(panel->normalColour, sColor(0.0f, 1.0f, 0.0f, 1.0f)) << "a missing text is no colour";
    ASSERT_TRUE(Run(lua, "hide_awards()"));
}

// The results are 0 for can be built, 1 for offered but short of materials or workers, and 2 for
// not offered. For "hut", 5 materials and 3 workers give 0, while 4 materials or 2 workers give 1.
TEST_F(GamePanelTest, WhatCanBeBuiltDependsOnTheOfferMaterialsAndAllWorkers) {
    cGamePanel* panel = MakePanel(panel_fixtures::InterfaceScene());
    cBuildingManager* catalogue = cBuildingManager::Instance();
    catalogue->MakeTypeAvailable("hut");
    catalogue->MakeTypeAvailable("villa");
    // An entry set to false and a type with no entry, such as "castle", must both give 2.
    catalogue->available["tower"] = false;
    const struct {
        const char* button;
        int32_t materials, workers, busy, money;
        int32_t expected;
    } cases[] = {
        {"hut", 5, 3, 0, 0, 0},          {"hut", 5, 3, 3, 0, 0},    // busy workers count
        {"hut", 4, 3, 0, 99999, 1},      {"hut", 5, 2, 0, 99999, 1}, // money does not help
        {"villa", 0, 1, 0, 0, 0},        {"villa", 0, 0, 0, 0, 1},   //
        {"tower", 99, 99, 0, 0, 2},      {"castle", 99, 99, 0, 0, 2}, // refused by the level, unknown
        {"build_info", 99, 99, 0, 0, 2},
    };
    for (const auto& c : cases) {
        state->materials = c.materials;
        state->workers = c.workers;
        state->busyWorkers = c.busy;
        state->money = c.money;
        // The panel takes the building type from the button's name, so a button named after no
        // building, like "build_info", gets 2 however much is in stock.
        cGameObject button(c.button, nullptr);
        EXPECT_EQ(panel->CheckBuildAvailability(&button), c.expected)
            << c.button << " materials " << c.materials << " workers " << c.workers;
    }
    EXPECT_EQ(panel->CheckBuildAvailability(nullptr), 2);
    catalogue->available.clear();
    cGameObject hut("hut", nullptr);
    // The last case left 99 materials and 99 workers in the state, so this 2 comes from the
    // emptied offer and not from a shortage.
    EXPECT_EQ(panel->CheckBuildAvailability(&hut), 2) << "a level that offers nothing";
}


// Receiver for the goals' close callback. It counts calls, so a callback made twice is caught as
// well as one never made.
struct sClosedCount {
    void Closed(cGameObject*) { ++count; }
    int count = 0;
};

class GamePanelGoalsTest : public panel_fixtures::cPanelTest {};

// Without its scene the goals window has no button to close it: a level opening its goals would wait behind
// an empty modal window that takes every click.
TEST_F(GamePanelGoalsTest, GoalsWithoutTheirWindowCloseAtOnceAndLeaveThePanelItsInput) {
    cGamePanel* panel = MakePanel(panel_fixtures::InterfaceScene());
    Steps(4, 0.25f);
    sClosedCount closed;
    const std::string log = Logged([&] { panel->goals.ShowWindow(MemberDelegate(&closed, &sClosedCount::Closed)); });
    EXPECT_NE(log.find("goals close at once"), std::string::npos) << log;
    // No Step runs between ShowWindow and this check, so the callback has to be made before
    // ShowWindow returns.
    EXPECT_EQ(closed.count, 1);
    EXPECT_FALSE(panel->goals.windowOpen);
    EXPECT_FALSE(panel->IsBusy());
    // A page change shows that the click really reaches the panel, beyond what the windowOpen and
    // IsBusy checks say.
    ClickAt(300, 100);
    EXPECT_EQ(VisiblePages(panel), "2");
}


// The level is shown after the panel that frames it (it is attached later): the panel must still be drawn
// over the island, whose sea covers the whole screen.
TEST_F(GamePanelTest, ThePanelTakesAPlaceInTheDrawOrderOverTheLevelShownAfterIt) {
    cGamePanel* panel = MakePanel(panel_fixtures::InterfaceScene());
    content.DeclareScene("isle", "<object name=\"sea\"/>");
    std::unique_ptr<cGameLevel> level(new cGameLevel("isle", sLevelDesc()));
    // The level takes its number after the panel took its own, so it starts with the higher one.
    // The next Step must make the panel take a newer number.
    level->showOrder = manager->TakeShowOrder();
    ASSERT_GT(level->showOrder, panel->showOrder);
    Step(0.0f);
    EXPECT_GT(panel->showOrder, level->showOrder);
    // The panel is already above the level here, so a further Step has no reason to take another
    // number.
    const uint32_t kept = panel->showOrder;
    Step(0.0f);
    EXPECT_EQ(panel->showOrder, kept) << "taken once, not every frame";
    level.reset();
}

} // namespace
