// labels: display
// What a player reads before pressing a button, with the real program on an X display and only xdotool's
// pointer: a player past the story's first errands (the checked-in one) opens Palm Cove, where the kiosk on
// offer shows its sign and price over the main road and the passers-by; bought and clicked, its demolish button shows the demolish icon and, with the mouse resting on it, a popup
// that says it pulls the building down at once and what comes back; the panel's own demolish button shows
// what its mode does. The menu's options open the help page (how to play, the panel's buttons, the keys),
// which a click closes, leaving the options open. Each stage is photographed (PNG pictures in the test output
// folder); the log holds no error.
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

TEST(ZtDemolishHelp, DemolishButtonsSayWhatTheyDoTheOfferStaysOverTheRoadAndHelpOpensFromTheOptions) {
    std::string unavailable;
    const std::string display = test::BundledGameDisplay(unavailable);
    if (display.empty())
        GTEST_SKIP() << unavailable;
    std::map<std::string, sPoint> at;
    std::string error;
    ASSERT_TRUE(ScreenPointsOf(BundledScenes(),
                               {{"buy", {"levels", "interface/page_6/buy/buy"}},
                                {"remove", {"levels", "interface/page_6/building/remove"}},
                                {"demolish_mode", {"levels", "interface/remove"}},
                                {"menu", {"levels", "interface/menu"}},
                                {"in_game_options", {"options", "in_game_options/window_options/options"}},
                                {"in_game_close", {"options", "in_game_options/window_options/close"}},
                                {"help", {"options", "options/window_options/help"}},
                                {"options_close", {"options", "options/window_options/close"}}},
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

    // The kiosk on offer at (10, 3): its price stands on the main road below it, where passers-by walk
    // (one more comes every two seconds).
    ASSERT_TRUE(player.MoveTo(kQuietCorner)) << zt.Describe();
    ASSERT_TRUE(zt.WaitFor([&] { return LastTraced(zt.Output(), "level: passers-by ") >= 3; }, 60s))
        << zt.Describe();
    photograph("offer_over_the_road");

    // Bought, then clicked: its actions, and the popup of its demolish button.
    ASSERT_TRUE(player.Click(Cell(10, 3))) << zt.Describe();
    ASSERT_TRUE(ClickUntil(player, trace, at["buy"], "level: money 5500", 10, 3s)) << zt.Describe();
    ASSERT_TRUE(player.MoveTo(kQuietCorner)) << zt.Describe();
    ASSERT_TRUE(player.Click(Cell(10, 3))) << zt.Describe();
    ASSERT_TRUE(Hover(player, trace, at["remove"], "demolish")) << zt.Describe();
    photograph("demolish_popup");

    // The panel's own demolish button, with nothing selected: what its mode does.
    ASSERT_TRUE(player.MoveTo(kQuietCorner)) << zt.Describe();
    ASSERT_TRUE(player.Click(Cell(1, 8))) << zt.Describe();
    ASSERT_TRUE(Hover(player, trace, at["demolish_mode"], "demolish_mode")) << zt.Describe();
    photograph("demolish_mode_popup");
    ASSERT_TRUE(player.MoveTo(kQuietCorner)) << zt.Describe();

    // The menu, its options, their Help: the help page over the options; a click closes it.
    trace.Skip();
    ASSERT_TRUE(player.Click(at["menu"])) << zt.Describe();
    ASSERT_TRUE(trace.Wait("screen: in_game_options working drawn")) << zt.Describe();
    ASSERT_TRUE(player.Click(at["in_game_options"])) << zt.Describe();
    ASSERT_TRUE(trace.Wait("screen: Options Menu working drawn")) << zt.Describe();
    ASSERT_TRUE(ClickUntil(player, trace, at["help"], "screen: help working", 10, 3s)) << zt.Describe();
    ASSERT_TRUE(trace.Wait("screen: help working drawn")) << zt.Describe();
    ASSERT_TRUE(player.MoveTo(kQuietCorner)) << zt.Describe();
    photograph("help_page");
    ASSERT_TRUE(ClickUntil(player, trace, kQuietCorner, "screen: help disappearing", 10, 3s)) << zt.Describe();
    ASSERT_TRUE(trace.Wait("screen: help closed drawn")) << zt.Describe();
    photograph("options_after_help");
    ASSERT_TRUE(player.Click(at["options_close"])) << zt.Describe();
    ASSERT_TRUE(trace.Wait("screen: Options Menu closed drawn")) << zt.Describe();
    ASSERT_TRUE(player.Click(at["in_game_close"])) << zt.Describe();
    ASSERT_TRUE(trace.Wait("screen: in_game_options closed drawn")) << zt.Describe();
    photograph("back_in_the_level");

    EXPECT_EQ(LoggedErrors(cTempFolder::ReadFile(root / "work/zt_0.txt")), std::vector<std::string>());
}

} // namespace
