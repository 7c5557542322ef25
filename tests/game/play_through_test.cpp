// labels: threads
// The campaign played on the bundled content by the real run function on the headless platform, only as a
// player plays it: the pointer onto widgets and cells found in the scene as they are drawn, clicks and keys,
// scripted time and a fixed seed. A new player is named and welcomed, starts the game and opens Palm Cove from
// the map; once the goals are closed the player builds shops and pavilions through the panel's build pages,
// rescues the bather who gets into trouble, buys the kiosk on offer through the action page, buys materials
// and hires workers, and repairs the shop the island breaks down. The tasks done, the level ends with gold;
// the results are clicked through and the map comes back. The profile read back holds what the run earned,
// and the same script run a second time writes the same profile bytes in the same number of frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "game/building_manager.h"
#include "game/game_level.h"
#include "game/game_state.h"
#include "game/map_object.h"
#include "source/profile_manager.h"
#include "source/random.h"
#include "source/windows/game_panel.h"
#include "source/windows/level_map.h"
#include "source/windows/message_box.h"
#include "source/windows/results_window.h"
#include "tests/game/play_fixtures.h"

namespace {

using namespace play;

constexpr uint32_t kSeed = 20261215;

cGameLevel* Level() {
    return Game() ? Game()->level : nullptr;
}
cGamePanel* Panel() {
    return Game() ? Game()->gamePanel.load() : nullptr;
}
cLevelMap* Map() {
    return Game() ? Game()->levelMap.load() : nullptr;
}
cResultsWindow* Results() {
    return Game() ? Game()->resultsWindow.load() : nullptr;
}
// The level is up and taking the player's input.
bool Playing() {
    cGameLevel* level = Level();
    return level && Working(level) && level->started && Panel() && !Panel()->goals.windowOpen;
}

// Where the middle of a cell of the running level shows on the screen.
bool CellOnScreen(int column, int row, int32_t& x, int32_t& y) {
    cGameLevel* level = Level();
    if (!level)
        return false;
    const cCamera* camera = CameraOf(level);
    if (!camera && cGameObjectManager::Exists())
        camera = &cGameObjectManager::Instance()->GetCamera()->camera;
    sCellRect cell;
    cell.x0 = column;
    cell.y0 = row;
    cell.x1 = column + 1;
    cell.y1 = row + 1;
    return camera && ToScreen(*camera, level->grid.GetRectBox(cell).GetCenter(), x, y);
}

// The player's building standing on the cell, or null.
cBuilding* BuildingAt(int column, int row) {
    cGameLevel* level = Level();
    if (!level)
        return nullptr;
    for (cMapObject* object : level->grid.GetObjects()) {
        const sCellRect& at = object->footprint;
        if (column >= at.x0 && column < at.x1 && row >= at.y0 && row < at.y1)
            return dynamic_cast<cBuilding*>(object);
    }
    return nullptr;
}

int Materials() {
    return cGameState::GetCurrent() ? cGameState::GetCurrent()->materials : 0;
}
int Workers() {
    return cGameState::GetCurrent() ? cGameState::GetCurrent()->workers : 0;
}

// A new building's place: a type on the panel's build pages and the cell under its middle.
struct sSite {
    const char* type;
    int column;
    int row;
};

// What one play-through leaves behind.
struct sOutcome {
    std::string profile;
    int frames = 0;
};

class PlayThrough : public cBundledGameTest {
protected:
    // The panel page that holds a child of that name (a build button, a material or worker offer).
    static int PageOf(const std::string& child) {
        cGamePanel* panel = Panel();
        for (size_t i = 0; panel && i < panel->pages.size(); ++i)
            if (panel->pages[i] && panel->pages[i]->node->FindChild(child))
                return static_cast<int>(i);
        return -1;
    }
    // The page's button clicked until the page shows.
    void OpenPage(const std::string& child) {
        auto page = std::make_shared<int>(-1);
        player.Then("finding the page of " + child, [page, child] { return (*page = PageOf(child)) >= 0; });
        player.Click("the page button of " + child, [page] {
            return Playing() ? Child(Panel(), "button_" + std::to_string(*page)) : nullptr;
        });
        player.Then("waiting for the page of " + child, [page] {
            return Panel()->currentPage == *page && Panel()->pages[*page]->properties.visible;
        });
    }
    cGameObject* PageChild(const std::string& child) {
        const int page = PageOf(child);
        return page >= 0 && Playing() ? Panel()->pages[page]->node->FindChild(child) : nullptr;
    }

    // ---- The steps of a play-through ----

    // The first start: the logos clicked away, a name typed, the story's welcome read.
    void NewPlayer(const std::string& name) {
        player.Then("waiting for the game", [] { return Game() != nullptr; }, true);
        player.ClickUntil("clicking the logos away", 900, 700, [] { return Working(Menu()); }, true);
        const auto edit = [] { return static_cast<cGameObject*>(Answering(GetEditBoxDialog())); };
        player.Then("waiting for the name question", [edit] { return edit() != nullptr; }, true);
        // From here on the run goes by scripted time only: the frames and the draws of the generator are
        // the same in every run.
        player.Do("fixing the seed", [this] {
            RandomSeedWith(kSeed);
            m_firstFrame = player.Frames();
        });
        player.Type(name);
        player.Then("seeing the name typed", [edit, name] {
            return TextOf(GetEditBoxDialog(), "window_profile_small_q/edit_box") == name;
        });
        player.Click("the name's ok", In(edit, "window_profile_small_q/ok"));
        player.Then("waiting for the welcome", [] { return Working(Screen("dialog_welcome")); });
        player.ClickUntil("clicking through the welcome", 900, 700, [] {
            return !Screen("dialog_welcome") || !Screen("dialog_welcome")->IsUp();
        });
        const auto document = [] {
            cGameWindow* shown = Screen("document_welcome");
            return static_cast<cGameObject*>(Working(shown) ? shown : nullptr);
        };
        player.Then("waiting for the welcome document", [document] { return document() != nullptr; });
        player.Click("the document's ok", In(document, "back/ok"));
        player.Then("waiting for the document to go", [] {
            return !Screen("document_welcome") || !Screen("document_welcome")->IsUp();
        });
    }

    void StartGame() {
        player.Click("start", [] { return Working(Menu()) ? Child(Menu(), "main_menu_back/start") : nullptr; });
        player.Then("waiting for the level map", [] { return Working(Map()); });
    }

    // A location of the map, clicked until its level runs; its goals read and closed.
    void OpenLocation(const std::string& location) {
        const std::string path = "zoom_parent/zoom_parent_scale/" + location;
        // The story's bubbles may take the first clicks.
        auto frame = std::make_shared<int>(0);
        player.Then("clicking " + location + " on the map", [path, frame] {
            if (Level() && Level()->name == path.substr(path.rfind('/') + 1)) {
                platform::headless::SetMouseButton(0, false);
                return true;
            }
            cGameObject* pin = Working(Map()) ? Child(Map(), path) : nullptr;
            int32_t x = 0, y = 0;
            if (pin && cPlayer::PointOf(*pin, x, y))
                platform::headless::SetCursorPosition(x, y);
            platform::headless::SetMouseButton(0, pin && (*frame)++ % 6 >= 3);
            return false;
        });
        player.Then("waiting for the goals", [] {
            return Level() && Working(Level()) && Panel() && Working(Panel()->goals.window);
        });
        player.Do("reading the goals", [] {
            EXPECT_EQ(Panel()->goals.goldTime, 150.0f) << "the level's own medal times";
        });
        player.Click("the goals' ok", [] {
            return Panel() && Working(Panel()->goals.window) ? Child(Panel()->goals.window, "window_goal/ok")
                                                              : nullptr;
        });
        player.Then("waiting for the level to start", [] { return Playing(); });
    }

    // A building picked on its build page and put on the cell; done once it stands there.
    void Build(const sSite& site) {
        const std::string type = site.type;
        const std::string what = type + " at " + std::to_string(site.column) + " " + std::to_string(site.row);
        OpenPage(type);
        player.Click("the build button of " + type, [this, type] { return PageChild(type); });
        player.Then("seeing " + type + " picked", [type] {
            return Panel()->placement.chosenType && Panel()->placement.chosenType->name == type;
        });
        const int column = site.column, row = site.row;
        player.Then("moving " + type + " over the cell", [column, row] {
            int32_t x = 0, y = 0;
            if (!CellOnScreen(column, row, x, y))
                return false;
            platform::headless::SetCursorPosition(x, y);
            return true;
        });
        player.Then("seeing the place taken", [what] {
            if (!Level()->placementValid)
                ADD_FAILURE() << what << " cannot be built there";
            return true;
        });
        player.ClickPoint(what, [column, row](int32_t& x, int32_t& y) { return CellOnScreen(column, row, x, y); });
        player.Then("seeing " + what + " placed", [type, column, row] {
            cBuilding* building = BuildingAt(column, row);
            return building && building->name == type;
        });
    }

    // An offer of the material or worker page bought; done once its delivery has come.
    void Buy(const std::string& offer, std::function<int()> counter) {
        auto before = std::make_shared<int>(0);
        OpenPage(offer);
        player.Do("counting before " + offer, [before, counter] { *before = counter(); });
        player.Click(offer, [this, offer] { return PageChild(offer); });
        // The jobs running meanwhile may take some: the delivery is the first rise.
        player.ThenWithin("waiting for the delivery of " + offer, 90.0f, [before, counter] {
            const int now = counter();
            *before = std::min(*before, now);
            return now > *before;
        });
    }

    // The building on the cell clicked (an owned, broken one starts its repair; one on offer shows the buy
    // action).
    void ClickBuilding(const std::string& what, int column, int row) {
        player.ClickPoint(what, [column, row](int32_t& x, int32_t& y) {
            cBuilding* building = Playing() ? BuildingAt(column, row) : nullptr;
            return building && cPlayer::PointOf(*building, x, y);
        });
    }

    sOutcome PlayPalmCove();

    int m_firstFrame = 0;
};

sOutcome PlayThrough::PlayPalmCove() {
    NewPlayer("mira");
    StartGame();
    OpenLocation("location1");

    // The first shop starts the clock.
    Build({"income_button_1", 5, 3});

    // A bather gets into trouble soon after: a click on the figure brings the helicopter.
    auto rescued = std::make_shared<bool>(false);
    player.ThenWithin("rescuing the bather", 60.0f, [rescued] {
        cGameLevel* level = Level();
        if (!level)
            return false;
        if (level->helicopterState != 0) {
            *rescued = true;
            platform::headless::SetMouseButton(0, false);
            return true;
        }
        cGameObject* figure = level->currentFigure >= 0 && level->currentFigure < 4
                                  ? level->figures[level->currentFigure]
                                  : nullptr;
        cGameObject* area = figure && figure->properties.visible
                                ? figure->node->FindChildByPath("tourist/click_area")
                                : nullptr;
        int32_t x = 0, y = 0;
        if (area && cPlayer::PointOf(*area, x, y)) {
            platform::headless::SetCursorPosition(x, y);
            platform::headless::SetMouseButton(0, !cPlayer::MouseDown());
        }
        return false;
    });

    // The kiosk on offer since the start, bought through the action page.
    player.Then("waiting for the kiosk's offer", [] {
        cBuilding* kiosk = BuildingAt(10, 3);
        return kiosk && !kiosk->owned && kiosk->offerSign && kiosk->offerSign->properties.visible;
    });
    ClickBuilding("the kiosk on offer", 10, 3);
    player.Click("the buy button", [] {
        cGameObject* buy = Panel() && Panel()->currentPage == 6 ? Panel()->node->FindChildByPath("page_6/buy/buy")
                                                                 : nullptr;
        return buy && buy->properties.visible && buy->properties.enabled ? buy : nullptr;
    });
    player.Then("seeing the kiosk bought", [] { return BuildingAt(10, 3)->owned; });

    Build({"income_button_0", 7, 5});
    Buy("material_button_0", Materials);
    Buy("worker_button_0", Workers);

    // A breakdown comes among the working buildings; a click on the broken one repairs it.
    auto broken = std::make_shared<std::pair<int, int>>(-1, -1);
    player.ThenWithin("waiting for a breakdown", 120.0f, [broken] {
        for (const std::pair<int, int>& at : {std::make_pair(5, 3), std::make_pair(10, 3), std::make_pair(7, 5)}) {
            cBuilding* building = BuildingAt(at.first, at.second);
            if (building && building->IsBroken() && !building->progress) {
                *broken = at;
                return true;
            }
        }
        return false;
    });
    player.ClickPoint("the broken building", [broken](int32_t& x, int32_t& y) {
        cBuilding* building = Playing() ? BuildingAt(broken->first, broken->second) : nullptr;
        return building && cPlayer::PointOf(*building, x, y);
    });
    auto repaired = std::make_shared<bool>(false);
    player.ThenWithin("waiting for the repair", 60.0f, [broken, repaired] {
        cBuilding* building = BuildingAt(broken->first, broken->second);
        *repaired = building && !building->IsBroken();
        return *repaired;
    });

    // The rest of the tasks: two more shops and two pavilions.
    const sSite rest[] = {
        {"income_button_0", 7, 3}, {"income_button_1", 5, 5}, {"raiting_button_0", 9, 5}, {"raiting_button_0", 9, 3}};
    for (const sSite& site : rest)
        Build(site);

    // The tasks done, the level ends: the results are clicked through.
    player.ThenWithin("waiting for the results", 300.0f, [] { return Working(Results()); });
    player.Do("reading the results", [] {
        EXPECT_TRUE(Level()->complete);
        EXPECT_EQ(Panel()->goals.GetMedalRank(), 1) << "played well: gold";
    });
    // A click shows everything at once; then the ok closes.
    player.ClickUntil("clicking the results through", 900, 700, [] { return Results()->stage == 6; });
    player.Click("the results' ok", [] {
        return Working(Results()) ? Child(Results(), "window_results/ok") : nullptr;
    });
    player.Then("waiting for the map", [] { return Working(Map()) && !Results()->IsUp(); });

    sOutcome outcome;
    EXPECT_EQ(Run(), 0);
    EXPECT_TRUE(player.Finished()) << "the play-through ran to its end; frames: " << player.Frames()
                                   << ", steps left: " << player.Left();
    outcome.frames = player.Frames() - m_firstFrame;
    SingletoneBase::DestroyAll();
    const std::string log = cTempFolder::ReadFile(m_work + "/zt_0.txt");
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);)
        EXPECT_EQ(line.find("): Error: "), std::string::npos) << line;
    outcome.profile = cTempFolder::ReadFile(m_settings + "/" + cProfileManager::GetProfileFileName(u"mira"));
    EXPECT_TRUE(*rescued) << "the bather was rescued";
    EXPECT_TRUE(*repaired) << "the breakdown was repaired";
    return outcome;
}

TEST_F(PlayThrough, PalmCoveFromANewPlayerToGoldAndBackToTheMapTheSameEveryTime) {
    const sOutcome first = PlayPalmCove();
    if (HasFailure())
        return;

    // What the next start finds.
    cConfig* config = cConfig::Create();
    config->SetValue("short_name", "zt");
    config->Load();
    cProfileManager* profiles = cProfileManager::Create();
    profiles->Init(&CreateGameState, nullptr, 8);
    ASSERT_EQ(CurrentProfileName(), "mira");
    const cGameState* state = cGameState::GetCurrent();
    ASSERT_NE(state, nullptr);
    ASSERT_TRUE(state->locations.count("location1"));
    EXPECT_EQ(state->locations.at("location1").best, 4) << "gold";
    EXPECT_EQ(state->researchPoints, 5) << "Palm Cove's gold pays five research points";
    EXPECT_GE(state->wealth, 5000) << "the new player's wealth, and the income since";
    SingletoneBase::DestroyAll();

    // The same script again, in folders of its own: the same frames, the same bytes.
    PrepareRun(m_root / "again");
    const sOutcome second = PlayPalmCove();
    EXPECT_EQ(second.frames, first.frames);
    EXPECT_EQ(second.profile, first.profile) << "the profiles of two runs of one script differ";
}

} // namespace
