// Placing on the island from the game panel: footprints centred on the cursor cell with the preview following,
// clicks that place, paint roads and ask for demolitions, the gate that swallows clicks before the start, the
// build page's buttons by what the level offers, the placement modes with their events, cursors and pushed
// buttons, and the building action page for a building on sale or with a job to cancel.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/building_manager.h"
#include "game/game_level.h"
#include "game/game_object_types.h"
#include "game/map_object.h"
#include "game/scripted_building.h"
#include "game/upgradable_building.h"
#include "source/scene/cursor_manager.h"
#include "source/scene/game_object_manager.h"
#include "source/scene/object_handles.h"
#include "source/windows/building_page.h"
#include "source/windows/game_panel.h"
#include "source/windows/hint_popup.h"
#include "source/windows/in_game_options.h"
#include "tests/game/level_fixtures.h"
#include "tests/source/directx/model_fixtures.h"
#include "tests/support/recording_visual.h"
#include "tests/support/scripted_input.h"

namespace {

const char kLevelInputIsleScript[] = R"(
function OnLoading() end
function Initialize() end
function OnBuild(handle) mark('OnBuild') end
function can_dive(b) return true end
function dive(b) mark('dive') end
)";

// Page 0 offers three buildings; pages 1 to 5 are plain; page 6 holds the action groups.
const char kInterface[] =
    "<building_page name=\"page_0\">"
    "<button name=\"hut\"><object name=\"push\"/><object name=\"lock\"/></button>"
    "<button name=\"tower\"><object name=\"push\"/><object name=\"lock\"/></button>"
    "<button name=\"pier\"><object name=\"push\"/><object name=\"lock\"/></button>"
    "<object name=\"label\" ignore=\"true\"/>"
    "</building_page>"
    "<building_page name=\"page_1\"><button name=\"pier\"/></building_page>"
    "<object name=\"page_2\"/><object name=\"page_3\"/><object name=\"page_4\"/><object name=\"page_5\"/>"
    "<object name=\"page_6\">"
    "<object name=\"buy\"><button name=\"buy\"/></object>"
    "<object name=\"building\"><button name=\"upgrade\"/><button name=\"sell\"/><button name=\"remove\"/>"
    "<button name=\"cancel_sell\"/><button name=\"cancel_demolish\"/></object>"
    "<object name=\"special\"><button name=\"dive\"/></object>"
    "<object name=\"hotel_info\"/>"
    "</object>"
    "<button name=\"button_0\"/><button name=\"button_1\"/><object name=\"back_0\"/><object name=\"back_1\"/>"
    "<button name=\"remove\"/><button name=\"road\"/>";

// Buildings whose demolition question is only recorded.
std::vector<std::string> g_asked;

class cAskedBuilding : public cBuilding {
public:
    using cBuilding::cBuilding;
    bool CanDemolish() const override {
        g_asked.push_back(name);
        return false;
    }
};

cMapObject* MakeAsked(const std::string& type, cGameObject* level) {
    return new cAskedBuilding(type, level);
}

class LevelInputTest : public game_fixtures::cLevelTest {
protected:
    void SetUp() override {
        cLevelTest::SetUp();
        if (HasFatalFailure())
            return;
        RegisterGameObjectTypes(manager->factory);
        g_asked.clear();
        cursors = cCursorManager::Create();
        // 10 x 8 cells of 50 units.
        resources.AddModel("field", model_fixtures::FieldModel(250.0f, 200.0f));
        content.DeclareScene("isle", "<geometry name=\"field\" model=\"field\" width=\"10\" height=\"8\"/>");
        content.DeclareScene("interface", kInterface);
        content.DeclareScene("tip", "<object name=\"icon\"/>");
        content.DeclareScene("buildings", "<geometry name=\"hut\"><object name=\"lux\"/></geometry>"
                                          "<geometry name=\"tower\"/><geometry name=\"hq\"/>");
        content.AddXml("building_config",
                       "<building_config>"
                       "<building name=\"hut\" size=\"2, 2\" pad_type=\"land\" materials=\"5\" worker=\"2\"/>"
                       "<building name=\"tower\" size=\"3, 3\" pad_type=\"land\"/>"
                       "<building name=\"pier\" size=\"1, 1\" pad_type=\"land\"/>"
                       "<building name=\"hq\" size=\"1, 1\" pad_type=\"land\"/>"
                       "</building_config>");
        Write("isle.lua", kLevelInputIsleScript);
    }
    void TearDown() override {
        input.reset();
        cLevelTest::TearDown();
        resources.Clear();
    }

    // The level running with its panel, every type but "pier" offered, enough to build anything, the game
    // started, the events of the placement counted and scripted input ready.
    cGameLevel* Ready() {
        cGameLevel* level = Begin();
        input.reset(new test::cScriptedInput());
        if (!level || !input->ok)
            return nullptr;
        cBuildingManager* catalogue = cBuildingManager::Instance();
        catalogue->factory.Register("hut", &MakeAsked);
        catalogue->factory.Register("hq", &MakeAsked);
        for (const char* type : {"hut", "tower", "hq"})
            catalogue->MakeTypeAvailable(type);
        state->materials = 100;
        state->workers = 10;
        state->money = 1000;
        level->started = true;
        events.level = level;
        panel->SetEventHandler("on_build", MemberDelegate(&events, &sEvents::OnBuild));
        panel->SetEventHandler("on_cancel_build", MemberDelegate(&events, &sEvents::OnCancel));
        panel->SelectPage(0);
        return level;
    }
    // The scene's pick ray straight down onto the cell's centre.
    void Aim(const cGameLevel* level, int32_t column, int32_t row) {
        AimAt(level->grid.GetCellPosition(column, row).x, level->grid.GetCellPosition(column, row).y);
    }
    void AimAt(float x, float y) {
        manager->pickRayOrigin[0] = x;
        manager->pickRayOrigin[1] = y;
        manager->pickRayOrigin[2] = -1000.0f;
        manager->pickRayDirection[0] = 0.0f;
        manager->pickRayDirection[1] = 0.0f;
        manager->pickRayDirection[2] = 1.0f;
    }
    // One pass of the level's input as the scene walk makes it.
    bool Input(cGameLevel* level) {
        level->PreInput();
        return level->HandleInput();
    }
    cGameObject* Button(const std::string& path) { return panel->node->FindChildByPath(path); }
    void Choose(const std::string& type) { Button("page_0/" + type)->FireEvent("on_click"); }
    static bool Visible(const cGameObject* object) { return object && object->properties.visible; }
    // A toggled mode was left, once, and the normal cursor is back.
    void ExpectLeftOnce() {
        EXPECT_EQ(panel->placement.mode, cPlacementControl::kNone);
        EXPECT_EQ(events.cancel, 1);
        EXPECT_EQ(cursors->GetCurrentName(), "cursor");
    }

    struct sEvents {
        void OnBuild(cGameObject*) {
            ++build;
            level->OnBuildMode(nullptr);
        }
        void OnCancel(cGameObject*) {
            ++cancel;
            level->OnCancelBuildMode(nullptr);
        }
        cGameLevel* level = nullptr;
        int build = 0;
        int cancel = 0;
    } events;
    cCursorManager* cursors = nullptr;
    std::unique_ptr<test::cScriptedInput> input;
    model_fixtures::cTestResources resources;
};

TEST_F(LevelInputTest, TheFootprintCentresOnTheCursorCellAndThePreviewFollowsIt) {
    cGameLevel* level = Ready();
    ASSERT_NE(level, nullptr);
    ASSERT_EQ(level->grid.cells.size(), 80u);
    struct sCase {
        const char* type;
        int32_t column, row;
        sCellRect covered;
        bool valid;
    } cases[] = {
        {"hut", 5, 5, {4, 4, 6, 6}, true},
        {"tower", 5, 5, {4, 4, 7, 7}, true},
        // The far corner: a 2 x 2 still fits, a 3 x 3 reaches over the edge.
        {"hut", 9, 7, {8, 6, 10, 8}, true},
        {"tower", 9, 7, {8, 6, 11, 9}, false},
        {"hut", 0, 0, {-1, -1, 1, 1}, false},
    };
    for (const sCase& c : cases) {
        Choose(c.type);
        Aim(level, c.column, c.row);
        level->PreInput();
        const std::string what = std::string(c.type) + " at " + std::to_string(c.column) + "," +
                                 std::to_string(c.row);
        EXPECT_EQ(level->placementValid, c.valid) << what;
        EXPECT_EQ(level->placementCell, c.covered.y0 * 10 + c.covered.x0) << what;
        cGameObject* preview = panel->placement.preview;
        ASSERT_NE(preview, nullptr) << what;
        EXPECT_TRUE(preview->properties.visible) << what;
        EXPECT_FLOAT_EQ(preview->transform.colour.a, 0.5f) << what;
        const cVector3d centre = level->grid.GetRectBox(c.covered).GetCenter();
        cGameObject::UpdateTransformsFrom(panel);
        const cVector3d at = preview->transform.world.GetTranslation();
        EXPECT_FLOAT_EQ(at.x, centre.x) << what;
        EXPECT_FLOAT_EQ(at.y, centre.y) << what;
        EXPECT_FLOAT_EQ(at.z, -1200.0f) << what;
        if (c.valid) {
            EXPECT_EQ(level->grid.GetCell(c.column + c.row * 10)->preview, sCell::kFits) << what;
        }
    }
    // Off the grid, and exactly on its far edge: no cell, the preview waits out of sight.
    for (float x : {level->grid.GetGridBox().max.x, level->grid.GetGridBox().max.x + 300.0f}) {
        AimAt(x, 0.0f);
        level->PreInput();
        EXPECT_FALSE(level->placementValid) << x;
        cGameObject::UpdateTransformsFrom(panel);
        const cVector3d at = panel->placement.preview->transform.world.GetTranslation();
        EXPECT_FLOAT_EQ(at.x, -1000.0f);
        EXPECT_FLOAT_EQ(at.y, -1000.0f);
    }
}

TEST_F(LevelInputTest, AClickPlacesTheChosenBuildingOnceAndEndsThePlacement) {
    cGameLevel* level = Ready();
    ASSERT_NE(level, nullptr);
    panel->frozen = true;
    Choose("hut");
    EXPECT_EQ(events.build, 1);
    EXPECT_EQ(panel->placement.mode, cPlacementControl::kBuild);
    EXPECT_TRUE(Visible(Button("page_0/hut/push")));
    EXPECT_FALSE(Button("page_0")->properties.enabled) << "a page with a pushed button takes no clicks";
    EXPECT_TRUE(level->grid.IsOverlayVisible());

    Aim(level, 5, 5);
    input->Button(0, true);
    EXPECT_FALSE(Input(level));
    ASSERT_EQ(level->grid.GetObjects().size(), 1u);
    const cMapObject* hut = level->grid.GetObjects()[0];
    EXPECT_EQ(hut->name, "hut");
    EXPECT_EQ(hut->footprint, (sCellRect{4, 4, 6, 6}));
    EXPECT_EQ(game_fixtures::Marks(), std::vector<std::string>{"OnBuild"});
    EXPECT_EQ(panel->placement.mode, cPlacementControl::kNone);
    EXPECT_EQ(events.cancel, 1);
    EXPECT_FALSE(panel->frozen) << "placing lets game time run";
    EXPECT_FALSE(level->grid.IsOverlayVisible());
    EXPECT_EQ(panel->placement.preview, nullptr);
    EXPECT_FALSE(Visible(panel->placement.FindTemplate("hut")));
    EXPECT_FALSE(Visible(Button("page_0/hut/push")));
    EXPECT_TRUE(Button("page_0")->properties.enabled);
    EXPECT_EQ(cursors->GetCurrentName(), "cursor");

    // Held on: no second building. Pressed again over the hut: the cells are taken, nothing happens and
    // the mode stays.
    input->Step();
    Input(level);
    Choose("hut");
    Aim(level, 5, 4);
    input->Button(0, false);
    input->Button(0, true);
    Input(level);
    EXPECT_EQ(level->grid.GetObjects().size(), 1u);
    EXPECT_EQ(panel->placement.mode, cPlacementControl::kBuild);
    EXPECT_EQ(events.cancel, 1);
    input->Button(0, false);
}

// The hut's button was pressed while the materials covered it; they went before the click on the island.
TEST_F(LevelInputTest, AClickAfterTheMaterialsWentPlacesNothingAndTheButtonGreys) {
    cGameLevel* level = Ready();
    ASSERT_NE(level, nullptr);
    state->materials = 5;
    panel->SelectPage(0);
    ASSERT_TRUE(Button("page_0/hut")->properties.enabled);
    Choose("hut");
    ASSERT_EQ(panel->placement.mode, cPlacementControl::kBuild);
    ChangeResource(eResource::Materials, -1);
    Aim(level, 5, 5);
    input->Button(0, true);
    const std::string log = Logged([&] { Input(level); });
    EXPECT_TRUE(level->grid.GetObjects().empty()) << "nothing is placed";
    EXPECT_EQ(state->materials, 4) << "and nothing taken";
    EXPECT_NE(log.find("no longer covered"), std::string::npos) << log;
    EXPECT_EQ(panel->placement.mode, cPlacementControl::kNone);
    Step();
    EXPECT_FALSE(Button("page_0/hut")->properties.enabled) << "greyed as the materials now say";
    input->Button(0, false);

    // With the materials back the same choice places the hut and takes them once.
    ChangeResource(eResource::Materials, 1);
    Step();
    ASSERT_TRUE(Button("page_0/hut")->properties.enabled);
    Choose("hut");
    input->Step();
    input->Button(0, true);
    Input(level);
    EXPECT_EQ(level->grid.GetObjects().size(), 1u);
    EXPECT_EQ(state->materials, 0);
    input->Button(0, false);
}

TEST_F(LevelInputTest, ClicksAreSwallowedBeforeTheStartAndWhileTheStoryHoldsThePlayer) {
    cGameLevel* level = Ready();
    ASSERT_NE(level, nullptr);
    struct sCase {
        const char* what;
        bool started, control;
        bool blocked;
    } cases[] = {
        {"objects still falling in", false, true, true},
        {"control taken by the story", true, false, true},
        {"free", true, true, false},
    };
    input->Button(0, true);
    for (const sCase& c : cases) {
        level->started = c.started;
        cQuestManager::Instance()->controlAllowed = c.control;
        Choose("tower");
        Aim(level, 5, 5);
        EXPECT_EQ(Input(level), c.blocked) << c.what;
        EXPECT_EQ(level->grid.GetObjects().size(), c.blocked ? 0u : 1u) << c.what;
    }
    input->Button(0, false);
}

TEST_F(LevelInputTest, RoadsArePaintedOnFreeCellsWhileTheButtonIsHeld) {
    cGameLevel* level = Ready();
    ASSERT_NE(level, nullptr);
    level->grid.GetCell(2 * 10 + 3)->water = 1;
    panel->placement.SetMode(nullptr, cPlacementControl::kRoad);
    EXPECT_EQ(cursors->GetCurrentName(), "road");
    EXPECT_EQ(events.build, 1);
    Aim(level, 0, 2);
    input->Button(0, true);
    for (int32_t column = 0; column < 6; ++column) {
        Aim(level, column, 2);
        Input(level);
        input->Step();
    }
    input->Button(0, false);
    Aim(level, 7, 2);
    Input(level);
    for (int32_t column = 0; column < 8; ++column)
        EXPECT_EQ(level->grid.GetCell(2 * 10 + column)->occupant,
                  column < 6 && column != 3 ? sCell::kRoad : sCell::kFree)
            << column;
    EXPECT_EQ(panel->placement.mode, cPlacementControl::kRoad) << "the road mode lasts";
    // The overlay shows the new pieces' cells taken (its first picture) and the free ones free at once.
    EXPECT_EQ(level->grid.GetVertices()[(2 * 10 + 1) * 4].u, 0.0f);
    EXPECT_EQ(level->grid.GetVertices()[(2 * 10 + 7) * 4].u, 0.5f);
    // The second press of the road button leaves the mode.
    panel->placement.SetMode(nullptr, cPlacementControl::kRoad);
    ExpectLeftOnce();
}

TEST_F(LevelInputTest, DemolishModeAsksForTheClickedBuildingButNeverTheHq) {
    cGameLevel* level = Ready();
    ASSERT_NE(level, nullptr);
    ASSERT_NE(level->grid.OnBuild(0, "hq", true), nullptr);
    ASSERT_NE(level->grid.OnBuild(5 * 10 + 5, "hut", true), nullptr);
    Button("remove")->FireEvent("on_click");
    EXPECT_EQ(panel->placement.mode, cPlacementControl::kDemolish);
    EXPECT_EQ(cursors->GetCurrentName(), "demolish");
    EXPECT_EQ(events.build, 1);
    for (int32_t cell : {0, 5 * 10 + 5, 7 * 10 + 9}) {
        Aim(level, cell % 10, cell / 10);
        input->Button(0, true);
        Input(level);
        input->Button(0, false);
    }
    EXPECT_EQ(g_asked, std::vector<std::string>{"hut"});
    EXPECT_EQ(level->grid.GetObjects().size(), 2u);
    Button("remove")->FireEvent("on_click");
    ExpectLeftOnce();
}

TEST_F(LevelInputTest, AClickOnTheDrowningFigureRescuesAndPlacesNothing) {
    cGameLevel* level = Ready();
    ASSERT_NE(level, nullptr);
    ASSERT_NE(level->helicopter, nullptr);
    level->currentFigure = 0;
    cGameObject* figure = level->figures[0];
    ASSERT_NE(figure, nullptr);
    cGameObject* tourist = new cGameObject("tourist", figure);
    cGameObject* area = new cGameObject("click_area", tourist);
    new cGameObject("focus", tourist);
    sVisualLog drawn;
    auto* hit = new cRecordingVisual(area, &drawn);
    area->SetVisual(hit);
    Choose("hut");
    Aim(level, 5, 5);
    input->Button(0, true);
    // The press is the level's: a hit on a shown figure sends the helicopter and places nothing; a miss, a
    // hidden figure or a helicopter already out leave the press to the placement.
    struct sCase {
        const char* what;
        bool shown;
        bool hits;
        int32_t helicopterBefore;
        int32_t helicopterAfter;
        size_t placed;
    } cases[] = {
        {"a hit on the shown figure", true, true, 0, 1, 0u},
        {"beside the click area", true, false, 0, 0, 1u},
        {"a hidden figure", false, true, 0, 0, 1u},
        {"the helicopter already on its way", true, true, 1, 1, 1u},
    };
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.what);
        for (cMapObject* object : std::vector<cMapObject*>(level->grid.GetObjects()))
            level->grid.RemoveObject(object);
        if (panel->placement.mode != cPlacementControl::kBuild)
            Choose("hut");
        figure->SetVisible(c.shown);
        tourist->SetVisible(true);
        level->helicopter->SetVisible(false);
        level->helicopterState = c.helicopterBefore;
        hit->hit = c.hits;
        level->PreInput();
        ASSERT_TRUE(level->placementValid);
        EXPECT_FALSE(level->HandleInput());
        EXPECT_EQ(level->helicopterState, c.helicopterAfter);
        EXPECT_EQ(level->helicopter->properties.visible, c.helicopterAfter != c.helicopterBefore);
        EXPECT_EQ(level->grid.GetObjects().size(), c.placed);
    }
    input->Button(0, false);
}

TEST_F(LevelInputTest, F8CompletesTheGoalsOnlyInDebugMode) {
    cGameLevel* level = Ready();
    ASSERT_NE(level, nullptr);
    for (bool debug : {false, true}) {
        cProfileManager::Instance()->SetDebugMode(debug);
        panel->goals.forcedDone = false;
        input->Key(platform::kKeyF8, true);
        Input(level);
        EXPECT_EQ(panel->goals.forcedDone, debug);
        input->Key(platform::kKeyF8, false);
    }
    cProfileManager::Instance()->SetDebugMode(false);
}

TEST_F(LevelInputTest, ARightClickLeavesAnyModeOnceAndFreesThePage) {
    cGameLevel* level = Ready();
    ASSERT_NE(level, nullptr);
    for (int32_t mode : {1, 2, 3}) {
        events.cancel = 0;
        if (mode == 1)
            Choose("hut");
        else
            panel->placement.SetMode(nullptr, mode);
        input->Button(1, true);
        panel->HandleInput();
        input->Step();
        panel->HandleInput();
        input->Button(1, false);
        EXPECT_EQ(events.cancel, 1) << mode;
        EXPECT_EQ(panel->placement.mode, cPlacementControl::kNone) << mode;
        EXPECT_TRUE(Button("page_0")->properties.enabled) << mode;
        EXPECT_FALSE(Visible(Button("page_0/hut/push"))) << mode;
    }
    // With no mode a right click does nothing.
    input->Button(1, true);
    panel->HandleInput();
    input->Button(1, false);
    EXPECT_EQ(events.cancel, 1);
}

TEST_F(LevelInputTest, AModeWithoutATemplateIsRefusedAndShowingThePanelParksTheLeftovers) {
    cGameLevel* level = Ready();
    ASSERT_NE(level, nullptr);
    cGameObject stray("no_such_building", nullptr);
    for (cGameObject* button : {&stray, static_cast<cGameObject*>(nullptr)}) {
        const std::string log = Logged([&] { EXPECT_FALSE(panel->placement.SetMode(button, 1)); });
        EXPECT_NE(log.find("Nothing to place"), std::string::npos);
    }
    EXPECT_EQ(panel->placement.mode, cPlacementControl::kNone);
    EXPECT_EQ(panel->placement.preview, nullptr);
    EXPECT_EQ(events.build, 0);

    // One building chosen, then another: the first template goes back out of sight.
    Choose("hut");
    panel->placement.SetMode(Button("page_0/tower"), 1);
    EXPECT_FALSE(Visible(panel->placement.FindTemplate("hut")));
    Aim(level, 5, 5);
    level->PreInput();
    cGameObject* preview = panel->placement.preview;
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->name, "tower");
    // The panel shown again for the next level: nothing of the placement stays, without events.
    panel->Show();
    EXPECT_EQ(panel->placement.mode, cPlacementControl::kNone);
    EXPECT_EQ(panel->placement.preview, nullptr);
    EXPECT_FALSE(preview->properties.visible);
    cGameObject::UpdateTransformsFrom(panel);
    EXPECT_FLOAT_EQ(preview->transform.world.GetTranslation().x, -1000.0f);
    EXPECT_EQ(cursors->GetCurrentName(), "cursor");
    EXPECT_EQ(events.cancel, 0);
    EXPECT_TRUE(Button("page_0")->properties.enabled);
    EXPECT_FALSE(Visible(Button("page_0/tower/push")));
}

TEST_F(LevelInputTest, TheBuildPageShowsDisablesOrLocksItsButtonsByAvailability) {
    cGameLevel* level = Ready();
    ASSERT_NE(level, nullptr);
    struct sCase {
        const char* what;
        int32_t materials, workers;
        int32_t hut, pier;
    } cases[] = {
        {"enough", 5, 2, 0, 2},
        {"materials short", 4, 2, 1, 2},
        {"workers short", 5, 1, 1, 2},
    };
    for (const sCase& c : cases) {
        state->materials = c.materials;
        state->workers = c.workers;
        EXPECT_EQ(panel->CheckBuildAvailability(Button("page_0/hut")), c.hut) << c.what;
        EXPECT_EQ(panel->CheckBuildAvailability(Button("page_0/pier")), c.pier) << c.what;
        panel->SelectPage(0);
        EXPECT_TRUE(Visible(Button("page_0/hut"))) << c.what;
        EXPECT_EQ(Button("page_0/hut")->properties.enabled, c.hut == 0) << c.what;
        EXPECT_FALSE(Visible(Button("page_0/pier"))) << c.what;
        EXPECT_TRUE(Visible(Button("page_0/pier/lock"))) << c.what;
        EXPECT_TRUE(Visible(Button("page_0/label"))) << "an ignored child is left alone";
        EXPECT_TRUE(Visible(Button("button_0"))) << "one disabled button keeps the page's content";
    }
    // Page 1 offers only the pier: no content, so its page button and back hide.
    panel->RefreshPageButtons();
    EXPECT_FALSE(Visible(Button("button_1")));
    EXPECT_FALSE(Visible(Button("back_1")));
    EXPECT_TRUE(Visible(Button("back_0")));
    // A refresh while a button is pushed keeps its "push".
    Choose("hut");
    panel->SelectPage(0);
    EXPECT_TRUE(Visible(Button("page_0/hut/push")));
    // Pages that are not there: a log line, the shown page stays.
    for (int32_t index : {7, -1}) {
        const std::string log = Logged([&] { panel->SelectPage(index); });
        EXPECT_NE(log.find("no page"), std::string::npos) << index;
        EXPECT_EQ(panel->currentPage, 0);
    }
}

TEST_F(LevelInputTest, ABuildingOnSaleShowsOnlyBuyAndDeselectingReturnsToThePageBefore) {
    cGameLevel* level = Ready();
    ASSERT_NE(level, nullptr);
    cBuilding* hut = dynamic_cast<cBuilding*>(level->grid.OnBuild(5 * 10 + 5, "hut", true));
    ASSERT_NE(hut, nullptr);
    hut->offerSign = new cGameObject("sales", hut);
    hut->SetPlayerOwn(false);
    hut->minCost = hut->maxCost = 400;
    hut->PutForSale(60.0f);
    panel->SelectPage(1);
    cBuildingButtons& page = panel->buildingButtons;
    struct sCase {
        int32_t money;
        bool buyEnabled;
    } cases[] = {{1000, true}, {399, false}};
    for (const sCase& c : cases) {
        state->money = c.money;
        hut->hovered = true;
        input->Button(0, true);
        hut->HandleInput();
        input->Button(0, false);
        EXPECT_EQ(cBuilding::GetSelected(), hut);
        EXPECT_EQ(panel->currentPage, 6);
        EXPECT_TRUE(Visible(Button("page_6")));
        EXPECT_TRUE(Visible(Button("page_6/buy"))) << c.money;
        EXPECT_FALSE(Visible(Button("page_6/building")));
        EXPECT_FALSE(Visible(Button("page_6/special")));
        EXPECT_EQ(Button("page_6/buy/buy")->properties.enabled, c.buyEnabled) << c.money;
        EXPECT_FALSE(Visible(Button("page_6/hotel_info")));
        cBuilding::ClearSelection();
        EXPECT_EQ(panel->currentPage, 1) << "back to the page shown before";
    }
    // Bought through the page: the offer ends and the page goes.
    state->money = 1000;
    input->Button(0, true);
    hut->HandleInput();
    input->Button(0, false);
    Button("page_6/buy/buy")->FireEvent("on_click");
    EXPECT_TRUE(hut->owned);
    EXPECT_EQ(state->money, 600);
    EXPECT_EQ(panel->currentPage, 1);
    // The bought building's own "sell" is on the page.
    Button("page_6/building/sell")->FireEvent("on_click");
    EXPECT_EQ(hut->state, cBuilding::kSelling);
    hut->CancelJob();

    // A building that dies is forgotten by the page.
    hut->Select();
    EXPECT_EQ(page.currentBuilding, hut);
    level->grid.RemoveObject(hut);
    delete hut;
    EXPECT_EQ(page.currentBuilding, nullptr);
    EXPECT_FALSE(page.IsCurrent(nullptr));
    // The page's "buy" stays bound to it, and a click there now buys nothing.
    Button("page_6/buy/buy")->FireEvent("on_click");
    EXPECT_EQ(state->money, 600);
}

// A click on an owned building binds the page's "sell" and "remove" to it. They act on the building found
// again when clicked: one with a job is not sold again, and one gone since is left alone.
TEST_F(LevelInputTest, AnOwnedBuildingsSellAndRemoveActOnItOnlyWhileItCan) {
    cGameLevel* level = Ready();
    ASSERT_NE(level, nullptr);
    cBuilding* hut = dynamic_cast<cBuilding*>(level->grid.OnBuild(5 * 10 + 5, "hut", true));
    ASSERT_NE(hut, nullptr);
    hut->hovered = true;
    input->Button(0, true);
    hut->HandleInput();
    input->Button(0, false);
    ASSERT_EQ(cBuilding::GetSelected(), hut);
    struct sCase {
        const char* button;
        int32_t stateBefore;
        int32_t stateAfter;
    } cases[] = {
        {"sell", cBuilding::kWorking, cBuilding::kSelling},
        {"remove", cBuilding::kWorking, cBuilding::kDemolishing},
        {"sell", cBuilding::kDemolishing, cBuilding::kDemolishing},
    };
    for (const sCase& c : cases) {
        if (c.stateBefore == cBuilding::kDemolishing)
            hut->StartDemolish();
        Button(std::string("page_6/building/") + c.button)->FireEvent("on_click");
        EXPECT_EQ(hut->state, c.stateAfter) << c.button;
        hut->CancelJob();
    }
    level->grid.RemoveObject(hut);
    delete hut;
    for (const char* button : {"sell", "remove"})
        Button(std::string("page_6/building/") + button)->FireEvent("on_click");
    EXPECT_TRUE(level->jobList.empty()) << "nothing started for a building that is gone";
}

// A running level links the earning buildings to the panel's action page: a clicked one shows "sell" and
// "remove" there each frame while demolishing is not allowed, and its "sell" puts it on sale.
TEST_F(LevelInputTest, AClickedEarningBuildingFillsThePanelsActionPage) {
    cGameLevel* level = Ready();
    ASSERT_NE(level, nullptr);
    cUpgradableBuilding* inn = new cUpgradableBuilding("hut", level);
    inn->hovered = true;
    input->Button(0, true);
    inn->HandleInput();
    input->Button(0, false);
    ASSERT_EQ(cBuilding::GetSelected(), inn);
    for (bool demolishAllowed : {false, true}) {
        level->demolishAllowed = demolishAllowed;
        inn->Update(0.1f);
        EXPECT_EQ(Visible(Button("page_6/building/sell")), !demolishAllowed);
        EXPECT_EQ(Visible(Button("page_6/building/remove")), !demolishAllowed);
        EXPECT_EQ(Visible(Button("page_6/building/upgrade")), inn->GetCeiling() > 0);
    }
    level->demolishAllowed = false;
    inn->Update(0.1f);
    EXPECT_EQ(panel->currentPage, cBuildingButtons::kActionPage);
    Button("page_6/building/sell")->FireEvent("on_click");
    EXPECT_EQ(inn->state, cBuilding::kSelling);
    inn->CancelJob();
}

// Asking whether to demolish a building ends the demolish mode.
TEST_F(LevelInputTest, TheDemolishQuestionEndsTheDemolishMode) {
    cGameLevel* level = Ready();
    ASSERT_NE(level, nullptr);
    cBuilding* tower = dynamic_cast<cBuilding*>(level->grid.OnBuild(5 * 10 + 5, "tower", true));
    ASSERT_NE(tower, nullptr);
    Button("remove")->FireEvent("on_click");
    ASSERT_EQ(panel->placement.mode, cPlacementControl::kDemolish);
    Aim(level, 5, 5);
    input->Button(0, true);
    Input(level);
    input->Button(0, false);
    ExpectLeftOnce();
    EXPECT_EQ(tower->state, cBuilding::kWorking) << "only asked";
}

TEST_F(LevelInputTest, ASelectedBuildingWithACancellableJobShowsItsCancelButton) {
    cGameLevel* level = Ready();
    ASSERT_NE(level, nullptr);
    cBuilding* hut = dynamic_cast<cBuilding*>(level->grid.OnBuild(5 * 10 + 5, "hut", true));
    ASSERT_NE(hut, nullptr);
    struct sCase {
        const char* button;
        void (*start)(cBuilding*);
    } cases[] = {
        {"cancel_sell", [](cBuilding* b) { b->StartSelling(); }},
        {"cancel_demolish", [](cBuilding* b) { b->StartDemolish(); }},
    };
    for (const sCase& c : cases) {
        c.start(hut);
        hut->Select();
        hut->Update(0.0f);
        ASSERT_EQ(hut->pendingCommand, c.button);
        EXPECT_EQ(panel->currentPage, 6) << c.button;
        EXPECT_TRUE(Visible(Button("page_6/building"))) << c.button;
        EXPECT_TRUE(Visible(Button(std::string("page_6/building/") + c.button))) << c.button;
        Button(std::string("page_6/building/") + c.button)->FireEvent("on_click");
        EXPECT_TRUE(hut->pendingCommand.empty()) << c.button;
        EXPECT_EQ(hut->state, cBuilding::kWorking) << c.button;
        cBuilding::ClearSelection();
        EXPECT_EQ(panel->currentPage, 0);
    }
    // Buttons neither under "building" nor under "special": a log line, no group changes.
    const std::string log = Logged([&] { panel->buildingButtons.SetButton("fly", true, true); });
    EXPECT_NE(log.find("no button \"fly\""), std::string::npos);
    panel->buildingButtons.SetButton("dive", true, true);
    EXPECT_TRUE(Visible(Button("page_6/special")));
    EXPECT_FALSE(Visible(Button("page_6/building")));
    EXPECT_TRUE(panel->buildingButtons.IsCurrent(nullptr) == false);
    EXPECT_FALSE(Visible(Button("page_6/special/dive"))) << "IsCurrent hides the special buttons";
}

// The red cancel button stands on the action page only while its own building's job runs, alone: a sale
// called off or ended, or a demolition done, leaves none behind on the next building's page. While it
// stands, resting the mouse on it says what it does.
TEST_F(LevelInputTest, TheCancelButtonStandsOnlyWhileItsBuildingsJobRuns) {
    content.DeclareScene("sell_bars", "<object name=\"bar\"/>");
    content.DeclareScene("cancel_sell_popup", "<object name=\"window\"><text name=\"title\" "
                                              "text_id=\"cancel_sell_title\"/></object>");
    content.DeclareScene("cancel_demolish_popup", "<object name=\"window\"><text name=\"title\" "
                                                  "text_id=\"cancel_demolish_title\"/></object>");
    cGameLevel* level = Ready();
    ASSERT_NE(level, nullptr);
    // Working buildings of a kind that shows its owner's actions.
    cUpgradableBuilding* hut = new cUpgradableBuilding("hut", level);
    cUpgradableBuilding* tower = new cUpgradableBuilding("tower", level);
    cUpgradableBuilding* pier = new cUpgradableBuilding("pier", level);
    // Its owner's actions as a building shows them.
    const auto own = [](const cUpgradableBuilding* building) {
        return std::string(building->GetCeiling() > 0 ? "upgrade " : "") + "sell remove";
    };
    const auto click = [&](cBuilding* building) {
        building->hovered = true;
        input->Button(0, true);
        building->HandleInput();
        input->Button(0, false);
        building->hovered = false;
    };
    // What the page shows, in the order of the group's buttons.
    const auto shown = [&] {
        std::string names;
        if (Visible(Button("page_6/building")))
            for (cGameObject* button : Button("page_6/building")->GetChildren())
                if (Visible(button))
                    names += (names.empty() ? "" : " ") + button->name;
        return names;
    };
    const auto hintOf = [&](const std::string& path) -> cHintPopup* {
        for (const cHoverHint::sEntry& entry : panel->hoverHint->GetEntries())
            if (entry.target == Button(path))
                return entry.enabled ? entry.popup : nullptr;
        return nullptr;
    };

    click(hut);
    ASSERT_EQ(cBuilding::GetSelected(), hut);
    hut->Update(0.0f);
    EXPECT_EQ(shown(), own(hut));
    Button("page_6/building/sell")->FireEvent("on_click");
    ASSERT_EQ(hut->state, cBuilding::kSelling);
    hut->Update(0.0f);
    EXPECT_EQ(shown(), "cancel_sell") << "only what can be done while it is sold";
    cHintPopup* says = hintOf("page_6/building/cancel_sell");
    ASSERT_NE(says, nullptr) << "the cancel button has a hover entry";
    EXPECT_EQ(says->node->FindChildByPath("window/title")->properties.GetProperty("text_id"), "cancel_sell_title");

    // Called off: the building stays the player's and its own actions come back.
    Button("page_6/building/cancel_sell")->FireEvent("on_click");
    EXPECT_EQ(hut->state, cBuilding::kWorking);
    EXPECT_TRUE(hut->owned);
    EXPECT_EQ(shown(), own(hut)) << "no cancel button for a sale that does not run";

    // Sold to the end: the next building's page has no cancel button.
    Button("page_6/building/sell")->FireEvent("on_click");
    // The level steps its jobs; the building's own frame runs the bar.
    for (int frame = 0; frame < 20 && hut->owned; ++frame) {
        Step(0.25f);
        hut->Update(0.25f);
    }
    ASSERT_FALSE(hut->owned) << "the sale ended";
    click(tower);
    ASSERT_EQ(cBuilding::GetSelected(), tower);
    tower->Update(0.0f);
    EXPECT_EQ(shown(), own(tower));
    EXPECT_EQ(panel->currentPage, cBuildingButtons::kActionPage);

    // A demolition: its own cancel button, which the next page does not keep either.
    Button("page_6/building/remove")->FireEvent("on_click");
    ASSERT_EQ(tower->state, cBuilding::kDemolishing);
    tower->Update(0.0f);
    EXPECT_EQ(shown(), "cancel_demolish");
    EXPECT_NE(hintOf("page_6/building/cancel_demolish"), nullptr);
    Button("page_6/building/cancel_demolish")->FireEvent("on_click");
    EXPECT_EQ(tower->state, cBuilding::kWorking);
    click(pier);
    pier->Update(0.0f);
    EXPECT_EQ(shown(), own(pier));
}

TEST_F(LevelInputTest, AScriptedBuildingsOwnButtonsShowInTheSpecialGroupAndCallTheScript) {
    cGameLevel* level = Ready();
    ASSERT_NE(level, nullptr);
    cScriptedBuilding* statue = new cScriptedBuilding("hut", level);
    const std::string text = "custom_command(" + std::to_string(GetObjectHandle(statue)) +
                             ", 'add_button', 'dive', 'dive', 'can_dive', 'tip')";
    ASSERT_TRUE(level->script->GetInterface()->RunChunk(text.c_str(), text.size()));
    game_fixtures::Marks().clear();
    statue->Select();
    statue->ShowOwnedActions();
    EXPECT_EQ(panel->currentPage, 6);
    EXPECT_TRUE(Visible(Button("page_6/special")));
    EXPECT_FALSE(Visible(Button("page_6/building")));
    EXPECT_TRUE(Visible(Button("page_6/special/dive")));
    EXPECT_TRUE(Button("page_6/special/dive")->properties.enabled);
    Button("page_6/special/dive")->FireEvent("on_click");
    EXPECT_EQ(game_fixtures::Marks(), std::vector<std::string>{"dive"});
    cBuilding::ClearSelection();
    EXPECT_EQ(panel->currentPage, 0);
}

// Leaving a level for the map in road or demolish mode ends the mode with the level: neither its cursor
// nor the mode stays over the map.
TEST_F(LevelInputTest, LeavingALevelInRoadOrDemolishModeEndsTheMode) {
    Start();
    for (const char* mode : {"road", "remove"}) {
        cGameLevel* level = RunFromMap("isle");
        ASSERT_NE(level, nullptr);
        Play(level);
        level->started = true;
        Button(mode)->FireEvent("on_click");
        ASSERT_NE(panel->placement.mode, cPlacementControl::kNone) << mode;
        ASSERT_NE(cursors->GetCurrentName(), "cursor") << mode;
        panel->inGameOptions->FireEvent("on_map");
        for (int i = 0; i < 16 && cGameLevel::GetCurrent(); ++i)
            Step();
        ASSERT_EQ(cGameLevel::GetCurrent(), nullptr) << "the level went";
        EXPECT_EQ(panel->placement.mode, cPlacementControl::kNone) << mode;
        EXPECT_EQ(cursors->GetCurrentName(), "cursor") << mode;
        for (int i = 0; i < 8 && !map->IsUp(); ++i)
            Step();
    }
}

// The page's "upgrade" and a scripted building's own buttons stay bound after their building has gone (its
// demolition ended while the page still had them): a click on them then does nothing (ASan watches).
TEST_F(LevelInputTest, ActionButtonsLeftBoundToABuildingThatWentDoNothing) {
    cGameLevel* level = Ready();
    ASSERT_NE(level, nullptr);
    cUpgradableBuilding* inn = new cUpgradableBuilding("hut", level);
    inn->Select();
    inn->ShowOwnedActions();
    cScriptedBuilding* statue = new cScriptedBuilding("tower", level);
    const std::string text = "custom_command(" + std::to_string(GetObjectHandle(statue)) +
                             ", 'add_button', 'dive', 'dive', 'can_dive', 'tip')";
    ASSERT_TRUE(level->script->GetInterface()->RunChunk(text.c_str(), text.size()));
    statue->Select();
    statue->ShowOwnedActions();
    ASSERT_TRUE(Button("page_6/special/dive")->properties.enabled);
    cBuilding::ClearSelection();
    delete inn;
    delete statue;
    game_fixtures::Marks().clear();
    state->materials = 100;
    for (const char* button : {"page_6/building/upgrade", "page_6/special/dive"})
        Button(button)->FireEvent("on_click");
    EXPECT_TRUE(game_fixtures::Marks().empty()) << "no script called for a building that is gone";
    EXPECT_EQ(state->materials, 100) << "no upgrade paid for";
    EXPECT_TRUE(level->jobList.empty());
}

// The road mode after the build mode of a land building forgets the type the player was placing, and shows
// the water cells as the unusable ones: no road is laid there either.
TEST_F(LevelInputTest, AModeAfterPlacingALandBuildingShowsWaterCellsClosed) {
    cGameLevel* level = Ready();
    ASSERT_NE(level, nullptr);
    cCellGrid& grid = level->grid;
    grid.cells[0].water = 1;
    grid.cells[2].available = false;
    Choose("hut");
    Aim(level, 5, 5);
    level->PreInput();
    ASSERT_NE(grid.placementType, nullptr);
    grid.UpdateCellUV();
    const auto uv = [&](size_t cell) {
        return std::make_pair(grid.GetVertices()[cell * 4].u, grid.GetVertices()[cell * 4].v);
    };
    ASSERT_NE(uv(0), uv(1)) << "a land building's pad sees water as unusable";
    EXPECT_EQ(uv(0), uv(2));
    Button("road")->FireEvent("on_click");
    ASSERT_EQ(panel->placement.mode, cPlacementControl::kRoad);
    EXPECT_EQ(grid.placementType, nullptr);
    grid.UpdateCellUV();
    EXPECT_EQ(uv(0), uv(2)) << "the road mode shows the water cell as an unusable one";
    EXPECT_NE(uv(0), uv(1)) << "and not as the free land beside it";
}

} // namespace
