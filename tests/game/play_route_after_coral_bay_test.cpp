// The sea route bought on the map after Coral Bay's gold, as a player comes to it: the checked-in kim of
// "after_palm_cove", given what a gold on Coral Bay gives (the medal, the guest house researched to open it)
// and a wealth of exactly the route's price, starts the game, buys the route with the wealth and clicks Coral
// Bay. The route leaves the wealth far below what first opened Coral Bay: the island the player has won stays
// open, and the click runs it again.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "game/game_state.h"
#include "source/profile_manager.h"
#include "sources/win32/memory_stream.h"
#include "tests/game/play_fixtures.h"

namespace {

using namespace play;

class RouteAfterCoralBay : public cPlayThroughTest {
protected:
    // kim as the checked-in profile has her, changed by `change`, written back where the game reads her.
    void ChangeKim(void (*change)(cGameState&)) {
        const std::string from = std::string(std::getenv("ZT_SOURCE_DIR")) + "/tests/profiles/after_palm_cove";
        ASSERT_EQ(std::system(("mkdir -p '" + m_settings + "' && cp '" + from + "'/* '" + m_settings + "'/").c_str()),
                  0);
        const std::string file = m_settings + "/" + cProfileManager::GetProfileFileName(u"kim");
        const std::string bytes = cTempFolder::ReadFile(file);
        cMemoryStream in;
        in.Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
        in.Seek(0, 0);
        cGameState kim;
        ASSERT_TRUE(kim.Read(in));
        change(kim);
        cMemoryStream out;
        ASSERT_TRUE(kim.Write(out));
        ASSERT_TRUE(cTempFolder::WriteFile(file, std::string(out.GetBuffer(), out.GetSize())));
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
