// labels: display
// Building on the island with the real program, as a player does it: the bundled content on an X display in a
// 1024 x 768 window, worked only through xdotool's pointer. A player past the story's first errands (the
// checked-in kim) starts the game and opens the map's first location; once its goals are closed, a hotel is picked on the panel's first build page, its
// half-transparent preview follows the mouse over the island and a click puts the hotel there. The road button
// then paints a road while the button is held and dragged across the cells; a second hotel is picked and a
// right click drops it again. Every step is photographed (PNG pictures in the test output folder) and the
// pictures are compared where the preview, the hotel and the road must show; the log holds no error.
//
// Where to click comes from the scene files: an object's place on the interface screen, which the window
// shows one to one.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <map>
#include <vector>
#include <string>

#include "tests/support/temp_folder.h"
#include "tests/support/test_pictures.h"
#include "tests/support/zt_player.h"

namespace {

using namespace std::chrono_literals;
using namespace zt_player;

// A little above and left of a point: where the pointer's arrow, whose tip is at the point, does not reach.
sPoint Beside(const sPoint& point) {
    return sPoint{point.x - 10.0f, point.y + 10.0f};
}

TEST(ZtPlacement, APlayerPlacesAHotelPaintsARoadAndDropsAChoiceWithARightClick) {
    std::string unavailable;
    const std::string display = test::BundledGameDisplay(unavailable);
    if (display.empty())
        GTEST_SKIP() << unavailable;
    std::map<std::string, sPoint> at;
    std::string error;
    ASSERT_TRUE(ScreenPointsOf(BundledScenes(),
                               NewPlayerTargets({{"hotel", {"levels", "interface/page_0/hotel_button_0"}},
                                                 {"road", {"levels", "interface/road"}}}),
                               at, error))
        << error;

    cTempFolder root;
    test::cChildProcess zt;
    const unsigned long window = test::StartBundledGameAs(zt, root, display, "after_first_errands", {}, error);
    ASSERT_NE(window, 0u) << error;
    cTrace trace(zt);
    zt_player::cPlayer player(trace, display, window);
    cPhotographer photograph(player);

    ASSERT_TRUE(StartToTheMap(player, trace)) << zt.Describe();
    ASSERT_TRUE(ClickUntil(player, trace, at["location1"], "screen: map disappearing", 40, 3s)) << zt.Describe();
    ASSERT_TRUE(trace.Wait("screen: location1 working drawn")) << zt.Describe();
    ASSERT_TRUE(trace.Ever("screen: goals working drawn", test::kChildDeadline)) << zt.Describe();
    photograph("goals");

    // The goals closed, the level starts; the panel shows its first build page below the island.
    ASSERT_TRUE(CloseFirstGoals(player, trace, at["goals_ok"])) << zt.Describe();
    photograph("island");
    const sScreenshot island = photograph.previous;

    // A hotel picked: its preview stands under the pointer and moves with it.
    ASSERT_TRUE(player.Click(at["hotel"])) << zt.Describe();
    // Both on grass off the level's roads, where the passers-by do not walk.
    const sPoint first = Cell(5, 2), second = Cell(11, 6);
    ASSERT_TRUE(player.MoveTo(first)) << zt.Describe();
    photograph("preview_first");
    const sScreenshot previewFirst = photograph.previous;
    ASSERT_TRUE(player.MoveTo(second)) << zt.Describe();
    photograph("preview_second");
    const sScreenshot previewSecond = photograph.previous;
    // Both pictures show the cell overlay of the build mode; they differ where the preview stood in each.
    for (const sPoint& place : {first, second})
        EXPECT_GT(Difference(PixelAt(previewFirst, player, Beside(place)), PixelAt(previewSecond, player, Beside(place))),
                  24)
            << "the preview followed the pointer";

    // A click places the hotel; the pointer leaves and the hotel stays.
    ASSERT_TRUE(player.Click(second)) << zt.Describe();
    ASSERT_TRUE(trace.Came("level: hotel_button_0 at 10 5 building", 30s)) << zt.Describe();
    ASSERT_TRUE(player.MoveTo(kQuietCorner)) << zt.Describe();
    photograph("placed");
    const sScreenshot placed = photograph.previous;
    EXPECT_GT(Difference(PixelAt(placed, player, Beside(second)), PixelAt(island, player, Beside(second))), 24)
        << "the hotel stands where it was placed";

    // The road button, then the button held and dragged along a row: the cells passed become road, which
    // the cell overlay of the road mode marks.
    ASSERT_TRUE(player.Click(at["road"])) << zt.Describe();
    // Row 7 from column 4 on is free grass between the level's own roads.
    const int row = 7;
    ASSERT_TRUE(player.MoveTo(Cell(4, row))) << zt.Describe();
    photograph("road_mode");
    const sScreenshot roadMode = photograph.previous;
    ASSERT_TRUE(player.Button(1, true, Cell(4, row))) << zt.Describe();
    const long roadsBefore = LastTraced(zt.Output(), "level: roads ");
    for (int column = 5; column <= 9; ++column)
        ASSERT_TRUE(player.MoveTo(Cell(column, row))) << zt.Describe();
    ASSERT_TRUE(player.Button(1, false, Cell(9, row))) << zt.Describe();
    // The dragged cells become road as the drag passes or once it ends: five more pieces.
    ASSERT_TRUE(zt.WaitFor([&] { return LastTraced(zt.Output(), "level: roads ") >= roadsBefore + 5; }, 30s))
        << zt.Describe();
    photograph("road");
    const sScreenshot road = photograph.previous;
    // A free cell's overlay is a faint white square; a taken one shows none.
    for (int column : {5, 6, 7})
        EXPECT_GT(Difference(PixelAt(road, player, Cell(column, row)), PixelAt(roadMode, player, Cell(column, row))),
                  10)
            << "road on column " << column;
    EXPECT_LE(Difference(PixelAt(road, player, Cell(4, row - 2)), PixelAt(roadMode, player, Cell(4, row - 2))), 4)
        << "no road off the drag";

    // A right click leaves the road mode; a hotel picked again and dropped with a right click leaves the
    // island as it was.
    ASSERT_TRUE(player.Button(3, true, Cell(9, row))) << zt.Describe();
    ASSERT_TRUE(player.Button(3, false, Cell(9, row))) << zt.Describe();
    ASSERT_TRUE(player.Click(at["hotel"])) << zt.Describe();
    ASSERT_TRUE(player.MoveTo(first)) << zt.Describe();
    photograph("picked_again");
    ASSERT_TRUE(player.Button(3, true, first)) << zt.Describe();
    ASSERT_TRUE(player.Button(3, false, first)) << zt.Describe();
    photograph("dropped");
    const sScreenshot dropped = photograph.previous;
    EXPECT_LE(Difference(PixelAt(dropped, player, Beside(first)), PixelAt(island, player, Beside(first))), 8)
        << "no preview and no hotel after the right click";
    EXPECT_GT(Difference(PixelAt(dropped, player, Beside(second)), PixelAt(island, player, Beside(second))), 24)
        << "the placed hotel stays";

    EXPECT_EQ(LoggedErrors(cTempFolder::ReadFile(root / "work/zt_0.txt")), std::vector<std::string>());
}

} // namespace
