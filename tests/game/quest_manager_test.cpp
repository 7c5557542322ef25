// The quest manager: quest scripts started from the player's active quests at the next update with their
// start functions, the one-second timer that runs out below zero, quests added, removed and re-added in one
// frame, Reset restarting exactly the active quests and giving control back, the callbacks of level start
// and completion, character clicks and demands, quest progress and parameters, dialog forms and forms
// shown over tagged objects, and click checks answered, ended and never made into a gone script.
#include "game/quest_manager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "source/scene/object_handles.h"
#include "source/windows/global_panel.h"
#include "source/windows/level_map.h"
#include "source/windows/message_bubble.h"
#include "tests/game/quest_fixtures.h"

namespace {

using quest_fixtures::cQuestTest;

// Counts its start and its timer calls.
const char* const kCounting = "function on_init() inits = (inits or 0) + 1 end\n"
                              "function on_timer() timers = (timers or 0) + 1 end\n";

class QuestManagerTest : public cQuestTest {
protected:
    // The quests active for the player, started by the next update.
    void Activate(const std::vector<std::string>& names) {
        state->runningQuests = names;
        quests->Reset();
    }
    std::vector<std::string> Running() const {
        std::vector<std::string> names;
        for (const auto& script : quests->GetRunningScripts())
            names.push_back(script->GetNameString());
        return names;
    }
};

TEST_F(QuestManagerTest, TheTimerRunsOutBelowZeroWithoutCarry) {
    Write("clock.lua", kCounting);
    Mount();
    Activate({"clock"});
    std::vector<std::string> timers;
    for (int update = 0; update < 6; ++update) {
        quests->Update(0.25f);
        timers.push_back(InQuest("clock", "timers"));
    }
    // At 0.0 after the fourth update the timer has not run out; at -0.25 it has.
    EXPECT_EQ(timers, (std::vector<std::string>{"nil", "nil", "nil", "nil", "1", "1"}));
    EXPECT_FLOAT_EQ(quests->timer, 0.75f) << "1.0 after running out: the quarter second over is not carried";
}

TEST_F(QuestManagerTest, QuestsStartAtTheNextUpdateWithTheirStartFunctions) {
    Write("first.lua", "function on_init() quest_add('second') quest_startup('third', 'begin') "
                       "quest_add('third') quest_add('ghost') end\n");
    Write("second.lua", kCounting);
    Write("third.lua", "function on_init() inits = 1 end\nfunction begin() begun = 1 end\n");
    Mount();
    Activate({"first"});
    EXPECT_TRUE(Running().empty()) << "nothing starts before the update";
    quests->Update(0.01f);
    EXPECT_EQ(Running(), std::vector<std::string>{"first"});
    EXPECT_EQ(state->runningQuests, (std::vector<std::string>{"first", "second", "third", "ghost"}));
    EXPECT_FLOAT_EQ(quests->timer, cQuestManager::kTimerPeriod) << "quest_add brought the timer forward";

    // The quests added by "on_init" start at the next update.
    quests->Update(0.01f);
    EXPECT_EQ(Running(), (std::vector<std::string>{"first", "second", "third"})) << "ghost has no script";
    EXPECT_EQ(InQuest("second", "inits"), "1");
    EXPECT_EQ(InQuest("third", "begun"), "1");
    EXPECT_EQ(InQuest("third", "inits"), "nil") << "the stored start function replaces on_init";
}

TEST_F(QuestManagerTest, AddingRemovingAndAddingInOneFrame) {
    Write("tide.lua", kCounting);
    Mount();
    Activate({"tide"});
    quests->Update(0.01f);
    ASSERT_EQ(InQuest("tide", "inits"), "1");
    cScriptInterface* lua = Lua();

    // Already active: nothing new starts, but the timer comes forward.
    quests->timer = 0.5f;
    Run(lua, "quest_add('tide')");
    EXPECT_FLOAT_EQ(quests->timer, 0.0f);
    quests->Update(0.01f);
    EXPECT_EQ(Running(), std::vector<std::string>{"tide"});
    EXPECT_EQ(InQuest("tide", "inits"), "1");

    // Removed and added again before the update: it runs, started afresh.
    Run(lua, "quest_remove('tide') quest_add('tide')");
    quests->Update(0.01f);
    EXPECT_EQ(Running(), std::vector<std::string>{"tide"});
    EXPECT_EQ(InQuest("tide", "inits"), "1") << "a new state ran on_init";
    EXPECT_EQ(InQuest("tide", "timers"), "1");
    EXPECT_EQ(state->runningQuests, std::vector<std::string>{"tide"});

    // Removed: it stops at the next update; added and removed before one: it never starts.
    Run(lua, "quest_remove('tide')");
    quests->Update(0.01f);
    EXPECT_TRUE(Running().empty());
    Run(lua, "quest_add('tide') quest_remove('tide') quest_remove('never_added')");
    quests->Update(0.01f);
    EXPECT_TRUE(Running().empty());
    EXPECT_TRUE(state->runningQuests.empty());
}

TEST_F(QuestManagerTest, ResetRestartsExactlyTheActiveQuestsAndGivesControlBack) {
    Write("harbour.lua", kCounting);
    Mount();
    cScriptInterface* lua = Lua();
    Run(lua, "quest_add('harbour')");
    Activate({"harbour"});
    quests->Reset();
    quests->Update(0.01f);
    EXPECT_EQ(Running(), std::vector<std::string>{"harbour"}) << "queued once, however often it was asked";
    EXPECT_EQ(InQuest("harbour", "inits"), "1");

    Run(lua, "allow_control(false)");
    EXPECT_FALSE(quests->controlAllowed);
    EXPECT_TRUE(cQuestManager::IsStoryInputLocked());
    // Another player, without quests: nothing of the first one's carries over.
    state->runningQuests.clear();
    quests->Reset();
    quests->Update(0.01f);
    EXPECT_TRUE(Running().empty());
    EXPECT_TRUE(quests->controlAllowed);
    EXPECT_FALSE(cQuestManager::IsStoryInputLocked());
}

TEST_F(QuestManagerTest, LevelsCharactersAndDemandsReachTheirScripts) {
    const std::string calls = "function on_level_complete(name) completed = name end\n"
                              "function on_character_click(name) clicked = (clicked or '') .. name end\n"
                              "function on_demand(name) demanded = name end\n";
    Write("pier.lua", calls + "function on_level_start(name) asked = name return false end\n");
    Write("lagoon.lua", calls + "function on_level_start(name) asked = name return name == 'location2' end\n");
    Write("reef.lua", calls + "function on_level_start(name) asked = name return true end\n");
    Mount();
    Activate({"pier", "lagoon", "reef"});
    quests->Update(0.01f);

    state->lastLevel = "location1";
    quests->Update(0.01f);
    EXPECT_TRUE(state->lastLevel.empty());
    for (const char* quest : {"pier", "lagoon", "reef"})
        EXPECT_EQ(InQuest(quest, "completed"), "location1") << quest;

    // Script by script until one takes the level.
    EXPECT_TRUE(quests->OnLevelStart("location2"));
    EXPECT_EQ(InQuest("pier", "asked"), "location2");
    EXPECT_EQ(InQuest("reef", "asked"), "nil") << "not asked once lagoon took it";
    EXPECT_TRUE(quests->OnLevelStart("location3")) << "reef takes every level";

    cScriptInterface* lua = Lua();
    Run(lua, "char_quest('ada', 'reef') char_quest('ada', 'pier') char_quest('ada', 'reef') "
             "char_quest('ada', 'gone') quest_check('lagoon') quest_check('nobody')");
    EXPECT_EQ(state->characterQuests["ada"], (std::vector<std::string>{"reef", "pier", "gone"}));
    quests->OnCharacterClick("ada");
    quests->OnCharacterClick("tom");
    EXPECT_EQ(InQuest("reef", "clicked"), "ada");
    EXPECT_EQ(InQuest("pier", "clicked"), "ada");
    EXPECT_EQ(InQuest("lagoon", "clicked"), "nil");
    EXPECT_EQ(InQuest("lagoon", "demanded"), "lagoon");
    EXPECT_EQ(InQuest("pier", "demanded"), "nil");
}

TEST_F(QuestManagerTest, ProgressParametersAndCharactersLiveInTheGameState) {
    cScriptInterface* lua = Lua();
    state->technologies = {{"hotel", true}, {"pier", false}, {"cafe", true}};
    const struct {
        const char* expression;
        const char* value;
    } cases[] = {
        {"quest_get_progress('shells')", ""},
        {"(quest_progress('shells', 'three') or quest_get_progress('shells'))", "three"},
        {"quest_get_param('blueprints')", "2"},
        {"quest_get_param('blueprints', 'hotel')", "1"},
        {"quest_get_param('blueprints', 'pier')", "0"},
        {"quest_get_param('blueprints', 'unlisted')", "1"}, // no entry counts as learned
        {"select('#', quest_get_param('money'))", "0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Eval(lua, c.expression), c.value) << c.expression;
    EXPECT_EQ(state->questProgress.count("shells"), 1u);

    Run(lua, "char_enable('ada', false) char_enable('tom', true) char_enable('ada', true)");
    EXPECT_EQ(state->enabledCharacters, (std::vector<std::string>{"ada", "tom"}));
    Run(lua, "dlg_manual_stop(true)");
    EXPECT_TRUE(quests->manualStop);
    Run(lua, "release_build()");
}

TEST_F(QuestManagerTest, TaggedObjectsAreFoundDepthFirst) {
    cGameObject* holder = Build("<object name=\"a\"><object name=\"a1\" marker=\"x\"/></object>"
                                "<object name=\"b\" marker=\"x\"/><object name=\"c\" marker=\"y\"/>");
    EXPECT_EQ(cQuestManager::FindTaggedObject(holder, "x")->name, "a1") << "a's subtree before b";
    EXPECT_EQ(cQuestManager::FindTaggedObject(holder->node->FindChild("a"), "x")->name, "a1");
    EXPECT_EQ(cQuestManager::FindTaggedObject(holder->node->FindChild("b"), "x"), nullptr)
        << "the start object is not tested";
    EXPECT_EQ(cQuestManager::FindTaggedObject(manager->GetRoot(), "y")->name, "c");
    EXPECT_EQ(cQuestManager::FindTaggedObject(manager->GetRoot(), ""), nullptr) << "untagged objects";
    EXPECT_EQ(cQuestManager::FindTaggedObject(manager->GetRoot(), "z"), nullptr);
}

TEST_F(QuestManagerTest, DialogFormsAndFormsShowOverTaggedObjects) {
    content.DeclareScene("bubble_test", "<object name=\"back\"><object name=\"message\"/></object>");
    content.DeclareScene("arrow", "<object name=\"tip\"/>");
    content.AddXml("texts", "<group><item name=\"texts\"><group><group>"
                            "<phrase name=\"quest_count\" text=\"Find %s shells and %s stars\"/>"
                            "</group></group></item></group>");
    cTextManager::Instance()->LoadTexts(cResourceRef<cXmlResource>("texts"));
    Build("<object name=\"chest\" marker=\"chest\" local=\"1 0 0 0 1 0 0 0 1 300 200 -40\"/>");
    cScriptInterface* lua = Lua();
    Run(lua, "add_dialog_form('bubble_test') add_scene('arrow') add_scene('no_such_scene')");
    cMessageBubble* bubble = quests->FindDialogForm("bubble_test");
    cGameWindow* arrow = quests->FindForm("arrow");
    ASSERT_NE(bubble, nullptr);
    ASSERT_NE(arrow, nullptr);
    EXPECT_NE(quests->FindForm("no_such_scene"), nullptr) << "an empty window";
    EXPECT_EQ(bubble->GetParent(), nullptr) << "attached by the scene's next update";
    Frame();
    EXPECT_EQ(bubble->GetParent(), manager->GetCamera());
    EXPECT_NE(arrow->node->FindChild("tip"), nullptr);

    quests->manualStop = true;
    Run(lua, "quest_display_dlg('ada', 'bubble_test', 'quest_count', 3, 'two')"
             "quest_display_dlg('ada', 'no_form', 'quest_count')");
    EXPECT_TRUE(bubble->IsUp());
    EXPECT_FALSE(quests->manualStop) << "showing a bubble lets a click close it again";
    EXPECT_EQ(bubble->textParameters, (std::vector<std::string>{"3", "two"}));
    EXPECT_EQ(bubble->message->properties.GetProperty("text"), "Find 3 shells and two stars");
    quests->ShowDialogForm("tom", "bubble_test", "quest_count");
    EXPECT_TRUE(bubble->textParameters.empty());

    Run(lua, "show_form('arrow', 'chest') show_form('arrow', 'nothing') show_form('none', 'chest')");
    EXPECT_TRUE(arrow->IsUp());
    EXPECT_FLOAT_EQ(arrow->transform.world.m[3][0], 300.0f);
    EXPECT_FLOAT_EQ(arrow->transform.world.m[3][1], 200.0f);
    EXPECT_FLOAT_EQ(arrow->transform.world.m[3][2], 0.0f);
    // A quest asks whether a character's words still stand before it speaks over them.
    EXPECT_EQ(Eval(lua, "tostring(dlg_shown('ada', 'bubble_test'))"), "true");
    EXPECT_EQ(Eval(lua, "tostring(dlg_shown('ada', 'no_form'))"), "false");
    Run(lua, "hide_form('arrow') dlg_close()");
    EXPECT_EQ(arrow->GetState(), cGameWindow::kDisappearing);
    EXPECT_EQ(bubble->GetState(), cGameWindow::kDisappearing);
    EXPECT_EQ(Eval(lua, "tostring(dlg_shown('ada', 'bubble_test'))"), "false") << "going";

    // All at once, with no clip played.
    Run(lua, "show_form('arrow', 'chest') quest_display_dlg('ada', 'bubble_test', 'quest_count')");
    quests->HideAllForms();
    EXPECT_FALSE(arrow->properties.visible);
    EXPECT_FALSE(bubble->properties.visible);
    EXPECT_EQ(bubble->GetState(), cGameWindow::kHidden);
}

TEST_F(QuestManagerTest, AClickCheckIsAnsweredByAClickOnItsObject) {
    cGameObject* holder = Build("<geometry name=\"chest\" model=\"quad\" marker=\"chest\" "
                                "local=\"100 0 0 0 100 0 0 0 1 512 384 10\"/>"
                                "<object name=\"crate\" marker=\"crate\"/>");
    cGameObject* chest = holder->node->FindChild("chest");
    events.Watch(chest, {"on_click"});
    cScriptInterface* lua = Lua();
    Run(lua, "function opened() opened_count = (opened_count or 0) + 1 end");

    Run(lua, "check_click('chest', 'opened')");
    EXPECT_TRUE(quests->IsClickCheckPending());
    EXPECT_EQ(quests->GetClickObject(), chest);
    EXPECT_TRUE(cQuestManager::IsStoryInputLocked());
    // A click beside the object, then none: the check waits.
    MoveTo(100, 100);
    Press();
    quests->Update(0.01f);
    Release();
    quests->Update(0.01f);
    MoveTo(512, 384);
    quests->Update(0.01f);
    EXPECT_TRUE(quests->IsClickCheckPending());
    EXPECT_EQ(Eval(lua, "opened_count"), "nil");
    Press();
    quests->Update(0.01f);
    EXPECT_FALSE(quests->IsClickCheckPending());
    EXPECT_EQ(Eval(lua, "opened_count"), "1");
    EXPECT_EQ(events.Take(), std::vector<std::string>{"chest:click"});
    quests->Update(0.01f);
    EXPECT_EQ(Eval(lua, "opened_count"), "1") << "answered once";
    Release();

    // Nothing tagged so, and an object that no click can reach: logged, and no check stays pending.
    std::string log = Logged([&] { Run(lua, "check_click('anchor', 'opened')"); });
    EXPECT_NE(log.find("Check object ['anchor'] not found"), std::string::npos) << log;
    EXPECT_FALSE(quests->IsClickCheckPending());
    log = Logged([&] { Run(lua, "check_click('crate', 'opened')"); });
    EXPECT_NE(log.find("Check object ['crate'] hasn't model object"), std::string::npos) << log;
    EXPECT_FALSE(quests->IsClickCheckPending());
    EXPECT_FALSE(cQuestManager::IsStoryInputLocked());

    // Hiding the forms ends a check.
    Run(lua, "check_click('chest', 'opened')");
    quests->HideAllForms();
    EXPECT_FALSE(quests->IsClickCheckPending());
}

// A request whose object cannot take a click (its screen hidden, as the map under a level, or disabled, as
// the map while it zooms into one) waits for it: its bubble and marker go, the player's input stays free and
// hiding the forms keeps it; once the object's screen is up again the request comes back as it was, with
// its text, its marker, its manual stop and its check. What the script closed meanwhile stays closed.
TEST_F(QuestManagerTest, ARequestWaitsForItsObjectsScreen) {
    content.DeclareScene("bubble_ask", "<object name=\"back\"><object name=\"message\"/></object>");
    content.DeclareScene("marker", "<object name=\"ring\"/>");
    cGameObject* screen = Build("<geometry name=\"chest\" model=\"quad\" marker=\"chest\" "
                                "local=\"100 0 0 0 100 0 0 0 1 512 384 10\"/>");
    cScriptInterface* lua = Lua();
    Run(lua, "add_dialog_form('bubble_ask') add_scene('marker') function opened() opened_count = 1 end\n"
             "function ask() quest_display_dlg('tom', 'bubble_ask', 'quest_ask') dlg_manual_stop(true) "
             "show_form('marker', 'chest') check_click('chest', 'opened') end");
    Frame();
    cMessageBubble* bubble = quests->FindDialogForm("bubble_ask");
    cGameWindow* marker = quests->FindForm("marker");
    ASSERT_TRUE(bubble && marker);
    const auto asked = [&] { return quests->IsClickCheckPending() && bubble->properties.visible && marker->properties.visible; };
    const auto away = [&] {
        return !quests->IsClickCheckPending() && quests->IsRequestWaiting() && !bubble->properties.visible &&
               !marker->properties.visible && !cQuestManager::IsStoryInputLocked();
    };

    struct sCase {
        const char* what;
        bool asksWhileAway; // the script asks while the screen is away, or the screen goes from a shown request
        bool hidden;        // the screen hidden, else disabled
        const char* closes; // what the script closes meanwhile
    };
    const sCase cases[] = {
        {"asked under a level", true, true, ""},
        {"asked while the map zooms", true, false, ""},
        {"shown when a level came", false, true, ""},
        {"its bubble closed meanwhile", true, true, "dlg_close()"},
        {"its marker hidden meanwhile", true, true, "hide_form('marker')"},
    };
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.what);
        const auto setAway = [&](bool away) {
            if (c.hidden)
                screen->SetVisible(!away);
            else
                screen->properties.SetEnabled(!away);
        };
        if (c.asksWhileAway) {
            setAway(true);
            Run(lua, "ask()");
        } else {
            Run(lua, "ask()");
            ASSERT_TRUE(asked());
            setAway(true);
            quests->Update(0.01f);
        }
        EXPECT_TRUE(away());
        Run(lua, c.closes);
        quests->manualStop = false;
        quests->HideAllForms();
        EXPECT_TRUE(quests->IsRequestWaiting()) << "hiding the forms keeps a waiting request";
        quests->Update(0.01f);
        EXPECT_TRUE(away()) << "still away";

        setAway(false);
        quests->Update(0.01f);
        const std::string closes = c.closes;
        EXPECT_TRUE(quests->IsClickCheckPending());
        EXPECT_EQ(quests->GetClickObject(), screen->node->FindChild("chest"));
        EXPECT_TRUE(cQuestManager::IsStoryInputLocked());
        EXPECT_EQ(bubble->properties.visible, closes.find("dlg_close") == std::string::npos);
        EXPECT_EQ(marker->properties.visible, closes.find("hide_form") == std::string::npos);
        EXPECT_EQ(bubble->textId, "quest_ask");
        EXPECT_TRUE(quests->manualStop) << "the request's bubble stays until answered";
        EXPECT_FLOAT_EQ(marker->transform.world.m[3][0], 512.0f);
        quests->HideAllForms();
        EXPECT_FALSE(quests->IsClickCheckPending()) << "a request in view ends as before";
        EXPECT_FALSE(quests->IsRequestWaiting());
    }

    // Reset starts the quests afresh: a waiting request goes with them.
    screen->SetVisible(false);
    Run(lua, "ask()");
    ASSERT_TRUE(quests->IsRequestWaiting());
    quests->Reset();
    EXPECT_FALSE(quests->IsRequestWaiting());
    screen->SetVisible(true);
    quests->Update(0.01f);
    EXPECT_FALSE(quests->IsClickCheckPending());
}

// The request's bubble points at what it asks for: while a click check waits, the pointer of each shown
// bubble runs from the bubble to the awaited object, its head just short of the object's middle; it goes
// once the check is answered.
TEST_F(QuestManagerTest, TheRequestsBubblePointsAtTheObjectItAwaits) {
    content.DeclareScene("bubble_ask", "<geometry name=\"back\" model=\"quad\" local=\"1 0 0 0 1 0 0 0 1 700 600 -20\">"
                                       "<object name=\"message\"/><object name=\"pointer\" visible=\"0\">"
                                       "<geometry name=\"shaft\" model=\"quad\"/>"
                                       "<geometry name=\"head\" model=\"quad\"/></object></geometry>");
    cGameObject* holder = Build("<geometry name=\"shell\" model=\"quad\" marker=\"shell\" "
                                "local=\"60 0 0 0 60 0 0 0 1 100 200 10\"/>");
    content.DeclareScene("bubble_other", "<object name=\"back\"><object name=\"message\"/>"
                                         "<object name=\"pointer\" visible=\"0\"/></object>");
    cScriptInterface* lua = Lua();
    Run(lua, "add_dialog_form('bubble_ask') add_dialog_form('bubble_other') function found() end");
    Frame();
    cMessageBubble* bubble = quests->FindDialogForm("bubble_ask");
    ASSERT_NE(bubble, nullptr);
    cGameObject* pointer = bubble->node->FindChildByPath("back/pointer");
    ASSERT_NE(pointer, nullptr);

    // Another character speaks (another script) while this one asks: only the asking bubble points.
    Run(Lua(), "quest_display_dlg('tom', 'bubble_other', 'y')");
    Run(lua, "quest_display_dlg('ada', 'bubble_ask', 'x') check_click('shell', 'found')");
    quests->Update(0.01f);
    Frame();
    EXPECT_TRUE(pointer->properties.visible);
    EXPECT_FALSE(quests->FindDialogForm("bubble_other")->node->FindChildByPath("back/pointer")->properties.visible);
    // From the bubble at (700, 600) to the shell at (100, 200): 721 units, the head 48 short of the shell.
    const cVector3d head = pointer->node->FindChild("head")->transform.world.GetTranslation();
    const float along = std::hypot(100.0f - 700.0f, 200.0f - 600.0f);
    EXPECT_NEAR(head.x, 700.0f + (100.0f - 700.0f) * (along - 48.0f) / along, 0.5f);
    EXPECT_NEAR(head.y, 600.0f + (200.0f - 600.0f) * (along - 48.0f) / along, 0.5f);
    // The shaft starts at the bubble and is stretched along the way.
    const cMatrix& shaft = pointer->node->FindChild("shaft")->transform.world;
    cVector3d end;
    cVector3d::TransformCoord(end, cVector3d(1.0f, 0.0f, 0.0f), shaft);
    EXPECT_NEAR(shaft.GetTranslation().x, 700.0f, 0.5f);
    EXPECT_NEAR(end.x, head.x, 0.5f);
    EXPECT_NEAR(end.y, head.y, 0.5f);
    EXPECT_GT(head.z, -20.0f) << "behind the bubble";

    // Answered: the pointer goes, and a bubble shown without a check shows none.
    MoveTo(100, 200);
    Press();
    quests->Update(0.01f);
    Release();
    quests->Update(0.01f);
    EXPECT_FALSE(quests->IsClickCheckPending());
    EXPECT_FALSE(pointer->properties.visible);
    EXPECT_NE(holder, nullptr);
}

TEST_F(QuestManagerTest, AClickCheckOfAGoneScriptOrObjectEnds) {
    Write("lighthouse.lua", "function on_init() check_click('chest', 'opened') end\n"
                            "function opened() opened_count = 1 end\n");
    Mount();
    cGameObject* holder = Build("<geometry name=\"chest\" model=\"quad\" marker=\"chest\" "
                                "local=\"100 0 0 0 100 0 0 0 1 512 384 10\"/>");
    Activate({"lighthouse"});
    quests->Update(0.01f);
    ASSERT_TRUE(quests->IsClickCheckPending());
    // The quest stops and its state goes; the click that follows calls nothing.
    Run(Lua(), "quest_remove('lighthouse')");
    quests->Update(0.01f);
    ASSERT_EQ(quests->FindRunningScript("lighthouse"), nullptr);
    MoveTo(512, 384);
    Press();
    quests->Update(0.01f);
    EXPECT_FALSE(quests->IsClickCheckPending());
    Release();

    // The object deleted while the check waits.
    cScriptInterface* lua = Lua();
    Run(lua, "function opened() opened_count = 1 end check_click('chest', 'opened')");
    ASSERT_TRUE(quests->IsClickCheckPending());
    delete holder->node->FindChild("chest");
    EXPECT_EQ(quests->GetClickObject(), nullptr);
    quests->Update(0.01f);
    EXPECT_FALSE(quests->IsClickCheckPending());
    EXPECT_EQ(Eval(lua, "opened_count"), "nil");
}

TEST_F(QuestManagerTest, TheMapAndThePanelHoldTheirInputWhileTheStoryHoldsThePlayers) {
    Build("<geometry name=\"chest\" model=\"quad\" marker=\"chest\" local=\"100 0 0 0 100 0 0 0 1 512 384 10\"/>");
    cLevelMap* map = new cLevelMap("map", manager->GetCamera());
    cGlobalPanel* panel = new cGlobalPanel("global_panel", manager->GetCamera());
    map->Show();
    panel->Show();
    Step(0.01f);
    ASSERT_EQ(map->GetState(), cGameWindow::kWorking);
    ASSERT_EQ(panel->GetState(), cGameWindow::kWorking);
    auto held = [&] { return std::vector<bool>{map->HandleInput(), panel->HandleInput()}; };
    const std::vector<bool> free = {false, false}, kept = {true, true};
    EXPECT_EQ(held(), free);

    cScriptInterface* lua = Lua();
    Run(lua, "allow_control(false)");
    EXPECT_EQ(held(), kept) << "control taken away";
    quests->Reset();
    EXPECT_EQ(held(), free);
    Run(lua, "check_click('chest', '')");
    EXPECT_EQ(held(), kept) << "a click check pending";
    quests->HideAllForms();
    EXPECT_EQ(held(), free);
    content.DeclareScene("letter", "<object name=\"back\"/>");
    Run(lua, "show_document('letter', '')");
    EXPECT_EQ(held(), kept) << "a story window up";
}

// The quest manager keeps the global panel by handle: once the panel is deleted, a character enabled by the
// story or a dialog finds no panel rather than the memory it stood in.
TEST_F(QuestManagerTest, AGlobalPanelDeletedFirstIsNoLongerReached) {
    cGlobalPanel* panel = new cGlobalPanel("global_panel", manager->GetCamera());
    quests->SetGlobalPanel(panel);
    EXPECT_EQ(quests->GetGlobalPanel(), panel);
    delete panel;
    EXPECT_EQ(quests->GetGlobalPanel(), nullptr);
    cScriptInterface* lua = Lua();
    EXPECT_TRUE(Run(lua, "char_enable('ada')"));
    EXPECT_EQ(state->enabledCharacters, std::vector<std::string>{"ada"});
}

TEST_F(QuestManagerTest, APressOnAShownCharacterReachesItsQuests) {
    content.DeclareScene("global_panel", "<object name=\"line\"><object name=\"panel\">"
                                         "<object name=\"character_1\" local=\"100 0 0 0 100 0 0 0 1 512 384 10\">"
                                         "<object name=\"dialog_helper\"/></object></object></object>");
    content.DeclareScene("characters", "<geometry name=\"ada\" model=\"quad\"/><geometry name=\"tom\" model=\"quad\"/>");
    Write("shells.lua", "function on_character_click(name) clicked = (clicked or '') .. name end\n");
    Mount();
    Activate({"shells"});
    quests->Update(0.01f);
    cScriptInterface* lua = Lua();
    Run(lua, "char_quest('ada', 'shells') char_quest('tom', 'shells')");
    state->enabledCharacters = {"ada"};
    // The panel stands its characters at z -500, in front of the game's camera: this one sees them there too.
    manager->GetCamera()->camera.SetOrtho(0, 0, 1024, 768, -1000, 2000);
    cGlobalPanel* panel = new cGlobalPanel("global_panel", manager->GetCamera());
    panel->Show();
    Step(0.01f);
    ASSERT_EQ(panel->GetState(), cGameWindow::kWorking);
    auto click = [&](int x, int y) {
        MoveTo(x, y);
        Step(0.01f);
        Press();
        Step(0.01f);
        Step(0.01f); // held: one press, one call
        Release();
        Step(0.01f);
        return InQuest("shells", "clicked");
    };
    EXPECT_EQ(click(100, 100), "nil") << "beside her";
    EXPECT_EQ(click(512, 384), "ada");
    // Tom is not enabled: his hidden figure takes nothing, even where Ada stood once she goes.
    state->enabledCharacters = {"tom"};
    panel->UpdateCharacters();
    EXPECT_EQ(click(512, 384), "adatom");
    state->enabledCharacters = {};
    panel->UpdateCharacters();
    EXPECT_EQ(click(512, 384), "adatom") << "nobody shown";
}

} // namespace
