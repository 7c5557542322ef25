// labels: display
// An island that opens while the assistant's answer about it stands, on the real program: the bundled content
// on an X display, worked only through xdotool's pointer. kim of "after_palm_cove" (Palm Cove's gold paying
// 300 every 30 s) comes back with the bungalow researched and a wealth two payments short of Coral Bay's
// 3000. Coral Bay clicked while closed: the assistant says what it needs. With the pointer left on the
// island, the income pays twice and the wealth passes 3000: the answer then says that Coral Bay is open now,
// where it said "not open yet" over a list of "done". The answer clicked away, the pointer back on the island
// shows its card (open, click to play), not the list of what opens it, and on Palm Cove its gold cup. Every
// step is photographed (PNG pictures in the test output folder), and the log holds no error.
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

TEST(ZtIslandOpens, TheAnswerAndThePopupSayThatCoralBayIsOpenOnceTheIncomePaysItsWealth) {
    std::string unavailable;
    const std::string display = test::BundledGameDisplay(unavailable);
    if (display.empty())
        GTEST_SKIP() << unavailable;
    std::map<std::string, sPoint> at;
    std::string error;
    ASSERT_TRUE(ScreenPointsOf(BundledScenes(),
                               {{"coral_bay", {"between", "map/shadow/location2"}},
                                {"palm_cove", {"between", "map/zoom_parent/zoom_parent_scale/location1"}}},
                               at, error))
        << error;

    cTempFolder root;
    const std::string players = root / "players";
    // Two payments short: the first may come before the click (the income waits for the map), the second
    // comes while the answer stands.
    profile_fixtures::CopyPlayersChanged("after_palm_cove", players, u"kim", [](cGameState& kim) {
        kim.wealth = 3000 - 2 * 300 + 10;
        // The bungalow Coral Bay offers, researched: the wealth is the one need left.
        kim.technologies["hotel_button_1"] = true;
        kim.incomeTimer = 0.0f;
    });
    if (HasFatalFailure())
        return;
    const std::string work = root / "work";
    test::cChildProcess zt;
    const unsigned long window = test::StartBundledGameAs(zt, root, display, players, {}, error);
    ASSERT_NE(window, 0u) << error;
    cTrace trace(zt);
    zt_player::cPlayer player(trace, display, window);
    cPhotographer photograph(player);

    ASSERT_TRUE(StartToTheMap(player, trace)) << zt.Describe();
    ASSERT_TRUE(trace.Settled()) << zt.Describe();
    photograph("map");

    // Coral Bay clicked while closed; the pointer stays on the island.
    ASSERT_TRUE(ClickUntil(player, trace, at["coral_bay"], "screen: common appearing", 10, 3s))
        << zt.Describe();
    ASSERT_TRUE(trace.Wait("screen: common working drawn")) << zt.Describe();
    ASSERT_TRUE(trace.Settled()) << zt.Describe();
    photograph("answer_closed");

    // The income pays until the wealth passes what Coral Bay asks.
    ASSERT_TRUE(trace.Wait("panel: wealth 3010", 90s)) << zt.Describe();
    ASSERT_TRUE(trace.Settled()) << zt.Describe();
    // The panel's counter shows a payment a frame after the map has taken it.
    std::this_thread::sleep_for(1s);
    photograph("answer_open_now");

    // The answer clicked away; the pointer back on the island shows its card.
    ASSERT_TRUE(ClickUntil(player, trace, kQuietCorner, "screen: common disappearing", 10, 3s))
        << zt.Describe();
    ASSERT_TRUE(trace.Wait("screen: common closed drawn")) << zt.Describe();
    ASSERT_TRUE(Hover(player, trace, at["coral_bay"], "location_open")) << zt.Describe();
    ASSERT_TRUE(trace.Settled()) << zt.Describe();
    photograph("card_open");
    // Palm Cove, played to gold, shows its cup.
    ASSERT_TRUE(Hover(player, trace, at["palm_cove"], "location_open")) << zt.Describe();
    ASSERT_TRUE(trace.Settled()) << zt.Describe();
    photograph("card_gold");

    ASSERT_TRUE(CloseWithYes(trace, display, window, error)) << error << "\n" << zt.Describe();
    EXPECT_EQ(zt.WaitExit(), 0) << zt.Describe();
    EXPECT_EQ(LoggedErrors(cTempFolder::ReadFile(work + "/zt_0.txt")), std::vector<std::string>());
}

} // namespace
