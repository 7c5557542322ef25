// labels: display
// What a new player reads before pressing a button, with the real program on an X display and only xdotool's
// pointer: in Palm Cove the kiosk on offer shows its sign and price over the main road and the passers-by;
// bought and clicked, its demolish button shows the demolish icon and, with the mouse resting on it, a popup
// that says it pulls the building down at once and what comes back; the panel's own demolish button shows
// what its mode does. The menu's options open the help page (how to play, the panel's buttons, the keys),
// which a click closes, leaving the options open. Each stage is photographed (PNG pictures in the test output
// folder); the log holds no error.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <string>
#include <thread>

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
    const std::string scenes = BundledScenes();
    std::map<std::string, sPoint> at;
    std::string error;
    ASSERT_TRUE(ScreenPointsOf(
        scenes,
        NewPlayerTargets({{"buy", {"levels", "interface/page_6/buy/buy"}},
                          {"remove", {"levels", "interface/page_6/building/remove"}},
                          {"demolish_mode", {"levels", "interface/remove"}},
                          {"menu", {"levels", "interface/menu"}},
                          {"in_game_options", {"options", "in_game_options/window_options/options"}},
                          {"in_game_close", {"options", "in_game_options/window_options/close"}},
                          {"help", {"options", "options/window_options/help"}},
                          {"options_close", {"options", "options/window_options/close"}}}),
        at, error))
        << error;

    cTempFolder root;
    test::cChildProcess zt;
    const unsigned long window = test::StartBundledGame(zt, root, display, false, error);
    ASSERT_NE(window, 0u) << error;
    cTrace trace(zt);
    cPlayer player(trace, display, window);
    cPhotographer photograph(player);

    ASSERT_TRUE(FirstStartToMainMenu(player, trace, "Ona", at["name_ok"], at["welcome_ok"])) << zt.Describe();
    ASSERT_TRUE(ToTheMapSkippingFirstErrands(player, trace, scenes)) << zt.Describe();
    ASSERT_TRUE(OpenLocationPastItsGoals(player, trace, "location1", at["location1"], at["goals_ok"]))
        << zt.Describe();

    // The kiosk on offer at (10, 3): its price stands on the main road below it, where passers-by walk.
    player.MoveTo(kQuietCorner);
    std::this_thread::sleep_for(6s);
    photograph("offer_over_the_road");

    // Bought, then clicked: its actions, and the popup of its demolish button.
    ASSERT_TRUE(player.Click(Cell(10, 3))) << zt.Describe();
    std::this_thread::sleep_for(1s);
    ASSERT_TRUE(ClickUntil(player, trace, at["buy"], "level: money 5500", 10, 3s)) << zt.Describe();
    player.MoveTo(kQuietCorner);
    std::this_thread::sleep_for(500ms);
    ASSERT_TRUE(player.Click(Cell(10, 3))) << zt.Describe();
    std::this_thread::sleep_for(1s);
    player.MoveTo(at["remove"]);
    std::this_thread::sleep_for(1500ms);
    photograph("demolish_popup");

    // The panel's own demolish button, with nothing selected: what its mode does.
    player.MoveTo(kQuietCorner);
    ASSERT_TRUE(player.Click(Cell(1, 8))) << zt.Describe();
    std::this_thread::sleep_for(1s);
    player.MoveTo(at["demolish_mode"]);
    std::this_thread::sleep_for(1500ms);
    photograph("demolish_mode_popup");
    player.MoveTo(kQuietCorner);

    // The menu, its options, their Help: the help page over the options; a click closes it. (Both options
    // windows, the main menu's and the level's, trace under one name: the help page's own line is waited on.)
    ASSERT_TRUE(player.Click(at["menu"])) << zt.Describe();
    std::this_thread::sleep_for(1500ms);
    ASSERT_TRUE(player.Click(at["in_game_options"])) << zt.Describe();
    std::this_thread::sleep_for(1500ms);
    ASSERT_TRUE(ClickUntil(player, trace, at["help"], "screen: help working", 10, 3s)) << zt.Describe();
    player.MoveTo(kQuietCorner);
    std::this_thread::sleep_for(1s);
    photograph("help_page");
    ASSERT_TRUE(ClickUntil(player, trace, kQuietCorner, "screen: help disappearing", 10, 3s)) << zt.Describe();
    std::this_thread::sleep_for(1s);
    photograph("options_after_help");
    ASSERT_TRUE(player.Click(at["options_close"])) << zt.Describe();
    std::this_thread::sleep_for(1500ms);
    ASSERT_TRUE(player.Click(at["in_game_close"])) << zt.Describe();
    std::this_thread::sleep_for(1500ms);
    photograph("back_in_the_level");

    EXPECT_EQ(LoggedErrors(cTempFolder::ReadFile(root / "work/zt_0.txt")), std::vector<std::string>());
}

} // namespace
