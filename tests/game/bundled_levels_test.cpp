// The bundled levels run headless on the bundled content. Palm Cove's script ends the level with the results
// window once its tasks are done. Sunset Isle's script puts its old lighthouse, a scripted building, on the
// isle as the level starts and gives it one button of its own; a click on the lighthouse shows that button
// on the building action page, and a click on the button runs the script's function, which lights the
// beacon through a short job and pays once it ends. On every island a swimmer in trouble is in water, in
// the cells the level holds for water and in the water its picture shows, whatever the seed; where the
// picture shows sea no building of the land fits, and what a script places stands on free land. The sign and
// price of a building on offer are drawn over the roads and the walkers passing beside it. The passers-by's
// figures are read from disk once while a level runs, however often the last passer-by of a figure leaves.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "game/building_manager.h"
#include "game/game_level.h"
#include "game/human_controller.h"
#include "game/road_piece.h"
#include "game/move_controller.h"
#include "source/directx/graphics_resources.h"
#include "game/scripted_building.h"
#include "platform/image.h"
#include "source/random.h"
#include "source/scene/scene_resource.h"
#include "source/profile_manager.h"
#include "source/windows/building_buttons.h"
#include "source/windows/game_panel.h"
#include "source/windows/hint_popup.h"
#include "source/windows/material_page.h"
#include "source/windows/worker_page.h"
#include "source/resource/xml_resource.h"
#include "source/xml.h"
#include "source/windows/results_window.h"
#include "tests/content/content_fixture.h"
#include "tests/game/level_fixtures.h"
#include "tests/support/scripted_input.h"
#include "tests/support/temp_folder.h"

namespace {

// A model that counts its reads from disk, by name.
std::map<std::string, int>& ModelReads() {
    static std::map<std::string, int> reads;
    return reads;
}
class cCountedModel : public cModelResource {
public:
    using cModelResource::cModelResource;
    bool Load() override {
        ++ModelReads()[GetNameString()];
        return cModelResource::Load();
    }
};

class BundledLevels : public game_fixtures::cLevelTest {
protected:
    void SetUp() override {
        cLevelTest::SetUp();
        if (HasFatalFailure())
            return;
        content_test::Mount(content_test::ContentFolder());
    }

    cScriptedBuilding* Lighthouse() const {
        for (cScriptedBuilding* building : cScriptedBuilding::GetInstances())
            if (building->name == "lighthouse" && building->GetParent())
                return building;
        return nullptr;
    }
};

TEST_F(BundledLevels, PalmCoveEndsWithTheResultsOnceItsTasksAreDoneAndOnlyOnce) {
    cGameLevel* level = Begin("location1");
    ASSERT_NE(level, nullptr);
    for (int i = 0; i < 12; ++i)
        Step(0.25f);
    EXPECT_FALSE(results->properties.visible) << "the tasks are not done yet";
    // F8 in debug mode counts as every task done; the script asks once a second.
    test::cScriptedInput input;
    ASSERT_TRUE(input.ok);
    cProfileManager::Instance()->SetDebugMode(true);
    platform::headless::SetKey(platform::kKeyF8, true);
    Step(0.25f);
    platform::headless::SetKey(platform::kKeyF8, false);
    EXPECT_TRUE(panel->goals.forcedDone);
    for (int i = 0; i < 6 && !results->properties.visible; ++i)
        Step(0.25f);
    EXPECT_TRUE(results->properties.visible);
    EXPECT_GT(state->locations["location1"].best, 0);
    const int32_t points = state->researchPoints;
    for (int i = 0; i < 12; ++i)
        Step(0.25f);
    EXPECT_EQ(state->researchPoints, points) << "the level completes once";
}

TEST_F(BundledLevels, SunsetIsleOffersTheLighthouseWhoseButtonLightsTheBeacon) {
    cGameLevel* level = Begin("location3");
    ASSERT_NE(level, nullptr);
    cScriptedBuilding* lighthouse = Lighthouse();
    ASSERT_NE(lighthouse, nullptr) << "the script places the lighthouse as the level starts";
    EXPECT_EQ(lighthouse->state, cBuilding::kWorking);
    ASSERT_EQ(lighthouse->buttons.size(), 1u);
    const cScriptedBuilding::cButtonRecord& record = lighthouse->buttons[0];
    EXPECT_EQ(record.name, "light_beacon");
    ASSERT_NE(record.hintPopup, nullptr);
    EXPECT_NE(record.hintPopup->node->FindChild("window"), nullptr) << "the hint is built from its scene";

    // A click on the lighthouse: the action page comes up with the special group's button, enabled.
    lighthouse->Select();
    lighthouse->ShowOwnedActions();
    EXPECT_EQ(panel->currentPage, cBuildingButtons::kActionPage);
    cGameObject* button = panel->node->FindChildByPath("page_6/special/light_beacon");
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->properties.visible);
    EXPECT_TRUE(button->properties.enabled);
    EXPECT_TRUE(panel->node->FindChildByPath("page_6/special")->properties.visible);
    EXPECT_FALSE(panel->node->FindChildByPath("page_6/building")->properties.visible);

    // The button runs the script's function: the beacon's job, then the money, once.
    const int32_t money = state->money;
    button->FireEvent("on_click");
    ASSERT_NE(lighthouse->progress, nullptr) << "the beacon is being lit";
    for (int i = 0; i < 40 && lighthouse->progress; ++i)
        Step(0.25f);
    EXPECT_EQ(lighthouse->progress, nullptr);
    EXPECT_EQ(state->money, money + 1500);
    cGameObject* lit = record.hintPopup->node->FindChild("lit");
    ASSERT_NE(lit, nullptr);
    EXPECT_TRUE(lit->properties.visible) << "the hint says the beacon is lit";

    // Selected again, the button stays but can no longer be pressed, and a click that still came starts
    // no second job.
    lighthouse->Select();
    lighthouse->ShowOwnedActions();
    EXPECT_TRUE(button->properties.visible);
    EXPECT_FALSE(button->properties.enabled);
    button->FireEvent("on_click");
    EXPECT_EQ(lighthouse->progress, nullptr);

    // The level torn down with the lighthouse selected drops the selection where it stands: the panel is not
    // sent back to another page, which at exit would redraw texts whose fonts are already gone.
    ASSERT_EQ(panel->currentPage, cBuildingButtons::kActionPage);
    game->level = nullptr;
    delete level;
    EXPECT_EQ(cBuilding::GetSelected(), nullptr);
    EXPECT_EQ(panel->currentPage, cBuildingButtons::kActionPage);
}

// ---- Swimmers in the water ----

// An island's ground picture as its level shows it: the pixels of the ground model's picture spread over
// the ground object's world box.
struct sGroundPicture {
    platform::sImage image;
    cBoundingBox box;

    // Water is blue before all else: the sea, the shallows and the lagoons; sand and grass are not.
    bool IsWaterAt(float x, float y) const {
        const float u = (x - box.min.x) / (box.max.x - box.min.x), v = (box.max.y - y) / (box.max.y - box.min.y);
        if (!(u >= 0.0f && u < 1.0f && v >= 0.0f && v < 1.0f))
            return false;
        const uint32_t px = static_cast<uint32_t>(u * image.width), py = static_cast<uint32_t>(v * image.height);
        const uint8_t* bgra = &image.pixels[static_cast<size_t>(py) * image.GetPitch() + px * 4u];
        const int blue = bgra[0], green = bgra[1], red = bgra[2];
        return blue > red + 60 && blue > green;
    }
};

// The picture of the running level's ground ("island_2" shows "tex_island_2.png"), over the ground
// object's world box, as the content folder holds it.
void ReadGroundPicture(cGameLevel* level, const std::string& location, sGroundPicture& picture, std::string& file) {
    cGameObject* ground = level->node->FindChild("ground");
    ASSERT_NE(ground, nullptr);
    cGameObject::UpdateTransformsFrom(ground);
    picture.box = ground->transform.GetWorldBounds();
    cResourceRef<cSceneResource> scene(location);
    const sObjectDesc* groundDesc = scene ? scene->FindObject(location + "/ground") : nullptr;
    ASSERT_NE(groundDesc, nullptr);
    file = "tex_" + groundDesc->model + ".png";
    const std::string bytes = cTempFolder::ReadFile(content_test::ContentFolder() + "/data/textures/" + file);
    ASSERT_TRUE(platform::DecodeImage(bytes.data(), bytes.size(), picture.image)) << file;
    ASSERT_EQ(picture.image.format, platform::eGpuFormat::A8R8G8B8);
}

// An island running, with its ground picture.
class IslandAndPicture : public BundledLevels, public testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        BundledLevels::SetUp();
        if (HasFatalFailure())
            return;
        level = Begin(GetParam());
        ASSERT_NE(level, nullptr);
        ASSERT_NO_FATAL_FAILURE(ReadGroundPicture(level, GetParam(), picture, file));
    }

    cGameLevel* level = nullptr;
    sGroundPicture picture;
    std::string file;
};

class SwimmersInWater : public IslandAndPicture {};

// Many seeds of the level's own check: every drowning figure stands on a free water cell of the level, and
// the picture under its cell is water there and a little round it, where the swimmer is drawn.
TEST_P(SwimmersInWater, DrownOnlyInTheWaterThatTheIslandShows) {

    const cCellGrid& grid = level->grid;
    int waterCells = 0;
    for (int32_t i = 0; i < grid.GetWidth() * grid.GetHeight(); ++i)
        waterCells += grid.GetCell(i)->water ? 1 : 0;
    ASSERT_GT(waterCells, 0) << "an island with nowhere to swim";
    std::set<int32_t> drownedIn;
    const float reach = grid.GetCellWidth() * 0.4f;
    for (int seed = 1; seed <= 300; ++seed) {
        RandomSeedWith(static_cast<uint32_t>(seed));
        for (cGameObject* figure : level->figures)
            if (figure)
                figure->SetVisible(false);
        level->currentFigure = seed % std::max(1, level->figureCount);
        level->drownProbability = 100.0f;
        level->drownTimer = level->drownCheck;
        panel->hud.tourists = 1;
        level->UpdateDrowningCheck();
        cGameObject* figure = level->CurrentFigure();
        ASSERT_NE(figure, nullptr);
        ASSERT_TRUE(figure->properties.visible) << "seed " << seed << ": no drowning started";
        cGameObject::UpdateTransformsFrom(figure);
        const cVector3d at = figure->transform.world.GetTranslation();
        int32_t column = -1, row = -1;
        ASSERT_TRUE(grid.WorldToCell(at, column, row)) << "seed " << seed << ": off the field";
        const int32_t cell = row * grid.GetWidth() + column;
        drownedIn.insert(cell);
        EXPECT_TRUE(grid.GetCell(cell)->water) << "seed " << seed << ": a swimmer on land cell " << cell;
        for (const cVector3d& offset : {cVector3d(0, 0, 0), cVector3d(-reach, -reach, 0), cVector3d(reach, -reach, 0),
                                        cVector3d(-reach, reach, 0), cVector3d(reach, reach, 0)})
            EXPECT_TRUE(picture.IsWaterAt(at.x + offset.x, at.y + offset.y))
                << "seed " << seed << ": cell " << cell << " is not water in " << file << " at " << at.x + offset.x
                << ", " << at.y + offset.y;
        if (HasFailure())
            break;
    }
    EXPECT_GT(drownedIn.size(), 0u);
}

INSTANTIATE_TEST_SUITE_P(EveryIsland, SwimmersInWater, testing::Values("location1", "location2", "location3"));

// ---- The sea round the islands ----

class TheSeaTakesNoBuilding : public IslandAndPicture {};

// Every cell whose picture is a third sea or more refuses every placement of a building that stands on land
// (of a shore building, its rows before the front one), whatever building of the catalogue the player picks
// and wherever its footprint starts: the grid's own check, as the placement asks it.
TEST_P(TheSeaTakesNoBuilding, NoLandBuildingFitsWhereTheIslandShowsSea) {
    cCellGrid& grid = level->grid;
    const int32_t width = grid.GetWidth(), height = grid.GetHeight();
    ASSERT_GT(width * height, 0);
    // The share of sea in each cell: ten by ten points spread over it.
    std::vector<bool> sea(static_cast<size_t>(width * height));
    int seaCells = 0;
    for (int32_t row = 0; row < height; ++row)
        for (int32_t column = 0; column < width; ++column) {
            const cVector3d centre = grid.GetCellPosition(column, row);
            int wet = 0;
            for (int i = 0; i < 10; ++i)
                for (int j = 0; j < 10; ++j)
                    wet += picture.IsWaterAt(centre.x + grid.GetCellWidth() * ((i + 0.5f) / 10.0f - 0.5f),
                                             centre.y + grid.GetCellHeight() * ((j + 0.5f) / 10.0f - 0.5f));
            sea[static_cast<size_t>(row * width + column)] = wet * 3 >= 100;
            seaCells += wet * 3 >= 100;
        }
    EXPECT_GT(seaCells, 0) << file << " shows no sea over the field";
    int fits = 0;
    std::map<int32_t, std::string> built; // sea cells a building fits over, with the first that does
    for (const auto& entry : cBuildingManager::Instance()->types) {
        const cBuildingType& type = entry.second;
        if (type.padType != cBuildingType::kPadLand && type.padType != cBuildingType::kPadShore)
            continue;
        const int32_t landRows = type.height - (type.padType == cBuildingType::kPadShore ? 1 : 0);
        for (int32_t row = 0; row + type.height <= height; ++row)
            for (int32_t column = 0; column + type.width <= width; ++column) {
                const sCellRect rect{column, row, column + type.width, row + type.height};
                if (!grid.CheckPlacement(rect, &type))
                    continue;
                ++fits;
                for (int32_t y = row; y < row + landRows; ++y)
                    for (int32_t x = column; x < rect.x1; ++x)
                        if (sea[static_cast<size_t>(y * width + x)])
                            built.emplace(y * width + x, type.name + " from cell " + std::to_string(row * width + column));
            }
    }
    EXPECT_GT(fits, 0) << "nothing fits anywhere";
    std::string where;
    for (const auto& cell : built)
        where += " " + std::to_string(cell.first) + " (" + cell.second + ")";
    EXPECT_TRUE(built.empty()) << "cells that are sea in " << file << " take a building:" << where;
}

INSTANTIATE_TEST_SUITE_P(EveryIsland, TheSeaTakesNoBuilding, testing::Values("location1", "location2", "location3"));

// What a level's script places of its own stands on free land of its document: on no road piece, on no
// other building, on no water and on no cell the document closes.
TEST_F(BundledLevels, ScriptedBuildingsStandOnFreeLand) {
    Start();
    int placed = 0;
    for (const char* location : {"location1", "location2", "location3"}) {
        SCOPED_TRACE(location);
        cGameLevel* level = RunFromMap(location);
        ASSERT_NE(level, nullptr);
        Play(level);
        const cCellGrid& grid = level->grid;
        std::set<int32_t> roads;
        for (const cRoadPiece* road : grid.GetRoads())
            roads.insert(road->cellIndex);
        for (const cMapObject* object : grid.GetObjects()) {
            if (!dynamic_cast<const cScriptedBuilding*>(object))
                continue;
            ++placed;
            const sCellRect& rect = object->footprint;
            for (int32_t row = rect.y0; row < rect.y1; ++row)
                for (int32_t column = rect.x0; column < rect.x1; ++column) {
                    const int32_t cell = row * grid.GetWidth() + column;
                    EXPECT_FALSE(roads.count(cell)) << object->name << " stands on the road of cell " << cell;
                    EXPECT_TRUE(grid.GetCell(cell)->available) << object->name << " on the closed cell " << cell;
                    EXPECT_FALSE(grid.GetCell(cell)->water) << object->name << " in the water of cell " << cell;
                    for (const cMapObject* other : grid.GetObjects())
                        EXPECT_TRUE(other == object || !other->footprint.Covers(column, row))
                            << object->name << " shares cell " << cell << " with " << other->name;
                }
        }
    }
    EXPECT_GT(placed, 0) << "no script places a building";
}

// ---- The offer's sign ----

// Coral Bay's cafe is on offer beside the ring road: its sign (the buy button) and its price are drawn after
// every road piece and every walker, so neither hides them.
TEST_F(BundledLevels, TheOffersSignAndPriceAreDrawnOverTheRoadsAndTheWalkers) {
    cGameLevel* level = Begin("location2");
    ASSERT_NE(level, nullptr);
    cBuilding* cafe = nullptr;
    for (cGameObject* child : level->GetChildren())
        if (auto* building = dynamic_cast<cBuilding*>(child))
            if (building->name == "income_button_1" && !building->owned)
                cafe = building;
    ASSERT_NE(cafe, nullptr) << "the cafe on offer";
    cGameObject* sign = cafe->node->FindChildByPath("parent/sales/buy");
    cGameObject* price = cafe->node->FindChild("cost");
    ASSERT_NE(sign, nullptr);
    ASSERT_NE(price, nullptr);
    // Passers-by come out on the roads while the level runs.
    for (int i = 0; i < 120; ++i)
        Step(0.25f);
    // A sign put up in a frame's events is drawn from the next frame on.
    Step(0.05f);
    ASSERT_TRUE(sign->properties.visibleInTree) << "the offer shows its sign";
    ASSERT_TRUE(price->properties.visibleInTree) << "the offer shows its price";
    manager->Render();
    // Each drawn item's place in the frame, by what it belongs to.
    const auto below = [](const cGameObject* object, const cGameObject* top) {
        for (const cGameObject* up = object; up; up = up->GetParent())
            if (up == top)
                return true;
        return false;
    };
    const auto isOf = [](const cGameObject* object, auto test) {
        for (const cGameObject* up = object; up; up = up->GetParent())
            if (test(up))
                return true;
        return false;
    };
    int lastRoad = -1, lastWalker = -1, firstSign = -1, firstPrice = -1, walkers = 0;
    const tDrawList& drawn = manager->drawList;
    for (size_t i = 0; i < drawn.size(); ++i) {
        const cGameObject* object = drawn[i].object;
        const int at = static_cast<int>(i);
        if (isOf(object, [](const cGameObject* o) { return dynamic_cast<const cRoadPiece*>(o) != nullptr; }))
            lastRoad = at;
        if (isOf(object, [](const cGameObject* o) { return dynamic_cast<const cHumanController*>(o) != nullptr; })) {
            lastWalker = at;
            ++walkers;
        }
        if (firstSign < 0 && below(object, sign))
            firstSign = at;
        if (firstPrice < 0 && below(object, price))
            firstPrice = at;
    }
    ASSERT_GE(lastRoad, 0) << "no road drawn";
    ASSERT_GT(walkers, 0) << "no walker drawn";
    ASSERT_GE(firstSign, 0) << "the sign is not drawn";
    ASSERT_GE(firstPrice, 0) << "the price is not drawn";
    EXPECT_GT(firstSign, lastRoad) << "a road is drawn over the sign";
    EXPECT_GT(firstPrice, lastRoad) << "a road is drawn over the price";
    EXPECT_GT(firstSign, lastWalker) << "a walker is drawn over the sign";
    EXPECT_GT(firstPrice, lastWalker) << "a walker is drawn over the price";
}

// Each island's document says how often a bather gets into trouble and a building breaks down; its
// periods hold for the level's events whether the level started from the map (twice: at once and once
// attached) or from a script's "load_level" (once, before the document was read).
TEST_F(BundledLevels, TheDocumentTimesTheBathersAndBreakdownsHoweverTheLevelStarts) {
    Start();
    struct sCase {
        const char* location;
        bool fromTheMap;
        float drown, breakdown;
    };
    for (const sCase& test : {sCase{"location1", true, 1200.0f, 120.0f}, sCase{"location1", false, 1200.0f, 120.0f},
                              sCase{"location2", false, 900.0f, 120.0f}, sCase{"location3", false, 900.0f, 120.0f}}) {
        SCOPED_TRACE(std::string(test.location) + (test.fromTheMap ? " from the map" : " from a script"));
        cGameLevel* level = test.fromTheMap ? RunFromMap(test.location) : game->RunLevel(test.location, false);
        ASSERT_NE(level, nullptr);
        for (int i = 0; i < 8 && level->GetState() != cGameWindow::kWorking; ++i)
            Step();
        std::map<std::string, float> periods;
        for (const cLevelEvent* event : level->periodicEvents)
            periods[event->name] = event->time;
        EXPECT_FLOAT_EQ(periods["drown"], test.drown);
        EXPECT_FLOAT_EQ(periods["break"], test.breakdown);
    }
}

// Each island starts with what its level document gives: the money (shown coming in), workers and materials,
// and the offers of the material and worker pages, each button showing its lot and price. The scripts call
// only functions the game offers them.
TEST_F(BundledLevels, EveryIslandStartsWithTheNumbersOfItsDocument) {
    Start();
    cMaterialPage* materials = dynamic_cast<cMaterialPage*>(panel->node->FindChild("page_4"));
    cWorkerPage* workers = dynamic_cast<cWorkerPage*>(panel->node->FindChild("page_5"));
    ASSERT_TRUE(materials && workers);
    for (const char* location : {"location1", "location2", "location3"}) {
        SCOPED_TRACE(location);
        cResourceRef<cXmlResource> document(location);
        ASSERT_TRUE(document);
        const cXmlNode* settings = document->GetRoot().FindChildByPath("settings");
        ASSERT_NE(settings, nullptr);
        const auto number = [settings](const char* name) {
            return std::atoi(GetXmlAttribute(settings, name, "-1").c_str());
        };
        // "amount price seconds, ..." as rows of three numbers.
        const auto offers = [settings](const char* name) {
            std::vector<std::vector<float>> rows(1);
            std::istringstream text(GetXmlAttribute(settings, name, ""));
            std::string word;
            while (text >> word) {
                const bool last = word.back() == ',';
                rows.back().push_back(std::strtof(word.c_str(), nullptr));
                if (last)
                    rows.emplace_back();
            }
            return rows;
        };
        const std::vector<std::vector<float>> materialOffers = offers("material_offers"),
                                              workerOffers = offers("worker_offers");
        ASSERT_EQ(materialOffers.size(), 4u) << "three batches and the bonus button's";
        ASSERT_EQ(workerOffers.size(), 3u);

        cGameLevel* level = nullptr;
        const std::string log = Logged([&] {
            level = RunFromMap(location);
            for (int i = 0; level && i < 8 && level->GetState() != cGameWindow::kWorking; ++i)
                Step();
        });
        ASSERT_NE(level, nullptr);
        EXPECT_EQ(log.find("a function the game does not offer"), std::string::npos) << log;
        EXPECT_EQ(log.find("Error"), std::string::npos) << log;
        EXPECT_EQ(state->money, number("start_money"));
        EXPECT_GT(state->money, 0);
        EXPECT_EQ(state->workers, number("start_workers"));
        EXPECT_EQ(state->materials, number("start_materials"));
        ASSERT_NE(panel->hud.floatingMoney, nullptr);
        EXPECT_EQ(panel->hud.floatingMoney->properties.GetProperty("text"), "+" + std::to_string(number("start_money")));

        const auto shows = [](cGameObject* button, const std::vector<float>& offer) {
            ASSERT_NE(button, nullptr);
            ASSERT_EQ(offer.size(), 3u);
            EXPECT_EQ(button->node->FindChild("lot")->properties.GetProperty("text"),
                      "x" + std::to_string(static_cast<int>(offer[0])));
            EXPECT_EQ(button->node->FindChild("price")->properties.GetProperty("text"),
                      std::to_string(static_cast<int>(offer[1])));
        };
        for (size_t slot = 0; slot < 4; ++slot) {
            SCOPED_TRACE("material offer " + std::to_string(slot));
            shows(materials->buttons.at(slot), materialOffers[slot]);
            EXPECT_FLOAT_EQ(materials->baseOffers.at(slot).time, materialOffers[slot][2]);
        }
        for (size_t slot = 0; slot < 3; ++slot) {
            SCOPED_TRACE("worker offer " + std::to_string(slot));
            shows(workers->buttons.at(slot), workerOffers[slot]);
            EXPECT_FLOAT_EQ(workers->offers.at(slot).time, workerOffers[slot][2]);
        }
    }
}

// Twenty minutes of Palm Cove's play: passers-by come and go, each wearing one of the five figures; each figure's
// model is read once, not again whenever the last passer-by wearing it has left.
class BundledLevelReads : public game_fixtures::cLevelTest {
protected:
    void SetUp() override {
        cLevelTest::SetUp();
        if (HasFatalFailure())
            return;
        // The bundled models are made by the counting type: it takes the extension before the mount.
        RegisterResourceType<cCountedModel>("model", {"model"});
        ModelReads().clear();
        content_test::Mount(content_test::ContentFolder());
    }
};

TEST_F(BundledLevelReads, APassersByFigureIsReadOnceWhileItsLevelRuns) {
    cGameLevel* level = Begin("location1");
    ASSERT_NE(level, nullptr);
    int fewest = cGameLevel::kMaxPassersBy, passersBy = 0, wasAlive = 0;
    for (int i = 0; i < 4 * 1200; ++i) {
        Step(0.25f);
        const int alive = cMoveController::GetCount(level);
        passersBy += std::max(0, alive - wasAlive);
        wasAlive = alive;
        fewest = std::min(fewest, alive);
    }
    EXPECT_GT(passersBy, 40) << "passers-by came and went all the while";
    for (int i = 0; i < cMoveController::kFigureCount; ++i) {
        const std::string model = "walker_human_" + std::to_string(i + 1);
        EXPECT_EQ(ModelReads()[model], 1) << model << " read again while the level ran";
    }
    game->level = nullptr;
    delete level;
}

} // namespace
