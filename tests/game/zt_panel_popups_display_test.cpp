// labels: display
// The game panel's popups with the real program, as a player sees them: the bundled content on an X display in
// a 1024 x 768 window, worked only through xdotool's pointer. A player past the story's first errands (the
// checked-in one) opens Palm Cove; the mouse rests on the hotel's build button (its info popup and detail
// block), clicks the kiosk on offer and rests on the action page's buy button (its price), buys it, clicks it
// and rests on upgrade, sell and remove (what each needs or pays). A hotel and a pavilion are built; the
// pavilion clicked opens the action page with sell and remove and its information; once guests are in the
// hotel the income counter shows what the island earns a cycle. Each stage is photographed (PNG pictures in
// the test output folder); the log holds no error.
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

TEST(ZtPanelPopups, BuildAndActionPopupsTheActionPageAndTheIncomeCounterShowTheirFigures) {
    std::string unavailable;
    const std::string display = test::BundledGameDisplay(unavailable);
    if (display.empty())
        GTEST_SKIP() << unavailable;
    std::map<std::string, sPoint> at;
    std::string error;
    ASSERT_TRUE(ScreenPointsOf(BundledScenes(),
                               {{"hotel_page", {"levels", "interface/button_0"}},
                                {"hotel", {"levels", "interface/page_0/hotel_button_0"}},
                                {"rating_page", {"levels", "interface/button_1"}},
                                {"pavilion", {"levels", "interface/page_1/raiting_button_0"}},
                                {"buy", {"levels", "interface/page_6/buy/buy"}},
                                {"upgrade", {"levels", "interface/page_6/building/upgrade"}},
                                {"sell", {"levels", "interface/page_6/building/sell"}},
                                {"remove", {"levels", "interface/page_6/building/remove"}}},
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

    // The hotel's build button: its info popup above it, the detail block above that.
    ASSERT_TRUE(Hover(player, trace, at["hotel"], "hotel_button_0")) << zt.Describe();
    photograph("build_button_popup");
    ASSERT_TRUE(player.MoveTo(kQuietCorner)) << zt.Describe();

    // The kiosk on offer, clicked: the action page's buy button with its price.
    ASSERT_TRUE(player.Click(Cell(10, 3))) << zt.Describe();
    ASSERT_TRUE(Hover(player, trace, at["buy"], "repair")) << zt.Describe();
    photograph("buy_popup");
    ASSERT_TRUE(ClickUntil(player, trace, at["buy"], "level: money 5500", 10, 3s)) << zt.Describe();

    // The kiosk, now the player's: what an upgrade needs, what a sale pays and what a demolition gives back.
    // (The buy and sell popups are both named "repair" by the program.)
    ASSERT_TRUE(player.MoveTo(kQuietCorner)) << zt.Describe();
    ASSERT_TRUE(player.Click(Cell(10, 3))) << zt.Describe();
    const std::map<std::string, std::string> popups = {{"upgrade", "upgrade"}, {"sell", "repair"}, {"remove", "demolish"}};
    for (const char* action : {"upgrade", "sell", "remove"}) {
        ASSERT_TRUE(Hover(player, trace, at[action], popups.at(action))) << action << "\n" << zt.Describe();
        photograph(std::string(action) + "_popup");
    }
    ASSERT_TRUE(player.MoveTo(kQuietCorner)) << zt.Describe();

    // A hotel on rows 2-3 beside the main road and a pavilion beside it, each placed once its preview has
    // followed the pointer to its cell.
    ASSERT_TRUE(player.Click(at["hotel_page"])) << zt.Describe();
    ASSERT_TRUE(player.Click(at["hotel"])) << zt.Describe();
    ASSERT_TRUE(player.MoveTo(Cell(6, 3))) << zt.Describe();
    ASSERT_TRUE(player.Click(Cell(6, 3))) << zt.Describe();
    ASSERT_TRUE(trace.Came("level: hotel_button_0 at 5 2 building", 30s)) << zt.Describe();
    ASSERT_TRUE(player.Click(at["rating_page"])) << zt.Describe();
    ASSERT_TRUE(player.Click(at["pavilion"])) << zt.Describe();
    ASSERT_TRUE(player.MoveTo(Cell(8, 3))) << zt.Describe();
    ASSERT_TRUE(player.Click(Cell(8, 3))) << zt.Describe();
    ASSERT_TRUE(player.MoveTo(kQuietCorner)) << zt.Describe();

    // The pavilion, once it works, clicked: the action page with sell and remove and its information, drawn
    // by the time the pointer's move after the click is.
    ASSERT_TRUE(trace.Came("level: raiting_button_0 at 8 3 working", 120s)) << zt.Describe();
    ASSERT_TRUE(player.Click(Cell(8, 3))) << zt.Describe();
    ASSERT_TRUE(player.MoveTo(kQuietCorner)) << zt.Describe();
    photograph("rating_action_page");

    // Guests in the hotel: the income counter shows what the island earns a cycle.
    ASSERT_TRUE(trace.Came("level: hotel_button_0 at 5 2 working", 120s)) << zt.Describe();
    ASSERT_TRUE(zt.WaitFor([&] { return LastTraced(zt.Output(), "level: income ") > 0; }, 120s))
        << zt.Describe();
    photograph("income_counter");

    EXPECT_EQ(LoggedErrors(cTempFolder::ReadFile(root / "work/zt_0.txt")), std::vector<std::string>());
}

} // namespace
