// Rating and support buildings and road pieces on a running level on the headless engine: the rating a
// rating building adds while owned and working, taken off by a sale or a demolition; the repair guard's
// breakdown protection and the water guard's safe cells under their ranges; the road set the level loads
// and the road shapes the pieces draw.
#include "game/help_building.h"
#include "game/rating_building.h"
#include "game/road_piece.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/building_manager.h"
#include "game/cell_grid.h"
#include "game/game_level.h"
#include "platform/headless_gpu.h"
#include "source/scene/object_handles.h"
#include "source/windows/game_panel.h"
#include "tests/game/level_fixtures.h"
#include "tests/source/directx/model_fixtures.h"

namespace {

namespace hl = platform::headless;

// A building that remembers the protection it was given, as a repairable building keeps it.
class cProtectedBuilding : public cBuilding {
public:
    using cBuilding::cBuilding;
    void ProtectFromBreakdown(float seconds) override { protection = seconds; }
    float protection = 0.0f;
};

cMapObject* MakeProtected(const std::string& typeName, cGameObject* level) {
    return new cProtectedBuilding(typeName, level);
}

// Every building sits in one cell of an 8 x 6 grid of 100-unit cells; a range's area reaches 140 units
// from its building's centre.
const char kBuildings[] = "<geometry name=\"raiting_button_0\"/><geometry name=\"raiting_button_1\"/>"
                          "<geometry name=\"help_button_0\"><object name=\"range\"><geometry name=\"area\" "
                          "model=\"area\"/></object>"
                          "</geometry>"
                          "<geometry name=\"help_button_1\"/>"
                          "<geometry name=\"help_button_2\"><object name=\"range\"><geometry name=\"area\" "
                          "model=\"area\"/></object>"
                          "</geometry>"
                          "<geometry name=\"pump\" model=\"tile\"/>";

// Pages 0 to 5 plain; page 6 with the action groups and its info objects; beside them the panel's own detail
// blocks of the build buttons, named like page 6's info objects.
const char kInfoPanelInterface[] =
    "<object name=\"page_0\"/><object name=\"page_1\"/><object name=\"page_2\"/><object name=\"page_3\"/>"
    "<object name=\"page_4\"/><object name=\"page_5\"/>"
    "<object name=\"page_6\" visible=\"0\">"
    "<object name=\"buy\"><button name=\"buy\"/></object>"
    "<object name=\"building\"><button name=\"upgrade\"/><button name=\"sell\"/><button "
    "name=\"remove\"/></object>"
    "<object name=\"special\"/>"
    "<object name=\"rating_info\" visible=\"0\"><text name=\"name\"/><text name=\"bag\"/></object>"
    "<object name=\"support_info\" visible=\"0\"><text name=\"name\"/><text name=\"desc\"/></object>"
    "</object>"
    "<object name=\"rating_info\" visible=\"0\"><text name=\"name\"/><text name=\"bag\"/></object>"
    "<object name=\"support_info\" visible=\"0\"><text name=\"name01\"/><text name=\"desc\"/></object>";

class SupportBuildingsTest : public game_fixtures::cLevelTest {
protected:
    void SetUp() override {
        cLevelTest::SetUp();
        if (HasFatalFailure())
            return;
        resources.AddModel("field", model_fixtures::FieldModel(400.0f, 300.0f));
        resources.AddModel("area", model_fixtures::FieldModel(140.0f, 140.0f));
        resources.AddModel("tile", model_fixtures::FieldModel(50.0f, 50.0f));
        content.DeclareScene("isle", "<object name=\"sea\"/>"
                                     "<geometry name=\"field\" model=\"field\" width=\"8\" height=\"6\"/>");
        content.DeclareScene("buildings", kBuildings);
        std::string roads;
        for (int i = 0; i < 4; ++i)
            roads += "<geometry name=\"road_" + std::to_string(i) + "\" model=\"tile\"/>";
        content.DeclareScene("roads", roads);
        content.AddXml(
            "building_config",
            "<building_config>"
            "<building name=\"raiting_button_0\" size=\"1, 1\" pad_type=\"land\" people=\"3\""
            " building_time=\"1\" demolish_time=\"1\" upgrade_cost_0=\"100\"/>"
            "<building name=\"raiting_button_1\" size=\"1, 1\" pad_type=\"land\" building_time=\"1\"/>"
            "<building name=\"help_button_0\" size=\"1, 1\" pad_type=\"land\"/>"
            "<building name=\"help_button_1\" size=\"1, 1\" pad_type=\"land\"/>"
            "<building name=\"help_button_2\" size=\"1, 1\" pad_type=\"land\"/>"
            "<building name=\"pump\" size=\"1, 1\" pad_type=\"land\"/>"
            "</building_config>");
        Write("isle.lua", "function Initialize() end\n");
        content.DeclareScene("interface", kInfoPanelInterface);
    }
    void TearDown() override {
        cLevelTest::TearDown();
        resources.Clear();
    }

    cGameLevel* BeginOnGrid() {
        cGameLevel* level = Begin();
        if (level && level->grid.cells.size() != 48u) {
            ADD_FAILURE() << "the isle has no 8 x 6 grid";
            return nullptr;
        }
        if (level)
            cBuildingManager::Instance()->factory.Register("pump", &MakeProtected);
        return level;
    }
    template <class T> T* Place(cGameLevel* level, int32_t index, const std::string& type) {
        T* made = dynamic_cast<T*>(level->grid.OnBuild(index, type, true));
        EXPECT_NE(made, nullptr) << type << " at " << index;
        return made;
    }

    model_fixtures::cTestResources resources;
};

TEST_F(SupportBuildingsTest, RatingCountsWhileOwnedAndWorkingAndLeavesWithASaleOrADemolition) {
    cGameLevel* level = BeginOnGrid();
    ASSERT_NE(level, nullptr);
    const int32_t base = panel->hud.rating;
    cRatingBuilding* fair = Place<cRatingBuilding>(level, 9, "raiting_button_0");
    cRatingBuilding* plain = Place<cRatingBuilding>(level, 12, "raiting_button_1");
    ASSERT_TRUE(fair && plain);
    EXPECT_EQ(fair->people, 3);
    EXPECT_EQ(plain->people, 1) << "a type without \"people\" counts one";
    EXPECT_EQ(fair->GetButtonIndex(), 20);
    EXPECT_EQ(plain->GetButtonIndex(), 21);
    EXPECT_EQ(panel->hud.rating, base) << "nothing counts before the first frame";
    Step();
    EXPECT_EQ(panel->hud.rating, base + 4);
    Step();
    EXPECT_EQ(panel->hud.rating, base + 4) << "counted once";

    // A sale takes the people off when it completes; buying the building back adds them again.
    fair->StartSelling();
    for (int i = 0; i < 8 && fair->owned; ++i)
        Step();
    ASSERT_FALSE(fair->owned);
    EXPECT_EQ(panel->hud.rating, base + 1);
    EXPECT_TRUE(fair->pendingRating);
    state->money = 1000;
    fair->offerSign = new cGameObject("sales", fair);
    fair->PutForSale(10.0f);
    ASSERT_TRUE(fair->Buy());
    Step();
    EXPECT_EQ(panel->hud.rating, base + 4);

    // Demolishing a counted building takes its people off; one never counted takes nothing.
    const int32_t fairHandle = GetObjectHandle(fair);
    // Workers who walk over from a work place beside it.
    ASSERT_TRUE(game_fixtures::RoadFromHomeTo(fair));
    state->workers = 4;
    panel->hud.SetWorkersText(state->workers, state->busyWorkers);
    fair->StartDemolish();
    for (int i = 0; i < 20 && FindObjectByHandle(fairHandle); ++i)
        Step();
    EXPECT_EQ(FindObjectByHandle(fairHandle), nullptr);
    EXPECT_EQ(panel->hud.rating, base + 1);
    plain->SetPlayerOwn(false);
    plain->pendingRating = true;
    plain->StartDemolish();
    for (int i = 0; i < 12; ++i)
        Step();
    EXPECT_EQ(panel->hud.rating, base + 1) << "never counted, nothing taken";

    // The rating never drops below 0.
    panel->hud.rating = 1;
    AddRating(-5);
    EXPECT_EQ(panel->hud.rating, 0);
}

// One rating for the whole level: a run starts it from the level's initial people (the research "dop_2"
// adds 2, never leaving it below 0), and the rating buildings add to that same count.
TEST_F(SupportBuildingsTest, TheRunStartsTheOneRatingThatTheBuildingsAddTo) {
    cGameLevel* level = BeginOnGrid();
    ASSERT_NE(level, nullptr);
    struct sCase {
        int32_t initialPeople;
        bool dop2;
        int32_t rating;
    } cases[] = {{3, false, 3}, {3, true, 5}, {-5, true, 0}, {0, false, 0}};
    for (const sCase& c : cases) {
        state->initialPeople = c.initialPeople;
        state->technologies["dop_2"] = c.dop2;
        level->Reinitialize();
        EXPECT_EQ(panel->hud.rating, c.rating) << c.initialPeople << (c.dop2 ? " with dop_2" : "");
    }
    state->initialPeople = 4;
    state->technologies["dop_2"] = false;
    level->Reinitialize();
    EXPECT_EQ(panel->hud.rating, 4);
    Place<cRatingBuilding>(level, 9, "raiting_button_0");
    Step();
    EXPECT_EQ(panel->hud.rating, 7) << "the building's people join the level's";
}

// What a click on an owned rating or support building does (the selection, then the owned actions): page 6
// opens with "sell" and "remove" offered while the level does not allow demolishing, no "upgrade", and page 6's
// info object filled. The panel's detail blocks of the same names stay hidden, and once the selection ends no
// info block is left on the screen.
TEST_F(SupportBuildingsTest, OwnedRatingAndSupportBuildingsOpenPageSixWithTheirInfoAndSellAndRemove) {
    cGameLevel* level = BeginOnGrid();
    ASSERT_NE(level, nullptr);
    cRatingBuilding* fair = Place<cRatingBuilding>(level, 9, "raiting_button_0");
    cHelpBuilding* guard = Place<cHelpBuilding>(level, 20, "help_button_0");
    ASSERT_TRUE(fair && guard);
    cGameObject* page = panel->GetPage(6);
    ASSERT_NE(page, nullptr);
    const auto at = [this](const std::string& path) {
        cGameObject* found = panel->node->FindChildByPath(path);
        EXPECT_NE(found, nullptr) << path;
        return found;
    };
    const auto shown = [](cGameObject* object) { return object && object->properties.visibleInTree; };
    const auto text = [](cGameObject* object, const char* property) {
        return object ? object->properties.GetProperty(property) : std::string("(missing)");
    };
    const auto click = [](cBuilding* building) {
        building->Select();
        building->ShowOwnedActions();
    };

    struct sCase {
        cBuilding* building;
        const char* info;
        bool demolishAllowed;
    } cases[] = {{fair, "rating_info", false}, {guard, "support_info", false}, {fair, "rating_info", true}};
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.building->name + (c.demolishAllowed ? " with demolishing allowed" : ""));
        level->demolishAllowed = c.demolishAllowed;
        click(c.building);
        Step();
        EXPECT_EQ(panel->currentPage, 6);
        EXPECT_TRUE(shown(at("page_6/building")));
        EXPECT_FALSE(shown(at("page_6/buy")));
        EXPECT_FALSE(shown(at("page_6/building/upgrade")));
        EXPECT_EQ(shown(at("page_6/building/sell")), !c.demolishAllowed);
        EXPECT_EQ(shown(at("page_6/building/remove")), !c.demolishAllowed);
        EXPECT_EQ(at("page_6/building/sell")->properties.enabled, !c.demolishAllowed);
        EXPECT_TRUE(shown(at(std::string("page_6/") + c.info)));
        for (const char* other : {"rating_info", "support_info"}) {
            if (other != std::string(c.info)) {
                EXPECT_FALSE(shown(at(std::string("page_6/") + other))) << other << " of the last selection";
            }
            EXPECT_FALSE(shown(at(other))) << "the build buttons' detail block " << other;
        }
        EXPECT_EQ(text(at(std::string("page_6/") + c.info + "/name"), "text_id"), c.building->name);
    }
    EXPECT_EQ(text(at("page_6/rating_info/bag"), "text"), "3");
    EXPECT_EQ(text(at("page_6/support_info/desc"), "text_id"), "help_button_0_info");

    // The range shows with the owned actions, in front of the level, and goes with the selection.
    level->demolishAllowed = false;
    click(guard);
    ASSERT_NE(guard->range, nullptr);
    EXPECT_TRUE(guard->range->properties.visible);
    EXPECT_EQ(guard->range->transform.local.m[3][2], -100.0f);
    cBuilding::ClearSelection();
    Step();
    EXPECT_FALSE(guard->range->properties.visible);
    EXPECT_NE(panel->currentPage, 6);
    for (const char* info : {"page_6/rating_info", "page_6/support_info", "rating_info", "support_info"})
        EXPECT_FALSE(shown(at(info))) << info << " left on the screen";
}

TEST_F(SupportBuildingsTest, TheRepairGuardProtectsWorkingBuildingsUnderItsRangeWhileOwned) {
    cGameLevel* level = BeginOnGrid();
    ASSERT_NE(level, nullptr);
    // The guard on cell (1, 1); its range covers columns and rows 0 to 2.
    cRepairGuardBuilding* guard = Place<cRepairGuardBuilding>(level, 9, "help_button_0");
    cProtectedBuilding* near = Place<cProtectedBuilding>(level, 18, "pump");
    cProtectedBuilding* building = Place<cProtectedBuilding>(level, 2, "pump");
    cProtectedBuilding* far = Place<cProtectedBuilding>(level, 45, "pump");
    ASSERT_TRUE(guard && near && building && far);
    building->state = cBuilding::kBuilding;
    struct sCase {
        const char* what;
        bool owned;
        float near, building, far;
    } cases[] = {
        {"owned", true, 5.0f, 0.0f, 0.0f},
        {"sold", false, 0.0f, 0.0f, 0.0f},
    };
    for (const sCase& c : cases) {
        guard->SetPlayerOwn(c.owned);
        for (cProtectedBuilding* b : {near, building, far})
            b->protection = 0.0f;
        Step();
        EXPECT_EQ(near->protection, c.near) << c.what;
        EXPECT_EQ(building->protection, c.building) << c.what << ": under construction";
        EXPECT_EQ(far->protection, c.far) << c.what << ": outside the range";
    }
    // The guard's own job plays no part.
    guard->SetPlayerOwn(true);
    guard->state = cBuilding::kBuilding;
    Step();
    EXPECT_EQ(near->protection, cRepairGuardBuilding::kProtection);
}

TEST_F(SupportBuildingsTest, TheWaterGuardFlagsTheCellsUnderItsRangeSafe) {
    cGameLevel* level = BeginOnGrid();
    ASSERT_NE(level, nullptr);
    cWaterGuardBuilding* guard = Place<cWaterGuardBuilding>(level, 9, "help_button_2");
    ASSERT_NE(guard, nullptr);
    guard->SetPlayerOwn(false);
    Step();
    EXPECT_FALSE(level->grid.cells[0].safe) << "not owned: nothing";
    guard->SetPlayerOwn(true);
    Step();
    // The range reaches from the middle of column 0 to the middle of column 2, and of row 0 to row 2.
    for (int32_t index : {8, 9, 16, 17})
        EXPECT_TRUE(level->grid.cells[index].safe) << index;
    for (int32_t index : {3, 11, 24, 47})
        EXPECT_FALSE(level->grid.cells[index].safe) << index;
}

TEST_F(SupportBuildingsTest, ASupportBuildingWithoutARangeIsLoggedAndActsOnNothing) {
    cGameLevel* level = BeginOnGrid();
    ASSERT_NE(level, nullptr);
    cPlainHelpBuilding* plain = nullptr;
    const std::string log =
        game_fixtures::CaptureLog([&] { plain = Place<cPlainHelpBuilding>(level, 9, "help_button_1"); });
    ASSERT_NE(plain, nullptr);
    EXPECT_NE(log.find("has no child \"range\""), std::string::npos) << log;
    EXPECT_EQ(plain->range, nullptr);
    plain->ShowOwnedActions();
    plain->OnDeselected();
    Step();
    for (const sCell& cell : level->grid.cells)
        EXPECT_FALSE(cell.safe);
}

TEST_F(SupportBuildingsTest, RoadPiecesDrawTheirShapeOfTheLevelsRoadSetAndSkipShapesItLacks) {
    cGameLevel* level = BeginOnGrid();
    ASSERT_NE(level, nullptr);
    level->properties.SetProperty("road_load", "roads");
    ASSERT_NE(level->roadSet, nullptr);
    ASSERT_EQ(level->roadShapes.size(), 4u);
    EXPECT_FALSE(level->roadSet->properties.visible) << "the set itself is never drawn";
    cGameObject* set = level->roadSet;
    level->properties.SetProperty("road_load", "roads");
    EXPECT_EQ(level->roadSet, set) << "the same name keeps the set";

    // A lone piece (shape 0), one with road below (2, on the first row) and one with road above (8, which
    // the set of four lacks).
    level->grid.PlaceRoad(3);
    level->grid.PlaceRoad(11);
    level->grid.ChooseRoadShapes();
    level->grid.PlaceRoad(30);
    const std::vector<cRoadPiece*>& roads = level->grid.GetRoads();
    ASSERT_EQ(roads.size(), 3u);
    EXPECT_EQ(roads[0]->shape, 2);
    EXPECT_EQ(roads[1]->shape, 8);
    EXPECT_EQ(roads[2]->shape, 0);

    struct sCase {
        size_t piece;
        size_t draws;
    } cases[] = {{0, 1}, {2, 1}, {1, 0}};
    for (const sCase& c : cases) {
        hl::ClearGpuRecords();
        std::string log = game_fixtures::CaptureLog([&] { roads[c.piece]->Draw(); });
        const std::vector<hl::sGpuRecord> draws = model_fixtures::IndexedDraws();
        ASSERT_EQ(draws.size(), c.draws) << "piece " << c.piece;
        if (c.draws) {
            const cMatrix& world = roads[c.piece]->transform.world;
            EXPECT_EQ(draws[0].state.world.m[12], world.m[3][0]);
            EXPECT_EQ(draws[0].state.world.m[13], world.m[3][1]);
            EXPECT_TRUE(log.empty()) << log;
        } else {
            EXPECT_NE(log.find("Road shape 8 is not in the level's road set"), std::string::npos) << log;
            log = game_fixtures::CaptureLog([&] { roads[c.piece]->Draw(); });
            EXPECT_TRUE(log.empty()) << "logged once: " << log;
        }
    }

    // A set no scene has: the old set stays and its pieces draw on.
    const std::string log =
        game_fixtures::CaptureLog([&] { level->properties.SetProperty("road_load", "lanes"); });
    EXPECT_NE(log.find("no road set \"lanes\""), std::string::npos) << log;
    EXPECT_EQ(level->roadSet, set);
    EXPECT_EQ(level->roadShapes.size(), 4u);
}

} // namespace
