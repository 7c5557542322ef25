// labels: threads
// The shortest way a player takes into a level, for the thread checker: the game loads its screens on the
// loading thread while the logos run, a new player is named and welcomed (the music and the clicks' sounds
// played by the sound thread), starts the game and opens Palm Cove from the map; once its goals are closed a
// shop is built through the panel's build page and stands on its cell, the island running for a few seconds
// of play with its walkers, sounds and income clock. The run ends cleanly and logs no error. The whole
// play-throughs (play_through, play_goals) walk this way too, under the address checker only.
#include <gtest/gtest.h>

#include "game/game_level.h"
#include "game/game_state.h"
#include "tests/game/play_fixtures.h"

namespace {

using namespace play;

class PlayIntoALevel : public cPlayThroughTest {};

TEST_F(PlayIntoALevel, ANewPlayerOpensPalmCoveAndBuildsAShop) {
    NewPlayer("ivo");
    StartGame();
    OpenLocation("location1", 150.0f);
    Build({"income_button_1", 5, 3});
    player.Wait("watching the island run", 5.0f);
    player.Do("seeing the shop stand", [] {
        cBuilding* shop = BuildingAt(5, 3);
        ASSERT_NE(shop, nullptr);
        EXPECT_EQ(shop->name, "income_button_1");
        EXPECT_TRUE(shop->owned);
        EXPECT_GT(cGameState::GetCurrent()->levelTime, 0.0f) << "the first building starts the level's clock";
    });

    RunToTheEnd();
}

} // namespace
