// labels: display
// The list of players deleted beside two players' files, as a player's desktop can leave it (deleted by
// hand, not copied to a new machine, or lost to a kill while it was mended): the real program on the bundled
// content, on an X display, driven by xdotool. Over the main menu a box says the list was missing and was
// made anew from the players' saved progress, naming the folder; its OK is clicked; the menu greets the
// player saved last without asking for a name; the player list shows both players. Each step is photographed
// (PNG pictures in the test output folder). Afterwards the list written lists both, and the one error in the
// log is the missing list.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/screenshot.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_pictures.h"
#include "tests/support/test_support.h"
#include "tests/support/zt_player.h"

namespace {

using namespace std::chrono_literals;
using namespace zt_player;

TEST(ZtLostList, APlayersListDeletedBesideTwoPlayersIsMadeAnewAndTold) {
    std::string unavailable;
    const std::string display = test::BundledGameDisplay(unavailable);
    if (display.empty())
        GTEST_SKIP() << unavailable;
    const std::map<std::string, sTarget> targets = {
        {"message ok", {"messages", "mb_ok/window_profile_small/ok"}},
        {"change player", {"mainmenu", "mainmenu/text_parent/text_profile_select"}},
        {"players ok", {"profiles", "profile_menu/window_users/ok"}},
    };
    std::map<std::string, sPoint> at;
    std::string missing;
    ASSERT_TRUE(ScreenPointsOf(BundledScenes(), targets, at, missing)) << missing;

    // Two players the game saved, Ann after the first errands and kim after Palm Cove; no list beside them.
    cTempFolder root;
    const std::string players = root / "players";
    ASSERT_EQ(mkdir(players.c_str(), 0700), 0);
    const std::string checkedIn = std::string(std::getenv("ZT_SOURCE_DIR")) + "/tests/profiles/";
    ASSERT_TRUE(
        cTempFolder::WriteFile(players + "/65110110.profile",
                               cTempFolder::ReadFile(checkedIn + "after_first_errands/107105109.profile")));
    ASSERT_TRUE(
        cTempFolder::WriteFile(players + "/107105109.profile",
                               cTempFolder::ReadFile(checkedIn + "after_palm_cove/107105109.profile")));
    const std::string settings = root / "data_home/Kestrow/zt";
    const std::string work = root / "work";

    test::cChildProcess zt;
    std::string error;
    const unsigned long window = test::StartBundledGameAs(zt, root, display, players, {}, error);
    ASSERT_NE(window, 0u) << error;
    ASSERT_FALSE(cTempFolder::ReadFile(settings + "/65110110.profile").empty());
    cTrace trace(zt);
    zt_player::cPlayer player(trace, display, window);
    cPhotographer photograph(player);

    ASSERT_TRUE(StartToMainMenu(player, trace)) << zt.Describe();
    ASSERT_TRUE(trace.Ever("screen: Message Box ( Ok ) working drawn", test::kChildDeadline))
        << zt.Describe();
    photograph("list_made_anew");
    ASSERT_TRUE(player.Click(at["message ok"])) << zt.Describe();
    ASSERT_TRUE(trace.Wait("screen: Message Box ( Ok ) closed drawn")) << zt.Describe();
    photograph("main_menu");
    EXPECT_FALSE(trace.Ever("screen: Edit Box working", 0s)) << "a name was asked for";

    ASSERT_TRUE(player.Click(at["change player"])) << zt.Describe();
    ASSERT_TRUE(trace.Wait("screen: Profile Menu working drawn")) << zt.Describe();
    photograph("player_list");
    ASSERT_TRUE(player.Click(at["players ok"])) << zt.Describe();
    ASSERT_TRUE(trace.Wait("screen: Profile Menu disappearing")) << zt.Describe();
    ASSERT_TRUE(CloseWithYes(trace, display, window, error)) << error << "\n" << zt.Describe();
    EXPECT_EQ(zt.WaitExit(), 0) << zt.Describe();

    // The list written anew names both players.
    const std::string index = cTempFolder::ReadFile(settings + "/profiles.data");
    EXPECT_EQ(index.substr(0, 4), "PRFL");
    EXPECT_NE(index.find(std::string("A\0n\0n\0", 6)), std::string::npos);
    EXPECT_NE(index.find(std::string("k\0i\0m\0", 6)), std::string::npos);
    const std::vector<std::string> errors = LoggedErrors(cTempFolder::ReadFile(work + "/zt_0.txt"));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("is missing beside players' files"), std::string::npos) << errors[0];
}

} // namespace
