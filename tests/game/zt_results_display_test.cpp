// labels: display
// A level won on the real program and the way back to the map: the bundled content on an X display, worked
// only through xdotool. A player past the story's first errands (the checked-in one) switches the debug keys on
// at the main menu's console and runs Palm Cove from the map; the kiosk on offer is bought (the level's clock
// waits for a first action), F8 marks the level's tasks done, the level's script sees it within a second and
// the results window comes up with its medal. A click skips the reveal,
// OK closes the window, and the map comes back with the location's cup standing beside it. Every step is
// photographed (PNG pictures in the test output folder), and the log holds no error.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"
#include "tests/support/test_pictures.h"
#include "tests/support/zt_player.h"

namespace {

using namespace std::chrono_literals;
using namespace zt_player;

TEST(ZtResults, APlayerWinsPalmCoveSeesTheResultsAndFindsTheCupOnTheMap) {
    std::string unavailable;
    const std::string display = test::BundledGameDisplay(unavailable);
    if (display.empty())
        GTEST_SKIP() << unavailable;
    std::map<std::string, sPoint> at;
    std::string error;
    ASSERT_TRUE(ScreenPointsOf(
        BundledScenes(),
        NewPlayerTargets({{"start", {"mainmenu", "mainmenu/main_menu_back/start"}},
                          {"location3", {"between", "map/zoom_parent/zoom_parent_scale/location3"}},
                          {"results_ok", {"between", "level_done/window_results/ok"}},
                          {"cup", {"between", "cup/gold"}}}),
        at, error))
        << error;
    // The buy button of the kiosk offered on Palm Cove's cell 58 (column 10, row 3 of the field whose top
    // left corner is at (192, 568)), 44 units over the kiosk.
    const sPoint kioskBuy{612.0f, 472.0f};
    // The cups stand in the location's own "cups", whose origin is the location's.
    const sPoint cup{at["location1"].x + at["cup"].x, at["location1"].y + at["cup"].y};

    cTempFolder root;
    const std::string work = root / "work";
    test::cChildProcess zt;
    const unsigned long window = test::StartBundledGameAs(zt, root, display, "after_first_errands", {}, error);
    ASSERT_NE(window, 0u) << error;
    cTrace trace(zt);
    zt_player::cPlayer player(trace, display, window);
    cPhotographer photograph(player);

    ASSERT_TRUE(StartToMainMenu(player, trace)) << zt.Describe();
    ASSERT_TRUE(EnterDebugMode(player, trace)) << player.Title() << "\n" << zt.Describe();
    ASSERT_TRUE(player.Click(at["start"])) << zt.Describe();
    ASSERT_TRUE(trace.Wait("screen: map working drawn")) << zt.Describe();
    // The map without a cup, once it stands, is the picture to compare with.
    ASSERT_TRUE(trace.Settled()) << zt.Describe();
    photograph("map_before");
    const sScreenshot mapBefore = photograph.previous;

    ASSERT_TRUE(ClickUntil(player, trace, at["location1"], "screen: map disappearing", 40, 3s)) << zt.Describe();
    ASSERT_TRUE(trace.Wait("screen: location1 working drawn")) << zt.Describe();
    // The goals come up over the island; their OK lets the level begin.
    ASSERT_TRUE(trace.Ever("screen: goals working drawn", test::kChildDeadline)) << zt.Describe();
    photograph("level_goals");
    ASSERT_TRUE(CloseFirstGoals(player, trace, at["goals_ok"])) << zt.Describe();
    // The level's clock waits for the player's first action: the kiosk its owner offers is bought.
    ASSERT_TRUE(ClickUntil(player, trace, kioskBuy, "level: money 5500", 20, 3s)) << zt.Describe();

    // F8 marks the tasks done once the island's objects have fallen into place (the level takes no input
    // before); the script's next second ends the level with the results.
    ASSERT_TRUE(EndLevelWithF8(player, trace)) << zt.Describe();
    photograph("results");
    // A click anywhere shows every line at once; OK then closes the window.
    ASSERT_TRUE(player.Click(kQuietCorner)) << zt.Describe();
    ASSERT_TRUE(trace.Settled()) << zt.Describe();
    photograph("results_all", 0.0);
    ASSERT_TRUE(ClickUntil(player, trace, at["results_ok"], "screen: level_complete disappearing", 10, 3s))
        << zt.Describe();

    // Back on the map, Palm Cove has its cup.
    ASSERT_TRUE(trace.Wait("screen: map working drawn")) << zt.Describe();
    ASSERT_TRUE(trace.Settled()) << zt.Describe();
    photograph("map_cup");
    EXPECT_GT(ChangedAround(mapBefore, photograph.previous, player, cup, 12), 100)
        << "the cup beside Palm Cove";
    // The map stands as it stood before the zoom into the level: far off, Sunset Isle looks the same.
    EXPECT_LT(ChangedAround(mapBefore, photograph.previous, player, at["location3"], 40), 100)
        << "the map is back out of the zoom";

    ASSERT_TRUE(CloseWithYes(trace, display, window, error)) << error << "\n" << zt.Describe();
    EXPECT_EQ(zt.WaitExit(), 0) << zt.Describe();
    EXPECT_EQ(LoggedErrors(cTempFolder::ReadFile(work + "/zt_0.txt")), std::vector<std::string>());
}

} // namespace
