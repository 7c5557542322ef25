// labels: display
// A drowning tourist rescued on the real program: the bundled content on an X display, worked only through
// xdotool's pointer. A player past the story's first errands (the checked-in one) runs Palm Cove from the
// map; the kiosk its owner offers at the start is bought (the player's first action sets the level's clock
// going), a few seconds later a tourist starts drowning in the bay, and a click on the swimmer sends the
// helicopter, which flies in, lifts the tourist, pays the reward when its hover ends and flies off the
// screen. Every step is photographed (PNG pictures in the test output folder), and the log holds no error.
#include <gtest/gtest.h>

#include <chrono>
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

TEST(ZtRescue, APlayerRescuesADrowningTouristWithAClickAndIsPaidWhenTheHelicopterLiftsIt) {
    std::string unavailable;
    const std::string display = test::BundledGameDisplay(unavailable);
    if (display.empty())
        GTEST_SKIP() << unavailable;
    std::map<std::string, sPoint> at;
    std::string error;
    ASSERT_TRUE(ScreenPointsOf(BundledScenes(), NewPlayerTargets({}), at, error)) << error;
    // Palm Cove's field: 16 x 10 cells of 40 units with its top left corner at (192, 568). The kiosk stands on
    // cell 58 (column 10, row 3) with its offer's buy button 44 units above; the bay's one water cell is cell 146
    // (column 2, row 9).
    const sPoint buy{612.0f, 472.0f};
    const sPoint swimmer{292.0f, 188.0f};

    cTempFolder root;
    const std::string work = root / "work";
    test::cChildProcess zt;
    const unsigned long window = test::StartBundledGameAs(zt, root, display, "after_first_errands", {}, error);
    ASSERT_NE(window, 0u) << error;
    cTrace trace(zt);
    zt_player::cPlayer player(trace, display, window);
    cPhotographer photograph(player);

    ASSERT_TRUE(StartToTheMap(player, trace)) << zt.Describe();
    ASSERT_TRUE(ClickUntil(player, trace, at["location1"], "screen: map disappearing", 40, 3s)) << zt.Describe();
    // The level's script gives the player's money as the level is made, before it shows.
    ASSERT_TRUE(trace.Wait("level: money 6000")) << zt.Describe();
    ASSERT_TRUE(trace.Wait("screen: location1 working drawn")) << zt.Describe();
    ASSERT_TRUE(trace.Ever("screen: goals working drawn", test::kChildDeadline)) << zt.Describe();
    photograph("rescue_offer");
    // The goals window opens with the level; its OK lets the level begin.
    ASSERT_TRUE(CloseFirstGoals(player, trace, at["goals_ok"])) << zt.Describe();

    // Buying the offered kiosk is the player's first action: the clock runs, and the tourist comes soon.
    ASSERT_TRUE(ClickUntil(player, trace, buy, "level: money 5500", 20, 3s)) << zt.Describe();
    ASSERT_TRUE(trace.Wait("level: figure shown at 292 188", 30s)) << zt.Describe();
    photograph("rescue_drowning");

    // The click on the swimmer: the helicopter comes in from the right.
    ASSERT_TRUE(ClickUntil(player, trace, swimmer, "level: helicopter 1", 5, 3s)) << zt.Describe();
    ASSERT_TRUE(trace.Wait("level: helicopter in sight", 20s)) << zt.Describe();
    photograph("rescue_flying");
    ASSERT_TRUE(trace.Wait("level: helicopter 2", 20s)) << zt.Describe();
    photograph("rescue_hover");
    // Paid as the hover ends, not before: 5500 + 1500 for the first figure, lifted away in the same frame.
    ASSERT_TRUE(trace.Wait("level: figure hidden", 20s)) << zt.Describe();
    ASSERT_TRUE(trace.Wait("level: helicopter 3", 5s)) << zt.Describe();
    ASSERT_TRUE(trace.Wait("level: money 7000", 5s)) << zt.Describe();
    photograph("rescue_lifted");
    // It climbs and flies off the screen, back to idle. The level's "drown" event comes every 10 s of game
    // time, and a tourist drowning anew while the helicopter still climbs sets it idle where it is: which
    // comes first depends on when the click fell, so only the return to idle is waited for.
    ASSERT_TRUE(trace.Wait("level: helicopter 0", 50s)) << zt.Describe();
    photograph("rescue_gone");

    // The player's close button asks; yes (Enter) ends the program.
    ASSERT_TRUE(CloseWithYes(trace, display, window, error)) << error << "\n" << zt.Describe();
    EXPECT_EQ(zt.WaitExit(), 0) << zt.Describe();
    EXPECT_EQ(LoggedErrors(cTempFolder::ReadFile(work + "/zt_0.txt")), std::vector<std::string>());
}

} // namespace
