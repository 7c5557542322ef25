// The level-script functions called from real Lua states: the counters of add_param and get_param, tasks,
// texts, level results, people, properties of scene objects by handle, the closing notice, and the level's
// own functions reaching the running level only while it lives.
#include "game/level_script.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>

#include "game/game_level.h"
#include "game/hotel.h"
#include "source/dsound/sound_player.h"
#include "source/profile_manager.h"
#include "source/scene/object_handles.h"
#include "source/windows/game_panel.h"
#include "source/windows/message_box.h"
#include "tests/game/game_fixtures.h"
#include "tests/support/temp_folder.h"

namespace {

using game_fixtures::cGameTest;

class LevelScriptTest : public cGameTest {
protected:
    void SetUp() override {
        cGameTest::SetUp();
        if (HasFatalFailure())
            return;
        lua = Lua();
    }
    std::string Eval(const std::string& expression) { return cGameTest::Eval(lua, expression); }
    bool Run(const std::string& text) { return cGameTest::Run(lua, text); }

    // The game panel, attached.
    cGamePanel* Panel() {
        cGamePanel* panel = new cGamePanel();
        Frame();
        return panel;
    }

    cScriptInterface* lua = nullptr;
};

TEST_F(LevelScriptTest, CountersAddAndReadThroughTheGameStateAndThePanel) {
    cGameState* state = Player();
    ASSERT_NE(state, nullptr);
    cGamePanel* panel = Panel();
    panel->hud.incomePerCycle = 35;
    panel->hud.tourists = 12;
    state->busyWorkers = 2;

    const struct {
        const char* name;
        int added;
        int expected;
    } cases[] = {
        {"money", 250, 250},    {"workers", 7, 7},  {"materials", -3, -3},
        {"wealth", 1000, 1000}, {"income", 99, 35}, // read from the panel; adding changes nothing
        {"cur_tourist", 5, 12}, {"unknown", 5, 0},  {"Money", 5, 0},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(Run("add_param('" + std::string(c.name) + "', " + std::to_string(c.added) + ")"))
            << c.name;
        EXPECT_EQ(Eval("get_param('" + std::string(c.name) + "')"), std::to_string(c.expected)) << c.name;
    }
    EXPECT_EQ(state->money, 250);
    EXPECT_EQ(state->workers, 7);
    EXPECT_EQ(state->materials, -3);
    EXPECT_EQ(state->wealth, 1000);
    EXPECT_EQ(panel->hud.incomePerCycle, 35);
    EXPECT_EQ(Eval("get_param()"), "0");
}

TEST_F(LevelScriptTest, MoneyShowsAsFloatingTextAndCountersAskForARefresh) {
    cGameState* state = Player();
    content.DeclareScene("interface", "<text name=\"small_money\"/>");
    cGamePanel* panel = Panel();
    cGameObject* floating = panel->node->FindChild("small_money");
    ASSERT_NE(floating, nullptr);
    ASSERT_TRUE(Run("add_param('money', 100)"));
    EXPECT_EQ(floating->properties.GetProperty("text"), "+100");
    EXPECT_EQ(floating->properties.GetProperty("font_id"), "39");
    EXPECT_TRUE(panel->hud.needRefresh);
    ASSERT_TRUE(Run("add_param('money', -40)"));
    EXPECT_EQ(floating->properties.GetProperty("text"), "-40");
    EXPECT_EQ(floating->properties.GetProperty("font_id"), "40");
    EXPECT_EQ(state->money, 60);
    // The counter holds at the int range as the game state does without a panel.
    ASSERT_TRUE(Run("add_param('money', 2147483647)"));
    EXPECT_EQ(state->money, std::numeric_limits<int32_t>::max());
    ASSERT_TRUE(Run("add_param('money', -2147483647)"));
    EXPECT_EQ(state->money, 0);

    for (const char* counter : {"workers", "materials"}) {
        panel->hud.needRefresh = false;
        ASSERT_TRUE(Run("add_param('" + std::string(counter) + "', 1)"));
        EXPECT_TRUE(panel->hud.needRefresh) << counter;
    }
    panel->hud.needRefresh = false;
    ASSERT_TRUE(Run("add_param('wealth', 1)"));
    EXPECT_FALSE(panel->hud.needRefresh);
}

TEST_F(LevelScriptTest, CountersHoldAtTheIntRangeAndWorkBeforeThePanelExists) {
    cGameState* state = Player();
    // Before the loading window has built the panel, money still reaches the game state.
    ASSERT_TRUE(Run("add_param('money', 5)"));
    EXPECT_EQ(state->money, 5);
    EXPECT_EQ(Eval("get_param('income')"), "0");
    EXPECT_EQ(Eval("get_param('cur_tourist')"), "0");

    ASSERT_TRUE(Run("add_param('wealth', 2147483647) add_param('wealth', 2147483647)"));
    EXPECT_EQ(state->wealth, std::numeric_limits<int32_t>::max());
    ASSERT_TRUE(Run("add_param('money', 2147483647) add_param('money', 2147483647)"));
    EXPECT_EQ(state->money, std::numeric_limits<int32_t>::max());
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(Run("add_param('money', -2147483647)"));
    EXPECT_EQ(state->money, std::numeric_limits<int32_t>::min());
    ASSERT_TRUE(Run("add_param('materials', -1e20) add_param('materials', -5)"));
    EXPECT_EQ(state->materials, std::numeric_limits<int32_t>::min());
    // A count of people stops at none, as a hire's does: a script cannot take more workers than there are.
    ASSERT_TRUE(Run("add_param('workers', 3) add_param('workers', -1e20) add_param('workers', -5)"));
    EXPECT_EQ(state->workers, 0);
    ASSERT_TRUE(Run("add_param('workers', 2)"));
    EXPECT_EQ(Eval("get_param('workers')"), "2");
}

TEST_F(LevelScriptTest, WithoutAProfileCountersReadZeroAndChangeNothing) {
    Panel();
    for (const char* name : {"money", "workers", "materials", "wealth"}) {
        ASSERT_TRUE(Run("add_param('" + std::string(name) + "', 10)"));
        EXPECT_EQ(Eval("get_param('" + std::string(name) + "')"), "0") << name;
    }
    // Missing and mistyped arguments read as "" and 0.
    EXPECT_TRUE(Run("add_param() add_param({}, {}) add_param('money')"));
}

TEST_F(LevelScriptTest, MaxTouristSumsTheHotelsThatTakeGuests) {
    EXPECT_EQ(Eval("get_param('max_tourist')"), "0");
    // The hotels of another level, going while this one runs, are not this level's.
    std::unique_ptr<cGameLevel> going(new cGameLevel("going", sLevelDesc()));
    new cHotel("hotel_button_0", going.get());
    std::unique_ptr<cGameLevel> level(new cGameLevel("level", sLevelDesc()));
    // Only a working hotel takes guests: not one under construction, being sold or demolished, nor the
    // state 2 that no building takes.
    const struct {
        int state;
        int capacity;
    } kinds[] = {{0, 100}, {1, 10}, {2, 20}, {3, 1000}, {4, 10000}, {1, 5}};
    std::vector<cHotel*> hotels;
    for (const auto& h : kinds) {
        hotels.push_back(new cHotel("hotel_button_0", level.get()));
        hotels.back()->state = h.state;
        hotels.back()->capacity = h.capacity;
    }
    EXPECT_EQ(Eval("get_param('max_tourist')"), "15");
    delete hotels[0];
    EXPECT_EQ(Eval("get_param('max_tourist')"), "15"); // the first one was under construction
    delete hotels[1];
    EXPECT_EQ(Eval("get_param('max_tourist')"), "5");
}

TEST_F(LevelScriptTest, TasksAreSetModifiedAndCompleted) {
    MakeSound("goal_complete");
    cGameState* state = Player();
    Panel();
    ASSERT_TRUE(Run("set_task('build', 'hotel_icon', 3, 2, 'task_build')"));
    const sTask& task = state->tasks.at("build");
    EXPECT_EQ(task.text, "hotel_icon");
    EXPECT_EQ(task.need, 3);
    EXPECT_EQ(task.kind, 2);
    EXPECT_EQ(task.description, "task_build");
    EXPECT_FALSE(task.done);
    EXPECT_EQ(Eval("is_level_completed()"), "false");

    ASSERT_TRUE(Run("modify_task('build', 2)"));
    EXPECT_EQ(task.current, 2);
    EXPECT_FALSE(task.done);
    cSoundResource* sound = cResourceManager::Instance()->Find<cSoundResource>("goal_complete");
    ASSERT_NE(sound, nullptr);
    EXPECT_FALSE(cSoundPlayer::Instance()->IsPlaying(sound));
    ASSERT_TRUE(Run("modify_task('build', 3)"));
    EXPECT_TRUE(task.done);
    EXPECT_TRUE(cSoundPlayer::Instance()->IsPlaying(sound));
    EXPECT_EQ(Eval("is_level_completed()"), "true");
    cSoundPlayer::Instance()->Stop(sound);
    ReleaseResource(sound);

    // A done task stays as it is, also when set again.
    ASSERT_TRUE(Run("modify_task('build', 1)"));
    EXPECT_EQ(task.current, 3);
    ASSERT_TRUE(Run("set_task('build', 'other', 10, 1, 'again')"));
    EXPECT_TRUE(task.done);
    EXPECT_EQ(task.current, 3);
    EXPECT_EQ(task.need, 10);

    // -1 reads as the largest unsigned value: it completes any task.
    ASSERT_TRUE(Run("set_task('rescue', '', 1000000, 0, '') modify_task('rescue', -1)"));
    EXPECT_TRUE(state->tasks.at("rescue").done);
    // A task set but never reached keeps the level open; modify_task of an unknown task enters it.
    ASSERT_TRUE(Run("modify_task('new', 0)"));
    EXPECT_TRUE(state->tasks.at("new").done); // need 0 is reached at once
    ASSERT_TRUE(Run("set_task('open', '', 5, 0, '')"));
    EXPECT_EQ(Eval("is_level_completed()"), "false");
    cGamePanel::GetCurrent()->goals.forcedDone = true;
    EXPECT_EQ(Eval("is_level_completed()"), "true");
}

TEST_F(LevelScriptTest, TasksWithoutPanelOrProfileAreIgnored) {
    EXPECT_TRUE(Run("set_task('a', 'b', 1, 1, 'c') modify_task('a', 1)"));
    EXPECT_EQ(Eval("is_level_completed()"), "false");
    Panel();
    EXPECT_TRUE(Run("set_task('a', 'b', 1, 1, 'c') modify_task('a', 1)"));
    // No tasks at all: done.
    EXPECT_EQ(Eval("is_level_completed()"), "false");
    cGameState* state = Player();
    EXPECT_TRUE(state->tasks.empty());
    EXPECT_EQ(Eval("is_level_completed()"), "true");
}

TEST_F(LevelScriptTest, GetTextGivesTheTextAsUtf8) {
    Write("texts.xml", game_fixtures::TextTable({{"greeting", "Grüße, 世界"}, {"empty", ""}}));
    Mount();
    cTextManager::Instance()->LoadTexts(cResourceRef<cXmlResource>("texts"));
    EXPECT_EQ(Eval("get_text('greeting')"), "Grüße, 世界");
    EXPECT_EQ(Eval("get_text('default\\\\default\\\\greeting')"), "Grüße, 世界");
    EXPECT_EQ(Eval("get_text('missing')"), "");
    EXPECT_EQ(Eval("get_text('empty')"), "");
    EXPECT_EQ(Eval("type(get_text())"), "string");
}

TEST_F(LevelScriptTest, LevelResultsKeepTheBestMedal) {
    cGameState* state = Player();
    state->locations["location4"] = {4, 900};
    state->locations["location2"] = {0, 0};
    const struct {
        const char* call;
        const char* location;
        int best;
    } cases[] = {
        {"set_level_complete(4)", "location4", 4}, // gold stays gold
        {"set_level_complete(2)", "location2", 1}, {"set_level_complete(7)", "location7", 1},
        {"set_level_complete()", "location0", 1},  {"set_level_complete('3')", "location3", 1},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(Run(c.call)) << c.call;
        EXPECT_EQ(state->locations.at(c.location).best, c.best) << c.call;
    }
    EXPECT_EQ(state->locations.at("location4").value, 900);

    EXPECT_EQ(Eval("is_level_completed(4)"), "true");
    EXPECT_EQ(Eval("is_level_completed(2)"), "true");
    EXPECT_EQ(state->locations.count("location9"), 0u);
    EXPECT_EQ(Eval("is_level_completed(9)"), "false");
    EXPECT_EQ(state->locations.count("location9"), 0u) << "a question enters nothing";
    EXPECT_EQ(Eval("is_level_completed(nil)"), "true"); // reads as location0
}

TEST_F(LevelScriptTest, ResultsWithoutAProfileAreIgnored) {
    EXPECT_TRUE(Run("set_level_complete(1)"));
    EXPECT_EQ(Eval("is_level_completed(1)"), "false");
}

TEST_F(LevelScriptTest, PeopleAreAddedButNeverBelowZero) {
    cGameState* state = Player();
    cGamePanel* panel = Panel();
    ASSERT_TRUE(Run("add_people(5)"));
    EXPECT_EQ(state->initialPeople, 5);
    EXPECT_EQ(panel->hud.rating, 5);
    panel->hud.rating = 2;
    ASSERT_TRUE(Run("add_people(-3)"));
    EXPECT_EQ(state->initialPeople, 2);
    EXPECT_EQ(panel->hud.rating, 0);
    ASSERT_TRUE(Run("add_people(-1e20) add_people()"));
    EXPECT_EQ(state->initialPeople, 0);
    ASSERT_TRUE(Run("add_people(2147483647) add_people(2147483647)"));
    EXPECT_EQ(state->initialPeople, std::numeric_limits<int32_t>::max());
}

TEST_F(LevelScriptTest, SetVarReachesOnlyLiveObjectsByTheirHandle) {
    std::unique_ptr<cGameObject> object(new cGameObject("sign", nullptr));
    cGameObject* child = new cGameObject("board", object.get());
    new cGameObject("text", child);
    const std::string handle = std::to_string(GetObjectHandle(object.get()));

    ASSERT_TRUE(Run("set_var(" + handle + ", 'colour', 'red')"));
    EXPECT_EQ(object->properties.GetProperty("colour"), "red");
    ASSERT_TRUE(Run("set_var(" + handle + ", 'caption', 'hello', 'board/text')"));
    EXPECT_EQ(child->node->FindChild("text")->properties.GetProperty("caption"), "hello");
    ASSERT_TRUE(Run("set_var(" + handle + ", 'shown', 'yes', 'board')"));
    EXPECT_EQ(child->properties.GetProperty("shown"), "yes");

    // No such child, an unknown number, a number that was an address, no number: nothing.
    ASSERT_TRUE(Run("set_var(" + handle + ", 'lost', 'x', 'board/none')"));
    ASSERT_TRUE(Run("set_var(" + handle + " + 1000, 'lost', 'x')"));
    ASSERT_TRUE(Run("set_var(0, 'lost', 'x') set_var() set_var(-1, 'lost', 'x')"));
    for (cGameObject* o : {object.get(), child, child->node->FindChild("text")})
        EXPECT_FALSE(o->properties.Has("lost")) << o->name;

    // A handle outlives its object only as a number that finds nothing.
    object.reset();
    EXPECT_TRUE(Run("set_var(" + handle + ", 'colour', 'blue')"));
    std::unique_ptr<cGameObject> later(new cGameObject("later", nullptr));
    EXPECT_NE(std::to_string(GetObjectHandle(later.get())), handle);
    EXPECT_TRUE(Run("set_var(" + handle + ", 'colour', 'blue')"));
    EXPECT_FALSE(later->properties.Has("colour"));
}

TEST_F(LevelScriptTest, BetaWindowAsksAndOkEndsTheLoop) {
    Write("texts.xml", game_fixtures::TextTable({{"exit_title", "Bye"}, {"beta_test", "Beta over"}}));
    Mount();
    cTextManager::Instance()->LoadTexts(cResourceRef<cXmlResource>("texts"));
    content.DeclareScene("mb_ok", "<object name=\"window_profile_small\"><object name=\"text_title\"/>"
                                  "<object name=\"text_window\"/><object name=\"ok\"/></object>");
    CreateMessageBoxes();
    Frame();
    cMessageBox* box = GetMessageBoxOk();
    ASSERT_NE(box, nullptr);

    ASSERT_TRUE(Run("beta_window()"));
    EXPECT_TRUE(box->IsBusy());
    EXPECT_EQ(box->node->FindChildByPath("window_profile_small/text_title")->properties.GetProperty("text"),
              "Bye");
    EXPECT_EQ(box->node->FindChildByPath("window_profile_small/text_window")->properties.GetProperty("text"),
              "Beta over");
    ASSERT_TRUE(Run("beta_window()")); // already up: dropped
    EXPECT_FALSE(cWin32Application::Instance()->IsQuitting());
    box->node->FindChildByPath("window_profile_small/ok")->FireEvent("on_click");
    EXPECT_TRUE(cWin32Application::Instance()->IsQuitting());
}

// A level function that answers with what it was given.
struct sLevelProbe {
    void Echo(cScriptCallback& call) {
        ++calls;
        int value = 0;
        call.GetInt(1, value);
        call.ReturnInt(value * 2);
        call.ReturnString("level");
    }
    int calls = 0;
};

TEST_F(LevelScriptTest, LevelFunctionsReachOnlyTheRunningLevel) {
    cLevelScript* levelScript = cLevelScript::Instance();
    sLevelProbe probe;
    levelScript->RegisterFunction("echo", MemberDelegate(&probe, &sLevelProbe::Echo));
    // States know the functions registered before they were made.
    cScriptInterface* late = Lua();
    EXPECT_EQ(cGameTest::Eval(lua, "type(echo)"), "nil");

    // No level yet: nothing runs and nothing comes back.
    EXPECT_EQ(cGameTest::Eval(late, "select('#', echo(4))"), "0");
    EXPECT_EQ(probe.calls, 0);

    content.DeclareScene("island", "<object name=\"sea\"/>");
    std::unique_ptr<cGameLevel> level(new cGameLevel("island", sLevelDesc()));
    EXPECT_EQ(levelScript->GetLevel(), level.get());
    EXPECT_NE(level->node->FindChild("sea"), nullptr);
    EXPECT_EQ(cGameTest::Eval(late, "select(2, echo(21))"), "level");
    EXPECT_EQ(cGameTest::Eval(late, "echo(21)"), "42");
    EXPECT_EQ(probe.calls, 2);

    level.reset();
    EXPECT_EQ(levelScript->GetLevel(), nullptr);
    EXPECT_EQ(cGameTest::Eval(late, "select('#', echo(4))"), "0");
    EXPECT_EQ(probe.calls, 2);
}

// Functions the level itself registers, as the simulation's levels do.
class cProbeLevel : public cGameLevel {
public:
    cProbeLevel(const std::string& name, int& calls) : cGameLevel(name, sLevelDesc()), m_calls(calls) {
        cLevelScript::Instance()->RegisterFunction("poke", ObjectDelegate(this, &cProbeLevel::Poke));
    }
    void Poke(cScriptCallback& call) {
        ++m_calls;
        call.ReturnString(name);
    }

private:
    int& m_calls;
};

TEST_F(LevelScriptTest, ADyingLevelClearsOnlyItselfAndNoCallReachesIt) {
    int calls = 0;
    // The map builds the new level before the old one goes.
    std::unique_ptr<cProbeLevel> first(new cProbeLevel("first", calls));
    std::unique_ptr<cProbeLevel> second(new cProbeLevel("second", calls));
    lua = Lua();
    EXPECT_EQ(Eval("poke()"), "second");
    first.reset();
    EXPECT_EQ(cLevelScript::Instance()->GetLevel(), second.get());
    EXPECT_EQ(Eval("poke()"), "second");
    second.reset();
    EXPECT_EQ(cLevelScript::Instance()->GetLevel(), nullptr);
    EXPECT_EQ(Eval("select('#', poke())"), "0");
    EXPECT_EQ(calls, 2);

    // A level that registered a function and died, while a level without it runs: nothing reaches the dead.
    std::unique_ptr<cProbeLevel> third(new cProbeLevel("third", calls));
    std::unique_ptr<cGameLevel> plain(new cGameLevel("plain", sLevelDesc()));
    third.reset();
    EXPECT_EQ(cLevelScript::Instance()->GetLevel(), plain.get());
    EXPECT_EQ(Eval("select('#', poke())"), "0");
    EXPECT_EQ(calls, 2);
}

TEST_F(LevelScriptTest, ALevelsFunctionsCalledAfterItWentDoNothingAndTheNextLevelsAnswer) {
    std::unique_ptr<cGameLevel> first(new cGameLevel("first", sLevelDesc()));
    lua = Lua();
    ASSERT_TRUE(Run("set_loc_var('visited', 'first')"));
    EXPECT_EQ(Eval("get_loc_var('visited')"), "first");

    // The level is gone and no other is made yet: the script's calls reach nothing, and the log says so
    // once for each name.
    first.reset();
    std::string log = Logged([&] {
        EXPECT_EQ(Eval("select('#', get_loc_var('visited'))"), "0");
        EXPECT_EQ(Eval("select('#', get_loc_var('visited'))"), "0");
        EXPECT_TRUE(Run("set_loc_var('visited', 'nobody')"));
    });
    const std::string line = "Level function get_loc_var called with no level to answer it";
    ASSERT_NE(log.find(line), std::string::npos) << log;
    EXPECT_EQ(log.find(line, log.find(line) + 1), std::string::npos) << log;
    EXPECT_NE(log.find("Level function set_loc_var called with no level"), std::string::npos) << log;

    // The next level answers with its own variables, the same state calling.
    std::unique_ptr<cGameLevel> second(new cGameLevel("second", sLevelDesc()));
    EXPECT_EQ(Eval("get_loc_var('visited')"), "");
    ASSERT_TRUE(Run("set_loc_var('visited', 'second')"));
    EXPECT_EQ(Eval("get_loc_var('visited')"), "second");
    EXPECT_EQ(second->scriptVariables["visited"], "second");

    // Once it is gone too, the names are logged again: each gap without a level is told.
    second.reset();
    log = Logged([&] { EXPECT_EQ(Eval("select('#', get_loc_var('visited'))"), "0"); });
    EXPECT_NE(log.find(line), std::string::npos) << log;
}

TEST_F(LevelScriptTest, LoadLevelWithoutTheGameObjectIsLogged) {
    content.DeclareScene("island", "<object name=\"sea\"/>");
    std::string log = Logged([&] { EXPECT_TRUE(Run("load_level('island')")); });
    EXPECT_NE(log.find("load_level(island)"), std::string::npos) << log;
    EXPECT_EQ(cLevelScript::Instance()->GetLevel(), nullptr);
}

TEST_F(LevelScriptTest, QuestionsAboutLocationsAndQuestProgressLeaveTheSavedProfileAsItWas) {
    cGameState* state = Player();
    ASSERT_NE(state, nullptr);
    ASSERT_TRUE(Run("set_level_complete(2) quest_progress('shells', 'three')"));
    cProfileManager* manager = cProfileManager::Instance();
    cProfile* profile = GetCurrentProfile();
    ASSERT_NE(profile, nullptr);
    ASSERT_TRUE(manager->SaveProfile(profile));
    const std::string before = cTempFolder::ReadFile(manager->GetProfilePath(profile));
    ASSERT_FALSE(before.empty());

    // A level script asking about many locations, and a quest script about many keys, as scripts ask.
    ASSERT_TRUE(Run("for i = 1, 500 do assert(is_level_completed(i) == (i == 2)) end"));
    ASSERT_TRUE(Run("for i = 1, 500 do assert(quest_get_progress('key' .. i) == '') end"));
    EXPECT_EQ(Eval("quest_get_progress('shells')"), "three");
    ASSERT_TRUE(manager->SaveProfile(profile));
    EXPECT_EQ(cTempFolder::ReadFile(manager->GetProfilePath(profile)), before)
        << "a question adds no record to the profile";
}

} // namespace
