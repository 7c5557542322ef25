// Saves survive a kill: the game, run headless in a child process of its own, plays Palm Cove and saves the
// player's profile over and over while the level runs; it is killed (SIGKILL) at a random instant, and the
// next start finds the profile whole, either the save before the kill or the one the kill interrupted, never
// a torn mix, and starts again. Twenty kills in a row.
//
// The child is this test program itself, run again with ZT_KILL_CHILD naming its folder: it plays through the
// fixtures of the play-throughs and prints a line for each save it has finished.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <thread>

#include "game/game_state.h"
#include "source/config.h"
#include "source/profile_manager.h"
#include "tests/game/play_fixtures.h"
#include "tests/support/child_process.h"

namespace {

using namespace play;
using namespace std::chrono_literals;

constexpr int kKills = 20;

// The wealth of the last save the child reported finished, from its output; -1 before the first.
int LastSavedWealth(const std::string& output) {
    int wealth = -1;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("saved wealth ", 0) == 0)
            wealth = std::atoi(line.c_str() + 13);
    return wealth;
}

class ZtKillSave : public cPlayThroughTest {};

// The child: a first start makes the player; every start opens Palm Cove and, once it runs, changes the wealth
// and saves the profile every third frame, for ever (until killed).
TEST_F(ZtKillSave, ChildPlaysAndSavesUntilKilled) {
    const char* folder = std::getenv("ZT_KILL_CHILD");
    if (!folder)
        GTEST_SKIP() << "run by the kill test as its child";
    PrepareRun(folder);
    const bool firstStart = !cTempFolder::ReadFile(m_settings + "/profiles.data").size();
    if (firstStart) {
        NewPlayer("mira");
    } else {
        player.Then("waiting for the game", [] { return Game() != nullptr; }, true);
        player.ClickUntil("clicking the logos away", 900, 700, [] { return Working(Menu()); }, true);
    }
    player.Do("saying the game started", [] {
        std::printf("started %s\n", CurrentProfileName().c_str());
        std::fflush(stdout);
    });
    StartGame();
    OpenLocation("location1");
    auto frame = std::make_shared<int>(0);
    player.ThenWithin("saving while the level runs", 1e6f, [frame] {
        if (++*frame % 3 != 0)
            return false;
        cGameState* state = cGameState::GetCurrent();
        state->wealth += 1;
        if (cProfileManager::Instance()->SaveProfile(GetCurrentProfile())) {
            std::printf("saved wealth %d\n", state->wealth);
            std::fflush(stdout);
        }
        return false;
    });
    Run();
}

TEST_F(ZtKillSave, AProfileSavedDuringALevelIsWholeAfterAKillAndTheGameStartsAgain) {
    const char* binaries = std::getenv("ZT_BINARY_DIR");
    ASSERT_NE(binaries, nullptr);
    const std::string folder = m_root / "killed";
    std::mt19937 random(20261215u);
    std::uniform_int_distribution<int> pause(0, 400);
    int wealth = -1;
    // One start more than kills: the last only shows that the game starts after the last kill.
    for (int kill = 0; kill <= kKills; ++kill) {
        SCOPED_TRACE("kill " + std::to_string(kill + 1));
        test::cChildProcess game;
        game.SetEnv("ZT_KILL_CHILD", folder.c_str());
        game.SetEnv("ZT_PLATFORM", "headless");
        ASSERT_TRUE(game.Start(std::string(binaries) + "/tests/test_game_zt_kill_save",
                               {"--gtest_filter=ZtKillSave.ChildPlaysAndSavesUntilKilled"}, m_root.Path()))
            << game.Describe();
        ASSERT_TRUE(game.WaitForLine("started mira")) << "the game did not start\n" << game.Describe();
        if (kill == kKills)
            break;
        // Killed during the level, between saves or in the middle of one.
        ASSERT_TRUE(game.WaitFor([&] { return LastSavedWealth(game.Output()) > wealth; }))
            << "no save during the level\n" << game.Describe();
        std::this_thread::sleep_for(std::chrono::milliseconds(pause(random)));
        ASSERT_EQ(::kill(game.GetPid(), SIGKILL), 0);
        EXPECT_EQ(game.WaitExit(), 128 + SIGKILL) << game.Describe();
        const int saved = LastSavedWealth(game.Output());

        // What the next start reads: the profile whole, the last save reported or the one after it.
        setenv("XDG_DATA_HOME", (folder + "/data_home").c_str(), 1);
        // Killed, the game never wrote its settings: only the name they go by.
        cConfig::Create()->SetValue("short_name", "zt");
        cProfileManager* profiles = cProfileManager::Create();
        profiles->Init(&CreateGameState, nullptr, 8);
        ASSERT_EQ(CurrentProfileName(), "mira") << game.Describe();
        const cGameState* state = cGameState::GetCurrent();
        ASSERT_NE(state, nullptr);
        EXPECT_TRUE(state->wealth == saved || state->wealth == saved + 1)
            << "read " << state->wealth << " after the save of " << saved;
        wealth = state->wealth;
        SingletoneBase::DestroyAll();
        if (HasFailure())
            return;
    }
}

} // namespace
