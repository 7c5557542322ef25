// The level's story functions called from a real Lua state on a running level, with good and bad arguments
// (wrong types, missing ones, handles of objects that are gone): counting buildings, changing them by
// handle, breaking them, ambient sounds, the level's own clips, dialogs that pause the level, the road set,
// the script's own variables and pause, and the numbers the level document gives the script.
#include "game/level_script.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/building_manager.h"
#include "game/game_level.h"
#include "game/map_object.h"
#include "game/quest_manager.h"
#include "game/script_popup.h"
#include "source/scene/object_handles.h"
#include "tests/game/level_fixtures.h"
#include "tests/source/directx/model_fixtures.h"
#include "tests/support/scripted_input.h"

namespace {


// A building that answers "upgrade" by its level, as the upgradable kinds do.
class cTower : public cBuilding {
public:
    using cBuilding::cBuilding;
    bool MatchesCondition(const std::string& condition, int32_t value) override {
        // Only "upgrade" is ever answered with true, and as a minimum: a tower at level 2 matches
        // values 0 to 2 but not 3. Every other condition name gets false, whatever its value.
        return condition == "upgrade" && level >= value;
    }
    int32_t level = 0;
};
// Factory function with the signature the building manager's factory takes. It hands back a
// cMapObject, so a test that needs the tower's own level must cast the placed building back to
// cTower.
cMapObject* MakeTower(const std::string& typeName, cGameObject* level) {
    return new cTower(typeName, level);
}

// Each test declares its scenes and documents first, then calls Open(), since that mounts the
// content and runs the level. After that it drives the level with Lua text through Run and Eval
// and compares the C++ state with what the script asked for.
class LevelFunctionsTest : public game_fixtures::cLevelTest {
protected:
    void SetUp() override {
        cLevelTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so without this check
        // the code below would go on with a half-built fixture.
        if (HasFatalFailure())
            return;
        // The model's sizes are half extents: 400 by 240 units over 20 by 12 cells gives cells of
        // 20 units. A cell index is row * 20 + column, so the indices 0 to 5 used below all lie in
        // the first row.
        resources.AddModel("field", model_fixtures::FieldModel(200.0f, 120.0f));
        content.DeclareScene("isle", "<geometry name=\"field\" model=\"field\" width=\"20\" height=\"12\"/>");
        content.DeclareScene("buildings", "<geometry name=\"hotel\"/><geometry name=\"shop\"/>");
        // Both types cover a single cell, so buildings placed on neighbouring indices never get in
        // each other's way.
        content.AddXml("building_config", "<building_config>"
                                          "<building name=\"hotel\" size=\"1, 1\" pad_type=\"land\"/>"
                                          "<building name=\"shop\" size=\"1, 1\" pad_type=\"land\"/>"
                                          "</building_config>");
        // The two functions are there to be named as a dialog's closing function. "read" reports
        // the variable "step" as the script sees it, and "again" opens a further dialog while the
        // first one is closing.
        Write("isle.lua", "function Initialize() end\n"
                          "function read() mark('read ' .. tostring(get_loc_var('step'))) end\n"
                          "function again() mark('again') display_dlg('notice', '') end\n");
        // The one sound this fixture makes; the name "nothing" in the tests stands for a sound
        // that does not exist.
        MakeSound("wind");
    }
    void TearDown() override {
        // The base resets the game, and the level with it, before the models are cleared. The
        // other order would take the field model away from a level that still shows it.
        cLevelTest::TearDown();
        resources.Clear();
    }
    // Returns null, and leaves lua null, when the level did not start. A test therefore has to
    // assert the result before its first Run or Eval.
    cGameLevel* Open() {
        cGameLevel* level = Begin();
        if (level) {
            // Only "hotel" becomes a cTower. A "shop" is not registered here, so a cast of it to
            // cTower must not be relied on.
            cBuildingManager::Instance()->factory.Register("hotel", &MakeTower);
            lua = Lua();
        }
        return level;
    }
    // Null when nothing was built on the cell or when the new object is not a cBuilding, so
    // callers assert the pointer before using it.
    cBuilding* Place(cGameLevel* level, int32_t index, const std::string& type) {
        return dynamic_cast<cBuilding*>(level->grid.OnBuild(index, type, true));
    }
    // Eval and Run hide the base versions of the same name, which take the interface as an
    // argument; the qualified call reaches those and keeps these from calling themselves.
    std::string Eval(const std::string& expression) { return cLevelTest::Eval(lua, expression); }
    bool Run(const std::string& text) { return cLevelTest::Run(lua, text); }
    // The handle as decimal text, ready to be pasted into a Lua call. It stays usable as text
    // after the object is deleted, which is how the tests get a stale handle.
    static std::string Handle(cGameObject* object) { return std::to_string(GetObjectHandle(object)); }

    cScriptInterface* lua = nullptr;
    model_fixtures::cTestResources resources;
};

TEST_F(LevelFunctionsTest, BuildingCountCountsWorkingBuildingsByOwnerAndCondition) {
    cGameLevel* level = Open();
    ASSERT_NE(level, nullptr);
    cTower* mine = dynamic_cast<cTower*>(Place(level, 0, "hotel"));
    cTower* upgraded = dynamic_cast<cTower*>(Place(level, 1, "hotel"));
    cTower* building = dynamic_cast<cTower*>(Place(level, 2, "hotel"));
    cTower* selling = dynamic_cast<cTower*>(Place(level, 3, "hotel"));
    cTower* theirs = dynamic_cast<cTower*>(Place(level, 4, "hotel"));
    ASSERT_TRUE(mine && upgraded && building && selling && theirs);
    Place(level, 5, "shop");
    // Of the five hotels, "mine" and "upgraded" are working and owned, "theirs" is working but not
    // owned, and the other two have a job running. A plain count therefore gives 2, 'player_own'
    // with false gives 1, and 'upgrade' with 2 finds only the upgraded one.
    upgraded->level = 2;
    building->state = cBuilding::kBuilding;
    selling->state = cBuilding::kSelling;
    theirs->owned = false;

    struct sCase {
        const char* call;
        const char* count;
    } cases[] = {
        {"building_count('hotel')", "2"},
        {"building_count('hotel', 'player_own', false)", "1"},
        {"building_count('hotel', 'player_own', true)", "2"},
        {"building_count('hotel', 'upgrade', 2)", "1"},
        {"building_count('hotel', 'upgrade', '1')", "1"},
        {"building_count('hotel', 'player_own')", "2"}, // two arguments: the second is ignored
        {"building_count('hotel', 'upgrade')", "2"},
        {"building_count('hot')", "0"},
        {"building_count('shop')", "1"},
        {"building_count()", "0"},
        {"building_count({}, 3, nil)", "0"},
    };
    // The expected counts are text because Eval returns the Lua result as a string. The name must
    // match whole ('hot' finds nothing), a number may come as a string ('1'), and calls with no
    // usable type name count 0 instead of raising an error.
    for (const sCase& c : cases)
        EXPECT_EQ(Eval(c.call), c.count) << c.call;
}

TEST_F(LevelFunctionsTest, HandlesReachOnlyLiveBuildingsOfTheGrid) {
    cGameLevel* level = Open();
    ASSERT_NE(level, nullptr);
    cBuilding* hotel = Place(level, 0, "hotel");
    cBuilding* gone = Place(level, 1, "shop");
    ASSERT_TRUE(hotel && gone);
    // The handles are taken while all three objects live. "other" belongs to the level itself: an
    // object that exists but is no building on the grid, so it tests a different refusal than the
    // stale one.
    const std::string live = Handle(hotel), stale = Handle(gone), other = Handle(level);
    // The grid has to let go of the building before it is deleted; otherwise it would keep a
    // pointer to freed memory.
    level->RemoveObject(gone);
    delete gone;

    // The value is passed as a string and must still arrive as the number 250.
    ASSERT_TRUE(Run("set_building_param(" + live + ", 'min_cost', '250')"));
    EXPECT_EQ(hotel->minCost, 250);
    ASSERT_TRUE(Run("upgrade(" + live + ", 2)"));
    EXPECT_EQ(hotel->properties.GetProperty("upgrade"), "2");
    // A tower is of no kind that can break down: the call says so and leaves it working.
    EXPECT_NE(Logged([&] { EXPECT_TRUE(Run("break_building(" + live + ")")); }).find("break"), std::string::npos);
    EXPECT_FALSE(hotel->IsBroken());

    // Stale handles, objects off the grid, wrong types and missing arguments do nothing.
    for (const std::string& bad : {stale, other, std::string("'x'"), std::string("{}"), std::string("nil"),
                                   std::string("-1"), std::string("1e30")}) {
        SCOPED_TRACE(bad);
        // The values 9 and 3 differ from the 250 and 2 set above, so a call that reached the hotel
        // by mistake would show in the checks after the loop. Run returning true means the Lua
        // chunk ended without an error.
        EXPECT_TRUE(Run("set_building_param(" + bad + ", 'min_cost', '9')"));
        EXPECT_TRUE(Run("upgrade(" + bad + ", 3)"));
        EXPECT_TRUE(Run("break_building(" + bad + ")"));
    }
    EXPECT_TRUE(Run("set_building_param() upgrade() break_building()"));
    EXPECT_EQ(hotel->minCost, 250);
    EXPECT_EQ(hotel->properties.GetProperty("upgrade"), "2");
    // The level's own handle was among the bad ones, so this shows that "upgrade" did not write
    // its property onto an object that is not a building.
    EXPECT_EQ(level->properties.GetProperty("upgrade"), "");
}

TEST_F(LevelFunctionsTest, SoundEffectsJoinTheAmbientSoundsAndPlainOnesStayCurrent) {
    cGameLevel* level = Open();
    ASSERT_NE(level, nullptr);
    // The second argument chooses between a sound effect (false) and music (true). For an effect
    // the given 5.0 is replaced by a very long duration, while music keeps its own 7.5.
    ASSERT_TRUE(Run("set_sound_effect('wind', false, 5.0)"));
    ASSERT_TRUE(Run("set_sound_effect('wind', true, 7.5)"));
    ASSERT_TRUE(Run("set_sound_effect('nothing', true, 3)"));
    ASSERT_TRUE(Run("set_sound_effect() set_sound_effect({}, {}, {})"));
    // Of the calls above only the two with "wind" add an entry; the unknown sound and the calls
    // with missing or wrong arguments add none.
    ASSERT_EQ(level->ambientSounds.size(), 2u);
    EXPECT_FALSE(level->ambientSounds[0].asMusic);
    EXPECT_FLOAT_EQ(level->ambientSounds[0].duration, 10000000.0f);
    EXPECT_TRUE(level->ambientSounds[1].asMusic);
    EXPECT_FLOAT_EQ(level->ambientSounds[1].duration, 7.5f);
    EXPECT_TRUE(level->ambientSounds[0].sound);
    EXPECT_EQ(cQuestManager::Instance()->namedSounds.count("wind"), 1u);
    EXPECT_EQ(cQuestManager::Instance()->namedSounds.count("nothing"), 0u);
}

TEST_F(LevelFunctionsTest, DialogsPauseTheLevelAndClosingOneRunsTheLevelAndItsFunction) {
    content.DeclareScene("notice", "<object name=\"back\"><object name=\"close\"/></object>");
    content.DeclareScene("bare", "<object name=\"text\"/>");
    cGameLevel* level = Open();
    ASSERT_NE(level, nullptr);
    // One chunk opens both dialogs, so the second one opens on a level that is already paused.
    // Only the first has a function to run on closing.
    ASSERT_TRUE(Run("set_loc_var('step', 3) display_dlg('notice', 'read') display_dlg('notice', '')"));
    ASSERT_EQ(level->scriptPopups.size(), 2u);
    EXPECT_TRUE(level->paused);
    EXPECT_TRUE(panel->stopped);
    // A paused level turns any frame time into a game step of zero.
    EXPECT_EQ(level->GetGameStep(0.5f), 0.0f);
    for (int i = 0; i < 4; ++i)
        Step();

    // Closing either runs the level again, though the other is still open.
    auto* first = dynamic_cast<cScriptPopup*>(level->scriptPopups[0]);
    ASSERT_NE(first, nullptr);
    first->node->FindChildByPath("back/close")->FireEvent("on_click");
    // The mark proves two things: the function of the closed dialog alone was run, and it saw the
    // 3 stored by set_loc_var.
    EXPECT_EQ(game_fixtures::Marks(), std::vector<std::string>{"read 3"});
    EXPECT_FALSE(level->paused);
    EXPECT_FALSE(panel->stopped);
    EXPECT_FALSE(first->IsUp());
    EXPECT_TRUE(level->scriptPopups[1]->properties.visible);
    first->node->FindChildByPath("back/close")->FireEvent("on_click");
    EXPECT_EQ(game_fixtures::Marks().size(), 1u) << "closed once";

    // A function that opens another dialog leaves the level paused under it.
    auto* second = dynamic_cast<cScriptPopup*>(level->scriptPopups[1]);
    // The function is exchanged after the dialog was opened, so it has to be looked up at the
    // moment of closing.
    second->function = "again";
    second->node->FindChildByPath("back/close")->FireEvent("on_click");
    // The first two popups are still in the list although both are closed, and "again" has added
    // one: 2 + 1 = 3.
    EXPECT_EQ(level->scriptPopups.size(), 3u);
    // This would fail if closing set the level running after calling the function, because that
    // would undo the pause of the dialog the function has just opened.
    EXPECT_TRUE(level->paused);
}

TEST_F(LevelFunctionsTest, ADialogWithoutCloseButtonClosesOnAnyClickAndAMissingOneIsNotOpened) {
    // The scene has no "back/close", the path by which the other dialogs are closed, so the popup
    // has to fall back to any mouse press.
    content.DeclareScene("bare", "<object name=\"text\"/>");
    cGameLevel* level = Open();
    ASSERT_NE(level, nullptr);
    test::cScriptedInput input;
    ASSERT_TRUE(input.ok);
    const std::string logged = Logged([&] { Run("display_dlg('bare', 'read')"); });
    EXPECT_NE(logged.find("any click"), std::string::npos) << logged;
    ASSERT_EQ(level->scriptPopups.size(), 1u);
    for (int i = 0; i < 4; ++i)
        Step();
    ASSERT_TRUE(level->paused);
    // The input pass of the frame that sees the press.
    input.Button(0, true);
    // The press is handed to the scene here by hand, before the short step that follows, so the
    // popup can react to it within that one frame.
    manager->ProcessInput();
    Step(0.01f);
    input.Button(0, false);
    EXPECT_FALSE(level->paused);
    // "step" was never set in this test; an unset variable reads as an empty string, which leaves
    // the blank at the end of the mark.
    EXPECT_EQ(game_fixtures::Marks(), std::vector<std::string>{"read "});

    // An unknown scene, no arguments and a number in place of a name: none of them may add a popup
    // or leave the level paused with nothing to close.
    const std::string missing = Logged([&] { Run("display_dlg('nowhere', 'read') display_dlg() display_dlg(5)"); });
    EXPECT_NE(missing.find("nowhere"), std::string::npos) << missing;
    EXPECT_EQ(level->scriptPopups.size(), 1u);
    EXPECT_FALSE(level->paused);
}

TEST_F(LevelFunctionsTest, TheRoadSetGivesItsShapesAndAMissingSetIsRefused) {
    std::string sixteen, twelve;
    for (int i = 0; i < 16; ++i)
        sixteen += "<object name=\"road_" + std::to_string(i) + "\"/>";
    for (int i = 0; i < 12; ++i)
        twelve += "<object name=\"road_" + std::to_string(i) + "\"/>";
    // Number 16 is left out on purpose: shapes are collected from road_0 upwards and end at the
    // first gap, so road_17 is not reached and 16 shapes remain.
    content.DeclareScene("roads", sixteen + "<object name=\"road_17\"/>");
    content.DeclareScene("gravel", sixteen);
    content.DeclareScene("short", twelve);
    cGameLevel* level = Open();
    ASSERT_NE(level, nullptr);

    level->properties.SetProperty("road_load", "roads");
    cGameObject* roads = level->roadSet;
    ASSERT_NE(roads, nullptr);
    EXPECT_EQ(roads->GetParent(), level);
    EXPECT_FALSE(roads->properties.visible);
    ASSERT_EQ(level->roadShapes.size(), 16u) << "up to the first missing number";
    EXPECT_EQ(level->roadShapes[15]->name, "road_15");
    level->properties.SetProperty("road_load", "roads");
    EXPECT_EQ(level->roadSet, roads) << "the same set stays";
    EXPECT_EQ(level->scriptVariables.count("road_load"), 0u) << "not a script variable";

    {
        // A set that cannot be found leaves the present one in use, so the level does not lose its
        // roads to a wrong name.
        const std::string logged = Logged([&] { level->properties.SetProperty("road_load", "nowhere"); });
        EXPECT_NE(logged.find("nowhere"), std::string::npos) << logged;
        EXPECT_EQ(level->roadSet, roads);
        EXPECT_EQ(level->roadShapes.size(), 16u);
    }
    // A short set is taken with what it has, and said so; its missing shapes draw nothing.
    {
        const std::string logged = Logged([&] { level->properties.SetProperty("road_load", "short"); });
        EXPECT_NE(logged.find("has 12 of the 16"), std::string::npos) << logged;
        EXPECT_EQ(level->roadShapes.size(), 12u);
        // The short set is now the current one; it is remembered so that the next part can check
        // that this very object is replaced.
        roads = level->roadSet;
    }

    // A new set replaces the old one, which goes with the next update (it may be updating now).
    level->properties.SetProperty("road_load", "gravel");
    EXPECT_NE(level->roadSet, roads);
    // The shapes must come from the new set, since pointers into the old one would dangle once it
    // is deleted.
    EXPECT_EQ(level->roadShapes[0]->GetParent(), level->roadSet);
    EXPECT_TRUE(roads->deletePending);
    // After this step the local pointer "roads" refers to a deleted object and must not be used;
    // the check below looks for the first set by name instead.
    Step();
    EXPECT_EQ(level->node->FindChild("roads"), nullptr);
}

TEST_F(LevelFunctionsTest, VariablesPauseClipsAndTimesTakeWhatTheScriptGives) {
    cGameLevel* level = Open();
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(Eval("get_loc_var('never')"), "");
    EXPECT_EQ(level->scriptVariables.count("never"), 1u) << "a read creates it";
    // A table as the name and a call without arguments must pass without a Lua error and leave "n"
    // as it was set.
    ASSERT_TRUE(Run("set_loc_var('n', 12) set_loc_var({}, 'x') set_loc_var()"));
    EXPECT_EQ(Eval("get_loc_var('n')"), "12");
    EXPECT_EQ(Eval("get_loc_var()"), "");

    ASSERT_TRUE(Run("stop_level(true)"));
    EXPECT_TRUE(level->paused);
    EXPECT_TRUE(panel->stopped);
    ASSERT_TRUE(Run("stop_level(false)"));
    EXPECT_FALSE(level->paused);
    EXPECT_FALSE(panel->stopped);
    ASSERT_TRUE(Run("stop_level(0)"));
    EXPECT_TRUE(level->paused) << "0 is true in Lua";
    // A missing argument counts as false, so the call lets the level run.
    ASSERT_TRUE(Run("stop_level()"));
    EXPECT_FALSE(level->paused);

    // The arguments mix types on purpose: the string '8' becomes the clock value 8.0, 1 counts as
    // true and nil as false.
    ASSERT_TRUE(Run("start_random_at(42.5) play_time('8') allow_demolish(1) allow_drow(nil) set_fall(true)"));
    EXPECT_FLOAT_EQ(level->startRandomAt, 42.5f);
    EXPECT_FLOAT_EQ(level->levelClock, 8.0f);
    EXPECT_TRUE(level->demolishAllowed);
    EXPECT_FALSE(level->drowningAllowed);
    EXPECT_TRUE(level->startAllowed);
    // Clips that do not exist are only required to raise no Lua error.
    ASSERT_TRUE(Run("start_animation('nothing') start_animation() start_animation({})"));
}

TEST_F(LevelFunctionsTest, TheScriptReadsItsIslandsNumbersFromTheLevelDocument) {
    content.AddXml("isle_numbers", "<level><settings gold_time=\"150\" start_money=\"6000\""
                                   " worker_offers=\"1 300 10, 3 800 20\"/></level>");
    cGameLevel* level = Open();
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(Eval("level_setting('start_money')"), "") << "nothing before the document is read";
    // Having the document among the content is not enough: the settings become readable only after
    // the script loads it by name.
    ASSERT_TRUE(Run("load_xml('isle_numbers')"));
    EXPECT_EQ(Eval("level_setting('start_money')"), "6000");
    EXPECT_EQ(Eval("level_setting('worker_offers')"), "1 300 10, 3 800 20");
    // tonumber gives nil for text that is not a number, so the setting has to come back in a form
    // Lua can calculate with.
    EXPECT_EQ(Eval("tonumber(level_setting('gold_time'))"), "150") << "a level property reads as it is held";
    EXPECT_EQ(Eval("level_setting('nothing')"), "");
    EXPECT_EQ(Eval("level_setting()"), "");
}

TEST_F(LevelFunctionsTest, EveryLevelFunctionTakesAnyArgumentsWithoutHarm) {
    cGameLevel* level = Open();
    ASSERT_NE(level, nullptr);
    // Placed before the calls below so that it is the first object in the grid's list, which is
    // where the check at the end looks for it.
    cBuilding* hotel = Place(level, 0, "hotel");
    ASSERT_NE(hotel, nullptr);
    const char* const functions[] = {"build_custom",     "custom_command",   "building_count", "upgrade",
                                     "get_loc_var",      "set_loc_var",      "load_xml",       "set_building_param",
                                     "stop_level",       "start_animation",  "break_building", "set_sound_effect",
                                     "display_dlg",      "start_random_at",  "set_fall",       "allow_demolish",
                                     "allow_drow",       "play_time",        "level_setting"};
    // Besides missing and wrong types these hold the numeric extremes: 1e309 overflows to
    // infinity, 0/0 is not a number, and 2147483648 is one more than a 32-bit signed integer
    // holds. With 19 functions and 8 argument lists the loops make 152 calls.
    const char* const arguments[] = {"", "nil", "{}", "'', '', ''", "-1, -1, -1", "1e309, -1e309, 0/0",
                                     "2147483648, 'x', {}", "'road_load', function() end, true"};
    for (const char* function : functions)
        for (const char* args : arguments) {
            const std::string call = std::string(function) + "(" + args + ")";
            EXPECT_TRUE(Run(call)) << call;
        }
    // Nothing the calls could reach is left broken: the building stands (beside what "build_custom" placed on
    // the cells it was given), the level still runs.
    EXPECT_EQ(level->grid.GetObjects().front(), hotel);
    // Calls such as stop_level(-1, -1, -1) pause the level, as any Lua value except nil and false
    // is true. It is therefore released first, which also shows that the functions still work
    // after all the bad calls.
    EXPECT_TRUE(Run("stop_level(false)"));
    EXPECT_FALSE(level->paused);
}

} // namespace
