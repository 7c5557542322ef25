// labels: display
// Palm Cove played for real, in real time, as a new player plays it: the bundled content on an X display in a
// 1024 x 768 window, worked only through xdotool's pointer and keys. The player is named and welcomed, opens
// the map (leaving the story's two games by their "skip"), runs Palm Cove and closes its goals; buys the
// kiosk on offer, builds a hotel, shops and pavilions through the panel's build pages and buys materials when
// they run short. Tourists walk into the hotel; the island breaks down one of the new shops, and a click on
// it repairs it; the panel's "Goals" button shows the goals window again mid-play. With the tasks done the
// level ends: the results window comes up naming its medal, is clicked through, and the map comes back. Each
// stage is photographed (PNG pictures in the test output folder: main menu, Tom's words after the skipped
// cards, map, the map zooming into Palm Cove, level start with the goals window,
// placement preview, the task rows after the first shops, the working hotel with tourists, the breakdown and
// the broken shop's window,
// the goals window again, the results, the map after), and the log holds no error. The waits are on the
// program's traced lines, never on the clock alone.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"
#include "tests/support/test_pictures.h"
#include "tests/support/zt_player.h"

namespace {

using namespace std::chrono_literals;
using namespace zt_player;

// Whether the program traced a value with the prefix of at least `least` ("level: walking ").
bool EverTraced(const std::string& output, const std::string& prefix, long least) {
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind(prefix, 0) == 0 && std::strtol(line.c_str() + prefix.size(), nullptr, 10) >= least)
            return true;
    return false;
}

// How many whole lines of the output are the line.
int CountLines(const std::string& output, const std::string& wanted) {
    int count = 0;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);)
        count += line == wanted;
    return count;
}

// The building and cell of the last traced building line in that state ("level: NAME at C R broken"); false
// when none came.
bool LastBuildingIn(const std::string& output, const std::string& state, std::string& type, int& column,
                    int& row) {
    bool found = false;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        char name[64] = {};
        char seen[16] = {};
        int c = 0, r = 0;
        if (std::sscanf(line.c_str(), "level: %63s at %d %d %15s", name, &c, &r, seen) == 4 &&
            state == seen) {
            type = name;
            column = c;
            row = r;
            found = true;
        }
    }
    return found;
}

// Where the panel's build pages and offers are.
struct sPick {
    const char* page;   // the panel's button of the page
    const char* button; // the offer on the page
};
const std::map<std::string, sPick> kPicks = {
    {"hotel_button_0", {"interface/button_0", "interface/page_0/hotel_button_0"}},
    {"raiting_button_0", {"interface/button_1", "interface/page_1/raiting_button_0"}},
    {"income_button_0", {"interface/button_2", "interface/page_2/income_button_0"}},
    {"income_button_1", {"interface/button_2", "interface/page_2/income_button_1"}},
    {"material_button_0", {"interface/button_4", "interface/page_4/material_button_0"}},
};

TEST(ZtLocation1, ANewPlayerPlaysPalmCoveToAMedalInRealTime) {
    std::string unavailable;
    const std::string display = test::BundledGameDisplay(unavailable);
    if (display.empty())
        GTEST_SKIP() << unavailable;
    const std::string scenes = BundledScenes();
    std::map<std::string, sTarget> targets = {
        {"name_ok", {"messages", "edit_box/window_profile_small_q/ok"}},
        {"document_ok", {"story", "document_welcome/back/ok"}},
        {"location1", {"between", "map/zoom_parent/zoom_parent_scale/location1"}},
        {"goals_ok", {"level_goals", "window_goals/window_goal/ok"}},
        {"goals_button", {"levels", "interface/goals"}},
        {"results_ok", {"between", "level_done/window_results/ok"}}};
    for (const auto& pick : kPicks) {
        targets[pick.second.page] = sTarget{"levels", pick.second.page};
        targets[pick.second.button] = sTarget{"levels", pick.second.button};
    }
    std::map<std::string, sPoint> at;
    std::string error;
    ASSERT_TRUE(ScreenPointsOf(scenes, targets, at, error)) << error;
    // The buy button of the kiosk its owner offers on cell 58 (column 10, row 3), 44 units over the kiosk.
    const sPoint kioskBuy{612.0f, 472.0f};

    cTempFolder root;
    test::cChildProcess zt;
    const unsigned long window = test::StartBundledGame(zt, root, display, false, error);
    ASSERT_NE(window, 0u) << error;
    cTrace trace(zt);
    zt_player::cPlayer player(trace, display, window);
    cPhotographer photograph(player);
    const auto started = std::chrono::steady_clock::now();

    // A new player to the map.
    ASSERT_TRUE(FirstStartToMainMenu(player, trace, "Pia", at["name_ok"], at["document_ok"]))
        << zt.Describe();
    photograph("main_menu");
    ASSERT_TRUE(ToTheMapSkippingFirstErrands(player, trace, scenes,
                                             [&photograph](const std::string& name) { photograph(name); }))
        << zt.Describe();
    ASSERT_TRUE(trace.Settled()) << zt.Describe();
    photograph("map");

    // Palm Cove; the map zooms into it (photographed on the way), then its goals come up over the island,
    // their OK lets the level begin.
    ASSERT_TRUE(ClickUntil(player, trace, at["location1"], "screen: map disappearing drawn", 40, 3s))
        << zt.Describe();
    ASSERT_TRUE(trace.Wait("screen: map disappearing drawn")) << zt.Describe();
    photograph("map_zoom");
    ASSERT_TRUE(trace.Came("screen: location1 working drawn", test::kChildDeadline)) << zt.Describe();
    ASSERT_TRUE(trace.Ever("screen: goals working drawn", test::kChildDeadline)) << zt.Describe();
    photograph("level_start");
    ASSERT_TRUE(CloseFirstGoals(player, trace, at["goals_ok"])) << zt.Describe();

    // The first action sets the level's clock going: the kiosk on offer bought.
    ASSERT_TRUE(ClickUntil(player, trace, kioskBuy, "level: money 5500", 20, 3s)) << zt.Describe();
    const auto played = std::chrono::steady_clock::now();

    // A building picked on its page, moved over the cell and put there; true once it stands as a building
    // site.
    const auto place = [&](const std::string& type, int column, int row, int left, int top,
                           const char* preview) {
        const sPick& pick = kPicks.at(type);
        if (!player.Click(at[pick.page]) || !player.Click(at[pick.button]))
            return false;
        if (!player.MoveTo(Cell(column, row)))
            return false;
        if (preview)
            photograph(preview);
        if (!player.Click(Cell(column, row)))
            return false;
        return trace.Came(
            "level: " + type + " at " + std::to_string(left) + " " + std::to_string(top) + " building", 30s);
    };
    // A hotel on rows 2-3 beside the main road (row 4); its preview follows the pointer first.
    ASSERT_TRUE(place("hotel_button_0", 6, 3, 5, 2, "placement_preview")) << zt.Describe();
    ASSERT_TRUE(player.MoveTo(kQuietCorner)) << zt.Describe();
    ASSERT_TRUE(place("income_button_0", 7, 3, 7, 3, nullptr)) << zt.Describe();
    ASSERT_TRUE(place("income_button_1", 8, 3, 8, 3, nullptr)) << zt.Describe();
    ASSERT_TRUE(place("raiting_button_0", 9, 3, 9, 3, nullptr)) << zt.Describe();
    ASSERT_TRUE(place("income_button_0", 7, 5, 7, 5, nullptr)) << zt.Describe();

    // The panel's task rows count the shops as they finish.
    ASSERT_TRUE(trace.Came("level: income_button_1 at 8 3 working", 120s)) << zt.Describe();
    ASSERT_TRUE(player.MoveTo(kQuietCorner)) << zt.Describe();
    photograph("task_rows_early");

    // The hotel works and the tourists walk in from the piers with their suitcases.
    ASSERT_TRUE(trace.Came("level: hotel_button_0 at 5 2 working", 120s)) << zt.Describe();
    ASSERT_TRUE(zt.WaitFor([&] { return EverTraced(zt.Output(), "level: walking ", 1); }, 60s))
        << zt.Describe();
    ASSERT_TRUE(zt.WaitFor([&] { return LastTraced(zt.Output(), "level: tourists ") >= 2; }, 60s))
        << zt.Describe();
    ASSERT_TRUE(player.MoveTo(kQuietCorner)) << zt.Describe();
    photograph("hotel_with_tourists");

    // Six materials are left: twenty more bought on the material page, delivered a while later.
    ASSERT_TRUE(zt.WaitFor(
        [&] {
            const long materials = LastTraced(zt.Output(), "level: materials ");
            return materials >= 0 && materials <= 6;
        },
        10s))
        << zt.Describe();
    ASSERT_TRUE(player.Click(at[kPicks.at("material_button_0").page])) << zt.Describe();
    ASSERT_TRUE(player.Click(at[kPicks.at("material_button_0").button])) << zt.Describe();

    // One of the new shops breaks down once a second one works; a click on it sends the workers to repair it.
    std::string broken;
    int column = -1, row = -1;
    ASSERT_TRUE(zt.WaitFor([&] { return LastBuildingIn(zt.Output(), "broken", broken, column, row); }, 120s))
        << zt.Describe();
    photograph("breakdown");
    // The pointer resting on the broken shop brings up its window, which says what its repair takes.
    ASSERT_TRUE(Hover(player, trace, Cell(column, row), "income_popup")) << zt.Describe();
    photograph("broken_window");
    const std::string repaired =
        "level: " + broken + " at " + std::to_string(column) + " " + std::to_string(row) + " working";
    const int workedBefore = CountLines(zt.Output(), repaired);
    bool repairing = false;
    for (int attempt = 0; attempt < 5 && !repairing; ++attempt) {
        ASSERT_TRUE(player.Click(Cell(column, row))) << zt.Describe();
        repairing = zt.WaitFor([&] { return CountLines(zt.Output(), repaired) > workedBefore; }, 30s);
    }
    EXPECT_TRUE(repairing) << "the broken shop at " << column << " " << row << " works again\n"
                           << zt.Describe();

    // The panel's "Goals" button shows the goals window again, with the counts of the moment.
    trace.Skip();
    ASSERT_TRUE(player.Click(at["goals_button"])) << zt.Describe();
    ASSERT_TRUE(trace.Wait("screen: goals working drawn")) << zt.Describe();
    photograph("goals_again");
    ASSERT_TRUE(ClickUntil(player, trace, at["goals_ok"], "screen: goals disappearing", 10, 3s)) << zt.Describe();
    ASSERT_TRUE(trace.Wait("screen: goals closed drawn")) << zt.Describe();
    ASSERT_TRUE(player.MoveTo(kQuietCorner)) << zt.Describe();

    // The rest of the tasks once the materials have come: a fifth shop and a second pavilion.
    ASSERT_TRUE(zt.WaitFor([&] { return LastTraced(zt.Output(), "level: materials ") >= 12; }, 90s))
        << zt.Describe();
    ASSERT_TRUE(place("income_button_1", 8, 5, 8, 5, nullptr)) << zt.Describe();
    ASSERT_TRUE(place("raiting_button_0", 9, 5, 9, 5, nullptr)) << zt.Describe();
    ASSERT_TRUE(player.MoveTo(kQuietCorner)) << zt.Describe();

    // The tasks done, the level ends with a medal and the results come up.
    ASSERT_TRUE(zt.WaitFor([&] { return LastTraced(zt.Output(), "level: complete with medal ") >= 0; }, 180s))
        << zt.Describe();
    const long medal = LastTraced(zt.Output(), "level: complete with medal ");
    const auto done = std::chrono::steady_clock::now();
    EXPECT_GE(medal, 1) << "a medal: 1 gold, 2 silver, 3 bronze";
    EXPECT_LE(medal, 3);
    ASSERT_TRUE(trace.Wait("screen: level_complete working drawn")) << zt.Describe();
    photograph("results");
    ASSERT_TRUE(player.Click(kQuietCorner)) << zt.Describe();
    ASSERT_TRUE(trace.Settled()) << zt.Describe();
    photograph("results_all", 0.0);
    ASSERT_TRUE(ClickUntil(player, trace, at["results_ok"], "screen: level_complete disappearing", 10, 3s))
        << zt.Describe();
    ASSERT_TRUE(trace.Wait("screen: map working drawn")) << zt.Describe();
    ASSERT_TRUE(trace.Settled()) << zt.Describe();
    photograph("map_after");
    std::printf(
        "Palm Cove played in %lld s (medal %ld), the whole run %lld s\n",
        static_cast<long long>(std::chrono::duration_cast<std::chrono::seconds>(done - played).count()),
        medal,
        static_cast<long long>(
            std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - started)
                .count()));

    ASSERT_TRUE(CloseWithYes(trace, display, window, error)) << error << "\n" << zt.Describe();
    EXPECT_EQ(zt.WaitExit(), 0) << zt.Describe();
    EXPECT_EQ(LoggedErrors(cTempFolder::ReadFile(root / "work/zt_0.txt")), std::vector<std::string>());
}

} // namespace
