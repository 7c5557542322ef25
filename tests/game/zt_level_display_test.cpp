// labels: display
// The real client on the bundled content, driven only as a player drives it (xdotool's pointer and keys on
// its window on an X display): a first start clicks the logos away, names a player and reads the welcome
// story, starts a game from the main menu, and on the level map clicks the first location. The map goes and
// the level screen comes with its island; every step is photographed (PNG pictures in the test output folder)
// and each picture is drawn. The program is then asked to end as a desktop would and ends cleanly.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <string>

#include "tests/support/child_process.h"
#include "tests/support/screenshot.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_pictures.h"
#include "tests/support/test_support.h"
#include "tests/support/zt_player.h"

namespace {

using namespace zt_player;

TEST(ZtLevel, APlayerOpensTheFirstLocationFromTheMapAndSeesItsIsland) {
    std::string unavailable;
    const std::string display = test::BundledGameDisplay(unavailable);
    if (display.empty())
        GTEST_SKIP() << unavailable;
    const std::string scenes = std::string(std::getenv("ZT_SOURCE_DIR")) + "/content/data/scenes/";

    const std::map<std::string, sTarget> targets = {
        {"name ok", {"messages", "edit_box/window_profile_small_q/ok"}},
        {"document ok", {"story", "document_welcome/back/ok"}},
        {"start", {"mainmenu", "mainmenu/main_menu_back/start"}},
        {"location1", {"between", "map/zoom_parent/zoom_parent_scale/location1"}},
    };
    std::map<std::string, sPoint> at;
    std::string missing;
    ASSERT_TRUE(ScreenPointsOf(scenes, targets, at, missing)) << missing;

    cTempFolder root;
    test::cChildProcess zt;
    std::string error;
    const unsigned long window = test::StartBundledGame(zt, root, display, true, error);
    ASSERT_NE(window, 0u) << error;
    cTrace trace(zt);
    cPlayer player(trace, display, window);

    cPhotographer photograph(player);
    const sScreenshot& previous = photograph.previous;

    for (const char* logo : {"portal_logo", "miravel_logo_splash", "kestrow_logo"}) {
        SCOPED_TRACE(logo);
        ASSERT_TRUE(trace.Wait(std::string("screen: ") + logo + " working drawn")) << zt.Describe();
        photograph(logo, 0.05);
        if (std::string(logo) == "portal_logo")
            player.SetWindowSize(previous.width, previous.height);
        EXPECT_TRUE(
            ClickUntil(player, trace, kQuietCorner, std::string("screen: ") + logo + " disappearing", 20, 5s))
            << "the logo did not leave\n"
            << zt.Describe();
    }

    ASSERT_TRUE(trace.Wait("screen: Edit Box working drawn")) << zt.Describe();
    ASSERT_TRUE(player.Type("Ola")) << zt.Describe();
    ASSERT_TRUE(player.Click(at["name ok"])) << zt.Describe();
    ASSERT_TRUE(trace.Wait("screen: dialog_welcome working drawn")) << zt.Describe();
    ASSERT_TRUE(ClickUntil(player, trace, kQuietCorner, "screen: dialog_welcome disappearing", 40, 3s))
        << zt.Describe();
    ASSERT_TRUE(trace.Wait("screen: document_welcome working drawn")) << zt.Describe();
    ASSERT_TRUE(player.Click(at["document ok"])) << zt.Describe();
    ASSERT_TRUE(trace.Wait("screen: document_welcome closed drawn")) << zt.Describe();
    photograph("main_menu", 0.05);

    // From the menu to the level map, and from the map's first location to its level.
    ASSERT_TRUE(player.Click(at["start"])) << zt.Describe();
    ASSERT_TRUE(trace.Wait("screen: map working drawn")) << zt.Describe();
    photograph("level_map", 0.5);
    ASSERT_TRUE(player.Click(at["location1"])) << zt.Describe();
    ASSERT_TRUE(trace.Wait("screen: map disappearing")) << zt.Describe();
    ASSERT_TRUE(trace.Wait("screen: location1 working drawn")) << zt.Describe();
    photograph("level_screen", 0.5);

    // The island fills the level screen: its middle shows the island's land, not the map's sea chart.
    const uint32_t middle =
        previous.rgb[size_t(previous.height / 2) * size_t(previous.width) + size_t(previous.width / 2)];
    EXPECT_GT(int(middle >> 8 & 0xFF), int(middle & 0xFF)) << "green land in the middle of the island";

    EXPECT_EQ(zt.Stop(), 0) << zt.Describe();
}

} // namespace
