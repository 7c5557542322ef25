// The buildings that earn on a running level on the headless engine: profit income with cell-type bonuses
// and held money arithmetic, income buildings counting the tourists in the range of their level (from a
// the player's hotels in each range), breakdown and repair paid by clicks, upgrades with their checks and
// level clamp, the information window's figures, ground plots charged when their purchase ends, and
// content that lacks children.
#include "game/income_building.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "game/building_manager.h"
#include "game/game_level.h"
#include "game/ground_plot.h"
#include "game/hotel.h"
#include "game/level_script.h"
#include "source/scene/object_handles.h"
#include "source/windows/building_info_window.h"
#include "source/windows/popup_window.h"
#include "source/windows/game_panel.h"
#include "tests/game/level_fixtures.h"
#include "tests/source/directx/model_fixtures.h"

namespace {


// The level's script only leaves marks: game_fixtures::Marks() keeps them in call order, so a test
// can check both that a callback ran and that it ran before another. A test that needs other
// callbacks writes its own isle.lua over this one before Begin().
const char kEarningIsleScript[] = R"(
function Initialize() end
function OnRepairComplete(b) mark('OnRepairComplete') end
function OnUpgradeComplete(b) mark('OnUpgradeComplete') end
)";

// A hotel of the player's that earns nothing itself: only its guests count, for the income buildings.
const char kHotelObject[] = "<geometry name=\"hotel_button_0\"><object name=\"parent\"><object name=\"area\"/>"
                            "</object><object name=\"no_tourist\"/></geometry>";

// The children are the paths the tests look up: parent/repair shows while the shop is broken,
// info/level_1 to level_3 follow the upgrade level, and range_0 to range_3 are the areas counted
// at levels 0 to 3. The ranges have no box here, so they hold nobody until HotelInRange gives them
// one.
const char kIncomeObject[] =
    "<geometry name=\"income_button_0\">"
    "<object name=\"parent\"><object name=\"repair\"/><object name=\"sales\"><object name=\"buy\"/></object>"
    "</object>"
    "<object name=\"info\"><object name=\"level_1\"/><object name=\"level_2\"/><object name=\"level_3\"/></object>"
    "<object name=\"range_0\"/><object name=\"range_1\"/><object name=\"range_2\"/><object name=\"range_3\"/>"
    "<object name=\"income\"/><object name=\"sand\"/><object name=\"cost\"/><object name=\"pb\"/></geometry>";

// Sets up one small island whose catalogue figures are chosen so that each rule gives a different
// number. Tests change the content or the catalogue first, call Begin(), make buildings through
// the helpers and then drive everything by Step(), reading results from the panel's HUD, the
// player's state and the script's marks.
class EarningBuildingsTest : public game_fixtures::cLevelTest {
protected:
    void SetUp() override {
        cLevelTest::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function, so it has to be asked
        // about here before the fixture's members are used.
        if (HasFatalFailure())
            return;
        // An 8 x 6 grid of 100-unit cells: the workers walk to the jobs over it.
        resources.AddModel("field", model_fixtures::FieldModel(400.0f, 300.0f));
        // Eight cells of 100 units make 800 and six make 600, twice the 400 and 300 passed to the
        // model, so the width and height given here have to change together with the model's size.
        content.DeclareScene("isle",
                             "<object name=\"sea\"/><geometry name=\"field\" model=\"field\" width=\"8\" height=\"6\"/>");
        content.DeclareScene("interface", game_fixtures::ActionPageObjects());
        // income_button_1 is declared without a single child on purpose: it is the shop of the
        // missing-children test, and its income of 100000 below serves the overflow check.
        content.DeclareScene("buildings", std::string(kIncomeObject) + kHotelObject +
                                              "<geometry name=\"income_button_1\"/>"
                                              "<geometry name=\"ground_1\"><object name=\"parent\">"
                                              "<object name=\"sfx\"/><object name=\"sales\">"
                                              "<object name=\"buy\"/></object></object>"
                                              "<object name=\"cost\"/></geometry>");
        // SignScene() is virtual and called from SetUp, when the derived fixture already exists,
        // so an override changes the sign's content before anything loads it.
        content.DeclareScene("repair", SignScene());
        content.DeclareScene("repair_popup", "<object name=\"hotel_button_popup\">"
                                             "<object name=\"m\"/><object name=\"w\"/></object>");
        content.DeclareScene("income_popup",
                             "<object name=\"back\"><object name=\"name\"/>"
                             "<object name=\"m\"/><object name=\"upgrade_1\"/><object name=\"upgrade_2\"/>"
                             "<object name=\"upgrade_3\"/></object>");
        // The numbered upgrade needs belong to the level being reached: going from 0 to 1 takes
        // materials_1 and worker_1, so 3 materials and 2 workers. upgrade_cost_N, in contrast, is
        // the cost at level N itself. The cell type "rock" has no value here, which the profit
        // test relies on, and changing any of these figures changes sums written out in the tests.
        content.AddXml("building_config",
                       "<building_config>"
                       "<building name=\"income_button_0\" size=\"1, 1\" income=\"10\" materials=\"6\" worker=\"1\""
                       " building_time=\"4\" upgrade_cost_0=\"600\" upgrade_cost_1=\"400\" upgrade_cost_2=\"700\""
                       " upgrade_cost_3=\"900\" materials_1=\"3\" materials_2=\"5\" worker_1=\"2\" worker_2=\"2\""
                       " worker_3=\"4\" repair_mat=\"2\" repair_wor=\"1\" repair_time=\"5\"/>"
                       "<building name=\"income_button_1\" size=\"1, 1\" income=\"100000\"/>"
                       "<building name=\"hotel_button_0\" size=\"1, 1\" income_0=\"0\" income_1=\"0\""
                       " income_2=\"0\" income_3=\"0\"/>"
                       "<building name=\"farm\" size=\"1, 1\" income=\"100\"/>"
                       "<building name=\"ground\" size=\"1, 1\"/>"
                       "<cell_type_values><cell_type_value cell_type=\"sand\" value=\"25\"/>"
                       "<cell_type_value cell_type=\"palm\" value=\"10\"/></cell_type_values>"
                       "</building_config>");
        Write("isle.lua", kEarningIsleScript);
    }
    // The ceilings are written straight into the shared building manager, so they are emptied here
    // to keep one test's ceiling out of the next. Peek() may find no manager, for instance when
    // SetUp stopped early. The model resources go last, after the base has taken down the level
    // that uses them.
    void TearDown() override {
        if (cBuildingManager* catalogue = cBuildingManager::Peek())
            catalogue->ceilings.clear();
        cLevelTest::TearDown();
        resources.Clear();
    }

    // A working hotel of the player's, full with that many guests, whose ground lies in the shop's range of
    // that level and in no other: each level's range gets a box of its own, 1000 units apart.
    cHotel* HotelInRange(cIncomeBuilding* shop, int32_t rangeLevel, int32_t guests) {
        // The box is made once per range, so a second hotel in the same range shares it. For level
        // 1 the box spans x 950 to 1050 and the hotel's ground 980 to 1020, well inside it and 950
        // units clear of the box of level 0. A range that is missing gets no box, and the hotel is
        // still made.
        cGameObject* range = shop->ranges[rangeLevel];
        const float x = 1000.0f * static_cast<float>(rangeLevel);
        if (range && !range->node->FindChild("box")) {
            cGameObject* box = new cGameObject("box", range);
            box->transform.localBounds = cBoundingBox(cVector3d(x - 50, -50, 0), cVector3d(x + 50, 50, 0));
        }
        cMapObject* made = cBuildingManager::Instance()->CreateBuilding(shop->Level(), "hotel_button_0");
        auto* hotel = dynamic_cast<cHotel*>(made);
        if (!hotel)
            return nullptr;
        // Ownership and the working state are set directly, which skips the purchase and the
        // construction; the ground box is set by hand too, since the hotel is not placed on the
        // grid.
        hotel->owned = true;
        hotel->state = cBuilding::kWorking;
        hotel->groundBox = cBoundingBox(cVector3d(x - 20, -20, 0), cVector3d(x + 20, 20, 0));
        SetGuests(hotel, guests);
        return hotel;
    }
    // The hotel full with that many guests: no waiting tourist moves in.
    static void SetGuests(cHotel* hotel, int32_t guests) {
        // The capacity goes along with the count, so a hotel set to 0 guests also has room for
        // none and stays empty over the following frames.
        hotel->capacity = guests;
        hotel->SetTouristCount(guests);
    }

    virtual std::string SignScene() const {
        return "<object name=\"repair\"><object name=\"repair\"/></object>";
    }
    // Returns null when the catalogue makes nothing or a building of another class, so callers
    // assert on the result before using it.
    cIncomeBuilding* MakeIncome(cGameLevel* level, const std::string& type = "income_button_0") {
        return dynamic_cast<cIncomeBuilding*>(cBuildingManager::Instance()->CreateBuilding(level, type));
    }
    // Materials and hired workers, walking from the level's work place.
    void Give(int32_t materials, int32_t workers) {
        // Sets the totals rather than adding to them, and leaves busyWorkers as it is: workers
        // already out on a job still count as busy. The HUD text is written by hand because the
        // state is changed directly here.
        state->materials = materials;
        state->workers = workers;
        panel->hud.SetWorkersText(state->workers, state->busyWorkers);
    }
    // Frames until the building's bar runs, its workers having walked there: false when they never came.
    bool UntilTheBarRuns(cBuilding* building) {
        // At most 40 frames of 0.25 s, 10 s of game time, so a worker who finds no road fails the
        // test instead of hanging it. Callers lay the road first with RoadFromHomeTo.
        for (int i = 0; i < 40 && !building->progressRunning; ++i)
            Step(0.25f);
        return building->progressRunning;
    }
    // A click on the owned building, as the base takes it.
    static void Click(cBuilding* building) {
        // The selection comes first, as in the game, because the actions are shown for the
        // selected building. On a broken shop this is also the click that tries to start the
        // repair.
        building->Select();
        building->ShowOwnedActions();
    }
    // Reads only the child's own flag, not its parents', and answers false for a missing child as
    // well, so a false result alone does not prove that the child exists.
    static bool Visible(cGameObject* building, const char* path) {
        cGameObject* child = building->node->FindChildByPath(path);
        return child && child->properties.visible;
    }

    model_fixtures::cTestResources resources;
};

// The bonus is a percentage on the type's income: sand's 25 turns 100 into 125, and sand with palm
// makes 35 and 135. For -10 the exact result is -12.5, cut towards zero to -12. Results beyond the
// int range stop at its ends, and a bonus that is infinite or not a number is left out, giving the
// plain 100.
TEST_F(EarningBuildingsTest, ProfitIsTheTypeIncomePlusItsCellBonusHeldToTheIntRange) {
    cGameLevel* level = Begin();
    ASSERT_NE(level, nullptr);
    const struct {
        int32_t income;
        std::vector<std::string> cells;
        float extraBonus;
        int32_t earns;
    } cases[] = {
        {100, {}, 0.0f, 100},
        {100, {"sand"}, 0.0f, 125},
        {100, {"sand", "palm"}, 0.0f, 135},
        {100, {"sand", "sand", "rock"}, 0.0f, 125},  // once per type; a type without a value adds nothing
        {-10, {"sand"}, 0.0f, -12},                  // a loss stays a loss, not a billion
        {INT_MAX, {"sand"}, 0.0f, INT_MAX},
        {INT_MIN, {"sand"}, 0.0f, INT_MIN},
        {100, {}, std::numeric_limits<float>::infinity(), 100},
        {100, {}, std::numeric_limits<float>::quiet_NaN(), 100},
    };
    // The pointer leads into the catalogue itself, so each case changes the income of the type
    // before its farm is made.
    cBuildingType* farmType = &cBuildingManager::Instance()->types["farm"];
    for (const auto& c : cases) {
        farmType->income = c.income;
        // The farm never gets OnCreate or a frame; the figures are asked of it directly and it is
        // deleted by hand, so no case leaves a building earning on the level for the next one.
        auto* farm = new cProfitBuilding("farm", level);
        for (const std::string& cell : c.cells)
            farm->AddCellType(cell);
        // Added on top of what the cells gave, which is the only way to bring infinity or NaN into
        // the sum, as the catalogue values are finite.
        farm->bonus += c.extraBonus;
        EXPECT_EQ(farm->GetIncome(), c.earns) << c.income << " bonus " << farm->bonus;
        EXPECT_EQ(farm->GetFullIncome(), c.earns);
        delete farm;
    }
}

// Three farms of 100 each stand on the level, but only one is both owned and working. With sand it
// brings 125; if the other two were counted, the sum would be 325.
TEST_F(EarningBuildingsTest, OnlyOwnedWorkingBuildingsAddTheirIncomeToTheFrame) {
    cGameLevel* level = Begin();
    ASSERT_NE(level, nullptr);
    auto* earning = new cProfitBuilding("farm", level);
    auto* sold = new cProfitBuilding("farm", level);
    auto* building = new cProfitBuilding("farm", level);
    for (cBuilding* b : {static_cast<cBuilding*>(earning), static_cast<cBuilding*>(sold),
                         static_cast<cBuilding*>(building)})
        b->OnCreate();
    // Only the earning farm gets the bonus, so 125 also tells which of the three was counted. The
    // second frame would show 250 if the sum were carried over instead of started again.
    earning->AddCellType("sand");
    sold->SetPlayerOwn(false);
    building->state = cBuilding::kBuilding;
    Step();
    EXPECT_EQ(panel->hud.incomePerCycle, 125) << "the frame's sum, counted afresh every frame";
    Step();
    EXPECT_EQ(panel->hud.incomePerCycle, 125);
    // An income building ignores cell values, and sums of the frame are held to the int range.
    cIncomeBuilding* big = MakeIncome(level, "income_button_1");
    ASSERT_NE(big, nullptr);
    big->AddCellType("sand");
    // 100000 tourists at 100000 each would be 10,000,000,000, far above INT_MAX (2147483647), so
    // the product has to be held before it is narrowed to an int. With one tourist the income is
    // the plain 100000; had the sand counted, it would be 125000.
    big->touristsInRange = 100000;
    EXPECT_EQ(big->GetFullIncome(), INT_MAX);
    big->touristsInRange = 1;
    EXPECT_EQ(big->GetIncome(), 100000);
}

// A frame adds up the incomes before the shop counts its tourists afresh, so a change among the
// guests reaches the HUD one frame late. That is why the tests step twice before reading
// incomePerCycle, but only once before reading touristsInRange.
TEST_F(EarningBuildingsTest, IncomeIsTheTouristsInTheRangeOfTheLevelFromThePreviousFrame) {
    cGameLevel* level = Begin();
    ASSERT_NE(level, nullptr);
    cIncomeBuilding* shop = MakeIncome(level);
    ASSERT_NE(shop, nullptr);
    // Present so that the 70 below also shows the cell bonus being ignored.
    shop->AddCellType("sand");
    const std::vector<cHotel*> hotels = {HotelInRange(shop, 0, 3), HotelInRange(shop, 0, 4), HotelInRange(shop, 1, 5)};
    ASSERT_TRUE(hotels[0] && hotels[1] && hotels[2]);
    Step();
    EXPECT_EQ(shop->touristsInRange, 7);
    EXPECT_EQ(panel->hud.incomePerCycle, 0) << "earned on the count of the frame before";
    Step();
    EXPECT_EQ(panel->hud.incomePerCycle, 70);
    EXPECT_TRUE(Visible(shop, "income"));

    // 7 tourists at 10 each. The window is refreshed by hand before each reading, so its text
    // comes from the shop's state at that moment.
    shop->infoWindow->Refresh();
    EXPECT_EQ(shop->infoWindow->money->properties.GetProperty("text"), "70");
    EXPECT_EQ(shop->infoWindow->title->properties.GetProperty("text_id"), "income_button_0");
    shop->Break();
    Step();
    EXPECT_EQ(panel->hud.incomePerCycle, 0);
    // Breaking the shop stops the current income but keeps the tourist count, so the full income
    // stays at 70 and the window can show what is being lost as "0/70".
    EXPECT_EQ(shop->GetFullIncome(), 70);
    EXPECT_FALSE(Visible(shop, "income")) << "a broken building shows no income sign";
    shop->infoWindow->Refresh();
    EXPECT_EQ(shop->infoWindow->money->properties.GetProperty("text"), "0/70");

    // The level's range counts: at level 1 only the third hotel is within it.
    shop->broken = false;
    // Level 1 swaps range_0 for range_1, so the 7 guests drop out and the third hotel's 5 come in:
    // 5 x 10 = 50. Two frames are needed, one to count and one to earn.
    shop->SetLevel(1);
    Step();
    Step();
    EXPECT_EQ(panel->hud.incomePerCycle, 50);
    for (cHotel* hotel : hotels)
        SetGuests(hotel, 0);
    // One frame is enough here because the window works from the fresh count, not from the HUD's
    // sum. With nobody in range the full income is 0 too, so the text is "0" and not "0/0".
    Step();
    shop->infoWindow->Refresh();
    EXPECT_EQ(shop->infoWindow->money->properties.GetProperty("text"), "0");
}

// The upgrade hint depends on the level against the catalogue's ceiling: shown at level 0 under a
// ceiling of 2, hidden once the level is 2. The ceiling is set before Select() because selecting
// is what fills in the info object.
TEST_F(EarningBuildingsTest, TheIncomeInfoObjectShowsCurrentAgainstFullAndTheUpgradeHint) {
    cGameLevel* level = Begin();
    ASSERT_NE(level, nullptr);
    // The action page's info object of the panel the level runs in.
    cGameObject* infoObject = panel->buildingButtons.InfoObject("income_info");
    ASSERT_NE(infoObject, nullptr);
    cGameObject& info = *infoObject;
    cIncomeBuilding* shop = MakeIncome(level);
    ASSERT_NE(shop, nullptr);
    cHotel* hotel = HotelInRange(shop, 0, 3);
    ASSERT_NE(hotel, nullptr);
    Step();
    cBuildingManager::Instance()->ceilings["income_button_0"] = 2;
    shop->Select();
    EXPECT_TRUE(info.properties.visible);
    EXPECT_EQ(info.node->FindChild("name")->properties.GetProperty("text_id"), "income_button_0");
    EXPECT_EQ(info.node->FindChild("income")->properties.GetProperty("text"), "30");
    EXPECT_EQ(info.node->FindChild("cur_tourists")->properties.GetProperty("text"), "3");
    EXPECT_TRUE(info.node->FindChild("upg_txt")->properties.visible);
    Step();
    EXPECT_TRUE(hotel->area->properties.visible) << "the selected building's count highlights the hotels";
    // The info object is filled at selection, so the shop is let go, changed and selected again to
    // have its new figures written.
    cBuilding::ClearSelection();
    shop->Break();
    // No frame runs after this, so the 3 tourists counted at level 0 still stand and the full
    // income reads 30, although nobody is in range_2.
    shop->SetLevel(2);
    shop->Select();
    EXPECT_EQ(info.node->FindChild("income")->properties.GetProperty("text"), "0/30");
    EXPECT_FALSE(info.node->FindChild("upg_txt")->properties.visible) << "at the ceiling";
    EXPECT_EQ(shop->GetButtonIndex(), 10);
}

// Follows a single repair from start to end: Break() shows the sign, a click checks the needs and
// takes the materials, the worker walks over, the bar runs, and the end of the job clears the
// breakdown and calls the script. Each stage is checked before the next begins, so their order
// matters.
TEST_F(EarningBuildingsTest, ABreakdownIsRepairedByAClickOnceThePlayerHasTheMaterials) {
    cGameLevel* level = Begin();
    ASSERT_NE(level, nullptr);
    // Scales the repair_time of 5 s to 3.75 s. Both are exact in binary, as are the 0.25 s frames,
    // so the times can be compared with EXPECT_EQ.
    level->repairFactor = 0.75f;
    cIncomeBuilding* shop = MakeIncome(level);
    ASSERT_NE(shop, nullptr);
    ASSERT_TRUE(game_fixtures::RoadFromHomeTo(shop));
    ASSERT_NE(HotelInRange(shop, 0, 2), nullptr);
    // A new building's timer stands at exactly 0.0, and one frame is enough to move it on. The
    // repair sets it back to 0.0, which gives the mended shop the same protection.
    EXPECT_FALSE(shop->CanBreak()) << "a timer of exactly 0.0 protects";
    Step();
    EXPECT_TRUE(shop->CanBreak());
    shop->Select();
    shop->Break();
    EXPECT_EQ(cBuilding::GetSelected(), nullptr) << "breaking deselects first";
    EXPECT_TRUE(shop->broken);
    EXPECT_TRUE(Visible(shop, "parent/repair"));
    EXPECT_TRUE(shop->sign->properties.visible);
    EXPECT_EQ(shop->signPhase, cRepairableBuilding::kSignAppearing);
    // The sign's popup is one of the building's support hints.
    const std::vector<cHoverHint::sEntry>& support = shop->supportHints->GetEntries();
    ASSERT_EQ(support.size(), 1u);
    EXPECT_EQ(support[0].target, shop->sign->node->FindChild("repair"));
    EXPECT_EQ(support[0].popup, shop->repairPopup);

    // repair_mat is 2 and repair_wor is 1, so only the materials fall short. The refused click has
    // to leave the one material where it is, and the popup still shows the worker the repair
    // needs.
    Give(1, 1);
    Click(shop);
    EXPECT_EQ(shop->progress, nullptr) << "one material short: nothing starts";
    EXPECT_EQ(state->materials, 1);
    EXPECT_EQ(shop->repairPopup->materialsText->properties.GetProperty("font_id"), "31");
    EXPECT_EQ(shop->repairPopup->workersText->properties.GetProperty("text"), "1");

    state->materials = 2;
    Click(shop);
    EXPECT_EQ(state->materials, 0) << "taken at the click";
    EXPECT_EQ(cBuilding::GetSelected(), nullptr);
    ASSERT_NE(shop->progress, nullptr);
    EXPECT_EQ(shop->signPhase, cRepairableBuilding::kSignDisappearing);
    EXPECT_EQ(shop->jobSound, "upgrade_process");
    // The worker walks over from the work place and the bar starts: 5 s x 0.75.
    ASSERT_TRUE(UntilTheBarRuns(shop));
    EXPECT_EQ(shop->progressLeft, 3.75f);
    // The 15 frames use up exactly 3.75 s and bring the time left to 0, yet the job ends only on
    // the frame after that, the sixteenth.
    for (int i = 0; i < 15; ++i)
        Step(0.25f);
    EXPECT_TRUE(shop->broken) << "3.75 s is not over yet";
    Step(0.25f);
    EXPECT_FALSE(shop->broken);
    EXPECT_EQ(shop->protectionTimer, 0.0f);
    EXPECT_FALSE(Visible(shop, "parent/repair"));
    EXPECT_NE(std::find(game_fixtures::Marks().begin(), game_fixtures::Marks().end(), "OnRepairComplete"), game_fixtures::Marks().end());
    // The count of 2 tourists was kept up while the shop was broken, so a single frame brings back
    // 2 x 10 = 20.
    Step();
    EXPECT_EQ(panel->hud.incomePerCycle, 20) << "earning again";
    EXPECT_TRUE(Visible(shop, "income"));
}

// A breakdown lights the HUD's warning whether or not the building was earning (the income per cycle may
// not change at all), and the repair puts it out again, though the income only comes back.
TEST_F(EarningBuildingsTest, ABreakdownLightsTheWarningAndItsRepairPutsItOut) {
    cGameLevel* level = Begin();
    ASSERT_NE(level, nullptr);
    cIncomeBuilding* shop = MakeIncome(level);
    ASSERT_NE(shop, nullptr);
    ASSERT_TRUE(game_fixtures::RoadFromHomeTo(shop));
    cHotel* hotel = HotelInRange(shop, 0, 0);
    ASSERT_NE(hotel, nullptr);
    // With 0 guests the income is 0 before and after the breakdown, so a warning driven by a drop
    // in income would stay dark. With 2 guests it falls from 20 to 0. The same shop goes through
    // both rounds, which also shows that a repair leaves it ready to break again.
    for (const int32_t guests : {0, 2}) {
        SetGuests(hotel, guests);
        // The first frame counts the new guests and the second earns on them.
        Step();
        Step();
        ASSERT_EQ(panel->hud.incomePerCycle, 10 * guests);
        ASSERT_FALSE(panel->hud.warningShown);
        shop->Break();
        ASSERT_TRUE(shop->broken);
        Step();
        EXPECT_TRUE(panel->hud.warningShown) << "the only building, earning " << 10 * guests << ", broke";

        // The needs are handed out anew each round, because the repair of the round before took
        // its 2 materials.
        Give(2, 1);
        Click(shop);
        ASSERT_NE(shop->progress, nullptr) << "the repair started";
        // These 10 s have to cover the worker's walk as well as the repair itself.
        for (int i = 0; i < 40 && shop->broken; ++i)
            Step(0.25f);
        ASSERT_FALSE(shop->broken);
        Step();
        EXPECT_FALSE(panel->hud.warningShown) << "repaired, earning " << 10 * guests;
    }
}

// The needs are compared with all hired workers, not with the free ones, so a repair can be
// ordered while everyone is busy; it then waits for a worker with its bar standing still.
TEST_F(EarningBuildingsTest, TheRepairIsOfferedByTotalWorkersAndTheSignPlaysItsPhasesOnce) {
    cGameLevel* level = Begin();
    ASSERT_NE(level, nullptr);
    cIncomeBuilding* shop = MakeIncome(level);
    ASSERT_NE(shop, nullptr);
    // No frame has run yet, so CanBreak() would still say no. Break() itself does not ask, which
    // means whoever calls it has to check first.
    shop->Break();
    for (int i = 0; i < 4; ++i)
        Step();
    EXPECT_EQ(shop->signPhase, cRepairableBuilding::kSignHidden) << "clipless: each phase ends at once";
    EXPECT_FALSE(shop->sign->properties.visible);
    EXPECT_TRUE(shop->broken);
    Give(2, 1);
    // The one worker is busy with a job next door.
    ASSERT_TRUE(game_fixtures::RoadFromHomeTo(shop));
    cIncomeBuilding* nextDoor = MakeIncome(level);
    ASSERT_NE(nextDoor, nullptr);
    // A one-cell footprint touching the shop's corner, in the next column and the next row, gives
    // the second building a place of its own that a worker can be sent to.
    nextDoor->footprint = sCellRect{shop->footprint.x0 + 1, shop->footprint.y1, shop->footprint.x0 + 2,
                                    shop->footprint.y1 + 1};
    ASSERT_TRUE(panel->hud.DispatchWorkers(1, nextDoor));
    ASSERT_EQ(state->busyWorkers, 1);
    // One worker is hired and one is needed, so the click is accepted although none is free.
    Click(shop);
    ASSERT_NE(shop->progress, nullptr) << "all workers busy: it starts and waits";
    Step();
    EXPECT_FALSE(shop->progressRunning);
    // A sale called off is no repair.
    cIncomeBuilding* sold = MakeIncome(level);
    ASSERT_NE(sold, nullptr);
    // A broken building that is up for sale has a job running that is not a repair. Calling it off
    // must neither mend the building nor call OnRepairComplete.
    sold->Break();
    sold->StartSelling();
    sold->CancelJob();
    EXPECT_TRUE(sold->broken);
    EXPECT_EQ(std::count(game_fixtures::Marks().begin(), game_fixtures::Marks().end(), "OnRepairComplete"), 0);
    // The end of a job of a building that is not broken leaves the timer alone.
    shop->broken = false;
    // Any value other than 0.0 would do: a finished repair resets the timer to 0.0, so a 7.0 that
    // survives shows that no repair was taken to have ended.
    shop->protectionTimer = 7.0f;
    shop->OnJobComplete();
    EXPECT_EQ(shop->protectionTimer, 7.0f);
}

// The level comes in through the "upgrade" property and is clamped there, before it serves as an
// index into the ranges and costs: "5" becomes 3 and costs 900, "-1" and the lowest int become 0
// and cost 600. The signs are cumulative, so level 2 shows level_1 and level_2.
TEST_F(EarningBuildingsTest, TheUpgradeLevelIsHeldToZeroToThreeWhateverTheProperty) {
    cGameLevel* level = Begin();
    ASSERT_NE(level, nullptr);
    cIncomeBuilding* shop = MakeIncome(level);
    ASSERT_NE(shop, nullptr);
    const struct {
        const char* value;
        int32_t level;
        int32_t cost;
    } cases[] = {{"5", 3, 900}, {"-1", 0, 600}, {"2", 2, 700}, {"-2147483648", 0, 600}, {"0", 0, 600}};
    for (const auto& c : cases) {
        shop->properties.SetProperty("upgrade", c.value);
        EXPECT_EQ(shop->level, c.level) << c.value;
        EXPECT_EQ(shop->GetCost(), c.cost) << c.value;
        for (int32_t k = 1; k <= 3; ++k)
            EXPECT_EQ(Visible(shop, ("info/level_" + std::to_string(k)).c_str()), c.level >= k) << c.value;
        shop->touristsInRange = 0;
        Step(); // the range of any level is a valid one
    }
    shop->SetLevel(2);
    // Materials add up over the levels, 6 to build, 3 for level 1 and 5 for level 2, making 14,
    // whereas GetCost() takes the figure of the current level alone.
    EXPECT_EQ(shop->GetMaterials(), 6 + 3 + 5);
    EXPECT_TRUE(shop->MatchesCondition("upgrade", 2));
    EXPECT_FALSE(shop->MatchesCondition("upgrade", 3));
    // A condition the building does not know counts as met, whatever its number, so it does not
    // hold anything up.
    EXPECT_TRUE(shop->MatchesCondition("other", 99));
}

// Each refused case fails one check while the other needs are met, mostly with 99 to spare, so the
// case's name tells which check stopped it. The last one needs worker_3, which is 4, and has 3.
TEST_F(EarningBuildingsTest, AnUpgradeStartsOnlyWhenItIsAllowedAndAffordable) {
    cGameLevel* level = Begin();
    ASSERT_NE(level, nullptr);
    std::map<std::string, int32_t>& ceilings = cBuildingManager::Instance()->ceilings;
    const struct {
        const char* what;
        int32_t level, ceiling, materials, workers;
        bool broken, starts;
    } cases[] = {
        {"affordable", 0, 3, 3, 2, false, true},
        {"at level 3", 3, 3, 99, 99, false, false},
        {"at the ceiling", 1, 1, 99, 99, false, false},
        {"no ceiling", 0, -1, 99, 99, false, false},
        {"broken", 0, 3, 99, 99, true, false},
        {"a material short", 0, 3, 2, 2, false, false},
        {"a worker short", 0, 3, 3, 1, false, false},
        {"level 2 needs worker_3", 2, 3, 99, 3, false, false},
    };
    for (const auto& c : cases) {
        // Every case gets a shop of its own, since one that has started stays in its upgrade.
        cIncomeBuilding* shop = MakeIncome(level);
        ASSERT_NE(shop, nullptr);
        shop->SetLevel(c.level);
        ceilings["income_button_0"] = c.ceiling;
        // A type with no entry in the ceilings may not be upgraded at all. The -1 in the table
        // stands for that missing entry and is taken out again, so it is never used as a ceiling.
        if (c.ceiling < 0)
            ceilings.erase("income_button_0");
        shop->broken = c.broken;
        Give(c.materials, c.workers);
        EXPECT_EQ(shop->StartUpgrade(), c.starts) << c.what;
        EXPECT_EQ(shop->upgrading, c.starts) << c.what;
        // The affordable case has exactly the 3 materials it needs and ends with 0; a refused
        // start must take nothing.
        EXPECT_EQ(state->materials, c.starts ? 0 : c.materials) << c.what;
        if (c.starts) {
            EXPECT_FALSE(shop->StartUpgrade()) << "one upgrade at a time";
        }
    }
}

// The needs are taken at the start, but the level, its sign and its sale price change only when
// the job ends. A breakdown in the middle does not call the upgrade off: the one job's end clears
// both, the repair first, and the order of the marks pins this down.
TEST_F(EarningBuildingsTest, AnUpgradeTakesItsLevelsNeedsAndShowsTheNewLevelWhenItsJobEnds) {
    cGameLevel* level = Begin();
    ASSERT_NE(level, nullptr);
    level->upgradeFactor = 0.5f;
    cBuildingManager::Instance()->ceilings["income_button_0"] = 3;
    cIncomeBuilding* shop = MakeIncome(level);
    ASSERT_NE(shop, nullptr);
    ASSERT_TRUE(game_fixtures::RoadFromHomeTo(shop));
    Give(3, 2);
    ASSERT_TRUE(shop->StartUpgrade());
    EXPECT_EQ(shop->workersNeeded, 2);
    ASSERT_TRUE(UntilTheBarRuns(shop));
    EXPECT_EQ(shop->progressLeft, 2.0f) << "build time 4 s x 0.5";
    // Broken while upgrading: the job's end completes the repair, then the upgrade.
    shop->Break();
    // The 2 s are used up after 8 frames, and the job ends on the ninth.
    for (int i = 0; i < 9; ++i)
        Step(0.25f);
    EXPECT_FALSE(shop->broken);
    EXPECT_FALSE(shop->upgrading);
    EXPECT_EQ(shop->level, 1);
    EXPECT_TRUE(Visible(shop, "info/level_1"));
    EXPECT_FALSE(Visible(shop, "info/level_2"));
    EXPECT_EQ(shop->GetCost(), 400) << "the sale pays upgrade_cost_1";
    EXPECT_EQ(game_fixtures::Marks(), (std::vector<std::string>{"OnRepairComplete", "OnUpgradeComplete"}));
}

// The page tells two refusals apart: an upgrade whose needs are short stays visible but disabled,
// and one that has reached the ceiling is hidden.
TEST_F(EarningBuildingsTest, TheActionPageOffersTheUpgradeByLevelCeilingAndNeeds) {
    cGameLevel* level = Begin();
    ASSERT_NE(level, nullptr);
    cBuildingManager::Instance()->ceilings["income_button_0"] = 2;
    // The buttons of the panel's action page, as the player sees them.
    cGameObject* page = panel->GetPage(cBuildingButtons::kActionPage);
    ASSERT_NE(page, nullptr);
    // The buttons are looked up in the panel's own page, so firing their events tests the real
    // binding to the selected building.
    auto button = [&](const char* name) { return page->node->FindChildByPath(std::string("building/") + name); };
    cGameObject* upgrade = button("upgrade");
    ASSERT_TRUE(upgrade && button("sell") && button("remove"));
    cIncomeBuilding* shop = MakeIncome(level);
    ASSERT_NE(shop, nullptr);
    // Materials are enough and workers are one short, so the disabled button can only be due to
    // the workers.
    Give(3, 1);
    level->demolishAllowed = false;
    shop->Select();
    shop->RefreshActions();
    EXPECT_TRUE(upgrade->properties.visible);
    EXPECT_FALSE(upgrade->properties.enabled) << "worker_1 is 2";
    EXPECT_TRUE(button("sell")->properties.visible) << "offered while demolishing is not allowed";
    Give(3, 2);
    Click(shop);
    Step();
    EXPECT_TRUE(upgrade->properties.enabled) << "refreshed every frame while selected";
    upgrade->FireEvent("on_click");
    EXPECT_TRUE(shop->upgrading) << "the bound button starts the upgrade";
    // The flag is cleared by hand instead of playing the job to its end, so that the page can be
    // shown again for an idle shop, now at level 2 with a ceiling of 2.
    shop->upgrading = false;
    shop->SetLevel(2);
    level->demolishAllowed = true;
    shop->Select(); // the upgrade's start let go of the selection
    shop->RefreshActions();
    EXPECT_FALSE(upgrade->properties.visible) << "at the ceiling";
    EXPECT_FALSE(button("remove")->properties.visible);
}

// Buy() only checks that the money covers the price and marks the plot as bought; the money is
// taken when the purchase ends in a later frame, and the plot is then marked for deletion. The
// price is covered at 300 and not at 299, so exact money is enough.
TEST_F(EarningBuildingsTest, AGroundPlotIsChargedWhenItsPurchaseEnds) {
    cGameLevel* level = Begin();
    ASSERT_NE(level, nullptr);
    auto* plot = dynamic_cast<cGroundPlot*>(cBuildingManager::Instance()->CreateBuilding(level, "ground_1"));
    ASSERT_NE(plot, nullptr);
    EXPECT_FALSE(plot->owned);
    EXPECT_TRUE(plot->offerExpired);
    EXPECT_FALSE(Visible(plot, "parent/sfx"));
    plot->offerPrice = 300;
    state->money = 299;
    EXPECT_FALSE(plot->Buy()) << "the money does not cover it";
    state->money = 300;
    plot->motions->PlayMotion("buy");
    EXPECT_TRUE(plot->Buy());
    EXPECT_FALSE(plot->Buy()) << "bought once";
    EXPECT_EQ(state->money, 300) << "nothing is charged at the click";
    Step();
    EXPECT_EQ(state->money, 0);
    EXPECT_TRUE(plot->deletePending);
    // The next frame must not charge again for the plot that is on its way out.
    Step();
    EXPECT_EQ(state->money, 0) << "charged once";
}

// Two plots on offer for 300 each, both clicked with 500: each is affordable at its click, but the first
// purchase to end takes the money the second one counted on.
TEST_F(EarningBuildingsTest, APlotWhoseMoneyWentBeforeItsPurchaseEndsStaysOnOfferUnbought) {
    // Money is checked twice, at the click and again when the purchase ends. Here both clicks pass
    // with 500, then the first plot takes 300, and the 200 left fails the second check of the
    // other plot, which goes back on offer.
    cGameLevel* level = Begin();
    ASSERT_NE(level, nullptr);
    cGroundPlot* plots[2] = {};
    for (cGroundPlot*& plot : plots) {
        plot = dynamic_cast<cGroundPlot*>(cBuildingManager::Instance()->CreateBuilding(level, "ground_1"));
        ASSERT_NE(plot, nullptr);
        // Equal limits leave 300 as the only possible price.
        plot->minCost = plot->maxCost = 300;
        plot->PutForSale(60.0f);
    }
    const auto buyOf = [](cGroundPlot* plot) {
        return plot->node->FindChildByPath("parent/sales/buy");
    };
    const auto shown = [](cGroundPlot* plot, const char* path) {
        cGameObject* child = plot->node->FindChildByPath(path);
        return child && child->properties.visible;
    };
    state->money = 500;
    // The buy buttons are enabled from the player's money during a frame, so one has to run after
    // the money is set and before the clicks.
    Step();
    for (cGroundPlot* plot : plots) {
        ASSERT_NE(buyOf(plot), nullptr);
        ASSERT_TRUE(buyOf(plot)->properties.enabled) << "500 covers 300";
        buyOf(plot)->FireEvent("on_click");
        EXPECT_TRUE(plot->bought);
        EXPECT_FALSE(shown(plot, "cost"));
    }
    EXPECT_EQ(state->money, 500) << "nothing is charged at the clicks";

    // Both purchases end within this single frame, in the order the plots were made, and the
    // refusal leaves a line in the log.
    const std::string log = Logged([&] { Step(); });
    EXPECT_EQ(state->money, 200) << "the first plot is paid, the second is not: nothing went below 0";
    EXPECT_TRUE(plots[0]->deletePending);
    cGroundPlot* refused = plots[1];
    EXPECT_FALSE(refused->bought);
    EXPECT_FALSE(refused->deletePending) << "the plot stays on the island";
    EXPECT_NE(log.find("no longer covered"), std::string::npos) << log;
    // The player sees the offer again, its price beside a buy button the money no longer enables.
    Step();
    EXPECT_TRUE(shown(refused, "parent/sales"));
    EXPECT_TRUE(shown(refused, "cost"));
    EXPECT_EQ(refused->node->FindChild("cost")->properties.GetProperty("text"), "300");
    EXPECT_FALSE(buyOf(refused)->properties.enabled);
    // The event is fired on a disabled button, past the check a real click would meet, so it is
    // the plot itself that has to refuse.
    buyOf(refused)->FireEvent("on_click");
    EXPECT_FALSE(refused->bought) << "200 does not cover 300 at the click either";

    // Once the money is there again the plot is bought, and charged once.
    ChangeMoney(100);
    Step();
    ASSERT_TRUE(buyOf(refused)->properties.enabled);
    buyOf(refused)->FireEvent("on_click");
    // The handle is taken while the plot still exists: the first of the next two frames charges
    // for it and the second deletes it, after which the pointer must not be used and only the
    // handle can be asked for.
    const int32_t handle = GetObjectHandle(refused);
    Step();
    Step();
    EXPECT_EQ(state->money, 0);
    EXPECT_EQ(FindObjectByHandle(handle), nullptr) << "bought, the plot is gone";
}

// The sign's scene without its hover target.
class EarningBuildingsBareTest : public EarningBuildingsTest {
protected:
    std::string SignScene() const override { return "<object name=\"spanner\"/>"; }
};

// Everything a shop does with its children is run on one that has none. The missing ranges are
// reported together in one line when it is made, and later level changes, the click, the breakdown
// and the frames have to pass over the gaps.
TEST_F(EarningBuildingsBareTest, MissingChildrenAreSkippedWithOneLogLine) {
    cGameLevel* level = Begin();
    ASSERT_NE(level, nullptr);
    cIncomeBuilding* bare = nullptr;
    std::string log = Logged([&] { bare = MakeIncome(level, "income_button_1"); });
    ASSERT_NE(bare, nullptr);
    EXPECT_NE(log.find("lacks range_0 range_1 range_2 range_3"), std::string::npos) << log;
    EXPECT_NE(log.find("no child \"repair\""), std::string::npos) << log;
    // A full hotel stands where a range would be.
    auto* hotel = dynamic_cast<cHotel*>(cBuildingManager::Instance()->CreateBuilding(level, "hotel_button_0"));
    ASSERT_NE(hotel, nullptr);
    hotel->owned = true;
    // Five guests would bring 500000 at this shop's income, so a missing range taken as reaching
    // everywhere could not go unnoticed.
    SetGuests(hotel, 5);
    log = Logged([&] {
        bare->SetLevel(2);
        bare->SetLevel(3);
        bare->ShowOwnedActions();
        bare->Break();
        Step();
        Step();
    });
    EXPECT_EQ(bare->touristsInRange, 0) << "no range, nobody in it";
    EXPECT_EQ(panel->hud.incomePerCycle, 0);
    EXPECT_EQ(log.find("lacks"), std::string::npos) << "no info object: nothing to log per level";
}

// World matrices are brought up to date by the frame, and each move here comes after it, so the
// test passes only if OverlapsArea works out the positions from the local matrices of the whole
// chain: level, shop, range and box.
TEST_F(EarningBuildingsTest, RangesAndHotelsMovedSinceTheScenesPassAreTestedWhereTheyAreNow) {
    cGameLevel* level = Begin();
    ASSERT_NE(level, nullptr);
    cIncomeBuilding* shop = MakeIncome(level);
    ASSERT_NE(shop, nullptr);
    cGameObject* box = new cGameObject("box", shop->ranges[0]);
    // The box reaches 60 from its centre and the hotel 40, so the two overlap while their centres
    // are less than 100 apart on both axes.
    box->transform.localBounds = cBoundingBox(cVector3d(-60, -60, 0), cVector3d(60, 60, 0));
    cMapObject hotel("hotel", level);
    hotel.groundBox = cBoundingBox(cVector3d(-40, -40, 0), cVector3d(40, 40, 0));
    const auto at = [](float x, float y) { return cMatrix().Translation(cVector3d(x, y, 0.0f)); };
    // The moves build on each other. With the shop at x 500, the hotel at (560, 90) is 60 and 90
    // away and overlaps. Moving the level shifts both alike. The range's 300 then puts the box 210
    // from the hotel in y, and the box's own -290 brings that down to 80.
    const struct {
        const char* what;
        cGameObject* moved;
        float x, y;
        bool overlaps;
    } moves[] = {
        {"both at the origin", &hotel, 0, 0, true},
        {"the building moved away", shop, 500, 0, false},
        {"the hotel followed it", &hotel, 560, 90, true},
        {"the level moved both", level, -300, 40, true},
        {"the range moved off", shop->ranges[0], 0, 300, false},
        {"the box moved back", box, 0, -290, true},
    };
    for (const auto& m : moves) {
        Step(); // the scene's pass: every world matrix current
        m.moved->transform.SetLocal(at(m.x, m.y));
        EXPECT_EQ(hotel.OverlapsArea(shop->ranges[0]), m.overlaps) << m.what;
    }
}

// Only a current income of exactly 0 against a full income other than 0 is written as a pair, so
// -5 of 10 stays "-5". The upgrade signs fill from the last one: level 1 shows upgrade_3, level 2
// adds upgrade_2, and level 3 shows them all.
TEST(IncomeFigures, CurrentOrZeroAgainstTheFullIncomeAndTheLevelSigns) {
    const struct {
        int32_t current, full;
        const char* text;
    } figures[] = {{70, 70, "70"}, {0, 70, "0/70"}, {0, 0, "0"}, {-5, 10, "-5"}};
    for (const auto& f : figures)
        EXPECT_EQ(IncomeFigureText(f.current, f.full), f.text);
    cGameObject one("upgrade_1", nullptr), two("upgrade_2", nullptr), three("upgrade_3", nullptr);
    cGameObject* const signs[3] = {&one, &two, &three};
    const struct {
        int32_t level;
        bool first, second, third;
    } levels[] = {{0, false, false, false}, {1, false, false, true}, {2, false, true, true}, {3, true, true, true}};
    for (const auto& l : levels) {
        ShowLevelSigns(signs, l.level);
        EXPECT_EQ(one.properties.visible, l.first) << l.level;
        EXPECT_EQ(two.properties.visible, l.second) << l.level;
        EXPECT_EQ(three.properties.visible, l.third) << l.level;
    }
}

// The buildings the player places on the island's cells, where the script finds them.
class EarningBuildingsOnGridTest : public EarningBuildingsTest {};

// The script's "break_building" breaks a repairable shop down once (a second call leaves it as it is) and
// leaves a building of no repairable kind working.
TEST_F(EarningBuildingsOnGridTest, TheScriptBreaksARepairableBuildingOnceAndLeavesOtherKindsAlone) {
    cGameLevel* level = Begin();
    ASSERT_NE(level, nullptr);
    // With true as the last argument the building stands finished and working at once; the next
    // test passes false to have it constructed.
    auto* shop = dynamic_cast<cIncomeBuilding*>(level->grid.OnBuild(9, "income_button_0", true));
    auto* farm = dynamic_cast<cBuilding*>(level->grid.OnBuild(12, "farm", true));
    ASSERT_TRUE(shop && farm);
    cScriptInterface* lua = Lua();
    const std::string breakShop = "break_building(" + std::to_string(GetObjectHandle(shop)) + ")";
    ASSERT_TRUE(Run(lua, breakShop));
    EXPECT_TRUE(shop->broken);
    EXPECT_EQ(shop->signPhase, cRepairableBuilding::kSignAppearing);
    // The phase is set to another one by hand, so that a second breakdown starting the sign again
    // would show as kSignAppearing.
    shop->signPhase = cRepairableBuilding::kSignWorking;
    ASSERT_TRUE(Run(lua, breakShop));
    EXPECT_EQ(shop->signPhase, cRepairableBuilding::kSignWorking) << "broken already: the sign is not shown again";

    const std::string logged =
        Logged([&] { Run(lua, "break_building(" + std::to_string(GetObjectHandle(farm)) + ")"); });
    // The refusal is logged with the name of the building's type, so a mistake in a level script
    // can be traced.
    EXPECT_NE(logged.find("farm"), std::string::npos) << logged;
    EXPECT_FALSE(farm->IsBroken());
}

// A shop the script breaks as its construction ends stays broken: the end of the building job is no repair.
TEST_F(EarningBuildingsOnGridTest, AShopTheScriptBreaksAsItsConstructionEndsStaysBroken) {
    // Replaces the script written by SetUp, and must do so before Begin(). OnBuildComplete breaks
    // the shop from inside the handling of the job's end, so whatever runs after the callback
    // already finds it broken and must not take the finished job for a repair.
    Write("isle.lua", "function Initialize() end\n"
                      "function OnBuildComplete(b) break_building(b) mark('OnBuildComplete') end\n"
                      "function OnRepairComplete(b) mark('OnRepairComplete') end\n");
    cGameLevel* level = Begin();
    ASSERT_NE(level, nullptr);
    panel->frozen = false;
    // The construction needs 6 materials and 1 worker. The 14 left over would pay for a repair, so
    // the shop does not stay broken merely for want of materials.
    Give(20, 1);
    auto* shop = dynamic_cast<cIncomeBuilding*>(level->grid.OnBuild(9, "income_button_0", false));
    ASSERT_NE(shop, nullptr);
    ASSERT_TRUE(game_fixtures::RoadFromHomeTo(shop));
    for (int i = 0; i < 40 && shop->state != cBuilding::kWorking; ++i)
        Step(0.25f);
    ASSERT_EQ(shop->state, cBuilding::kWorking);
    ASSERT_EQ(std::count(game_fixtures::Marks().begin(), game_fixtures::Marks().end(), "OnBuildComplete"), 1);
    // Three signs have to agree: the flag is set, the repair child is visible, and
    // OnRepairComplete has left no mark.
    EXPECT_TRUE(shop->broken) << "mended for free by the end of its construction";
    EXPECT_TRUE(Visible(shop, "parent/repair"));
    EXPECT_EQ(std::count(game_fixtures::Marks().begin(), game_fixtures::Marks().end(), "OnRepairComplete"), 0);
}

} // namespace
