// labels: display
// Tourists with the real program, as a player sees them: the bundled content on an X display in a 1024 x 768
// window, worked only through xdotool's pointer. A player past the story's first errands (the checked-in kim) opens
// the map's first location, closes its goals, rests the mouse on the sign of the kiosk an outside owner offers and sees its price below the sign,
// builds a hotel beside the main road and an ice cream stand next to it. Once both stand, tourists
// walk in from the piers with their suitcases, the hotel fills up, its information window opens under the
// resting mouse, and at the end of an income cycle the money counter rises by what the hotel and the stand
// earn. Every step is photographed (PNG pictures in the test output folder); the log holds no error.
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

TEST(ZtHotel, TouristsWalkIntoABuiltHotelAndTheMoneyRises) {
    std::string unavailable;
    const std::string display = test::BundledGameDisplay(unavailable);
    if (display.empty())
        GTEST_SKIP() << unavailable;
    std::map<std::string, sPoint> at;
    std::string error;
    ASSERT_TRUE(ScreenPointsOf(BundledScenes(),
                               {{"hotel", {"levels", "interface/page_0/hotel_button_0"}},
                                {"income_page", {"levels", "interface/button_2"}},
                                {"stand", {"levels", "interface/page_2/income_button_0"}}},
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
    ASSERT_TRUE(OpenLocationPastItsGoals(player, trace, "location1")) << zt.Describe();
    photograph("island");

    // The kiosk on cell 58 is on offer from the start: the mouse resting on its sign's buy button brings
    // up the price below the sign.
    ASSERT_TRUE(player.MoveTo(sPoint{Cell(10, 3).x, Cell(10, 3).y + 44.0f})) << zt.Describe();
    ASSERT_TRUE(trace.Wait("popup: sell_hint working drawn")) << zt.Describe();
    photograph("offer_price");
    ASSERT_TRUE(player.MoveTo(kQuietCorner)) << zt.Describe();

    // A hotel on rows 2-3 beside the main road (row 4), and the stand right of it, within the stand's range.
    // The pointer rests on each cell until the building's preview has followed it there.
    ASSERT_TRUE(player.Click(at["hotel"])) << zt.Describe();
    ASSERT_TRUE(player.MoveTo(Cell(6, 3))) << zt.Describe();
    ASSERT_TRUE(player.Click(Cell(6, 3))) << zt.Describe();
    ASSERT_TRUE(trace.Came("level: hotel_button_0 at 5 2 building", 30s)) << zt.Describe();
    ASSERT_TRUE(player.Click(at["income_page"])) << zt.Describe();
    ASSERT_TRUE(player.Click(at["stand"])) << zt.Describe();
    ASSERT_TRUE(player.MoveTo(Cell(7, 3))) << zt.Describe();
    ASSERT_TRUE(player.Click(Cell(7, 3))) << zt.Describe();
    ASSERT_TRUE(trace.Came("level: income_button_0 at 7 3 building", 30s)) << zt.Describe();
    ASSERT_TRUE(player.MoveTo(kQuietCorner)) << zt.Describe();
    photograph("building");

    // Workers walk over and put them up; then the tourists come from the piers, one every fifth of a second.
    const auto traced = [&zt](const char* prefix, long least, std::chrono::milliseconds wait) {
        return zt.WaitFor([&] { return LastTraced(zt.Output(), prefix) >= least; }, wait);
    };
    ASSERT_TRUE(traced("level: walking ", 1, 90s)) << zt.Describe();
    photograph("tourists_walking");
    ASSERT_TRUE(traced("level: tourists ", 4, 30s)) << zt.Describe();
    ASSERT_TRUE(zt.WaitFor([&] { return LastTraced(zt.Output(), "level: walking ") == 0; }, 30s))
        << zt.Describe();
    EXPECT_EQ(LastTraced(zt.Output(), "level: tourists "), 4) << "a full hotel of four";
    photograph("hotel_full");

    // The mouse resting on the hotel opens its information window: name, income, guests and places.
    ASSERT_TRUE(player.MoveTo(sPoint{Cell(5, 3).x + kCell / 2, Cell(5, 3).y + kCell / 2})) << zt.Describe();
    ASSERT_TRUE(trace.Wait("popup: hotel_popup working drawn")) << zt.Describe();
    photograph("hotel_window");
    ASSERT_TRUE(player.MoveTo(kQuietCorner)) << zt.Describe();
    ASSERT_TRUE(trace.Wait("popup: hotel_popup closed drawn")) << zt.Describe();

    // The money counter rises at the end of the next income cycle (20 s).
    const long before = LastTraced(zt.Output(), "level: money ");
    ASSERT_GT(before, 0) << zt.Describe();
    EXPECT_TRUE(zt.WaitFor([&] { return LastTraced(zt.Output(), "level: money ") > before; }, 60s))
        << "the hotel and the stand earn";
    photograph("money_risen");

    EXPECT_EQ(LoggedErrors(cTempFolder::ReadFile(root / "work/zt_0.txt")), std::vector<std::string>());
}

} // namespace
