// The campaign's three locations as their files lay them out, checked the way a player would run into them:
// each level document gives medal times in order, offers only building types the catalogue has, each on a
// build page of the panel, and any type a research holds back has its button in the lab; its roads join
// the work places, and the buildings it places stand on free land, those on sale with their offer's sign.
// Each level's script names its own document for the base script to load and sets tasks only over the types
// the level offers.
//
// And the campaign played in the order a new player may well choose: the sea route bought on the map with
// the wealth as soon as it can be paid, before any research; the researches bought afterwards in the lab
// with the points the medals paid still open Coral Bay and Sunset Isle, and the campaign ends.
#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "source/xml.h"
#include "sources/win32/file_stream.h"
#include "source/windows/hint_popup.h"
#include "tests/game/play_fixtures.h"
#include "tests/support/temp_folder.h"

namespace {

std::string Content(const std::string& path) {
    const char* sources = std::getenv("ZT_SOURCE_DIR");
    return std::string(sources ? sources : ".") + "/content/" + path;
}

// The document of the file, or false.
bool Load(const std::string& path, cXmlDocument& document) {
    cFileStream stream(Content(path), platform::kOpenExisting, platform::kAccessRead, platform::kShareRead);
    return stream.IsOpen() && document.Load(stream);
}

// The element named by the path ("resource/child/child...") in a scene file's resources, or null.
const cXmlNode* SceneObject(const cXmlDocument& scenes, const std::string& path) {
    std::vector<std::string> names;
    std::istringstream parts(path);
    for (std::string name; std::getline(parts, name, '/');)
        names.push_back(name);
    const cXmlNode* at = &scenes.GetRoot();
    for (const std::string& name : names) {
        const cXmlNode* found = nullptr;
        for (const cXmlNode* child = at->GetFirstChild(); child && !found; child = child->GetNext())
            if (child->name != "add_motion" && GetXmlAttribute(child, "name", "") == name)
                found = child;
        if (!found)
            return nullptr;
        at = found;
    }
    return at;
}

float Number(const cXmlNode* element, const char* name) {
    return std::strtof(GetXmlAttribute(element, name, "0").c_str(), nullptr);
}

TEST(Campaign, EachLocationIsALevelAPlayerCanPlayThrough) {
    platform::SetBackendForTests(platform::eBackend::Headless);
    cXmlDocument config, panel, between, buildingScenes;
    ASSERT_TRUE(Load("data/building_config.xml", config));
    ASSERT_TRUE(Load("data/scenes/buildings.resource", buildingScenes));
    ASSERT_TRUE(Load("data/scenes/levels.resource", panel));
    ASSERT_TRUE(Load("data/scenes/between.resource", between));
    std::set<std::string> types, researched;
    for (const cXmlNode* type = config.GetRoot().GetFirstChild(); type; type = type->GetNext())
        if (type->name == "building")
            types.insert(GetXmlAttribute(type, "name", ""));
    if (const cXmlNode* list = config.GetRoot().FindChildByPath("researches"))
        for (const cXmlNode* research = list->GetFirstChild(); research; research = research->GetNext())
            researched.insert(GetXmlAttribute(research, "building", ""));

    for (const std::string location : {"location1", "location2", "location3"}) {
        SCOPED_TRACE(location);
        cXmlDocument level;
        ASSERT_TRUE(Load("data/levels/" + location + ".xml", level));
        const cXmlNode& root = level.GetRoot();

        const cXmlNode* settings = root.FindChildByPath("settings");
        ASSERT_NE(settings, nullptr);
        const float gold = Number(settings, "gold_time"), silver = Number(settings, "silver_time"),
                    bronze = Number(settings, "bronze_time");
        EXPECT_GT(gold, 0.0f);
        EXPECT_LT(gold, silver);
        EXPECT_LT(silver, bronze);
        EXPECT_FALSE(GetXmlAttribute(settings, "road_load", "").empty()) << "no road set";

        std::set<std::string> offered;
        const cXmlNode* list = root.FindChildByPath("available_building_types");
        ASSERT_NE(list, nullptr);
        for (const cXmlNode* entry = list->GetFirstChild(); entry; entry = entry->GetNext()) {
            const std::string name = GetXmlAttribute(entry, "name", "");
            SCOPED_TRACE(name);
            offered.insert(name);
            EXPECT_TRUE(types.count(name)) << "not in the catalogue";
            bool onPage = false;
            for (int page = 0; page < 4; ++page)
                onPage = onPage || SceneObject(panel, "interface/page_" + std::to_string(page) + "/" + name);
            EXPECT_TRUE(onPage) << "no build button";
            if (researched.count(name)) {
                EXPECT_NE(SceneObject(between, "research_lab/back/" + name), nullptr)
                    << "a research holds it back and the lab has no button for it: the level never opens";
            }
        }

        // The grid: 16 x 10 cells; roads (the work places among them) joined into one network.
        const int width = 16, height = 10;
        std::vector<int> kind(width * height, 0); // 1 road, 2 water
        std::vector<int> work;
        if (const cXmlNode* cells = root.FindChildByPath("cells"))
            for (const cXmlNode* cell = cells->GetFirstChild(); cell; cell = cell->GetNext()) {
                const int index = std::atoi(GetXmlAttribute(cell, "index", "-1").c_str());
                ASSERT_TRUE(index >= 0 && index < width * height) << index;
                if (GetXmlAttribute(cell, "road", "") == "True")
                    kind[index] = 1;
                if (GetXmlAttribute(cell, "water", "") == "True")
                    kind[index] = 2;
                if (GetXmlAttribute(cell, "work", "") == "True")
                    work.push_back(index);
            }
        ASSERT_GE(work.size(), 1u) << "no work place: no worker ever comes";
        std::set<int> reached{work[0]};
        std::deque<int> open{work[0]};
        while (!open.empty()) {
            const int at = open.front();
            open.pop_front();
            const int column = at % width, row = at / width;
            const int next[4][2] = {{column + 1, row}, {column - 1, row}, {column, row + 1}, {column, row - 1}};
            for (const auto& n : next) {
                const int index = n[1] * width + n[0];
                if (n[0] >= 0 && n[0] < width && n[1] >= 0 && n[1] < height && kind[index] == 1 &&
                    reached.insert(index).second)
                    open.push_back(index);
            }
        }
        int roads = 0;
        for (int index = 0; index < width * height; ++index)
            if (kind[index] == 1) {
                ++roads;
                EXPECT_TRUE(reached.count(index)) << "road cell " << index << " is cut off from the work places";
            }
        for (int index : work)
            EXPECT_TRUE(reached.count(index)) << "work place " << index;
        EXPECT_GT(roads, 10);
        if (const cXmlNode* buildings = root.FindChildByPath("buildings"))
            for (const cXmlNode* building = buildings->GetFirstChild(); building; building = building->GetNext()) {
                const int index = std::atoi(GetXmlAttribute(building, "index", "-1").c_str());
                ASSERT_TRUE(index >= 0 && index < width * height) << index;
                EXPECT_EQ(kind[index], 0) << "a building on a road or in the water at " << index;
                const std::string type = GetXmlAttribute(building, "type", "");
                EXPECT_TRUE(types.count(type));
                // One an outside owner sells shows its offer: the sign with its buy button and the price.
                if (GetXmlAttribute(building, "player_own", "True") == "False") {
                    EXPECT_NE(SceneObject(buildingScenes, "buildings/" + type + "/parent/sales/buy"), nullptr)
                        << type << " at " << index << " is sold without a sign";
                    EXPECT_NE(SceneObject(buildingScenes, "buildings/" + type + "/cost"), nullptr)
                        << type << " at " << index << " is sold without a price";
                }
            }

        // The script names its own document once, for the base to load at every start, and sets its tasks
        // over the offered types only.
        const std::string script = cTempFolder::ReadFile(Content("data/scripts/" + location + ".lua"));
        ASSERT_FALSE(script.empty());
        const std::string extend = "level_tasks.extend(\"" + location + "\", {";
        const size_t tasks = script.find(extend);
        ASSERT_NE(tasks, std::string::npos) << "no document and no tasks: the level never ends";
        EXPECT_EQ(script.find("level_tasks.extend(", tasks + 1), std::string::npos) << "extended twice";
        const std::string block = script.substr(tasks, script.find("})", tasks) - tasks);
        const std::regex type("\"([a-z]+_button_[0-9])\"");
        int counted = 0;
        for (auto match = std::sregex_iterator(block.begin(), block.end(), type); match != std::sregex_iterator();
             ++match, ++counted)
            EXPECT_TRUE(offered.count((*match)[1])) << (*match)[1] << " counts for a task but is not offered";
        EXPECT_GT(counted, 0);
    }
    // The base loads the document it is given once a start: loaded twice, its buildings would stand twice on
    // their cells.
    const std::string base = cTempFolder::ReadFile(Content("data/scripts/level_tasks.lua"));
    const size_t load = base.find("load_xml(");
    EXPECT_NE(load, std::string::npos) << "the levels never load their documents";
    EXPECT_EQ(base.find("load_xml(", load + 1), std::string::npos);
}

using namespace play;

class CampaignInAnyOrder : public cPlayThroughTest {};

TEST_F(CampaignInAnyOrder, TheRouteBoughtFirstWithTheWealthLeavesTheResearchesOpen) {
    NewPlayer("ivo");
    // No purchase ever takes research points the player does not have.
    player.EveryFrame([] {
        const cGameState* state = cGameState::GetCurrent();
        if (state && !state->GetName().empty() && state->researchPoints < 0)
            ADD_FAILURE() << "research points below zero: " << state->researchPoints;
    });
    StartGame();
    PlayPalmCove();
    PlayTheStory();

    // The route on the map, bought as soon as the wealth reaches its price: the wealth pays, the points stay.
    const auto buyButton = [] {
        cGameObject* buy = Working(Map()) ? Child(Map(), "buy_route_1") : nullptr;
        return buy && buy->properties.visible && buy->properties.enabled ? buy : nullptr;
    };
    player.ThenWithinLongFrames("waiting for the wealth to pay the route", 400.0f,
                                [buyButton] { return buyButton() != nullptr; });
    auto before = std::make_shared<std::pair<int, int>>(0, 0); // the wealth and the points
    player.Do("reading the wealth and the points", [before] {
        *before = {cGameState::GetCurrent()->wealth, cGameState::GetCurrent()->researchPoints};
        EXPECT_EQ(before->second, 5) << "Palm Cove's gold";
    });
    player.Click("the route's buy button", buyButton);
    player.Then("seeing the route open", [] {
        cGameState* state = cGameState::GetCurrent();
        return state->technologies["route_1"] && !state->researchRunning;
    });
    player.Do("reading what the route took", [before] {
        const cGameState* state = cGameState::GetCurrent();
        const int price = cBuildingManager::Instance()->researches.at("route_1").moneyFast;
        // The income may have come in meanwhile: the wealth is the price lower, give or take a payment.
        EXPECT_LE(state->wealth, before->first - price + state->income);
        EXPECT_GE(state->wealth, before->first - price);
        EXPECT_EQ(state->researchPoints, before->second) << "the route is not paid in research points";
        EXPECT_FALSE(Child(Map(), "buy_route_1")->properties.visible) << "a bought route is not offered again";
    });

    // With its route open, the mouse on Sunset Isle, near the map's right edge, shows what it asks: the whole
    // popup on the screen.
    player.Then("pointing at Sunset Isle", [] {
        int32_t x = 0, y = 0;
        cGameObject* pin = MapPin("location3");
        if (!pin || !play::cPlayer::PointOf(*pin, x, y))
            return false;
        platform::headless::SetCursorPosition(x, y);
        return true;
    });
    player.ThenWithin("reading Sunset Isle's goals", 5.0f, [] {
        const cHintPopup* shown = Map()->hoverHint->shownPopup;
        cGameObject* back = shown && shown->properties.visible ? Child(const_cast<cHintPopup*>(shown), "root/back")
                                                                : nullptr;
        if (!back)
            return false;
        const cBoundingBox box = back->transform.GetWorldBounds();
        const sViewport& viewport = cGraphics::s_viewport;
        for (int corner = 0; corner < 4; ++corner) {
            int32_t x = 0, y = 0;
            const cVector3d at(corner & 1 ? box.max.x : box.min.x, corner & 2 ? box.max.y : box.min.y, box.min.z);
            EXPECT_TRUE(ToScreen(*CameraOf(back), at, x, y));
            EXPECT_GE(x, int32_t(viewport.x)) << "corner " << corner;
            EXPECT_LE(x, int32_t(viewport.x + viewport.width)) << "corner " << corner;
            EXPECT_GE(y, int32_t(viewport.y)) << "corner " << corner;
            EXPECT_LE(y, int32_t(viewport.y + viewport.height)) << "corner " << corner;
        }
        return true;
    });
    player.Do("moving the mouse off the island", [] { platform::headless::SetCursorPosition(5, 5); });

    // Then the researches: the guest house opens Coral Bay, once the wealth the route took has come back
    // to what Coral Bay asks.
    Research("hotel_button_1");
    WaitForLocation("location2", "hotel_button_1", 600.0f);
    OpenLocation("location2", 210.0f);
    const sSite coralBay[] = {{"hotel_button_1", 8, 4},  {"income_button_0", 3, 3}, {"income_button_1", 12, 3},
                              {"help_button_1", 5, 6},   {"income_button_0", 3, 6}, {"income_button_1", 12, 6}};
    for (const sSite& site : coralBay)
        Build(site);
    BuyOffer("the cafe", 5, 3);
    FinishLevel("Coral Bay", 1);

    // The observation deck, with the route already open, opens Sunset Isle once the wealth has come back.
    Research("raiting_button_3");
    WaitForLocation("location3", "raiting_button_3", 600.0f);
    OpenLocation("location3", 270.0f);
    const sSite sunsetIsle[] = {{"income_button_0", 5, 4},  {"income_button_0", 8, 4},   {"income_button_0", 9, 4},
                                {"raiting_button_3", 9, 6}, {"help_button_1", 4, 4},     {"income_button_0", 10, 4},
                                {"income_button_0", 5, 6},  {"income_button_0", 6, 6},   {"raiting_button_0", 10, 6},
                                {"raiting_button_0", 11, 6}, {"help_button_1", 4, 6}};
    for (size_t i = 0; i < sizeof sunsetIsle / sizeof sunsetIsle[0]; ++i) {
        if (i == 5)
            Buy("material_button_0", Materials);
        Build(sunsetIsle[i]);
    }
    FinishLevel("Sunset Isle", 1);

    EXPECT_EQ(Run(), 0);
    EXPECT_TRUE(player.Finished()) << "the campaign ran to its end; frames: " << player.Frames()
                                   << ", steps left: " << player.Left();
    SingletoneBase::DestroyAll();
    ExpectNoErrorsLogged();
    if (HasFailure())
        return;

    const cGameState* state = ReadBackProfile();
    ASSERT_NE(state, nullptr);
    for (const char* location : {"location1", "location2", "location3"}) {
        ASSERT_TRUE(state->locations.count(location)) << location;
        EXPECT_GT(state->locations.at(location).best, 0) << location << " passed";
    }
    EXPECT_EQ(state->researchPoints, 5 - 3 + 8 - 3 + 12) << "earned by the medals, spent only in the lab";
    for (const char* research : {"route_1", "hotel_button_1", "raiting_button_3"})
        EXPECT_TRUE(state->technologies.count(research) && state->technologies.at(research)) << research;
    SingletoneBase::DestroyAll();
}

// The goals popups of both closed islands, hovered as a player hovers them in a window of each size the
// settings may ask (the interface keeps its shape in it): the whole panel lies on the screen. Sunset Isle
// shows its goals only once its route is open: the wealth for the route is given (a new player has not
// earned it yet) and the route is bought on the map; the story's first request is put aside.
class GoalsOnScreen : public cPlayThroughTest, public testing::WithParamInterface<std::pair<int, int>> {};

TEST_P(GoalsOnScreen, BothClosedIslandsShowTheirWholeGoalsPopup) {
    const int width = GetParam().first, height = GetParam().second;
    ASSERT_EQ(std::system(("mkdir -p '" + m_settings + "'").c_str()), 0);
    ASSERT_TRUE(cTempFolder::WriteFile(m_settings + "/zt.xml",
                                       "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<config><config>"
                                       "<item id=\"video.window\" value=\"1\"/>"
                                       "<item id=\"video.width\" value=\"" + std::to_string(width) + "\"/>"
                                       "<item id=\"video.height\" value=\"" + std::to_string(height) + "\"/>"
                                       "</config></config>\n"));
    NewPlayer("una");
    StartGame();
    // The story's first request is put aside: this run looks at the popups only.
    player.ThenWithin("waiting for Ada's request", 10.0f, [] { return cQuestManager::Instance()->IsClickCheckPending(); });
    player.Do("putting the request aside", [] { cQuestManager::Instance()->HideAllForms(); });
    player.Do("reading the window", [width, height] {
        EXPECT_EQ(int(cGraphics::Instance()->GetCurrentMode().width), width);
        EXPECT_EQ(int(cGraphics::Instance()->GetCurrentMode().height), height);
    });
    const auto hover = [this](const std::string& location) {
        player.Do("moving the mouse off the islands", [] { platform::headless::SetCursorPosition(2, 2); });
        player.Wait("letting the popup go", 0.2f);
        player.Then("pointing at " + location, [location] {
            int32_t x = 0, y = 0;
            cGameObject* pin = MapPin(location);
            if (!pin || !play::cPlayer::PointOf(*pin, x, y))
                return false;
            platform::headless::SetCursorPosition(x, y);
            return true;
        });
        player.ThenWithin("reading the goals of " + location, 5.0f, [location] {
            cHintPopup* shown = Map()->hoverHint->shownPopup;
            cGameObject* back = shown && shown->properties.visible ? Child(shown, "root/back") : nullptr;
            if (!back)
                return false;
            const cBoundingBox box = back->transform.GetWorldBounds();
            const sViewport& viewport = cGraphics::s_viewport;
            const int width = int(cGraphics::Instance()->GetCurrentMode().width);
            const int height = int(cGraphics::Instance()->GetCurrentMode().height);
            for (int corner = 0; corner < 4; ++corner) {
                int32_t x = 0, y = 0;
                const cVector3d at(corner & 1 ? box.max.x : box.min.x, corner & 2 ? box.max.y : box.min.y,
                                   box.min.z);
                EXPECT_TRUE(ToScreen(*CameraOf(back), at, x, y));
                SCOPED_TRACE(location + ", corner " + std::to_string(corner) + " at " + std::to_string(x) + " " +
                             std::to_string(y));
                EXPECT_TRUE(x >= int32_t(viewport.x) && x <= int32_t(viewport.x + viewport.width));
                EXPECT_TRUE(y >= int32_t(viewport.y) && y <= int32_t(viewport.y + viewport.height));
                EXPECT_TRUE(x >= 0 && x <= width && y >= 0 && y <= height) << "inside the window";
            }
            return true;
        });
    };
    hover("location2");
    player.Do("the wealth for the route", [] { cGameState::GetCurrent()->wealth = 6000; });
    player.Click("the route's buy button", [] {
        cGameObject* buy = Working(Map()) ? Child(Map(), "buy_route_1") : nullptr;
        return buy && buy->properties.visible && buy->properties.enabled ? buy : nullptr;
    });
    player.Then("seeing the route open", [] { return cGameState::GetCurrent()->technologies["route_1"]; });
    hover("location3");

    RunToTheEnd();
}

INSTANTIATE_TEST_SUITE_P(WindowSizes, GoalsOnScreen,
                         testing::Values(std::make_pair(1024, 768), std::make_pair(1280, 1024)),
                         [](const testing::TestParamInfo<std::pair<int, int>>& size) {
                             return std::to_string(size.param.first) + "x" + std::to_string(size.param.second);
                         });

} // namespace
