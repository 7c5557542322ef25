// labels: display
// The story played on the real program, as a player plays it: the bundled content on an X display in a
// 1024 x 768 window, worked only through xdotool's pointer and keys. A new player is named and welcomed and
// starts the game; on the level map Ada asks for the shells, her bubble pointing at the shell, which glows
// under a bouncing arrow; a click elsewhere leaves the request standing, and a click on the shell on Palm
// Cove's beach opens the hidden-object game, played to its end by clicking the three things in the picture.
// Ada's thanks hand on to Tom, whose bubble points at his boat on the sea, and the boat opens the card game,
// played to its end by turning the pairs. With the story's first errands done the player looks round the
// map: the global panel's clock is labelled and reads the new player's own value; the mouse on Coral Bay
// shows what opens it; a click on Coral Bay and on Sunset Isle, both closed, has the assistant list each
// requirement and whether it is met; the global
// panel's lab button opens the research lab, where the mouse on a research shows its page and a click buys
// it and starts its clock; back on the map the player clicks the first location: the map zooms and goes and
// the level screen comes with its island and its game panel, whose pages open by clicks on their buttons.
// Every step is photographed (PNG pictures in the test output folder), and the log holds no error.
//
// Where to click comes from the scene files: an object's place on the interface screen, which the window
// shows one to one.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/zt_player.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_pictures.h"

namespace {

using namespace std::chrono_literals;
using namespace zt_player;

TEST(ZtStory, TheStoryOpensBothMiniGamesAndThePlayerWinsThem) {
    std::string unavailable;
    const std::string display = test::BundledGameDisplay(unavailable);
    if (display.empty())
        GTEST_SKIP() << unavailable;
    const std::string scenes = BundledScenes();

    // Every place the player clicks, from the scene files. The cards go in pairs, as the scene deals them.
    const std::vector<std::pair<std::string, std::string>> targets = {
        {"between", "map/zoom_parent/zoom_parent_scale/location3"},
        {"messages", "edit_box/window_profile_small_q/ok"},
        {"story", "document_welcome/back/ok"},
        {"mainmenu", "mainmenu/main_menu_back/start"},
        {"between", "map/zoom_parent/zoom_parent_scale/story_shell"},
        {"between", "map/zoom_parent/zoom_parent_scale/story_boat"},
        {"between", "map/zoom_parent/zoom_parent_scale/location1"},
        {"between", "map/zoom_parent/zoom_parent_scale/location2"},
        {"between", "global_panel/line/bonus/research"},
        {"between", "research_lab/back/hotel_button_0#1"},
        {"between", "research_lab/back/back"},
        {"levels", "interface/button_0"},
        {"levels", "interface/button_2"},
        {"levels", "interface/page_0/hotel_button_0"},
        {"levels", "interface/money_icon/money"},
        {"level_goals", "window_goals/window_goal/ok"},
        {"minigames", "ispy_beach/back/shell"},
        {"minigames", "ispy_beach/back/star"},
        {"minigames", "ispy_beach/back/bottle"},
    };
    const std::vector<std::string> cards = {"card_11", "card_22", "card_13", "card_21",
                                            "card_12", "card_14", "card_23", "card_24"};
    std::map<std::string, sPoint> at;
    for (const auto& target : targets) {
        std::string error;
        ASSERT_TRUE(ScreenPointOf(scenes + target.first + ".resource", target.second, at[target.second], error))
            << error;
    }
    for (const std::string& card : cards) {
        std::string error;
        ASSERT_TRUE(ScreenPointOf(scenes + "minigames.resource", "cards_shells/" + card, at[card], error)) << error;
    }

    cTempFolder root;
    const std::string work = root / "work";
    test::cChildProcess zt;
    std::string error;
    const unsigned long window = test::StartBundledGame(zt, root, display, false, error);
    ASSERT_NE(window, 0u) << error;
    cTrace trace(zt);
    zt_player::cPlayer player(trace, display, window);

    cPhotographer photograph(player);
    // Clicks until the screen line comes (a click in a screen's first moments may not be taken).
    auto clickUntil = [&](const sPoint& point, const std::string& line) {
        return ClickUntil(player, trace, point, line, 40, 3s);
    };

    ASSERT_TRUE(FirstStartToMainMenu(player, trace, "Nia", at["edit_box/window_profile_small_q/ok"],
                                     at["document_welcome/back/ok"]))
        << zt.Describe();
    photograph("main_menu");

    // Start: the level map, where Ada asks for the shells and the beach glows.
    ASSERT_TRUE(player.Click(at["mainmenu/main_menu_back/start"])) << zt.Describe();
    ASSERT_TRUE(trace.Wait("screen: map working drawn")) << zt.Describe();
    // The marker comes in at once, the bubble after its appearing clip.
    ASSERT_TRUE(trace.Wait("screen: form_marker working drawn")) << zt.Describe();
    ASSERT_TRUE(trace.Wait("screen: bubble_message_r working drawn")) << zt.Describe();
    // The pointer and the marker's clips under way.
    photograph("ada_asks");
    // A click on an island while the request stands: the map keeps to the request, whose bubble stays.
    ASSERT_TRUE(player.Click(at["map/zoom_parent/zoom_parent_scale/location1"])) << zt.Describe();
    EXPECT_FALSE(trace.Came("screen: map disappearing", 2s)) << "the request holds the map";
    EXPECT_FALSE(trace.Came("screen: bubble_message_r disappearing", 0s)) << "the request stays in view";
    photograph("request_stays");

    // The beach opens the hidden-object game; the three things are found one by one.
    ASSERT_TRUE(clickUntil(at["map/zoom_parent/zoom_parent_scale/story_shell"], "screen: ispy_beach appearing")) << zt.Describe();
    ASSERT_TRUE(trace.Wait("screen: ispy_beach working drawn")) << zt.Describe();
    photograph("ispy");
    int found = 0;
    for (const char* thing : {"shell", "star", "bottle"}) {
        ASSERT_TRUE(player.Click(at[std::string("ispy_beach/back/") + thing])) << thing << "\n" << zt.Describe();
        // The thing fades out of the picture and flies into its slot.
        ASSERT_TRUE(trace.Wait("ispy: " + std::to_string(++found) + " in place")) << thing << "\n" << zt.Describe();
        photograph(std::string("ispy_found_") + thing);
    }
    ASSERT_TRUE(trace.Wait("screen: ispy_beach closed")) << zt.Describe();

    // Ada thanks; Tom asks a few seconds later, and his boat opens the card game.
    ASSERT_TRUE(trace.Wait("screen: bubble_tom_r working drawn")) << zt.Describe();
    photograph("tom_asks");
    ASSERT_TRUE(clickUntil(at["map/zoom_parent/zoom_parent_scale/story_boat"], "screen: cards_shells appearing")) << zt.Describe();
    ASSERT_TRUE(trace.Wait("screen: cards_shells working drawn")) << zt.Describe();
    photograph("cards");
    for (size_t i = 0; i < cards.size(); i += 2) {
        const std::string pair = cards[i] + "_" + cards[i + 1];
        ASSERT_TRUE(player.Click(at[cards[i]])) << pair << "\n" << zt.Describe();
        ASSERT_TRUE(player.Click(at[cards[i + 1]])) << pair << "\n" << zt.Describe();
        if (i == 0)
            photograph("cards_turned");
        // Both turn and are compared before the game takes the next click; then they fade out together.
        ASSERT_TRUE(trace.Wait("cards: " + std::to_string(cards.size() - i - 2) + " in play"))
            << pair << "\n" << zt.Describe();
        // The pair fades; after the last one the game plays its win and closes, which is not waited for.
        if (i + 2 < cards.size()) {
            ASSERT_TRUE(trace.Settled()) << pair << "\n" << zt.Describe();
        }
        photograph("cards_pair_" + pair);
    }
    ASSERT_TRUE(trace.Wait("screen: cards_shells closed")) << zt.Describe();
    ASSERT_TRUE(trace.Wait("screen: bubble_tom_r working drawn")) << zt.Describe();
    photograph("tom_thanks");

    // Tom's thanks go at a click; the mouse on Coral Bay then shows what opens it beside it.
    ASSERT_TRUE(clickUntil(kQuietCorner, "screen: bubble_tom_r disappearing")) << zt.Describe();
    ASSERT_TRUE(Hover(player, trace, at["map/zoom_parent/zoom_parent_scale/location2"], "location_goals"))
        << zt.Describe();
    photograph("goals_popup");

    // Both closed islands clicked: the assistant names every requirement and whether it is met.
    for (const char* island : {"location2", "location3"}) {
        const std::string pin = std::string("map/zoom_parent/zoom_parent_scale/") + island;
        ASSERT_TRUE(clickUntil(at[pin], "screen: common appearing")) << island << "\n" << zt.Describe();
        // The pointer leaves before the island's own popup comes up under it and hides the line.
        ASSERT_TRUE(player.MoveTo(kQuietCorner)) << zt.Describe();
        ASSERT_TRUE(trace.Wait("screen: common working drawn")) << zt.Describe();
        ASSERT_TRUE(trace.Settled()) << zt.Describe();
        photograph(std::string(island) + "_closed");
        ASSERT_TRUE(clickUntil(kQuietCorner, "screen: common disappearing")) << zt.Describe();
    }

    // The research lab: the mouse on the free upgrade shows its page, a click buys it and its clock runs.
    ASSERT_TRUE(clickUntil(at["global_panel/line/bonus/research"], "screen: research_lab appearing"))
        << zt.Describe();
    ASSERT_TRUE(trace.Wait("screen: research_lab working drawn")) << zt.Describe();
    photograph("research_lab");
    ASSERT_TRUE(Hover(player, trace, at["research_lab/back/hotel_button_0#1"])) << zt.Describe();
    photograph("research_page");
    ASSERT_TRUE(player.Click(at["research_lab/back/hotel_button_0#1"])) << zt.Describe();
    ASSERT_TRUE(trace.Settled()) << zt.Describe();
    photograph("research_running");
    ASSERT_TRUE(clickUntil(at["research_lab/back/back"], "screen: research_lab disappearing")) << zt.Describe();
    ASSERT_TRUE(trace.Wait("screen: map working drawn")) << zt.Describe();
    photograph("map_again");

    // The first location: the map goes and the level screen shows the island (a click may first close Tom's
    // bubble).
    ASSERT_TRUE(clickUntil(at["map/zoom_parent/zoom_parent_scale/location1"], "screen: map disappearing"))
        << zt.Describe();
    ASSERT_TRUE(trace.Wait("screen: location1 working drawn")) << zt.Describe();
    photograph("level_screen");
    // The island fills the level screen: its middle shows the island's land, not the map's sea chart.
    const sScreenshot& island = photograph.previous;
    ASSERT_GT(island.width, 0);
    const uint32_t middle =
        island.rgb[size_t(island.height / 2) * size_t(island.width) + size_t(island.width / 2)];
    EXPECT_GT(int(middle >> 8 & 0xFF), int(middle & 0xFF)) << "green land in the middle of the island";

    // The game panel frames the island: the money counter shows what the level's script gave, and the
    // pages change with clicks on their buttons (page 2's building buttons look unlike page 0's).
    const auto pixelAt = [](const sScreenshot& shot, const sPoint& point) {
        const int x = int(point.x), y = int(kScreenHeight - point.y);
        return shot.rgb[size_t(y) * size_t(shot.width) + size_t(x)];
    };
    int counterText = 0;
    const sPoint counter = at["interface/money_icon/money"];
    for (int dx = -80; dx < 40; ++dx)
        for (int dy = -8; dy <= 8; ++dy) {
            const uint32_t pixel = pixelAt(island, sPoint{counter.x + float(dx), counter.y + float(dy)});
            counterText += (pixel >> 16 & 0xFF) > 200 && (pixel >> 8 & 0xFF) > 200 && (pixel & 0xFF) > 200;
        }
    EXPECT_GT(counterText, 20) << "the money counter's figures";
    // The goals that open with the level close with their OK; then the pages take clicks.
    ASSERT_TRUE(CloseFirstGoals(player, trace, at["window_goals/window_goal/ok"])) << zt.Describe();
    photograph("level_goals_closed");
    const sPoint firstBuilding = at["interface/page_0/hotel_button_0"];
    const uint32_t hotelButton = pixelAt(photograph.previous, firstBuilding);
    ASSERT_TRUE(player.Click(at["interface/button_2"])) << zt.Describe();
    photograph("level_page_2");
    EXPECT_NE(pixelAt(photograph.previous, firstBuilding), hotelButton) << "page 2 is shown";
    ASSERT_TRUE(player.Click(at["interface/button_0"])) << zt.Describe();
    photograph("level_page_0");
    EXPECT_EQ(pixelAt(photograph.previous, firstBuilding), hotelButton) << "page 0 is back";

    // The player's close button asks; yes (Enter) ends the program.
    ASSERT_TRUE(CloseWithYes(trace, display, window, error)) << error << "\n" << zt.Describe();
    EXPECT_EQ(zt.WaitExit(), 0) << zt.Describe();
    EXPECT_EQ(LoggedErrors(cTempFolder::ReadFile(work + "/zt_0.txt")), std::vector<std::string>());
}

} // namespace
