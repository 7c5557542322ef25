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

// The wealth the game found at its start ("started mira wealth N"), once it has printed it.
bool StartedWealth(const std::string& output, int& wealth) {
    const size_t at = output.find("started mira wealth ");
    if (at == std::string::npos)
        return false;
    wealth = std::atoi(output.c_str() + at + 20);
    return true;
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
        const cGameState* state = cGameState::GetCurrent();
        std::printf("started %s wealth %d\n", CurrentProfileName().c_str(), state ? state->wealth : -1);
        std::fflush(stdout);
    });
    StartGame();
    OpenLocation("location1", 150.0f);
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
    int saved = -1;
    // One start more than kills: the last only reads what the last kill left.
    for (int kill = 0; kill <= kKills; ++kill) {
        SCOPED_TRACE("start " + std::to_string(kill + 1));
        test::cChildProcess game;
        game.SetEnv("ZT_KILL_CHILD", folder.c_str());
        game.SetEnv("ZT_PLATFORM", "headless");
        ASSERT_TRUE(game.Start(std::string(binaries) + "/tests/test_game_zt_kill_save",
                               {"--gtest_filter=ZtKillSave.ChildPlaysAndSavesUntilKilled"}, m_root.Path()))
            << game.Describe();
        // The game starts with the player of the last run and the profile whole: the last save reported
        // before the kill, or the one the kill came during.
        int wealth = -1;
        ASSERT_TRUE(game.WaitFor([&] { return StartedWealth(game.Output(), wealth); }))
            << "the game did not start\n" << game.Describe();
        if (saved >= 0) {
            EXPECT_TRUE(wealth == saved || wealth == saved + 1)
                << "read " << wealth << " after the save of " << saved << "\n" << game.Describe();
        }
        if (kill == kKills || HasFailure())
            break;
        // Killed during the level, between saves or in the middle of one.
        ASSERT_TRUE(game.WaitFor([&] { return LastSavedWealth(game.Output()) > wealth; }))
            << "no save during the level\n" << game.Describe();
        std::this_thread::sleep_for(std::chrono::milliseconds(pause(random)));
        ASSERT_EQ(::kill(game.GetPid(), SIGKILL), 0);
        EXPECT_EQ(game.WaitExit(), 128 + SIGKILL) << game.Describe();
        saved = LastSavedWealth(game.Output());
    }
}

} // namespace
