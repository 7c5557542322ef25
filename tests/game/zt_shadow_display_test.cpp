// labels: display
// A closed location clicked on the real program: the bundled content on an X display, worked only through
// xdotool's pointer, with Coral Bay's level document replaced so that it is open to the player's islands
// but asks for more wealth than a new player has. Its shadow then lies over it on the map; once the story's
// two games are left by their "skip", a click on the shadow makes the assistant say why the location is
// closed, and the arrow points at the research lab's button. Every step is photographed (PNG pictures in
// the test output folder), and the log holds no error.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/temp_folder.h"
#include "tests/support/test_pictures.h"
#include "tests/support/zt_player.h"

namespace {

using namespace std::chrono_literals;
using namespace zt_player;

// Coral Bay with no location to pass first and a price no new player can pay.
const char* const kClosedCoralBay = R"(<?xml version="1.0" encoding="UTF-8"?>
<level>
  <settings none_money="150" bronze_money="220" silver_money="300" gold_money="420"/>
  <availability island="0" money="900000"/>
</level>
)";

TEST(ZtShadow, AClickOnAClosedLocationsShadowGivesTheAssistantsLineAndTheArrowAtTheLab) {
    std::string unavailable;
    const std::string display = test::BundledGameDisplay(unavailable);
    if (display.empty())
        GTEST_SKIP() << unavailable;
    const std::string scenes = BundledScenes();
    std::map<std::string, sPoint> at;
    std::string error;
    ASSERT_TRUE(ScreenPointsOf(scenes, NewPlayerTargets({{"shadow", {"between", "map/shadow/location2"}}}),
                               at, error))
        << error;

    cTempFolder root;
    const std::string work = root / "work";
    test::cChildProcess zt;
    const unsigned long window =
        test::StartBundledGame(zt, root, display, false, {{"levels/location2.xml", kClosedCoralBay}}, error);
    ASSERT_NE(window, 0u) << error;
    cTrace trace(zt);
    cPlayer player(trace, display, window);
    cPhotographer photograph(player);

    ASSERT_TRUE(FirstStartToMainMenu(player, trace, "Ivo", at["name_ok"], at["welcome_ok"])) << zt.Describe();
    // The story holds the map until its first errands are done.
    ASSERT_TRUE(ToTheMapSkippingFirstErrands(player, trace, scenes)) << zt.Describe();
    std::this_thread::sleep_for(1500ms);
    photograph("map_shadow");

    // The click on the shadow: the arrow at the lab's button at once, and the assistant's line in the
    // story's common form once it has come in.
    ASSERT_TRUE(ClickUntil(player, trace, at["shadow"], "screen: build_button_arrow working drawn", 10, 3s))
        << zt.Describe();
    ASSERT_TRUE(trace.Wait("screen: common working drawn")) << zt.Describe();
    std::this_thread::sleep_for(1s);
    photograph("assistant_and_arrow");

    ASSERT_TRUE(CloseWithYes(trace, display, window, error)) << error << "\n" << zt.Describe();
    EXPECT_EQ(zt.WaitExit(), 0) << zt.Describe();
    EXPECT_EQ(LoggedErrors(cTempFolder::ReadFile(work + "/zt_0.txt")), std::vector<std::string>());
}

} // namespace
