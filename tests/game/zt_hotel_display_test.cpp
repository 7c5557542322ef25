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
#include <cstdint>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <thread>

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
    const std::string scenes = BundledScenes();
    std::map<std::string, sPoint> at;
    std::string error;
    ASSERT_TRUE(ScreenPointsOf(scenes,
                               NewPlayerTargets({{"start", {"mainmenu", "mainmenu/main_menu_back/start"}},
                                                 {"hotel", {"levels", "interface/page_0/hotel_button_0"}},
                                                 {"income_page", {"levels", "interface/button_2"}},
                                                 {"stand", {"levels", "interface/page_2/income_button_0"}}}),
                               at, error))
        << error;

    cTempFolder root;
    test::cChildProcess zt;
    const unsigned long window = test::StartBundledGameAs(zt, root, display, "after_first_errands", {}, error);
    ASSERT_NE(window, 0u) << error;
    cTrace trace(zt);
    cPlayer player(trace, display, window);
    cPhotographer photograph(player);

    ASSERT_TRUE(StartToMainMenu(player, trace)) << zt.Describe();
    ASSERT_TRUE(player.Click(at["start"])) << zt.Describe();
    ASSERT_TRUE(trace.Wait("screen: map working drawn")) << zt.Describe();
    ASSERT_TRUE(OpenLocationPastItsGoals(player, trace, "location1", at["location1"], at["goals_ok"]))
        << zt.Describe();
    photograph("island");

    // The kiosk on cell 58 is on offer from the start: the mouse resting on its sign's buy button brings
    // up the price below the sign.
    player.MoveTo(sPoint{Cell(10, 3).x, Cell(10, 3).y + 44.0f});
    std::this_thread::sleep_for(2500ms);
    photograph("offer_price");
    player.MoveTo(kQuietCorner);

    // A hotel on rows 2-3 beside the main road (row 4), and the stand right of it, within the stand's range.
    ASSERT_TRUE(player.Click(at["hotel"])) << zt.Describe();
    player.MoveTo(Cell(6, 3));
    std::this_thread::sleep_for(1s);
    ASSERT_TRUE(player.Click(Cell(6, 3))) << zt.Describe();
    ASSERT_TRUE(player.Click(at["income_page"])) << zt.Describe();
    ASSERT_TRUE(player.Click(at["stand"])) << zt.Describe();
    player.MoveTo(Cell(7, 3));
    std::this_thread::sleep_for(1s);
    ASSERT_TRUE(player.Click(Cell(7, 3))) << zt.Describe();
    player.MoveTo(kQuietCorner);
    std::this_thread::sleep_for(2s);
    photograph("building");

    // Workers walk over and put them up; then the tourists come from the piers, one every fifth of a second.
    const auto traced = [&zt](const char* prefix, long least, std::chrono::milliseconds wait) {
        return zt.WaitFor([&] { return LastTraced(zt.Output(), prefix) >= least; }, wait);
    };
    ASSERT_TRUE(traced("level: walking ", 1, 90s)) << zt.Describe();
    std::this_thread::sleep_for(200ms);
    photograph("tourists_walking");
    ASSERT_TRUE(traced("level: tourists ", 4, 30s)) << zt.Describe();
    ASSERT_TRUE(zt.WaitFor([&] { return LastTraced(zt.Output(), "level: walking ") == 0; }, 30s))
        << zt.Describe();
    EXPECT_EQ(LastTraced(zt.Output(), "level: tourists "), 4) << "a full hotel of four";
    std::this_thread::sleep_for(1s);
    photograph("hotel_full");

    // The mouse resting on the hotel opens its information window: name, income, guests and places.
    player.MoveTo(sPoint{Cell(5, 3).x + kCell / 2, Cell(5, 3).y + kCell / 2});
    std::this_thread::sleep_for(2500ms);
    photograph("hotel_window");
    player.MoveTo(kQuietCorner);

    // The money counter rises at the end of the next income cycle (20 s).
    const long before = LastTraced(zt.Output(), "level: money ");
    ASSERT_GT(before, 0) << zt.Describe();
    long now = before;
    for (int i = 0; i < 60 && now <= before; ++i) {
        std::this_thread::sleep_for(1s);
        now = LastTraced(zt.Output(), "level: money ");
    }
    EXPECT_GT(now, before) << "the hotel and the stand earn";
    std::this_thread::sleep_for(1s);
    photograph("money_risen");

    std::istringstream log(cTempFolder::ReadFile(root / "work/zt_0.txt"));
    for (std::string line; std::getline(log, line);)
        EXPECT_EQ(line.find("): Error: "), std::string::npos) << line;
}

} // namespace
