#pragma once
// What the level tests share: the game object with the screens the loading task builds, a player, the level
// map showing, a level run from it as the map's location button does, and the script function "mark" that
// logs what the level script is called with.

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "game/game.h"
#include "game/game_level.h"
#include "game/level_event.h"
#include "game/map_object.h"
#include "source/windows/game_hud.h"
#include "source/windows/game_panel.h"
#include "source/windows/global_panel.h"
#include "source/windows/level_map.h"
#include "source/windows/main_menu.h"
#include "source/windows/research_lab.h"
#include "source/windows/results_window.h"
#include "tests/game/game_fixtures.h"

namespace game_fixtures {

// The texts passed to "mark", in order.
inline std::vector<std::string>& Marks() {
    static std::vector<std::string> marks;
    return marks;
}

// A way for the level's walking workers to the building: its cells are those under its position (a building
// made off the grid has none there yet), and the level's one work place, where the workers come from, is a
// road cell beside it (below it, or above it on the grid's last row). False when the building is off its
// level's grid.
inline bool RoadFromHomeTo(cBuilding* building) {
    cGameLevel* level = building ? building->Level() : nullptr;
    if (!level)
        return false;
    cCellGrid& grid = level->grid;
    sCellRect& cells = building->footprint;
    int32_t column = 0, row = 0;
    if (!grid.WorldToCell(building->transform.world.GetTranslation(), column, row))
        return false;
    if (!cells.Covers(column, row))
        cells = sCellRect{column, row, column + std::max(1, cells.Width()), row + std::max(1, cells.Height())};
    if (!grid.IsInside(cells))
        return false;
    const int32_t home = cells.y1 < grid.GetHeight() ? cells.y1 : cells.y0 - 1;
    if (home < 0)
        return false;
    grid.PlaceRoad(home * grid.GetWidth() + cells.x0);
    level->workPlaces = {sCellRect{cells.x0, home, cells.x0 + 1, home + 1}};
    return true;
}

// The game panel's pages 0 to 5, empty, and its building action page 6 with the groups of action buttons
// and the info objects the earning buildings fill, for an "interface" scene.
inline std::string ActionPageObjects() {
    std::string objects;
    for (int page = 0; page < 6; ++page)
        objects += "<object name=\"page_" + std::to_string(page) + "\"/>";
    return objects + "<object name=\"page_6\">"
                     "<object name=\"buy\"><button name=\"buy\"/></object>"
                     "<object name=\"building\"><button name=\"upgrade\"/><button name=\"sell\"/>"
                     "<button name=\"remove\"/></object><object name=\"special\"/>"
                     "<object name=\"hotel_info\"><object name=\"name\"/><object name=\"tourists\"/>"
                     "<object name=\"cur_income\"/><object name=\"upg_income\"/></object>"
                     "<object name=\"income_info\"><object name=\"name\"/><object name=\"income\"/>"
                     "<object name=\"cur_tourists\"/><object name=\"upg_txt\"/></object></object>";
}

inline void Mark(cScriptCallback& call) {
    std::string what;
    Marks().push_back(call.GetString(1, what));
}

class cLevelTest : public cGameTest {
protected:
    void SetUp() override {
        cGameTest::SetUp();
        if (HasFatalFailure())
            return;
        Marks().clear();
        cScriptServer::Instance()->RegisterFunction("mark", MakeStaticScriptDelegate(&Mark));
        RegisterLevelEventTypes();
    }
    void TearDown() override {
        game.reset();
        cGameTest::TearDown();
    }

    // The content mounted, the game with its screens, a player, and the level map shown.
    void Start() {
        Mount();
        game.reset(new cGame(false));
        cGameObject* camera = manager->GetCamera();
        // The goals window waits for its ok, as the game's does.
        content.DeclareScene("window_goals", "<object name=\"window_goal\"><button name=\"ok\"/></object>");
        panel = new cGamePanel();
        game->gamePanel = panel;
        game->globalPanel = new cGlobalPanel("global_panel", camera);
        results = new cResultsWindow("level_complete", camera);
        game->resultsWindow = results;
        game->researchLab = new cResearchLab("research_lab", camera);
        map = new cLevelMap("map", camera);
        game->levelMap = map;
        game->mainMenu = new cMainMenuScreen();
        cLevelScript::Instance()->SetLevelMap(map);
        state = Player();
        Step();
        map->Show();
        for (int i = 0; i < 3; ++i)
            Step();
    }
    bool Step(float dt = 0.25f) { return game->Update(dt); }
    // The level map's location button is clicked.
    cGameLevel* RunFromMap(const std::string& name) {
        cGameObject button(name, nullptr);
        game->OnLevelRun(&button);
        return game->level;
    }
    // The level of that location running, its goals closed and the panel not frozen; null when it did not
    // start.
    cGameLevel* Begin(const std::string& name = "isle") {
        Start();
        cGameLevel* level = RunFromMap(name);
        if (level)
            Play(level);
        return level;
    }
    // Frames until the level works and the player has closed its goals. Game time runs only once the
    // player has acted: these tests act at once.
    void Play(cGameLevel* level) {
        for (int i = 0; i < 8 && level->GetState() != cGameWindow::kWorking; ++i)
            Step();
        panel->goals.CloseWindow();
        panel->frozen = false;
    }

    std::unique_ptr<cGame> game;
    cGamePanel* panel = nullptr;
    cResultsWindow* results = nullptr;
    cLevelMap* map = nullptr;
    cGameState* state = nullptr;
};

} // namespace game_fixtures
