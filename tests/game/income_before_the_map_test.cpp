// The income falls due wherever the player is: a saved player whose income timer is near the end of its
// period starts the game and stays off the map past that end (on the menu, in the options, in the players
// window). The map, once opened, pays the payment that fell due within a few seconds, once; nothing earned
// is lost because the map had not yet summed the income when it fell due.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "game/game_state.h"
#include "tests/game/play_fixtures.h"
#include "tests/game/profile_fixtures.h"

namespace {

using namespace play;

class IncomeBeforeTheMap : public cPlayThroughTest {};

TEST_F(IncomeBeforeTheMap, APaymentThatFellDueOffTheMapIsPaidWhenTheMapOpens) {
    const struct {
        const char* where;
        const char* button; // on the menu, opening the window waited in; none for the menu itself
        std::function<cGameObject*()> window;
        const char* close; // the window's button back to the menu
    } cases[] = {{"on the menu", nullptr, nullptr, nullptr},
                 {"in the options", "main_menu_back/options", WorkingOptions, "window_options/close"},
                 {"in the players window", "text_parent/text_profile_select", WorkingPlayers,
                  "window_users/ok"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        PrepareRun(m_root / c.where);
        // Kim after Palm Cove's gold: an income on the map, a second of the period left when the game starts.
        auto saved = std::make_shared<int>(0);
        ASSERT_NO_FATAL_FAILURE(profile_fixtures::CopyPlayersChanged(
            "after_palm_cove", m_settings, u"kim", [saved](cGameState& kim) {
                kim.incomeTimer = 29.0f;
                *saved = kim.wealth;
            }));
        player.Then("waiting for the game", [] { return Game() != nullptr; }, true);
        player.ClickUntil("clicking the logos away", 900, 700, [] { return Working(Menu()); }, true);
        if (c.button) {
            player.Click(std::string("the menu's ") + c.button, In(WorkingMenu, c.button));
            const auto window = c.window;
            player.Then(std::string("waiting ") + c.where, [window] { return window() != nullptr; });
        }
        player.Wait(std::string("staying ") + c.where + " past the payment", 3.0f);
        if (c.close) {
            player.Click(std::string("the window's ") + c.close, In(c.window, c.close));
            player.Then("waiting for the menu", [] { return WorkingMenu() != nullptr; });
        }
        player.Do("seeing nothing paid off the map", [saved] { EXPECT_EQ(cGameState::GetCurrent()->wealth, *saved); });
        StartGame();
        player.ThenWithin("waiting for the payment on the map", 3.0f, [saved] {
            const cGameState* kim = cGameState::GetCurrent();
            return kim->income > 0 && kim->wealth == *saved + kim->income;
        });
        player.Wait("a moment more", 1.0f);
        player.Do("seeing it paid once", [saved] {
            const cGameState* kim = cGameState::GetCurrent();
            EXPECT_EQ(kim->wealth, *saved + kim->income);
        });
        EXPECT_TRUE(RunToTheEnd());
    }
}

} // namespace
