// A player saved by an earlier build, whose profile still holds the guest house and the restaurant as
// unbought researches from the time the lab sold them: the bytes such a build wrote for kim after Palm Cove
// are kept as tests/profiles/earlier_build_after_palm_cove. The player goes on as one saved today: Sunset
// Isle opens once the needs the map lists are met, and a running research of one of them leaves the lab free.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "game/game_state.h"
#include "source/profile_manager.h"
#include "tests/game/play_fixtures.h"
#include "tests/game/profile_fixtures.h"

namespace {

using namespace play;

class EarlierBuildProfile : public cPlayThroughTest {
protected:
    // The earlier build's kim where the game reads her, changed first by `change` when given.
    void PlaceKim(void (*change)(cGameState&) = nullptr) {
        ASSERT_NO_FATAL_FAILURE(
            profile_fixtures::CopyPlayersChanged("earlier_build_after_palm_cove", m_settings, u"kim", change));
        const std::string bytes =
            cTempFolder::ReadFile(m_settings + "/" + cProfileManager::GetProfileFileName(u"kim"));
        ASSERT_NE(bytes.find("hotel_button_2"), std::string::npos) << "the earlier build's entries are there";
    }
};

TEST_F(EarlierBuildProfile, SunsetIsleOpensOnceItsNeedsAreMet) {
    PlaceKim();
    ReturnToTheMenu();
    // What Coral Bay's gold and the player's purchases bring: the medal, the route across the sea, the
    // researches the map asks for Sunset Isle's buildings, and the wealth.
    player.Do("meeting Sunset Isle's needs", [] {
        cGameState* kim = cGameState::GetCurrent();
        kim->locations["location2"] = {4, 8};
        for (const char* research : {"route_1", "hotel_button_1", "raiting_button_3"})
            kim->technologies[research] = true;
        kim->wealth = 9000;
    });
    StartGame();
    player.Then("seeing Sunset Isle open", [] {
        cGameObject* pin = MapPin("location3");
        return Working(Map()) && pin && pin->properties.enabled;
    });
    player.Do("reading what kim keeps", [] {
        const cGameState* kim = cGameState::GetCurrent();
        EXPECT_EQ(kim->technologies.count("hotel_button_2"), 0u);
        EXPECT_EQ(kim->technologies.count("income_button_3"), 0u);
        EXPECT_TRUE(kim->IsResearched("hotel_button_1")) << "a research the lab sells is kept";
        EXPECT_FALSE(kim->IsResearched("str_1")) << "an unbought one too";
    });
    ASSERT_TRUE(RunToTheEnd());
}

TEST_F(EarlierBuildProfile, ARunningResearchTheLabNoLongerSellsLeavesTheLabFree) {
    PlaceKim([](cGameState& kim) {
        kim.researchRunning = true;
        kim.researchName = "hotel_button_2";
        kim.researchTime = 20.0f;
        kim.researchPoints = 20;
    });
    ReturnToTheMenu();
    StartGame();
    player.ClickObjectUntil(
        "clicking the research button",
        [] {
            return Working(Map()) && GlobalPanel() ? Child(GlobalPanel(), "line/bonus/research") : nullptr;
        },
        [] { return Lab()->IsUp(); });
    player.Then("waiting for the lab", [] { return Working(Lab()); });
    player.Do("seeing the timed researches on offer", [] {
        EXPECT_FALSE(cGameState::GetCurrent()->researchRunning);
        for (const char* research : {"str_1", "tour_1", "raiting_button_3"}) {
            cGameObject* button = Child(Lab(), std::string("back/") + research);
            ASSERT_NE(button, nullptr) << research;
            EXPECT_TRUE(button->properties.visible && button->properties.enabled) << research << " greyed";
        }
    });
    player.Click("the research str_1", [] {
        cGameObject* button = Child(Lab(), "back/str_1");
        return button && button->properties.enabled ? button : nullptr;
    });
    player.Then("seeing str_1 running", [] {
        const cGameState* kim = cGameState::GetCurrent();
        return kim->researchRunning && kim->researchName == "str_1";
    });
    ASSERT_TRUE(RunToTheEnd());
    // The next start finds the lab's slot held by the research bought today.
    const cGameState* kim = ReadBackProfile();
    ASSERT_NE(kim, nullptr);
    EXPECT_EQ(kim->researchName, "str_1");
    EXPECT_EQ(kim->technologies.count("hotel_button_2"), 0u);
    SingletoneBase::DestroyAll();
}

} // namespace
