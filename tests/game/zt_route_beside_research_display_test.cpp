// labels: display
// The sea route and a research in the lab, in the real program on an X display, worked only through xdotool.
// kim of "after_palm_cove", given 5 research points and the route's price in wealth, opens the lab from the
// global panel and starts the bungalows (3 points), goes back to the map and buys the route there. Back in
// the lab the bungalows still run (their "Finish now" stands) and end by themselves; the saved player has
// the route, the bungalows and the 2 points left. Then kim, given a wealth
// short of the route's price, starts the ferry in the lab: the pointer on "Finish now" shows the route's
// price in wealth, and a click buys nothing. Every step is photographed (PNG pictures in the test output
// folder), and the log holds no error.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "tests/game/profile_fixtures.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_pictures.h"
#include "tests/support/zt_player.h"

namespace {

using namespace std::chrono_literals;
using namespace zt_player;

constexpr int kRouteWealth = 6000;

// kim as the program left her in the folder of players, read as the game reads her.
bool ReadKim(const std::string& players, cGameState& kim) {
    const std::string bytes =
        cTempFolder::ReadFile(players + "/" + cProfileManager::GetProfileFileName(u"kim"));
    cMemoryStream in;
    in.Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
    in.Seek(0, 0);
    return !bytes.empty() && kim.Read(in);
}

// The share of the pixels within the radius of a point of the interface screen that are bright: the lab's
// cream panel is, a button on it is not (but for its label).
double BrightShareAround(const sScreenshot& shot, const cPlayer& player, const sPoint& point, int radius) {
    int x0 = 0, y0 = 0;
    player.ToPixel(point, x0, y0);
    int bright = 0, all = 0;
    for (int y = y0 - radius; y <= y0 + radius; ++y)
        for (int x = x0 - radius; x <= x0 + radius; ++x) {
            if (x < 0 || y < 0 || x >= shot.width || y >= shot.height)
                continue;
            const uint32_t pixel = shot.rgb[size_t(y) * size_t(shot.width) + size_t(x)];
            bright += int(pixel >> 16 & 0xFF) + int(pixel >> 8 & 0xFF) + int(pixel & 0xFF) > 500;
            ++all;
        }
    return all ? double(bright) / all : 0.0;
}

class ZtRouteBesideResearch : public testing::Test {
protected:
    void SetUp() override {
        display = test::BundledGameDisplay(unavailable);
        if (display.empty())
            GTEST_SKIP() << unavailable;
        std::string error;
        ASSERT_TRUE(ScreenPointsOf(BundledScenes(),
                                   {{"lab", {"between", "global_panel/line/bonus/research"}},
                                    {"bungalows", {"between", "research_lab/back/hotel_button_1"}},
                                    {"ferry", {"between", "research_lab/back/route_1"}},
                                    {"finish", {"between", "research_lab/buy"}},
                                    {"back", {"between", "research_lab/back/back"}},
                                    {"buy_route", {"between", "map/buy_route_1"}}},
                                   at, error))
            << error;
    }
    // kim with 5 points and the wealth, the route and the bungalows still to buy, nothing running.
    void PrepareKim(const std::string& players, int wealth) {
        ASSERT_NO_FATAL_FAILURE(profile_fixtures::CopyPlayersChanged(
            "after_palm_cove", players, u"kim", [wealth](cGameState& kim) {
                for (const char* research : {"route_1", "hotel_button_1"})
                    kim.technologies[research] = false;
                kim.researchRunning = false;
                kim.researchName.clear();
                kim.researchTime = 0;
                kim.researchPoints = 5;
                kim.wealth = wealth;
            }));
    }
    // The lab opened and come in whole, the pointer out of the way.
    bool OpenLab(cPlayer& player, cTrace& trace) {
        if (!ClickUntil(player, trace, at["lab"], "screen: research_lab appearing", 40, 3s) ||
            !trace.Wait("screen: research_lab working drawn") || !player.MoveTo(kQuietCorner) ||
            !trace.Settled())
            return false;
        std::this_thread::sleep_for(2s);
        return true;
    }
    bool CloseLab(cPlayer& player, cTrace& trace) {
        return ClickUntil(player, trace, at["back"], "screen: research_lab disappearing", 40, 3s) &&
               trace.Wait("screen: map working drawn") && trace.Settled();
    }

    std::string display;
    std::string unavailable;
    std::map<std::string, sPoint> at;
};

TEST_F(ZtRouteBesideResearch, TheResearchRunsOnWhenTheRouteIsBought) {
    cTempFolder root;
    const std::string work = root / "work";
    const std::string players = root / "players";
    ASSERT_NO_FATAL_FAILURE(PrepareKim(players, kRouteWealth));
    std::string error;
    test::cChildProcess zt;
    const unsigned long window = test::StartBundledGameAs(zt, root, display, players, {}, error);
    ASSERT_NE(window, 0u) << error;
    cTrace trace(zt);
    cPlayer player(trace, display, window);
    cPhotographer photograph(player);
    ASSERT_TRUE(StartToTheMap(player, trace)) << zt.Describe();

    ASSERT_TRUE(OpenLab(player, trace)) << zt.Describe();
    photograph("lab");
    EXPECT_GT(BrightShareAround(photograph.previous, player, at["finish"], 20), 0.8) << "no \"Finish now\"";
    ASSERT_TRUE(player.Click(at["bungalows"])) << zt.Describe();
    player.MoveTo(kQuietCorner);
    photograph("bungalows_running");
    EXPECT_LT(BrightShareAround(photograph.previous, player, at["finish"], 20), 0.5)
        << "\"Finish now\" comes";
    ASSERT_TRUE(CloseLab(player, trace)) << zt.Describe();
    EXPECT_EQ(trace.Last("panel: research "), "panel: research 2");

    ASSERT_TRUE(Hover(player, trace, at["buy_route"], "route_bubble")) << zt.Describe();
    photograph("route_price");
    const long wealth = LastTraced(zt.Output(), "panel: wealth ");
    ASSERT_GE(wealth, kRouteWealth);
    ASSERT_TRUE(player.Click(at["buy_route"])) << zt.Describe();
    ASSERT_TRUE(zt.WaitFor([&] { return LastTraced(zt.Output(), "panel: wealth ") < kRouteWealth; }, 30s))
        << "the route took no wealth\n"
        << zt.Describe();
    player.MoveTo(kQuietCorner);
    ASSERT_TRUE(trace.Settled()) << zt.Describe();
    photograph("route_bought");
    EXPECT_EQ(trace.Last("panel: research "), "panel: research 2") << "the points stay";

    // The lab again: the bungalows still run.
    ASSERT_TRUE(OpenLab(player, trace)) << zt.Describe();
    photograph("lab_after_route");
    EXPECT_LT(BrightShareAround(photograph.previous, player, at["finish"], 20), 0.5)
        << "\"Finish now\" stands: the research runs";
    // They take a minute and a half; then "Finish now" goes (and the bungalows' cup comes).
    sScreenshot done;
    const bool ended = zt.WaitFor(
        [&] {
            std::string why;
            return player.Grab(done, why) && BrightShareAround(done, player, at["finish"], 20) > 0.8;
        },
        4min);
    EXPECT_TRUE(ended) << "the research did not end\n" << zt.Describe();
    // The bungalows' cup fades in.
    std::this_thread::sleep_for(2s);
    photograph("bungalows_done");
    ASSERT_TRUE(CloseLab(player, trace)) << zt.Describe();
    photograph("map");

    ASSERT_TRUE(CloseWithYes(trace, display, window, error)) << error << "\n" << zt.Describe();
    EXPECT_EQ(zt.WaitExit(), 0) << zt.Describe();
    EXPECT_EQ(LoggedErrors(cTempFolder::ReadFile(work + "/zt_0.txt")), std::vector<std::string>());
    cGameState kim;
    ASSERT_TRUE(ReadKim(root / "data_home/Kestrow/zt", kim));
    EXPECT_TRUE(kim.technologies["route_1"]);
    EXPECT_TRUE(kim.technologies["hotel_button_1"]);
    EXPECT_FALSE(kim.researchRunning);
    EXPECT_EQ(kim.researchPoints, 2);
}

TEST_F(ZtRouteBesideResearch, TheFerrysFinishNowAsksTheWealth) {
    cTempFolder root;
    const std::string work = root / "work";
    const std::string players = root / "players";
    ASSERT_NO_FATAL_FAILURE(PrepareKim(players, 2000));
    std::string error;
    test::cChildProcess zt;
    const unsigned long window = test::StartBundledGameAs(zt, root, display, players, {}, error);
    ASSERT_NE(window, 0u) << error;
    cTrace trace(zt);
    cPlayer player(trace, display, window);
    cPhotographer photograph(player);
    ASSERT_TRUE(StartToTheMap(player, trace)) << zt.Describe();

    ASSERT_TRUE(OpenLab(player, trace)) << zt.Describe();
    photograph("lab");
    ASSERT_TRUE(player.Click(at["ferry"])) << zt.Describe();
    ASSERT_TRUE(Hover(player, trace, at["finish"], "research_buy_bubble")) << zt.Describe();
    ASSERT_TRUE(trace.Settled()) << zt.Describe();
    photograph("ferry_finish_now");
    // Grey: the wealth is short of the price.
    ASSERT_TRUE(player.Click(at["finish"])) << zt.Describe();
    ASSERT_TRUE(CloseLab(player, trace)) << zt.Describe();
    photograph("map");

    ASSERT_TRUE(CloseWithYes(trace, display, window, error)) << error << "\n" << zt.Describe();
    EXPECT_EQ(zt.WaitExit(), 0) << zt.Describe();
    EXPECT_EQ(LoggedErrors(cTempFolder::ReadFile(work + "/zt_0.txt")), std::vector<std::string>());
    cGameState kim;
    ASSERT_TRUE(ReadKim(root / "data_home/Kestrow/zt", kim));
    EXPECT_TRUE(kim.researchRunning) << "the ferry still runs";
    EXPECT_EQ(kim.researchName, "route_1");
    EXPECT_FALSE(kim.technologies["route_1"]);
    EXPECT_EQ(kim.researchPoints, 0);
    EXPECT_GE(kim.wealth, 2000) << "nothing taken";
}

} // namespace
