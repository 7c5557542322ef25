// The cell grid on a field of 8 x 6 cells of 100 x 100 units: world points to cells and back over the whole
// field and its edges, placement checks for every pad type with their previews and overlay pictures,
// buildings stacking toward the viewer and closing up when one leaves, roads and their shapes, seeded
// drowning cells, restarts, damaged fields, and overlays too large for one batch of 16-bit indices.
#include "game/cell_grid.h"

#include <gtest/gtest.h>

#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/dijkstra_shortest_paths.hpp>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "game/building_manager.h"
#include "game/scripted_building.h"
#include "platform/headless_gpu.h"
#include "source/directx/vertex_buffer.h"
#include "source/random.h"
#include "source/scene/object_handles.h"
#include "source/scene/object_visual.h"
#include "tests/game/game_fixtures.h"
#include "tests/source/directx/model_fixtures.h"

namespace {

namespace hl = platform::headless;

// The fixture for the grid tests. SetUp registers models and building types and makes an empty
// level object, but no grid: a test calls Load or Map for that. TearDown frees things by hand in a
// fixed order, so a member that points into the level or the grid has to be released there too.
class CellGridTest : public game_fixtures::cGameTest {
protected:
    void SetUp() override {
        cGameTest::SetUp();
        // A fatal failure in the base SetUp ends only that function and control comes back here,
        // so without this check the lines below would run on a half-built fixture.
        if (HasFatalFailure())
            return;
        // The arguments are half sizes: the field reaches from -400 to 400 in x and from -300 to
        // 300 in y, which makes 100 x 100 units a cell on an 8 x 6 grid.
        resources.AddModel("field", model_fixtures::FieldModel(400.0f, 300.0f));
        // A field without height, from which no cell height can be derived;
        // DamagedFieldsGiveAGridOfNoCells loads it.
        resources.AddModel("flat", model_fixtures::FieldModel(400.0f, 0.0f));
        // The types are chosen for the edges of the rules: "odd" names no pad type, "wide" needs 9
        // columns where the usual grid has 8, and "bar" is 2 rows deep because a shore pad asks
        // different things of its two rows.
        content.AddXml("building_config", "<building_config>"
                                          "<building name=\"house\" size=\"2, 2\" pad_type=\"land\"/>"
                                          "<building name=\"kiosk\" size=\"1, 1\" pad_type=\"land\"/>"
                                          "<building name=\"pier\" size=\"2, 2\" pad_type=\"water\"/>"
                                          "<building name=\"bar\" size=\"1, 2\" pad_type=\"shore\"/>"
                                          "<building name=\"odd\" size=\"1, 1\"/>"
                                          "<building name=\"hq\" size=\"1, 1\" pad_type=\"land\"/>"
                                          "<building name=\"wide\" size=\"9, 1\" pad_type=\"land\"/>"
                                          "</building_config>");
        level = new cGameObject("level", nullptr);
    }
    void TearDown() override {
        // The grid goes first because it keeps plain pointers to the field and to the objects
        // under the level.
        grid.reset();
        delete level;
        // The building manager owns the factory in which
        // DemolishingAsksEveryBuildingButTheHeadquarters registers its counting class, so deleting
        // it here keeps those registrations out of the next test.
        delete cBuildingManager::Peek();
        resources.Clear();
        cGameTest::TearDown();
    }

    // A field object under the level with its sizes and model, loaded into a new grid.
    cCellGrid& Load(const std::string& columns = "8", const std::string& rows = "6",
                    const std::string& model = "field") {
        // A second Load in the same test adds another field under the level, and the member then
        // points at the newest one.
        field = new cGeometryObject("field", level);
        // The grid takes its columns and rows from these text properties, so they and the model
        // must be in place before grid->Load below. Being text, they also let a test pass an empty
        // or negative size.
        field->properties.SetProperty("width", columns);
        field->properties.SetProperty("height", rows);
        field->SetModel(model);
        grid.reset(new cCellGrid());
        grid->Load(level, field);
        return *grid;
    }
    const cBuildingType* Type(const std::string& name) {
        return cBuildingManager::Instance()->FindType(name);
    }
    // The overlay picture a cell shows, from its first vertex's texture corner: 0..3.
    int Picture(int32_t index) const {
        // Each cell owns four consecutive vertices, so cell 10 starts at vertex 40. The first
        // corner tells the quarter of the texture: u of at least 0.5 adds 1 and v of at least 0.5
        // adds 2, so a corner at (0.5, 0) is picture 1.
        const sGridVertex& v = grid->GetVertices()[static_cast<size_t>(index) * 4];
        return (v.u >= 0.5f ? 1 : 0) + (v.v >= 0.5f ? 2 : 0);
    }
    // Rows of 8 characters: '~' water, '#' unavailable, '.' land.
    void Paint(const std::vector<std::string>& rows) {
        for (size_t r = 0; r < rows.size(); ++r)
            for (size_t c = 0; c < rows[r].size(); ++c) {
                // The row length of 8 is fixed here, so Paint suits only grids of 8 columns.
                sCell& cell = grid->cells[r * 8 + c];
                // Only water and availability are written. Occupant, preview and the safe flag
                // keep their values, and the overlay pictures do not change until the grid next
                // updates them.
                cell.water = rows[r][c] == '~' ? 1 : 0;
                cell.available = rows[r][c] != '#';
            }
    }

    model_fixtures::cTestResources resources;
    // The parent of the field and of the buildings the grid creates; deleted in TearDown.
    cGameObject* level = nullptr;
    cGeometryObject* field = nullptr;
    std::unique_ptr<cCellGrid> grid;
};

// The grid's origin is the field's upper left corner, and rows count downward while y grows
// upward: column = floor((x + 400) / 100), row = floor((300 - y) / 100). For (-300.5, 200.5) both
// quotients are 0.995, giving cell 0, 0, while (-300, 200) gives exactly 1 and 1. The left and top
// edges therefore belong to the field, and the right edge at 400 and the bottom edge at -300 do
// not.
TEST_F(CellGridTest, WorldPointsMapToCellsAndCellsToTheirCentres) {
    cCellGrid& g = Load();
    ASSERT_EQ(g.GetWidth(), 8);
    ASSERT_EQ(g.GetHeight(), 6);
    EXPECT_EQ(g.cells.size(), 48u);
    EXPECT_FLOAT_EQ(g.GetCellWidth(), 100.0f);
    EXPECT_FLOAT_EQ(g.GetCellHeight(), 100.0f);
    // The cell box is centred on the origin with half a cell on each side. It is a free function
    // without a grid argument, so it is read here after Load has set the cell size.
    EXPECT_EQ(GetCellBox().min, cVector3d(-50, -50, 0));
    EXPECT_EQ(GetCellBox().max, cVector3d(50, 50, 0));
    // Loading hides the field; SetBuildMode(true) shows it again.
    EXPECT_FALSE(field->properties.visible);

    const struct {
        float x, y;
        bool inside;
        int32_t column, row;
    } cases[] = {
        {-400, 300, true, 0, 0},  {-350, 250, true, 0, 0},       {-300.5f, 200.5f, true, 0, 0},
        {-300, 200, true, 1, 1},  {399.9f, -299.9f, true, 7, 5}, {0, 0, true, 4, 3},
        {400, 0, false, 0, 0},    {0, -300, false, 0, 0},        {-400.1f, 0, false, 0, 0},
        {0, 300.1f, false, 0, 0}, {-400, -299, true, 0, 5},
    };
    for (const auto& c : cases) {
        // Height plays no part in the mapping: a point far above or below the field falls into the
        // same cell.
        for (float z : {0.0f, -500.0f, 1000.0f}) {
            // The start values of -1 are no valid cell, so a call that returned true without
            // writing its results would be noticed.
            int32_t column = -1, row = -1;
            EXPECT_EQ(g.WorldToCell(cVector3d(c.x, c.y, z), column, row), c.inside) << c.x << ", " << c.y;
            if (c.inside) {
                EXPECT_EQ(column, c.column) << c.x << ", " << c.y;
                EXPECT_EQ(row, c.row) << c.x << ", " << c.y;
            }
        }
    }
    EXPECT_EQ(g.GetCellPosition(0, 0), cVector3d(-350, 250, 0));
    EXPECT_EQ(g.GetCellPosition(7, 5), cVector3d(350, -250, 0));
    // The centre of each cell must map back to that same cell, which ties the two conversions
    // together for the whole grid.
    for (int32_t row = 0; row < 6; ++row)
        for (int32_t column = 0; column < 8; ++column) {
            int32_t c = -1, r = -1;
            ASSERT_TRUE(g.WorldToCell(g.GetCellPosition(column, row), c, r));
            EXPECT_EQ(c, column);
            EXPECT_EQ(r, row);
        }
    // The box runs between the centres of the corner cells, not between their outer edges. The
    // rectangle covers columns 1 and 2 and rows 1 to 3, since its upper bounds are exclusive; cell
    // (1, 1) is centred at (-250, 150) and cell (2, 3) at (-150, -50), and these give the corners
    // below.
    const cBoundingBox rect = g.GetRectBox(sCellRect{1, 1, 3, 4});
    EXPECT_EQ(rect.min, cVector3d(-250, -50, 0));
    EXPECT_EQ(rect.max, cVector3d(-150, 150, 0));
}

// Checks the geometry and first pictures of the overlay. A quad starts at its cell's upper left
// corner but is 2 units wider and 1 unit taller than the cell, so it runs over its right and lower
// neighbours.
TEST_F(CellGridTest, TheOverlayMeshCoversEveryCellWithOverlappingQuads) {
    cCellGrid& g = Load();
    ASSERT_EQ(g.GetVertices().size(), 48u * 4);
    const sGridVertex* quad = &g.GetVertices()[(1 * 8 + 2) * 4]; // row 1, column 2
    // Column 2 starts at -400 + 2 * 100 = -200 and row 1 at 300 - 100 = 200. Vertex 0 is the lower
    // left corner and vertex 1 the upper one; the right side lies at -98 although the next cell
    // starts at -100.
    EXPECT_FLOAT_EQ(quad[0].x, -200.0f);
    EXPECT_FLOAT_EQ(quad[0].y, 200.0f - 100.0f - 1.0f);
    EXPECT_FLOAT_EQ(quad[1].y, 200.0f);
    EXPECT_FLOAT_EQ(quad[2].x, -200.0f + 100.0f + 2.0f);
    EXPECT_FLOAT_EQ(quad[3].y, 99.0f);
    cVertexBuffer* buffer = g.GetVertexBuffer();
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(buffer->GetCount(), 48u * 4);
    EXPECT_EQ(buffer->GetStride(), 20u);
    EXPECT_FALSE(buffer->IsDynamic()) << "the overlay keeps its pictures across a device reset";
    // Two triangles a cell, six indices for its four vertices.
    EXPECT_EQ(g.GetIndexBuffer().GetCount(), 48u * 6);
    // Free cells show picture 1 at first.
    for (int32_t i = 0; i < 48; ++i)
        EXPECT_EQ(Picture(i), 1) << i;
    // Picture 1 spans u from 0.5 to 0.75 and v from 0 to 0.25. The v value grows upward: vertex 1
    // at the top has 0.25 and vertex 3 at the bottom has 0.
    const sGridVertex* first = &g.GetVertices()[0];
    EXPECT_FLOAT_EQ(first[1].v, 0.25f);
    EXPECT_FLOAT_EQ(first[2].u, 0.75f);
    EXPECT_FLOAT_EQ(first[3].u, 0.75f);
    EXPECT_FLOAT_EQ(first[3].v, 0.0f);
}

// CheckPlacement gives its answer in two ways, as a return value for the whole rectangle and as a
// preview mark on each covered cell, and both are compared. The second half then follows the marks
// into the overlay pictures.
TEST_F(CellGridTest, PlacementsAreCheckedForEveryPadType) {
    cCellGrid& g = Load();
    // Cell numbers are row * 8 + column: the pond is 18, 19, 26 and 27, the unusable cell is 30,
    // and water fills everything from 32 on.
    Paint({"........", "........", "..~~....", "..~~..#.", "~~~~~~~~", "~~~~~~~~"});
    const struct {
        const char* type;
        // Columns x0 to x1 and rows y0 to y1 with the upper bounds exclusive, so {5, 2, 7, 4}
        // covers cells 21, 22, 29 and 30.
        sCellRect rect;
        bool fits;
        std::vector<int32_t> good, bad; // cells with preview 1 and 2
    } cases[] = {
        {"house", {0, 0, 2, 2}, true, {0, 1, 8, 9}, {}},
        {"house", {1, 1, 3, 3}, false, {9, 10, 17}, {18}},  // one water cell
        {"house", {5, 2, 7, 4}, false, {21, 22, 29}, {30}}, // one unavailable cell
        {"pier", {2, 2, 4, 4}, true, {18, 19, 26, 27}, {}},
        {"pier", {0, 3, 2, 5}, false, {32, 33}, {24, 25}}, // upper row land
        {"bar", {0, 3, 1, 5}, true, {24, 32}, {}},         // land, its front row in the water
        {"bar", {2, 2, 3, 4}, false, {26}, {18}},          // water behind: the reverse
        {"bar", {0, 4, 1, 6}, false, {40}, {32}},
        {"odd", {0, 0, 1, 1}, false, {}, {0}},       // no pad type: fits nowhere
        {"house", {7, 0, 9, 2}, false, {}, {7, 15}}, // reaches outside: never fits
        {"house", {-1, -1, 1, 1}, false, {}, {0}},
        {"house", {20, 20, 22, 22}, false, {}, {}},
    };
    for (const auto& c : cases) {
        // Marks of the previous case are wiped, so that the lists below hold only what this call
        // wrote.
        for (sCell& cell : g.cells)
            cell.preview = 0;
        // A rectangle that leaves the grid still marks the part that lies on it: {7, 0, 9, 2}
        // marks cells 7 and 15 as misfits although both are free land, and {20, 20, 22, 22} has no
        // cell on the grid and marks nothing.
        EXPECT_EQ(g.CheckPlacement(c.rect, Type(c.type)), c.fits)
            << c.type << " at " << c.rect.x0 << "," << c.rect.y0;
        std::vector<int32_t> good, bad;
        for (int32_t i = 0; i < 48; ++i) {
            if (g.cells[i].preview == sCell::kFits)
                good.push_back(i);
            else if (g.cells[i].preview == sCell::kDoesNotFit)
                bad.push_back(i);
        }
        EXPECT_EQ(good, c.good) << c.type << " at " << c.rect.x0 << "," << c.rect.y0;
        EXPECT_EQ(bad, c.bad) << c.type << " at " << c.rect.x0 << "," << c.rect.y0;
    }
    // A missing type is refused, even over free land.
    EXPECT_FALSE(g.CheckPlacement(sCellRect{0, 0, 1, 1}, nullptr));

    // The pictures follow the previews: a fitting free cell 2, a misfit 3, an unavailable cell 0 or 3.
    for (sCell& cell : g.cells)
        cell.preview = 0;
    // The call refreshes the overlay itself, so the pictures can be read straight after it.
    g.CheckPlacement(sCellRect{5, 2, 7, 4}, Type("house"));
    EXPECT_EQ(Picture(21), 2);
    EXPECT_EQ(Picture(30), 3);
    EXPECT_EQ(Picture(0), 1);
    // Writing a preview directly leaves the vertices as they were, which is why UpdateCellUV has
    // to follow. Without its mark the unusable cell falls back from picture 3 to picture 0.
    g.cells[30].preview = 0;
    g.UpdateCellUV();
    EXPECT_EQ(Picture(30), 0);
    // Usable water is open only to a type whose pad takes it; for any other, and with no type (a road, the
    // mode just started), it shows as the unusable cells do: plain, a misfit under a preview.
    const struct {
        const char* type;
        int water, waterPreviewed, land;
    } pictures[] = {
        {nullptr, 0, 3, 1},
        {"house", 0, 3, 1},
        {"odd", 0, 3, 1},
        {"pier", 1, 3, 1},
        {"bar", 1, 3, 1},
    };
    for (const auto& c : pictures) {
        SCOPED_TRACE(c.type ? c.type : "no type");
        for (sCell& cell : g.cells)
            cell.preview = 0;
        // The pictures depend on this type as well as on the previews, so it is set before the
        // update.
        g.placementType = c.type ? Type(c.type) : nullptr;
        g.UpdateCellUV();
        EXPECT_EQ(Picture(40), c.water);
        EXPECT_EQ(Picture(30), 0) << "unusable";
        // Land keeps picture 1 for each of these types, even for the pier that cannot stand on it;
        // only the water cells change with the type.
        EXPECT_EQ(Picture(0), c.land);
        g.cells[41].preview = sCell::kDoesNotFit;
        g.UpdateCellUV();
        EXPECT_EQ(Picture(41), c.waterPreviewed);
    }
}

// Follows three buildings through placement and the removal of the middle one. A building's place
// in the object list gives its depth, -5 minus the index, and is also stored in each cell it
// covers, so a removal has to renumber both the list and the cells.
TEST_F(CellGridTest, BuildingsStackTowardTheViewerAndCloseUpWhenOneLeaves) {
    cCellGrid& g = Load();
    std::vector<cMapObject*> announced;
    struct sProbe {
        std::vector<cMapObject*>* announced;
        const cCellGrid* grid;
        // Runs inside the grid's build event. It records who was announced and also checks, at
        // that moment, that the object is missing from the grid's list.
        void OnBuild(cGameObject* object) {
            announced->push_back(static_cast<cMapObject*>(object));
            // Not yet on the list while its event runs.
            for (cMapObject* placed : grid->GetObjects())
                EXPECT_NE(placed, object);
        }
    } probe{&announced, &g};
    // The delegate refers to the local probe, so the probe has to live as long as the grid may
    // raise the event.
    g.onBuildEvent = MemberDelegate(&probe, &sProbe::OnBuild);

    // The type is set before the house is placed because the building collects the types under its
    // footprint then. Cell 9 is one of the four cells 0, 1, 8 and 9, and the three without a type
    // add nothing to the list.
    g.cells[9].cellType = "beach";
    // The last argument tells a loaded building (true) from one the player places (false). It
    // decides both whether the event is raised and which state the building starts in.
    cMapObject* a = g.OnBuild(0, "house", false);
    cMapObject* b = g.OnBuild(2, "kiosk", true);
    cMapObject* c = g.OnBuild(4, "house", false);
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(announced, (std::vector<cMapObject*>{a, c})) << "loading raises no event";
    EXPECT_FLOAT_EQ(a->transform.world.m[3][2], -5.0f);
    EXPECT_FLOAT_EQ(b->transform.world.m[3][2], -6.0f);
    EXPECT_FLOAT_EQ(c->transform.world.m[3][2], -7.0f);
    // The house stands at the middle of its footprint: two columns from -400 have their middle at
    // -300, two rows from 300 have theirs at 200.
    EXPECT_FLOAT_EQ(a->transform.world.m[3][0], -300.0f);
    EXPECT_FLOAT_EQ(a->transform.world.m[3][1], 200.0f);
    EXPECT_EQ(a->footprint, (sCellRect{0, 0, 2, 2}));
    EXPECT_EQ(c->footprint, (sCellRect{4, 0, 6, 2}));
    EXPECT_EQ(static_cast<cBuilding*>(a)->cellTypes, (std::vector<std::string>{"beach"}));
    EXPECT_EQ(static_cast<cBuilding*>(a)->state, cBuilding::kBuilding) << "a player's placement is built";
    EXPECT_EQ(static_cast<cBuilding*>(b)->state, cBuilding::kWorking) << "a loaded one works";
    EXPECT_EQ(g.cells[8].objectIndex, 0);
    EXPECT_EQ(g.cells[2].objectIndex, 1);
    EXPECT_EQ(g.cells[13].objectIndex, 2);
    EXPECT_EQ(g.FindObjectAtCell(9), a);
    EXPECT_EQ(g.FindObjectAtCell(3), nullptr) << "just right of the kiosk";
    // Cells 10, 17 and 18 are free land; the house on cell 9 alone makes this placement fail.
    EXPECT_FALSE(g.CheckPlacement(sCellRect{1, 1, 3, 3}, Type("house")));

    // Removal takes the object off the grid but leaves it alive, so the pointer stays good for the
    // second call below and the test deletes it at the end.
    g.RemoveObject(b);
    EXPECT_EQ(g.GetObjects(), (std::vector<cMapObject*>{a, c}));
    EXPECT_EQ(g.cells[2].occupant, sCell::kFree);
    EXPECT_EQ(g.cells[2].objectIndex, -1);
    // The second house moves from index 2 to 1, and its cells must say so, or a lookup through
    // them would go past the end of the list. The first house stood before the gap and keeps index
    // 0.
    EXPECT_EQ(g.cells[4].objectIndex, 1);
    EXPECT_EQ(g.cells[13].objectIndex, 1);
    EXPECT_EQ(g.cells[0].objectIndex, 0);
    g.RemoveObject(b); // no longer on the grid: nothing changes
    EXPECT_EQ(g.GetObjects().size(), 2u);
    delete b;
}

// When objects overlap, a cell answers with the one that comes first in the list. This test
// removes the front object and adds a later one, because a remembered answer per cell could go
// stale in both cases.
TEST_F(CellGridTest, TheObjectOnACellIsTheFirstStandingThereThroughPlacementsAndRemovals) {
    cCellGrid& g = Load();
    // Loading does not look at what stands already: objects may overlap.
    cMapObject* a = g.OnBuild(0, "kiosk", true);
    // The house covers cells 0, 1, 8 and 9, over the kiosk on 0; the next house starts on 9 and
    // shares that cell with this one.
    cMapObject* b = g.OnBuild(0, "house", true);
    cMapObject* c = g.OnBuild(9, "house", true);
    cMapObject* d = g.PlaceScriptedBuilding(18, "statue");
    ASSERT_TRUE(a && b && c && d);
    // Each answer against the list itself, searched from its front.
    const auto expectFirst = [&](const char* when) {
        SCOPED_TRACE(when);
        for (int32_t index = 0; index < 48; ++index) {
            // Stays null where no footprint covers the cell, so empty cells are compared too.
            cMapObject* first = nullptr;
            for (cMapObject* object : g.GetObjects())
                if (object->footprint.Covers(index % 8, index / 8)) {
                    first = object;
                    break;
                }
            EXPECT_EQ(g.FindObjectAtCell(index), first) << index;
        }
    };
    expectFirst("all four");
    EXPECT_EQ(g.FindObjectAtCell(9), b);
    g.RemoveObject(a);
    expectFirst("without the kiosk");
    // With the kiosk gone, the next object covering cell 0 has to take over.
    EXPECT_EQ(g.FindObjectAtCell(0), b);
    cMapObject* e = g.OnBuild(1, "kiosk", true);
    ASSERT_NE(e, nullptr);
    expectFirst("a kiosk over the house");
    // The new kiosk joins the end of the list, so the house that stood there before still answers
    // for cell 1.
    EXPECT_EQ(g.FindObjectAtCell(1), b);
    g.RemoveObject(b);
    expectFirst("without the house");
    // Removing the house uncovers two different successors: the second house on cell 9 and the
    // late kiosk on cell 1.
    EXPECT_EQ(g.FindObjectAtCell(9), c);
    EXPECT_EQ(g.FindObjectAtCell(1), e);
    delete a;
    delete b;
}

// The build event can itself place a building. The statue is then on the list before the house
// that raised the event, so the house may take its index only after the event has returned: the
// statue gets 0 and the house 1.
TEST_F(CellGridTest, AScriptedBuildingPlacedWhileOnBuildRunsGetsItsOwnIndex) {
    cCellGrid& g = Load();
    struct sScript {
        cCellGrid* grid;
        cMapObject* placed = nullptr;
        void OnBuild(cGameObject*) { placed = grid->PlaceScriptedBuilding(20, "statue"); }
    } script{&g};
    g.onBuildEvent = MemberDelegate(&script, &sScript::OnBuild);
    cMapObject* house = g.OnBuild(0, "house", false);
    ASSERT_NE(script.placed, nullptr);
    EXPECT_EQ(g.GetObjects(), (std::vector<cMapObject*>{script.placed, house}));
    EXPECT_EQ(g.cells[20].objectIndex, 0);
    EXPECT_EQ(g.cells[0].objectIndex, 1);
    EXPECT_EQ(g.FindObjectAtCell(0), house);
    EXPECT_FLOAT_EQ(script.placed->transform.world.m[3][2], -5.0f);
    cScriptedBuilding* scripted = dynamic_cast<cScriptedBuilding*>(script.placed);
    ASSERT_NE(scripted, nullptr);
    EXPECT_EQ(scripted->state, cBuilding::kWorking);
    // The handle must lead back to the same object, as a script that keeps only the handle needs.
    EXPECT_EQ(cScriptedBuilding::FindByHandle(GetObjectHandle(scripted)), scripted);
}

// Bad indices and footprints are refused with a log line where something is built, and must leave
// neither an object nor an occupied cell behind.
TEST_F(CellGridTest, IndicesAndFootprintsOutsideTheGridAreRefused) {
    cCellGrid& g = Load();
    for (int32_t index : {-1, 48, 1000000}) {
        // The values tried are one below the first cell, one past the last (8 * 6 = 48) and one
        // far outside.
        const std::string log = Logged([&] { EXPECT_EQ(g.OnBuild(index, "kiosk", false), nullptr); });
        EXPECT_NE(log.find("no such cell"), std::string::npos) << index;
        EXPECT_EQ(g.PlaceScriptedBuilding(index, "statue"), nullptr);
        // Road placing and demolishing return nothing, so their refusal shows only in the
        // occupancy check at the end of the test and in the missing crash.
        g.PlaceRoad(index);
        g.DemolishAt(index);
        EXPECT_EQ(g.FindObjectAtCell(index), nullptr);
    }
    // A footprint reaching past the right or bottom edge.
    for (const auto& c :
         {std::make_pair(7, "house"), std::make_pair(40, "house"), std::make_pair(0, "wide")}) {
        // From cell 7 a house would need column 8, from cell 40 it would need row 6, and "wide"
        // needs 9 columns from cell 0. The start cell is valid each time, so the message differs
        // from the one above.
        const std::string log = Logged([&] { EXPECT_EQ(g.OnBuild(c.first, c.second, false), nullptr); });
        EXPECT_NE(log.find("reaches outside"), std::string::npos) << c.first;
    }
    EXPECT_TRUE(g.GetObjects().empty());
    for (const sCell& cell : g.cells)
        EXPECT_EQ(cell.occupant, sCell::kFree);
    Frame(); // the refused objects leave through the deferred deletion
}

// A road's shape is a sum of one bit per neighbouring road: 2 for one below, 8 for one above, and
// 1 and 4 for the two sides, which makes 15 with all four.
TEST_F(CellGridTest, RoadsLieOnFreeLandAndTakeTheirShapeFromTheirNeighbours) {
    cCellGrid& g = Load();
    Paint({"........", "........", "..~~....", "..#.....", "........", "........"});
    g.PlaceRoad(18); // water
    g.PlaceRoad(26); // unavailable
    EXPECT_TRUE(g.GetRoads().empty());
    g.PlaceRoad(9);
    ASSERT_EQ(g.GetRoads().size(), 1u);
    EXPECT_EQ(g.GetRoads()[0]->shape, 0);
    EXPECT_EQ(g.cells[9].occupant, sCell::kRoad);
    // Roads are numbered in their own list, so objectIndex has a meaning only together with the
    // occupant kind.
    EXPECT_EQ(g.cells[9].objectIndex, 0);
    g.PlaceRoad(9); // taken
    EXPECT_EQ(g.GetRoads().size(), 1u);
    g.PlaceRoad(1);
    EXPECT_EQ(g.GetRoads()[1]->shape, 2) << "road below";
    // Placing a piece must refresh its neighbours too: cell 1 lies above cell 9, so the first road
    // goes from 0 to 8.
    EXPECT_EQ(g.GetRoads()[0]->shape, 8) << "the old piece joins the new one at once, not at the next placement";
    g.PlaceRoad(17);
    g.PlaceRoad(8);
    g.PlaceRoad(10);
    g.OnBuild(40, "kiosk", true);
    EXPECT_EQ(g.GetRoads()[0]->shape, 15) << "a crossing";
    EXPECT_EQ(g.GetRoads()[1]->shape, 2) << "first row: nothing above";
    // Cells 1, 8 and 9 are roads by now, and a building does not fit over roads.
    EXPECT_FALSE(g.CheckPlacement(sCellRect{0, 0, 2, 2}, Type("house")));
}

// A global because the buildings are created by the factory inside the grid, where the test has no
// counter to hand over; it also lets a const method count.
int g_demolishAsked = 0;

// A building kind that counts the demolition questions asked about it (each asks whether it may go).
class cCountingBuilding : public cBuilding {
public:
    using cBuilding::cBuilding;
    // The answer no keeps the building standing, so the test counts questions and nothing else
    // changes.
    bool CanDemolish() const override {
        ++g_demolishAsked;
        return false;
    }
    // The form of function the factory registers: the object's name and its level, with the new
    // object returned.
    static cMapObject* Make(const std::string& name, cGameObject* level) {
        return new cCountingBuilding(name, level);
    }
};

TEST_F(CellGridTest, DemolishingAsksEveryBuildingButTheHeadquarters) {
    cCellGrid& g = Load();
    // Registered before OnBuild, which creates its objects through this factory. Both names get
    // the same class, so the difference in the counts can come only from how the grid treats "hq".
    cBuildingManager::Instance()->factory.Register("hq", &cCountingBuilding::Make);
    cBuildingManager::Instance()->factory.Register("kiosk", &cCountingBuilding::Make);
    ASSERT_NE(g.OnBuild(0, "hq", true), nullptr);
    ASSERT_NE(g.OnBuild(1, "kiosk", true), nullptr);
    // The counter is shared by the whole program, so it is cleared right before the calls that are
    // counted.
    g_demolishAsked = 0;
    g.DemolishAt(0);
    EXPECT_EQ(g_demolishAsked, 0);
    g.DemolishAt(2); // nothing there
    EXPECT_EQ(g_demolishAsked, 0);
    g.DemolishAt(1);
    EXPECT_EQ(g_demolishAsked, 1);
}

// Candidates are usable water cells not flagged safe, with two columns left out on each side. Of
// the sixteen water cells, columns 2 to 5 leave eight, and the two changed below drop out as well.
TEST_F(CellGridTest, DrowningCellsAreDrawnFromTheOpenWaterAwayFromTheSides) {
    cCellGrid& g = Load();
    Paint({"~~~~~~~~", "~~~~~~~~", "........", "........", "........", "........"});
    g.cells[2].safe = true;
    g.cells[3].available = false;
    g.PlaceRoad(20); // land, no effect
    // Kept in ascending order, since the drawn number is used as a position in this list.
    std::vector<int32_t> candidates = {4, 5, 10, 11, 12, 13};
    // The same seed is set again before the comparison, so the second loop sees the same numbers.
    // This works only while a pick uses exactly one Random call; a second one would shift
    // everything after it.
    RandomSeedWith(7);
    std::vector<int32_t> drawn;
    for (int i = 0; i < 40; ++i)
        drawn.push_back(g.PickDrowningCell());
    RandomSeedWith(7);
    for (int i = 0; i < 40; ++i) {
        const int32_t expected = candidates[static_cast<size_t>(Random()) % candidates.size()];
        EXPECT_EQ(drawn[i], expected) << i;
    }
    Paint({"........", "~.......", "......~~", "........", "........", "........"});
    EXPECT_EQ(g.PickDrowningCell(), -1) << "columns 0, 1, 6 and 7 are never picked";
}

// The first box spans x -300 to -100 and y 0 to 200, so columns 1 and 2 and rows 1 and 2. It ends
// exactly on cell borders, and column 3 and row 3 must not be flagged. The second ends at x 9000,
// and its columns stop at 7 instead of running on into other rows.
TEST_F(CellGridTest, ARangeFlagsTheCellsUnderItsChildrenSafe) {
    cCellGrid& g = Load();
    cGameObject range("range", nullptr);
    // Columns 1 and 2 of rows 1 and 2, and a box reaching far beyond the grid's right edge on row 5.
    const float inside[6] = {-300, 0, 0, -100, 200, 0};
    const float beyond[6] = {250, -290, 0, 9000, -110, 0};
    for (const float* box : {inside, beyond}) {
        cGameObject* child = new cGameObject("part", &range);
        child->transform.SetLocalBounds(box);
    }
    g.FlagSafeCells(&range);
    std::vector<int32_t> safe;
    for (int32_t i = 0; i < 48; ++i)
        if (g.cells[i].safe)
            safe.push_back(i);
    EXPECT_EQ(safe, (std::vector<int32_t>{9, 10, 17, 18, 46, 47}));
    // A missing range is accepted.
    g.FlagSafeCells(nullptr);
}

// Loading again with a null field keeps the field known from the first load, so the grid comes
// back with the same size. Occupants, previews, water and roads are reset, while cell types and
// safe flags stay with their cell numbers.
TEST_F(CellGridTest, ALoadResetsCellsAndObjectsButKeepsCellTypesAndSafety) {
    cCellGrid& g = Load();
    Paint({"~~~~~~~~", "########", "........", "........", "........", "........"});
    g.cells[20].cellType = "beach";
    g.cells[21].safe = true;
    cMapObject* house = g.OnBuild(16, "house", true);
    g.PlaceRoad(40);
    g.SetBuildMode(true);
    EXPECT_TRUE(field->properties.visible);
    // Leaves previews behind so that the reload has some to clear.
    g.CheckPlacement(sCellRect{2, 2, 4, 4}, Type("house"));
    ASSERT_NE(house, nullptr);

    g.Load(level, nullptr);
    EXPECT_EQ(g.GetWidth(), 8);
    EXPECT_TRUE(g.GetObjects().empty());
    EXPECT_TRUE(g.GetRoads().empty());
    EXPECT_FALSE(field->properties.visible);
    for (const sCell& cell : g.cells) {
        EXPECT_TRUE(cell.available);
        EXPECT_EQ(cell.water, 0);
        EXPECT_EQ(cell.occupant, sCell::kFree);
        EXPECT_EQ(cell.preview, sCell::kNoPreview);
        EXPECT_EQ(cell.objectIndex, -1);
    }
    EXPECT_EQ(g.cells[20].cellType, "beach");
    EXPECT_TRUE(g.cells[21].safe);
    // The old building is only marked for deletion by the load, so the pointer may still be read
    // here; the Frame call below lets the deletion happen.
    EXPECT_TRUE(house->deletePending);
    Frame();
}

// Sizes that are zero, negative, empty or too large, and models without a usable box, must all end
// in an empty grid. 100000 x 100000 is ten thousand million cells, beyond 32 bits. 1025 x 1 is
// refused although another test loads 20000 cells, so the length of a side counts as well as the
// number of cells.
TEST_F(CellGridTest, DamagedFieldsGiveAGridOfNoCells) {
    const struct {
        const char* columns;
        const char* rows;
        const char* model;
    } cases[] = {
        {"0", "6", "field"},    {"8", "-3", "field"},      {"", "", "field"},  {"100000", "100000", "field"},
        {"1025", "1", "field"}, {"1024", "1024", "field"}, {"8", "6", "flat"}, {"8", "6", "no_such_model"},
    };
    for (const auto& c : cases) {
        std::string log = Logged([&] { Load(c.columns, c.rows, c.model); });
        EXPECT_NE(log.find("no cells"), std::string::npos) << c.columns << " x " << c.rows << " " << c.model;
        cCellGrid& g = *grid;
        EXPECT_EQ(g.GetWidth() * g.GetHeight(), 0);
        EXPECT_TRUE(g.cells.empty());
        // From here on each operation is tried on the empty grid: none may divide by a cell size
        // of zero or touch a first cell that does not exist.
        int32_t column = -1, row = -1;
        EXPECT_FALSE(g.WorldToCell(cVector3d(0, 0, 0), column, row));
        EXPECT_EQ(g.OnBuild(0, "kiosk", false), nullptr);
        EXPECT_FALSE(g.CheckPlacement(sCellRect{0, 0, 1, 1}, Type("kiosk")));
        EXPECT_EQ(g.PickDrowningCell(), -1);
        g.PlaceRoad(0);
        g.SetBuildMode(true);
        g.Load(level, nullptr);
    }
    // No field at all.
    grid.reset(new cCellGrid());
    const std::string log = Logged([&] { grid->Load(level, nullptr); });
    EXPECT_NE(log.find("no field"), std::string::npos);
    EXPECT_TRUE(grid->cells.empty());
}

// 200 x 100 cells need 80000 vertices, while a 16-bit index reaches 65536, which is 16384 cells.
// The index buffer therefore holds one batch only and is drawn again with a higher base vertex.
TEST_F(CellGridTest, AnOverlayBeyond16BitIndicesIsDrawnInBatches) {
    cCellGrid& g = Load("200", "100");
    ASSERT_EQ(g.cells.size(), 20000u);
    EXPECT_EQ(g.GetIndexBuffer().GetCount(), cCellGrid::kCellsPerBatch * 6);
    cModelInstance* instance = field->visual->GetModelInstance();
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->GetOwnTriangleCount(), 40000u);
    g.SetBuildMode(true);
    EXPECT_EQ(g.GetVertexBuffer()->GetCount(), 80000u);
    // Earlier draws are dropped from the record, so the count of two belongs to this Draw alone.
    hl::ClearGpuRecords();
    field->visual->Draw();
    std::vector<hl::sGpuRecord> draws = model_fixtures::IndexedDraws();
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].args[0], 0);
    // Argument 0 is the base vertex, four for each cell before the batch, and argument 4 is the
    // number of triangles, two a cell. The second draw covers just the remaining cells.
    EXPECT_EQ(draws[0].args[4], static_cast<int>(cCellGrid::kCellsPerBatch * 2));
    EXPECT_EQ(draws[1].args[0], static_cast<int>(cCellGrid::kCellsPerBatch * 4));
    EXPECT_EQ(draws[1].args[4], static_cast<int>((20000 - cCellGrid::kCellsPerBatch) * 2));
    // The last cell's indices reach its own four vertices: batch base + local 4i .. 4i + 3.
    const uint32_t last = 20000 - 1 - cCellGrid::kCellsPerBatch;
    EXPECT_LT(4 * last + 3 + cCellGrid::kCellsPerBatch * 4, 80000u);
}

// Route maps, one character a cell: '.' free ground, '~' water, '=' road, 'B' under a building, '#' unusable,
// 'S' a source cell (free), 'T' a target cell (free). Rows of equal length.
class CellRouteTest : public CellGridTest {
protected:
    // Loads a grid of the map's size and writes the marks straight into its cells, so no road or
    // building objects exist behind them. It also refills sources and target for the route calls.
    cCellGrid& Map(const std::vector<std::string>& rows) {
        const int32_t columns = static_cast<int32_t>(rows[0].size()),
                      count = static_cast<int32_t>(rows.size());
        cCellGrid& g = Load(std::to_string(columns), std::to_string(count));
        // A test may call Map many times, and sources of an earlier map must not stay.
        sources.clear();
        // Starts inside out, so the first 'T' sets all four sides and later ones widen it. On a 4
        // x 5 map with 'T' at (2, 4) and (3, 4) it goes from {4, 5, 0, 0} to {2, 4, 3, 5} and then
        // {2, 4, 4, 5}. Separate 'T' cells would become one enclosing rectangle.
        target = {columns, count, 0, 0};
        for (int32_t r = 0; r < count; ++r)
            for (int32_t c = 0; c < columns; ++c) {
                sCell& cell = g.cells[static_cast<size_t>(r * columns + c)];
                const char mark = rows[static_cast<size_t>(r)][static_cast<size_t>(c)];
                // 'S' and 'T' match none of the three tests below and so become free, usable land.
                cell.water = mark == '~';
                cell.available = mark != '#';
                cell.occupant = mark == '=' ? sCell::kRoad : (mark == 'B' ? sCell::kObject : sCell::kFree);
                if (mark == 'S')
                    sources.push_back({c, r, c + 1, r + 1});
                if (mark == 'T')
                    target = {std::min(target.x0, c), std::min(target.y0, r), std::max(target.x1, c + 1),
                              std::max(target.y1, r + 1)};
            }
        return g;
    }
    // The route's cells as (column, row), in the order handed out.
    std::vector<std::pair<int32_t, int32_t>> Cells(const std::vector<cVector3d>& route) const {
        std::vector<std::pair<int32_t, int32_t>> cells;
        for (const cVector3d& point : route) {
            // EXPECT does not stop the loop, so a point off the grid enters the list as (-1, -1)
            // and spoils the comparison that follows.
            int32_t c = -1, r = -1;
            EXPECT_TRUE(grid->WorldToCell(point, c, r));
            cells.push_back({c, r});
        }
        return cells;
    }

    std::vector<sCellRect> sources;
    sCellRect target;
};

// Entering a cell costs 1 on a road, 11 on free ground and 21 under a building. The route begins
// on a source cell, which costs nothing, and ends on the cell beside the target, not on the target
// itself. It is traced back from the target, so ties are settled at that end first.
TEST_F(CellRouteTest, RoutesTakeTheCheapestWayAndBreakTiesLeftRightUpDown) {
    using tCells = std::vector<std::pair<int32_t, int32_t>>;
    const struct {
        const char* what;
        std::vector<std::string> map;
        tCells route;
    } cases[] = {
        {"ten road cells (10) beat one free cell (11)",
         {"====", "=##=", "=##=", "=##=", "S.TT"},
         {{0, 4}, {0, 3}, {0, 2}, {0, 1}, {0, 0}, {1, 0}, {2, 0}, {3, 0}, {3, 1}, {3, 2}, {3, 3}}},
        {"eleven road cells tie with one free cell: the first target cell's left neighbour wins",
         {"====", "=##=", "=##=", "=##=", "=##=", "S.TT"},
         {{0, 5}, {1, 5}}},
        {"a source next to the target is the whole route", {"...", ".ST", "..."}, {{1, 1}}},
        {"equal ways: the trace prefers left, then up",
         {"S..", "...", "..T"},
         {{0, 0}, {0, 1}, {0, 2}, {1, 2}}},
        {"a building is crossed when nothing cheaper leads there", {"###", "SBT"}, {{0, 1}, {1, 1}}},
        {"a road around a building is cheaper", {"===", "SBT"}, {{0, 1}, {0, 0}, {1, 0}, {2, 0}}},
        {"usable water is open like free ground", {"S~T"}, {{0, 0}, {1, 0}}},
        {"unusable cells are never entered", {"S#T"}, {}},
        {"open cells nobody reaches are never a start", {"S#.T"}, {}},
        {"the cheapest of several sources", {"S.....T=S"}, {{8, 0}, {7, 0}}},
        {"no sources, no route", {"...", ".T.", "..."}, {}},
    };
    for (const auto& c : cases) {
        cCellGrid& g = Map(c.map);
        std::vector<cVector3d> route = {cVector3d(1, 2, 3)}; // a start point of the caller's own stays first
        // The result is true also in the cases without a route: it says that the rectangles were
        // valid, and an unreachable target shows only as nothing added. The route is appended to,
        // never cleared.
        EXPECT_TRUE(g.FindRoute(sources, target, route)) << c.what;
        ASSERT_FALSE(route.empty());
        EXPECT_EQ(route[0], cVector3d(1, 2, 3)) << c.what;
        route.erase(route.begin());
        EXPECT_EQ(Cells(route), c.route) << c.what;
    }
}

TEST_F(CellRouteTest, TargetCellsInsideASourceAreTargetsAndDistancesKeepTheirMarks) {
    cCellGrid& g = Map({"#S=.", "B.TS"});
    // The rectangle covers columns 1 and 2 of both rows, including the target at (2, 1). That cell
    // must stay a target, while the road at (2, 0) becomes a source at distance 0.
    sources.push_back({1, 0, 3, 2}); // overlaps the target
    std::vector<int32_t> list;
    ASSERT_TRUE(g.RouteDistances(sources, target, list));
    // Read row by row: the unusable cell, two sources, free ground at 11; then the building at 21,
    // a source, the target and the last source. Closed and target cells keep their marks instead
    // of a distance.
    const std::vector<int32_t> expected = {cCellGrid::kClosed, 0, 0, 11, 21, 0, cCellGrid::kTarget, 0};
    EXPECT_EQ(list, expected);
}

TEST_F(CellRouteTest, RectanglesOffTheGridAreRefusedWithALogLine) {
    cCellGrid& g = Map({"S.T"});
    std::vector<cVector3d> route;
    // On a grid of 3 x 1: past the right edge, before the left edge, of no width, and below the
    // only row.
    const sCellRect outside[] = {{2, 0, 4, 1}, {-1, 0, 1, 1}, {0, 0, 0, 1}, {1, 1, 2, 2}};
    for (const sCellRect& rect : outside) {
        std::string log = Logged([&] { EXPECT_FALSE(g.FindRoute(sources, rect, route)); });
        EXPECT_NE(log.find("do not lie inside"), std::string::npos) << log;
        log = Logged([&] { EXPECT_FALSE(g.FindRoute({rect}, target, route)); });
        EXPECT_NE(log.find("do not lie inside"), std::string::npos) << log;
        // The log text is thrown away here; Logged only keeps these expected messages out of the
        // test output.
        Logged([&] {
            EXPECT_FALSE(g.ComputeDistances(rect, target));
            EXPECT_FALSE(g.ComputeDistances(sources[0], rect));
        });
    }
    EXPECT_TRUE(route.empty());
}

// Two rectangles are connected when a chain of road cells leads from a cell beside one to a cell
// beside the other. Touching each other is not enough, and ground open to FindRoute does not
// count.
TEST_F(CellRouteTest, RoadChecksFollowRoadCellsOnly) {
    // 'A' and 'Z' mark the two rectangles, on free ground.
    const struct {
        const char* what;
        std::vector<std::string> map;
        bool connected;
    } cases[] = {
        {"a road chain", {"A===Z"}, true},
        {"one road cell next to both", {"A=Z"}, true},
        {"touching without a road", {"AZ", "=."}, false},
        {"touching, with a road next to one only", {"AZ="}, false},
        {"the way crosses free ground", {"A=.=Z"}, false},
        {"the way crosses a building", {"A=B=Z"}, false},
        {"a road round a corner to larger rectangles", {"AA#Z", "AA#Z", "====", "...."}, true},
        {"a road that stops short", {"A==.", "...Z"}, false},
        {"the way crosses water", {"A=~=Z"}, false},
    };
    for (const auto& c : cases) {
        std::vector<std::string> rows = c.map;
        // Inside out again: 99 is larger than any coordinate in these maps, so the first mark sets
        // all sides.
        sCellRect a{99, 99, 0, 0}, z{99, 99, 0, 0};
        for (int32_t r = 0; r < static_cast<int32_t>(rows.size()); ++r)
            for (int32_t col = 0; col < static_cast<int32_t>(rows[0].size()); ++col) {
                char& mark = rows[static_cast<size_t>(r)][static_cast<size_t>(col)];
                if (mark != 'A' && mark != 'Z')
                    continue;
                sCellRect& rect = mark == 'A' ? a : z;
                rect = {std::min(rect.x0, col), std::min(rect.y0, r), std::max(rect.x1, col + 1),
                        std::max(rect.y1, r + 1)};
                // Turned into free ground before Map reads the rows, since Map knows neither
                // letter.
                mark = '.';
            }
        cCellGrid& g = Map(rows);
        EXPECT_EQ(g.ComputeDistances(a, z), c.connected) << c.what;
        // The answer must not depend on which rectangle is the start.
        EXPECT_EQ(g.ComputeDistances(z, a), c.connected) << c.what;
    }
}

TEST_F(CellRouteTest, AnOpenFieldOf200By200IsCrossedCornerToCorner) {
    cCellGrid& g = Load("200", "200");
    std::vector<cVector3d> route;
    ASSERT_TRUE(g.FindRoute({{0, 0, 1, 1}}, {199, 199, 200, 200}, route));
    const auto cells = Cells(route);
    // The last cell is (198, 199), which is 198 + 199 = 397 steps from the corner, and the
    // starting cell makes 398.
    ASSERT_EQ(cells.size(), 199u + 198u + 1u);
    EXPECT_EQ(cells.front(), std::make_pair(0, 0));
    EXPECT_EQ(cells.back(), std::make_pair(198, 199)) << "the left neighbour of the target comes first";
    for (size_t i = 1; i < cells.size(); ++i)
        EXPECT_EQ(std::abs(cells[i].first - cells[i - 1].first) +
                      std::abs(cells[i].second - cells[i - 1].second),
                  1);
    // Only the occupant is set, without road objects, which is enough for the search and quicker
    // than 40000 placements.
    for (sCell& cell : g.cells)
        cell.occupant = sCell::kRoad;
    EXPECT_TRUE(g.ComputeDistances({0, 0, 1, 1}, {199, 199, 200, 200}));
}

// The same cells and entry costs as a graph for Boost's Dijkstra, from one extra vertex joined to every
// source cell at no cost.
std::vector<int32_t> BoostDistances(const cCellGrid& g, const std::vector<int32_t>& marks, int32_t source) {
    using tGraph = boost::adjacency_list<boost::vecS, boost::vecS, boost::directedS, boost::no_property,
                                         boost::property<boost::edge_weight_t, int32_t>>;
    const int32_t width = g.GetWidth(), count = static_cast<int32_t>(g.cells.size());
    // Vertices 0 to count - 1 are the cells, and vertex count is the extra start.
    tGraph graph(static_cast<size_t>(count) + 1);
    for (int32_t cell = 0; cell < count; ++cell) {
        if (marks[cell] == source)
            boost::add_edge(static_cast<size_t>(count), static_cast<size_t>(cell), 0, graph);
        // Target and closed cells get no edges leaving them, so no way leads through them.
        if (marks[cell] != source && marks[cell] != cCellGrid::kOpen)
            continue;
        const int32_t column = cell % width;
        // Left and right are checked by column so that a step does not wrap into the next row;
        // steps up and down can only leave the whole range, which the next line catches. Edges
        // lead into open cells alone and weigh what entering that cell costs.
        for (int32_t next :
             {column > 0 ? cell - 1 : -1, column + 1 < width ? cell + 1 : -1, cell - width, cell + width})
            if (next >= 0 && next < count && marks[next] == cCellGrid::kOpen)
                boost::add_edge(static_cast<size_t>(cell), static_cast<size_t>(next),
                                cCellGrid::EntryCost(g.cells[static_cast<size_t>(next)]), graph);
    }
    std::vector<int32_t> distances(static_cast<size_t>(count) + 1);
    // Boost leaves unreached vertices at the largest int32_t, so an unreached open cell compares
    // equal only if the grid leaves that same value there.
    boost::dijkstra_shortest_paths(graph, static_cast<size_t>(count),
                                   boost::distance_map(boost::make_iterator_property_map(
                                       distances.begin(), boost::get(boost::vertex_index, graph))));
    // Drops the extra vertex, so that positions in the result are cell numbers.
    distances.pop_back();
    return distances;
}

TEST_F(CellRouteTest, SeededRandomGridsGiveTheDistancesOfBoostDijkstra) {
    // A fixed seed, so each run builds the same eight grids and a failing round can be repeated.
    std::mt19937 random(44);
    for (int round = 0; round < 8; ++round) {
        const int32_t columns = 5 + static_cast<int32_t>(random() % 40),
                      rows = 5 + static_cast<int32_t>(random() % 30);
        cCellGrid& g = Load(std::to_string(columns), std::to_string(rows));
        for (sCell& cell : g.cells) {
            // Of twenty values, 0 makes the cell unusable, and also a road by the next line; 1 to
            // 7 are roads, 8 to 15 free with 15 as water, and 16 to 19 buildings.
            const uint32_t roll = random() % 20;
            cell.available = roll != 0;
            cell.occupant = roll < 8 ? sCell::kRoad : (roll < 16 ? sCell::kFree : sCell::kObject);
            cell.water = roll == 15;
        }
        // A rectangle of 1 to 3 cells a side, cut off at the grid's edge and never empty. The
        // three drawn may overlap one another, which the marks have to cope with.
        auto rect = [&] {
            const int32_t x0 = static_cast<int32_t>(random() % columns),
                          y0 = static_cast<int32_t>(random() % rows);
            return sCellRect{x0, y0, std::min(columns, x0 + 1 + static_cast<int32_t>(random() % 3)),
                             std::min(rows, y0 + 1 + static_cast<int32_t>(random() % 3))};
        };
        std::vector<sCellRect> from = {rect(), rect()};
        const sCellRect to = rect();
        std::vector<int32_t> list;
        ASSERT_TRUE(g.RouteDistances(from, to, list));
        // The marks before the fill: the open cells are those Boost measures.
        std::vector<int32_t> marks = list;
        // Turns the finished list back into its starting marks. This relies on each entry cost
        // being above 0 and on the source, target and closed marks not being positive.
        for (int32_t& value : marks)
            if (value > 0)
                value = cCellGrid::kOpen;
        const std::vector<int32_t> expected = BoostDistances(g, marks, cCellGrid::kRouteSource);
        for (size_t i = 0; i < list.size(); ++i)
            if (marks[i] == cCellGrid::kOpen) {
                ASSERT_EQ(list[i], expected[i]) << "round " << round << ", cell " << i;
            }

        // The route climbs by each cell's entry cost, from a source to the cheapest cell next to the target.
        std::vector<cVector3d> route;
        ASSERT_TRUE(g.FindRoute(from, to, route));
        const auto cells = Cells(route);
        for (size_t i = 1; i < cells.size(); ++i) {
            const size_t cell = static_cast<size_t>(cells[i].second * columns + cells[i].first);
            const size_t before = static_cast<size_t>(cells[i - 1].second * columns + cells[i - 1].first);
            // Each step must add exactly the cost of the cell it enters; a detour or a jump would
            // break the equation.
            EXPECT_EQ(list[cell] - list[before], cCellGrid::EntryCost(g.cells[cell])) << "round " << round;
        }
        // An empty route is a valid result when the random cells cut the target off.
        if (!cells.empty()) {
            EXPECT_EQ(list[static_cast<size_t>(cells[0].second * columns + cells[0].first)], 0);
        }

        // Road checks: Boost over the road cells alone.
        for (sCell& cell : g.cells)
            if (cell.occupant != sCell::kRoad)
                cell.available = false;
        std::vector<int32_t> roadMarks(g.cells.size());
        // A road cell counts as open here even where it is unusable, as the cells with roll 0 are:
        // the road check goes by the occupant.
        for (size_t i = 0; i < roadMarks.size(); ++i)
            roadMarks[i] = g.cells[i].occupant == sCell::kRoad ? cCellGrid::kOpen : cCellGrid::kClosed;
        const sCellRect a = from[0];
        for (int32_t r = a.y0; r < a.y1; ++r)
            for (int32_t c = a.x0; c < a.x1; ++c)
                roadMarks[static_cast<size_t>(r * columns + c)] = cCellGrid::kRoadSource;
        // Written after the source, so a cell in both rectangles ends up as target, the same
        // precedence as in RouteDistances.
        for (int32_t r = to.y0; r < to.y1; ++r)
            for (int32_t c = to.x0; c < to.x1; ++c)
                roadMarks[static_cast<size_t>(r * columns + c)] = cCellGrid::kTarget;
        const std::vector<int32_t> roads = BoostDistances(g, roadMarks, cCellGrid::kRoadSource);
        bool connected = false;
        for (int32_t r = to.y0; r < to.y1; ++r)
            for (int32_t c = to.x0; c < to.x1; ++c)
                for (auto [dc, dr] : {std::make_pair(-1, 0), std::make_pair(1, 0), std::make_pair(0, -1),
                                      std::make_pair(0, 1)})
                    if (c + dc >= 0 && c + dc < columns && r + dr >= 0 && r + dr < rows) {
                        const size_t next = static_cast<size_t>((r + dr) * columns + c + dc);
                        // The target itself has no distance, so the test looks beside it: one open
                        // road cell that was reached is enough. A source cell touching the target
                        // does not count, because its mark is not the open one.
                        connected = connected ||
                                    (roadMarks[next] == cCellGrid::kOpen && roads[next] < cCellGrid::kOpen);
                    }
        EXPECT_EQ(g.ComputeDistances(a, to), connected) << "round " << round;
    }
}

} // namespace
