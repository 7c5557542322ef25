// The level map between levels: which locations can be reached and played, the income and people the
// passed locations give, the cups, shadows and routes shown, the bonuses, route buying and the scripts'
// "run_level", looked up where the locations and routes sit.
#include "source/windows/level_map.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/building_manager.h"
#include "game/game_level.h"
#include "tests/game/game_fixtures.h"
#include "tests/support/scene_content.h"

namespace {

using game_fixtures::g_raised;
using game_fixtures::Raised;

// Each test gets a small map of three locations, built from scenes and documents written here
// instead of the game's own. The tests set results, wealth, people and researches straight in the
// player's state, call the map's Refresh, and read the outcome from the scene objects or from the
// totals in that state.
class LevelMapTest : public game_fixtures::cGameTest {
protected:
    void SetUp() override {
        cGameTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so without this
        // check the steps below would run on a half-built game.
        if (HasFatalFailure())
            return;
        // The list is global and outlives a test; the last comparison of raised events checks it
        // whole, so leftovers would fail it.
        g_raised.clear();
        cBuildingManager::Create();
        // Only "route_1" is to count as a route: the object "route" inside location2 marks the way
        // to that location. The shadows and the buy button sit outside the zoomed container, while
        // the locations, the route and the bonuses sit inside it.
        content.DeclareScene(
            "map", "<object name=\"zoom_parent\"><object name=\"zoom_parent_scale\">"
                   "<level_button name=\"location1\"/><level_button name=\"location2\">"
                   "<object name=\"route\"><object name=\"available\"/><object name=\"complete\"/></object>"
                   "</level_button><level_button name=\"location3\"/><object name=\"route_1\"/>"
                   "<object name=\"bonus\"><object name=\"sun\" motion=\"pulse\">"
                   "<add_motion name=\"hide\" first=\"0\" last=\"10\" length=\"1\"/></object></object>"
                   "</object></object>"
                   "<object name=\"shadow\"><object name=\"location2\"/><object name=\"location3\"/></object>"
                   "<button name=\"buy_route_1\"/>");
        content.DeclareScene("cup", "<object name=\"passed\"/><object name=\"bronze\"/>"
                                    "<object name=\"silver\"/><object name=\"gold\"/>");
        content.DeclareScene("level_sfx", "<object name=\"glow\"/>");
        content.AddXml("levels_desc", "<levels_desc><locations_desc><location1 common=\"1\" bronze=\"2\" "
                                      "silver=\"3\" gold=\"5\"/></locations_desc></levels_desc>");
        content.AddXml("location1", "<level><settings none_money=\"100\" bronze_money=\"150\" "
                                    "silver_money=\"200\" gold_money=\"300\"/><availability/></level>");
        // Needs location1 passed, 500 wealth and 40 people.
        content.AddXml("location2", "<level><settings none_money=\"10\"/><availability level=\"1\" "
                                    "money=\"500\" tourist=\"40\"/></level>");
        // Across the sea: needs the route of island 1 and the hotel research.
        content.AddXml("location3", "<level><availability island=\"1\"/><available_building_types>"
                                    "<type name=\"hotel\"/></available_building_types></level>");
        // The bonuses' clip "hide" changes colour only.
        test::sMotionKeys keys;
        // Both colours are equal, so the clip itself alters nothing visible, and a bonus that
        // disappears was hidden by the map.
        keys.times = {0, 10};
        keys.colours = {{1, 1, 1, 1}, {1, 1, 1, 1}};
        content.AddMotion("pulse", test::MotionBytes(keys));
        Mount();
        state = Player();
        map = new cLevelMap("map", manager->GetCamera());
        // Scripts reach the map through this link; run_level in a later test depends on it.
        cLevelScript::Instance()->SetLevelMap(map);
        Frame();
        cBuildingManager* catalogue = cBuildingManager::Instance();
        // The price sets the edge tested below: 49 is too little for route_1 and 50 is enough.
        catalogue->researches["route_1"].moneyFast = 50;
        catalogue->researches["hotel"].moneyFast = 5;
    }
    void TearDown() override {
        delete cBuildingManager::Peek();
        cGameTest::TearDown();
    }
    cGameObject* At(const std::string& path) { return map->node->FindChildByPath(path); }
    // Takes the number in the location's name, from 1, and relies on the map listing locations in
    // that order. A number out of range makes at() throw.
    cGameObject* Location(int i) { return map->locations.at(static_cast<size_t>(i - 1)); }
    // Joins the names of the visible cups, so one comparison checks both which cup is shown and
    // that no other is: two at once would read "silvergold", none reads "".
    std::string Cups(int i) {
        std::string shown;
        for (cGameObject* cup : Location(i)->node->FindChild("cups")->GetChildren())
            if (cup->properties.visible)
                shown += cup->name;
        return shown;
    }

    cGameState* state = nullptr;
    cLevelMap* map = nullptr;
};

TEST_F(LevelMapTest, LocationsOpenByResultsWealthPeopleAndResearch) {
    ASSERT_EQ(map->locations.size(), 3u);
    ASSERT_EQ(map->routes.size(), 1u);
    map->Show();
    // at() throws for a missing key, so this also requires the research to have an entry already,
    // not merely to read as false.
    EXPECT_FALSE(state->technologies.at("route_1")) << "every research starts unbought";

    const struct {
        const char* what;
        int best1;
        int wealth;
        // Despite its name, this is stored as location1's value; those people count towards the 40
        // that location2 asks for.
        int people2;
        bool route;
        bool hotel;
        bool enabled[3];
        // The entries stand for location2 and location3, in that order; location1 has no shadow.
        bool shadow[2];
    } cases[] = {
        {"a new game", 0, 0, 0, false, false, {true, false, false}, {false, false}},
        {"location1 passed, too poor", 1, 499, 0, false, false, {true, false, false}, {true, false}},
        {"rich enough, with people exactly met",
         1,
         500,
         40,
         false,
         false,
         {true, true, false},
         {true, false}},
        {"the route bought, hotel not", 1, 500, 40, true, false, {true, true, false}, {true, true}},
        {"everything", 1, 500, 40, true, true, {true, true, true}, {true, true}},
    };
    // All cases use one map, and each sets all five inputs, so none depends on what the one before
    // left. Wealth of 499 keeps location2 shut, while exactly 500 with exactly 40 people opens it:
    // both limits are inclusive.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        state->locations["location1"].best = c.best1;
        state->locations["location1"].value = c.people2;
        state->wealth = c.wealth;
        state->technologies["route_1"] = c.route;
        state->technologies["hotel"] = c.hotel;
        map->Refresh();
        for (int i = 1; i <= 3; ++i)
            EXPECT_EQ(Location(i)->properties.enabled, c.enabled[i - 1]) << "location" << i;
        EXPECT_EQ(At("shadow/location2")->properties.visible, c.shadow[0]);
        EXPECT_EQ(At("shadow/location3")->properties.visible, c.shadow[1]);
        // The shadow stays visible once its location opens and is only disabled, so the two flags
        // are checked apart.
        EXPECT_EQ(At("shadow/location2")->properties.enabled, !c.enabled[1]);
        // The way to location2 depends on location1's result alone: it already shows at 499
        // wealth, when location2 is still shut.
        EXPECT_EQ(Location(2)->node->FindChild("route")->properties.visible, c.best1 > 0);
        EXPECT_EQ(At("zoom_parent/zoom_parent_scale/route_1")->properties.visible, c.route);
        EXPECT_EQ(At("buy_route_1")->properties.visible, !c.route);
    }
}

TEST_F(LevelMapTest, PassedLocationsPayByTheirBestResultAndShowTheirCup) {
    // A best result of 1 pays none_money, 3 silver_money and 4 gold_money. Out-of-range results
    // are held to the ends: 9 pays 300 like gold, and -5 pays nothing, like a location not passed.
    const struct {
        int best;
        int income;
        const char* cups;
        const char* passed;
    } cases[] = {{0, 0, "", "0"},       {1, 100, "passed", "1"}, {3, 200, "silver", "1"},
                 {4, 300, "gold", "1"}, {9, 300, "gold", "1"},   {-5, 0, "", "0"}};
    for (const auto& c : cases) {
        state->locations["location1"] = {c.best, 7};
        map->Refresh();
        EXPECT_EQ(state->income, c.income) << c.best;
        // People count whatever the result, even at 0 or below, where the income is 0.
        EXPECT_EQ(state->people, 7) << c.best;
        EXPECT_EQ(Cups(1), c.cups) << c.best;
        EXPECT_EQ(Location(1)->node->FindChild("sfx")->properties.visible, c.best <= 0) << c.best;
    }
}

// While the map is drawn, a bonus taken away plays its "hide" once and is hidden by the first refresh after
// the clip has ended: the refreshes in between (the global panel's every 30 s among them) do not start the
// clip again.
TEST_F(LevelMapTest, ABonusTakenAwayWhileTheMapIsDrawnHidesOnceItsClipHasEnded) {
    map->Show();
    cGameObject* sun = At("zoom_parent/zoom_parent_scale/bonus/sun");
    map->ApplyBonus("sun");
    for (int i = 0; i < 4; ++i)
        Frame();
    // The clip is played only on a drawn map; otherwise the bonus would vanish at once and the
    // checks below would test the wrong path.
    ASSERT_TRUE(map->properties.visibleInTree);
    map->RemoveBonus("sun");
    EXPECT_TRUE(sun->properties.visible) << "it plays its clip first";
    EXPECT_TRUE(sun->motions->IsNamedMotionPlaying("hide"));
    Frame(0.5f);
    map->Refresh();
    EXPECT_TRUE(sun->properties.visible) << "half way through";
    // Two more seconds, well past the end of the one-second clip.
    for (int i = 0; i < 4; ++i)
        Frame(0.5f);
    ASSERT_FALSE(sun->motions->IsNamedMotionPlaying("hide"));
    map->Refresh();
    EXPECT_FALSE(sun->properties.visible) << "the clip has ended";
}

TEST_F(LevelMapTest, BonusesRoutesAndRunLevelFindTheirObjects) {
    map->Show();
    map->SetEventHandler("on_buy_route", StaticDelegate(&Raised));
    map->SetEventHandler("on_level_run", StaticDelegate(&Raised));
    cGameObject* sun = At("zoom_parent/zoom_parent_scale/bonus/sun");
    map->ApplyBonus("sun");
    // Applying a bonus twice must leave a single entry in the state.
    map->ApplyBonus("sun");
    EXPECT_EQ(state->appliedBonuses, (std::vector<std::string>{"sun"}));
    EXPECT_TRUE(sun->properties.visible);
    // No such bonus exists or was applied, so the call must pass without effect.
    map->RemoveBonus("moon");
    map->RemoveBonus("sun");
    EXPECT_TRUE(state->appliedBonuses.empty());
    EXPECT_FALSE(sun->properties.visible) << "a map not drawn hides the bonus at once";

    // The buy button stands for the route in the zoomed container.
    state->wealth = 49;
    map->Refresh();
    EXPECT_FALSE(At("buy_route_1")->properties.enabled);
    state->wealth = 50;
    map->Refresh();
    EXPECT_TRUE(At("buy_route_1")->properties.enabled);
    At("buy_route_1")->FireEvent("on_click");
    cScriptInterface* lua = Lua();
    // Nothing in this test opens location2, yet the script may run it: run_level does not ask
    // whether a location is available. The unknown location9 raises nothing and does not stop the
    // script.
    EXPECT_TRUE(Run(lua, "run_level('location2') run_level('location9')"));
    EXPECT_EQ(g_raised, (std::vector<std::string>{"route_1", "location2"}));
}

TEST_F(LevelMapTest, ALocationDocumentLargerThanALevelMayHaveIsNotReadForTheMap) {
    // Index 1 holds none_money. Reading 100 first shows that the document is normally accepted, so
    // the 0 below comes from the refusal.
    EXPECT_EQ(map->GetLevelDesc("location1").medalMoney[1], 100);
    // Its settings first, then a comment past the bound.
    content.AddXml("location1", "<level><settings none_money=\"900\"/><!--" +
                                    std::string(cGameLevel::kMaxDocumentBytes, ' ') + "--></level>");
    cLevelMap* again = nullptr;
    // Documents are read while a map is being built, so a second map is made to meet the larger
    // one, with the log caught around its constructor.
    const std::string log = Logged([&] { again = new cLevelMap("map_again", manager->GetCamera()); });
    EXPECT_NE(log.find("The level document \"location1\" holds"), std::string::npos) << log;
    const sLevelDesc& refused = again->GetLevelDesc("location1");
    EXPECT_FALSE(refused.levelDocument);
    // Neither 900, which a partly read document would give, nor the earlier 100.
    EXPECT_EQ(refused.medalMoney[1], 0);
    EXPECT_EQ(again->GetLevelDesc("location2").medalMoney[1], 10) << "the others are read as before";
    again->DeleteLater();
    Frame();
}

} // namespace
