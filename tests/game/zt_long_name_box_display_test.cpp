// labels: display
// A player of the longest name the name box takes, "Maximilian Alexandra", whose saved progress was cut
// short: the real program on the bundled content, on an X display. Over the main menu the box says whose
// progress could not be read and names the damaged file (a word of some sixty characters) and its folder; the
// box is photographed (a PNG picture in the test output folder) to be looked at, its OK is clicked and the
// game quits. The box's own layout is checked in tests/content/content_message_fit_test.cpp.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <map>
#include <string>

#include "game/game_state.h"
#include "source/config.h"
#include "source/profile_manager.h"
#include "source/singleton.h"
#include "tests/support/child_process.h"
#include "tests/support/screenshot.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_pictures.h"
#include "tests/support/test_support.h"
#include "tests/support/zt_player.h"

namespace {

using namespace std::chrono_literals;
using namespace zt_player;

const std::u16string kName = u"Maximilian Alexandra";

TEST(ZtLongNameBox, TheDamagedProgressOfALongNamedPlayerReadsWholeInItsBox) {
    std::string unavailable;
    const std::string display = test::BundledGameDisplay(unavailable);
    if (display.empty())
        GTEST_SKIP() << unavailable;
    const std::map<std::string, sTarget> targets = {
        {"message ok", {"messages", "mb_ok/window_profile_small/ok"}},
    };
    std::map<std::string, sPoint> at;
    std::string missing;
    ASSERT_TRUE(ScreenPointsOf(BundledScenes(), targets, at, missing)) << missing;

    // The player as the game saves one, current, then her file cut short.
    cTempFolder root;
    const std::string players = root / "players";
    ASSERT_EQ(mkdir(players.c_str(), 0700), 0);
    cConfig::Instance()->SetValue("engine_directory", players);
    cProfileManager* profiles = cProfileManager::Create();
    profiles->Init(&CreateGameState, nullptr, 8);
    ASSERT_TRUE(profiles->CreateProfile(kName));
    ASSERT_TRUE(profiles->SelectProfile(kName));
    cGameState::GetCurrent()->wealth = 4321;
    ASSERT_TRUE(profiles->SaveProfile(GetCurrentProfile()));
    SingletoneBase::DestroyAll();
    const std::string file = players + "/" + cProfileManager::GetProfileFileName(kName);
    const std::string whole = cTempFolder::ReadFile(file);
    ASSERT_FALSE(whole.empty());
    ASSERT_TRUE(cTempFolder::WriteFile(file, whole.substr(0, whole.size() / 2)));

    test::cChildProcess zt;
    std::string error;
    const unsigned long window = test::StartBundledGameAs(zt, root, display, players, {}, error);
    ASSERT_NE(window, 0u) << error;
    cTrace trace(zt);
    zt_player::cPlayer player(trace, display, window);
    cPhotographer photograph(player);

    ASSERT_TRUE(StartToMainMenu(player, trace)) << zt.Describe();
    ASSERT_TRUE(trace.Ever("screen: Message Box ( Ok ) working drawn", test::kChildDeadline))
        << zt.Describe();
    photograph("damaged_progress_of_a_long_name");
    ASSERT_TRUE(player.Click(at["message ok"])) << zt.Describe();
    ASSERT_TRUE(trace.Wait("screen: Message Box ( Ok ) closed drawn")) << zt.Describe();
    ASSERT_TRUE(CloseWithYes(trace, display, window, error)) << error << "\n" << zt.Describe();
    EXPECT_EQ(zt.WaitExit(), 0) << zt.Describe();
}

} // namespace
