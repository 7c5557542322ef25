// labels: display
// A closed location clicked on the real program: the bundled content on an X display, worked only through
// xdotool's pointer, with Coral Bay's level document replaced so that it is open to the player's islands
// but asks for more wealth than a player has. Its shadow then lies over it on the map; for a player past the
// story's first errands (the checked-in one), a click on the shadow makes the assistant say why the location is
// closed, and the arrow points at the research lab's button; with the pointer left where it clicked, the
// island's own list does not come up over the line. Every step is photographed (PNG pictures in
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
    std::map<std::string, sPoint> at;
    std::string error;
    ASSERT_TRUE(ScreenPointsOf(BundledScenes(), {{"shadow", {"between", "map/shadow/location2"}}}, at, error))
        << error;

    cTempFolder root;
    const std::string work = root / "work";
    test::cChildProcess zt;
    const unsigned long window =
        test::StartBundledGameAs(zt, root, display, "after_first_errands", {{"levels/location2.xml", kClosedCoralBay}},
                                 error);
    ASSERT_NE(window, 0u) << error;
    cTrace trace(zt);
    zt_player::cPlayer player(trace, display, window);
    cPhotographer photograph(player);

    // The story's first errands, which hold the map until they are done, are behind this player.
    ASSERT_TRUE(StartToTheMap(player, trace)) << zt.Describe();
    ASSERT_TRUE(trace.Settled()) << zt.Describe();
    photograph("map_shadow");

    // The click on the shadow: the arrow at the lab's button at once, and the assistant's line in the
    // story's common form once it has come in.
    ASSERT_TRUE(ClickUntil(player, trace, at["shadow"], "screen: build_button_arrow working drawn", 10, 3s))
        << zt.Describe();
    // The pointer stays where it clicked, on the island: its own list, which the line repeats, does not come
    // up over the line while the line stands.
    ASSERT_TRUE(trace.Wait("screen: common working drawn")) << zt.Describe();
    ASSERT_TRUE(trace.Settled()) << zt.Describe();
    std::this_thread::sleep_for(1s);
    const std::string output = zt.Output();
    const std::string prefix = "screen: location_goals ";
    const size_t last = output.rfind(prefix);
    const size_t from = last + prefix.size();
    const std::string goals =
        last == std::string::npos ? "hidden" : output.substr(from, output.find('\n', from) - from);
    EXPECT_TRUE(goals.rfind("working", 0) != 0 && goals.rfind("appearing", 0) != 0)
        << "the island's list stands over the assistant's line: " << goals << "\n" << zt.Describe();
    photograph("assistant_and_arrow");

    ASSERT_TRUE(CloseWithYes(trace, display, window, error)) << error << "\n" << zt.Describe();
    EXPECT_EQ(zt.WaitExit(), 0) << zt.Describe();
    EXPECT_EQ(LoggedErrors(cTempFolder::ReadFile(work + "/zt_0.txt")), std::vector<std::string>());
}

} // namespace
