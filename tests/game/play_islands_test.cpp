// The whole campaign played on the bundled content by the real run function on the headless platform, only as
// a player plays it (the pointer onto widgets and cells found in the scene, clicks, scripted time, a fixed
// seed). A new player takes Palm Cove to gold; the map shows its gold cup and pays its income every 30 s. The
// story goes on there (Ada's hidden shells, Tom's card pairs), and then the points Palm Cove earned buy the
// guest house in the research lab, which opens Coral Bay; Coral Bay is played to
// gold with a full guest house, a service and the cafe on offer. Its points buy the sea route and the
// observation deck, which with the wealth the islands paid meanwhile open Sunset Isle, played to gold too.
// The profile read back holds the medals, research points, technologies and wealth the run earned.
#include <gtest/gtest.h>

#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "game/game_level.h"
#include "game/game_state.h"
#include "source/profile_manager.h"
#include "tests/game/play_fixtures.h"

namespace {

using namespace play;

class PlayIslands : public cPlayThroughTest {
protected:
    // Each payment the map's income made to the wealth, counted as the run goes; a change of the wealth
    // that is not the income fails.
    void WatchTheIncome() {
        player.EveryFrame([this] {
            const cGameState* state = cGameState::GetCurrent();
            if (!state || state->GetName().empty())
                return;
            if (m_wealthSeen >= 0 && state->wealth != m_wealthSeen) {
                EXPECT_EQ(state->wealth - m_wealthSeen, state->income) << "the wealth grows by the income only";
                ++m_payments;
                m_paid += state->wealth - m_wealthSeen;
            }
            m_wealthSeen = state->wealth;
        });
    }

    // The map after a level: the location's cup of that medal shows, and the income is what the locations'
    // best results pay.
    void SeeTheCup(const std::string& location, const char* cup, int income) {
        player.Then("seeing " + location + "'s cup", [location, cup, income] {
            for (const char* name : {"passed", "bronze", "silver", "gold"}) {
                cGameObject* shown = Child(MapPin(location), std::string("cups/") + name);
                EXPECT_TRUE(shown && shown->properties.visible == (std::string(name) == cup))
                    << location << "'s cup " << name;
            }
            EXPECT_EQ(cGameState::GetCurrent()->income, income) << "paid every 30 s on the map";
            EXPECT_EQ(TextOf(GlobalPanel(), "line/income"), std::to_string(income));
            return true;
        });
    }

    int m_wealthSeen = -1;
    int m_payments = 0;
    int m_paid = 0;
};

TEST_F(PlayIslands, ThreeLocationsFromANewPlayerToGoldWithTheLabBetween) {
    NewPlayer("ida");
    WatchTheIncome();
    StartGame();
    const sPalmCove palmCove = PlayPalmCove();
    SeeTheCup("location1", "gold", 300);
    PlayTheStory();

    // Palm Cove's five points: the guest house (three) opens Coral Bay once researched.
    player.Do("reading the points", [] { EXPECT_EQ(cGameState::GetCurrent()->researchPoints, 5); });
    Research("hotel_button_1");
    player.Do("reading the points left", [] { EXPECT_EQ(cGameState::GetCurrent()->researchPoints, 2); });
    WaitForLocation("location2", "hotel_button_1", 120.0f);

    // Coral Bay: a guest house the island's rating fills, shops of three kinds, a service, and the cafe its
    // owner sells a little into play.
    OpenLocation("location2", 210.0f);
    const sSite coralBay[] = {{"hotel_button_1", 8, 4},  {"income_button_0", 3, 3}, {"income_button_1", 12, 3},
                              {"help_button_1", 5, 6},   {"income_button_0", 3, 6}, {"income_button_1", 12, 6}};
    for (const sSite& site : coralBay)
        Build(site);
    BuyOffer("the cafe", 5, 3);
    FinishLevel("Coral Bay", 1);
    SeeTheCup("location2", "gold", 720);

    // Coral Bay's eight points and the two left: the sea route (five), then the observation deck (three).
    Research("route_1");
    player.ThenWithinLongFrames("waiting for the route", 150.0f, [] {
        return cGameState::GetCurrent()->technologies["route_1"] && !cGameState::GetCurrent()->researchRunning;
    });
    Research("raiting_button_3");
    WaitForLocation("location3", "raiting_button_3", 400.0f);

    // Sunset Isle: six shops, three places the guests enjoy (the deck among them) and two services; the
    // deck takes more materials than the island gives, so a batch is bought on the way.
    OpenLocation("location3", 270.0f);
    const sSite sunsetIsle[] = {{"income_button_0", 5, 4},  {"income_button_0", 8, 4},   {"income_button_0", 9, 4},
                                {"raiting_button_3", 9, 6}, {"help_button_1", 4, 4},     {"income_button_0", 10, 4},
                                {"income_button_0", 5, 6},  {"income_button_0", 6, 6},   {"raiting_button_0", 10, 6},
                                {"raiting_button_0", 11, 6}, {"help_button_1", 4, 6}};
    for (size_t i = 0; i < std::size(sunsetIsle); ++i) {
        if (i == 5)
            Buy("material_button_0", Materials);
        Build(sunsetIsle[i]);
    }
    FinishLevel("Sunset Isle", 1);
    SeeTheCup("location3", "gold", 1270);

    auto wealth = std::make_shared<int>(0);
    player.Do("reading the wealth", [wealth] { *wealth = cGameState::GetCurrent()->wealth; });

    EXPECT_EQ(Run(), 0);
    EXPECT_TRUE(player.Finished()) << "the play-through ran to its end; frames: " << player.Frames()
                                   << ", steps left: " << player.Left();
    EXPECT_TRUE(*palmCove.rescued && *palmCove.repaired && *palmCove.walkersSeen);
    EXPECT_GE(m_payments, 1);
    EXPECT_EQ(*wealth, 5000 + m_paid) << "the new player's wealth and the income paid since";
    SingletoneBase::DestroyAll();
    ExpectNoErrorsLogged();
    if (HasFailure())
        return;

    // What the next start finds.
    const cGameState* state = ReadBackProfile();
    ASSERT_EQ(CurrentProfileName(), "ida");
    ASSERT_NE(state, nullptr);
    for (const char* location : {"location1", "location2", "location3"}) {
        ASSERT_TRUE(state->locations.count(location)) << location;
        EXPECT_EQ(state->locations.at(location).best, 4) << location << ": gold";
    }
    EXPECT_EQ(state->locations.at("location1").value, 4) << "Palm Cove's guests at its end";
    EXPECT_EQ(state->researchPoints, 5 - 3 + 8 - 5 - 3 + 12) << "earned by the medals, spent in the lab";
    std::map<std::string, bool> learned;
    for (const auto& technology : state->technologies)
        if (technology.second)
            learned.insert(technology);
    const std::map<std::string, bool> bought = {{"hotel_button_1", true}, {"raiting_button_3", true}, {"route_1", true}};
    EXPECT_EQ(learned, bought) << "the researches bought, and no other";
    EXPECT_FALSE(state->researchRunning);
    EXPECT_EQ(state->wealth, *wealth);
    EXPECT_GE(state->wealth, 8000) << "Sunset Isle asks that much";
    SingletoneBase::DestroyAll();
}

} // namespace
