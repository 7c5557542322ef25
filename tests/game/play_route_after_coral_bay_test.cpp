// The sea route bought on the map after Coral Bay's gold, as a player comes to it: the checked-in kim of
// "after_palm_cove", given what a gold on Coral Bay gives (the medal, the guest house researched to open it)
// and a wealth of exactly the route's price, starts the game, buys the route with the wealth and clicks Coral
// Bay. The route leaves the wealth far below what first opened Coral Bay: the island the player has won stays
// open, and the click runs it again.
#include <gtest/gtest.h>

#include <string>

#include "game/game_state.h"
#include "tests/game/play_fixtures.h"
#include "tests/game/profile_fixtures.h"

namespace {

using namespace play;

class RouteAfterCoralBay : public cPlayThroughTest {
protected:
    // kim as the checked-in profile has her, changed by `change`, written back where the game reads her.
    void ChangeKim(void (*change)(cGameState&)) {
        ASSERT_NO_FATAL_FAILURE(profile_fixtures::CopyPlayersChanged("after_palm_cove", m_settings, u"kim", change));
    }
};

// The route's price in wealth and what opens Coral Bay, as the bundled content has them.
constexpr int kRoutePrice = 6000;
constexpr int kCoralBayWealth = 3000;

TEST_F(RouteAfterCoralBay, CoralBayStaysOpenWhenTheRouteTakesTheWealth) {
    ChangeKim([](cGameState& kim) {
        kim.locations["location2"] = {4, 6};
        kim.technologies["hotel_button_1"] = true;
        kim.wealth = kRoutePrice;
    });
    ReturnToTheMenu();
    StartGame();
    player.Do("reading the map", [] {
        EXPECT_EQ(Map()->GetLevelDesc("location2").money, kCoralBayWealth);
        EXPECT_TRUE(MapPin("location2")->properties.enabled) << "Coral Bay, won";
    });
    player.Click("the route's buy button", [] {
        cGameObject* buy = Working(Map()) ? Child(Map(), "buy_route_1") : nullptr;
        return buy && buy->properties.visible && buy->properties.enabled ? buy : nullptr;
    });
    player.Then("seeing the route bought", [] {
        const cGameState* state = cGameState::GetCurrent();
        return state->technologies.count("route_1") && state->technologies.at("route_1") && !state->researchRunning;
    });
    player.Do("reading the map after the route", [] {
        EXPECT_LT(cGameState::GetCurrent()->wealth, kCoralBayWealth) << "the route took the wealth";
        EXPECT_TRUE(MapPin("location2")->properties.enabled) << "Coral Bay, won, stays open";
        EXPECT_FALSE(Child(Map(), "shadow/location2")->properties.enabled) << "nothing says it is closed";
    });
    // The click runs it: its goals come up.
    OpenLocation("location2", 210.0f);
    ASSERT_TRUE(RunToTheEnd());
}

} // namespace
