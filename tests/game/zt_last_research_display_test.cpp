// labels: display
// "Finish now" on the last research, in the real program on an X display, worked only through xdotool: kim
// of "after_palm_cove", changed to have bought every research but the bungalows and to hold the 10 points
// they ask (3 to start, 7 to finish at once), opens the lab from the global panel, buys the bungalows and
// presses "Finish now" under its price bubble. The lab stays on the screen, drawn, with the research done;
// "Back to the map" brings the map and the global panel back, whose research points read 0. Every step is
// photographed (PNG pictures in the test output folder), and the log holds no error.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "tests/game/profile_fixtures.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_pictures.h"
#include "tests/support/zt_player.h"

namespace {

using namespace std::chrono_literals;
using namespace zt_player;

// How much of the colour a pixel holds (0xRRGGBB): the sum of its channels.
int Brightness(uint32_t pixel) {
    return int(pixel >> 16 & 0xFF) + int(pixel >> 8 & 0xFF) + int(pixel & 0xFF);
}

TEST(ZtLastResearch, FinishNowOnTheLastResearchLeavesTheLabOnTheScreen) {
    std::string unavailable;
    const std::string display = test::BundledGameDisplay(unavailable);
    if (display.empty())
        GTEST_SKIP() << unavailable;
    std::map<std::string, sPoint> at;
    std::string error;
    ASSERT_TRUE(ScreenPointsOf(BundledScenes(),
                               {{"lab", {"between", "global_panel/line/bonus/research"}},
                                {"bungalows", {"between", "research_lab/back/hotel_button_1"}},
                                {"finish", {"between", "research_lab/buy"}},
                                {"panel", {"between", "research_lab/back"}},
                                {"back", {"between", "research_lab/back/back"}}},
                               at, error))
        << error;

    cTempFolder root;
    const std::string work = root / "work";
    const std::string players = root / "players";
    ASSERT_NO_FATAL_FAILURE(
        profile_fixtures::CopyPlayersChanged("after_palm_cove", players, u"kim", [](cGameState& kim) {
            ASSERT_TRUE(kim.technologies.count("hotel_button_1"));
            for (auto& technology : kim.technologies)
                technology.second = technology.first != "hotel_button_1";
            kim.researchRunning = false;
            kim.researchPoints = 10;
        }));
    test::cChildProcess zt;
    const unsigned long window = test::StartBundledGameAs(zt, root, display, players, {}, error);
    ASSERT_NE(window, 0u) << error;
    cTrace trace(zt);
    zt_player::cPlayer player(trace, display, window);
    cPhotographer photograph(player);
    ASSERT_TRUE(StartToTheMap(player, trace)) << zt.Describe();

    ASSERT_TRUE(ClickUntil(player, trace, at["lab"], "screen: research_lab appearing", 40, 3s)) << zt.Describe();
    ASSERT_TRUE(trace.Wait("screen: research_lab working drawn")) << zt.Describe();
    photograph("lab");
    ASSERT_TRUE(player.Click(at["bungalows"])) << zt.Describe();
    // The finish button comes with the running research; its price bubble under the pointer says so.
    ASSERT_TRUE(Hover(player, trace, at["finish"], "research_buy_bubble")) << zt.Describe();
    photograph("running");
    ASSERT_TRUE(player.Click(at["finish"])) << zt.Describe();
    EXPECT_FALSE(trace.Came("screen: research_lab disappearing", 3s)) << "the lab went by itself";
    player.MoveTo(kQuietCorner);
    ASSERT_TRUE(trace.Settled()) << zt.Describe();
    photograph("finished");
    // The lab's panel is drawn in the middle of the screen, not black.
    const sScreenshot& finished = photograph.previous;
    ASSERT_GT(DrawnShare(finished), 0.5) << "the screen went black\n" << zt.Describe();
    EXPECT_GT(Brightness(PixelAt(finished, player, at["panel"])), 300) << "the lab's panel";

    ASSERT_TRUE(ClickUntil(player, trace, at["back"], "screen: research_lab disappearing", 40, 3s))
        << zt.Describe();
    ASSERT_TRUE(trace.Wait("screen: map working drawn")) << zt.Describe();
    ASSERT_TRUE(trace.Settled()) << zt.Describe();
    EXPECT_EQ(trace.Last("panel: research "), "panel: research 0") << "the points the lab took";
    photograph("map");
    EXPECT_GT(DrawnShare(photograph.previous), 0.5) << "the map is drawn";

    ASSERT_TRUE(CloseWithYes(trace, display, window, error)) << error << "\n" << zt.Describe();
    EXPECT_EQ(zt.WaitExit(), 0) << zt.Describe();
    EXPECT_EQ(LoggedErrors(cTempFolder::ReadFile(work + "/zt_0.txt")), std::vector<std::string>());
}

} // namespace
