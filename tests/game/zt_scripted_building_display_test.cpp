// labels: display
// Sunset Isle's lighthouse, the building its script drives, on the real program: the bundled content on an
// X display, worked only through xdotool's pointer, with Sunset Isle's level document replaced so that a
// new player may go there at once. The script has put the lighthouse on the isle; a click on it brings up
// the building action page with the lighthouse's own button, the mouse on the button shows its hint, and a
// click on the button lights the beacon, whose job pays the level 1500 when it ends. Every step is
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

// Sunset Isle open to every player from the start, with the money, workers, materials and page offers the
// island starts with.
const char* const kOpenSunsetIsle = R"(<?xml version="1.0" encoding="UTF-8"?>
<level>
  <settings none_money="200" bronze_money="300" silver_money="400" gold_money="550"
            start_money="12000" start_workers="6" start_materials="60"
            material_offers="60 1200 20, 150 2700 30, 360 6000 45, 600 9000 40"
            worker_offers="1 900 10, 3 2400 20, 6 4500 30"/>
  <availability island="0"/>
</level>
)";

TEST(ZtScriptedBuilding, TheLighthousesOwnButtonShowsOnTheActionPageAndLightsTheBeacon) {
    std::string unavailable;
    const std::string display = test::BundledGameDisplay(unavailable);
    if (display.empty())
        GTEST_SKIP() << unavailable;
    std::map<std::string, sPoint> at;
    std::string error;
    ASSERT_TRUE(ScreenPointsOf(
        BundledScenes(),
        NewPlayerTargets({{"location3", {"between", "map/zoom_parent/zoom_parent_scale/location3"}},
                          {"beacon", {"levels", "interface/page_6/special/light_beacon"}}}),
        at, error))
        << error;
    // The isle's field: 16 x 10 cells of 40 units with its top left corner at (192, 568); the script puts
    // the lighthouse on cell 19 (column 3, row 1).
    const sPoint lighthouse{192.0f + 3 * 40.0f + 20.0f, 568.0f - 1 * 40.0f - 20.0f};

    cTempFolder root;
    const std::string work = root / "work";
    test::cChildProcess zt;
    const unsigned long window =
        test::StartBundledGameAs(zt, root, display, "after_first_errands", {{"levels/location3.xml", kOpenSunsetIsle}}, error);
    ASSERT_NE(window, 0u) << error;
    cTrace trace(zt);
    zt_player::cPlayer player(trace, display, window);
    cPhotographer photograph(player);

    ASSERT_TRUE(StartToTheMap(player, trace)) << zt.Describe();
    ASSERT_TRUE(ClickUntil(player, trace, at["location3"], "screen: map disappearing", 40, 3s)) << zt.Describe();
    ASSERT_TRUE(trace.Wait("level: money 12000")) << zt.Describe();
    ASSERT_TRUE(trace.Wait("screen: location3 working drawn")) << zt.Describe();
    // The goals window comes up with the level; a click before it stands is lost.
    ASSERT_TRUE(CloseFirstGoals(player, trace, at["goals_ok"])) << zt.Describe();
    // The island takes clicks once its objects have fallen into place.
    ASSERT_TRUE(trace.Ever("level: started", test::kChildDeadline)) << zt.Describe();
    photograph("isle");

    // A click on the lighthouse: the action page shows its button; the mouse on it shows the hint.
    // The page is drawn by the time the pointer's next move is.
    ASSERT_TRUE(player.Click(lighthouse)) << zt.Describe();
    ASSERT_TRUE(player.MoveTo(sPoint{lighthouse.x + 8.0f, lighthouse.y})) << zt.Describe();
    photograph("action_page");
    ASSERT_TRUE(Hover(player, trace, at["beacon"], "lighthouse_hint")) << zt.Describe();
    photograph("hint");

    // The button lights the beacon; its job pays when it ends.
    ASSERT_TRUE(ClickUntil(player, trace, at["beacon"], "level: money 13500", 3, 10s)) << zt.Describe();
    photograph("beacon_lit");

    ASSERT_TRUE(CloseWithYes(trace, display, window, error)) << error << "\n" << zt.Describe();
    EXPECT_EQ(zt.WaitExit(), 0) << zt.Describe();
    EXPECT_EQ(LoggedErrors(cTempFolder::ReadFile(work + "/zt_0.txt")), std::vector<std::string>());
}

} // namespace
