// The research lab as a returning player works it: kim of "after_palm_cove" with every research bought but
// one or two and the points for one more, opens the lab from the global panel, buys the bungalows (3 points)
// and presses "Finish now" (7 points). The lab stays on the screen and working with the research done and
// its points spent, whatever is left to buy; "Back to the map" brings the map and the global panel back.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/game_state.h"
#include "source/windows/global_panel.h"
#include "source/windows/level_map.h"
#include "source/windows/research_lab.h"
#include "tests/game/play_fixtures.h"
#include "tests/game/profile_fixtures.h"

namespace {

using namespace play;

class PlayResearchLab : public cPlayThroughTest {};

// The research bought in every case, and what it costs to start and to finish at once.
constexpr const char* kBungalows = "hotel_button_1";
constexpr int kStartPrice = 3;
constexpr int kFinishPrice = 7;

TEST_F(PlayResearchLab, FinishNowKeepsTheLabUpWithTheResearchDone) {
    const struct {
        const char* what;
        std::vector<std::string> unbought; // every other research is bought
        int points;
    } cases[] = {
        {"the last research", {kBungalows}, kStartPrice + kFinishPrice},
        {"another on offer", {kBungalows, "raiting_button_3"}, 20},
        {"another too dear for the points left", {kBungalows, "raiting_button_3"}, kStartPrice + kFinishPrice},
    };
    int run = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (run > 0)
            PrepareRun(m_root / ("run" + std::to_string(run)));
        ++run;
        ASSERT_NO_FATAL_FAILURE(profile_fixtures::CopyPlayersChanged(
            "after_palm_cove", m_settings, u"kim", [&c](cGameState& kim) {
                for (const std::string& name : c.unbought)
                    ASSERT_TRUE(kim.technologies.count(name)) << name << ": the map writes every research";
                for (auto& technology : kim.technologies)
                    technology.second = std::find(c.unbought.begin(), c.unbought.end(), technology.first) ==
                                        c.unbought.end();
                kim.researchRunning = false;
                kim.researchPoints = c.points;
            }));
        ReturnToTheMenu();
        StartGame();
        player.ClickObjectUntil("clicking the research button", [] {
            return Working(Map()) ? Child(GlobalPanel(), "line/bonus/research") : nullptr;
        }, [] { return Lab()->IsUp(); });
        player.Then("waiting for the lab", [] { return Working(Lab()); });
        player.Click("the bungalows", [] {
            cGameObject* button = Child(Lab(), std::string("back/") + kBungalows);
            return OnScreen(button) && button->properties.enabled ? button : nullptr;
        });
        player.Then("seeing the bungalows researched", [] {
            const cGameState* state = cGameState::GetCurrent();
            return state->researchRunning && state->researchName == kBungalows;
        });
        player.Click("Finish now", [] {
            cGameObject* buy = Working(Lab()) ? Child(Lab(), "buy") : nullptr;
            return OnScreen(buy) && buy->properties.enabled ? buy : nullptr;
        });
        player.Then("seeing the research done", [] { return !cGameState::GetCurrent()->researchRunning; });
        player.Wait("looking at the lab", 3.0f);
        const int left = c.points - kStartPrice - kFinishPrice;
        player.Do("reading the lab", [left] {
            const cGameState* state = cGameState::GetCurrent();
            EXPECT_TRUE(state->technologies.at(kBungalows));
            EXPECT_EQ(state->researchPoints, left);
            EXPECT_TRUE(Working(Lab())) << DescribeScreens();
            EXPECT_TRUE(OnScreen(Child(Lab(), "back"))) << "the lab's panel is drawn";
            EXPECT_TRUE(OnScreen(Child(Lab(), std::string("back/") + kBungalows + "/done")));
            EXPECT_FALSE(OnScreen(Child(Lab(), "buy"))) << "nothing runs to finish";
            EXPECT_EQ(TextOf(Lab(), "back/rp"), std::to_string(left));
        });
        player.Click("Back to the map", [] { return Working(Lab()) ? Child(Lab(), "back/back") : nullptr; });
        player.Then("waiting for the map", [] { return Working(Map()) && !Lab()->IsUp(); });
        player.Then("waiting for the global panel", [] { return Working(GlobalPanel()); });
        player.Do("reading the map", [] {
            EXPECT_TRUE(OnScreen(Child(GlobalPanel(), "line/bonus/research"))) << "the lab opens again from here";
        });
        ASSERT_TRUE(RunToTheEnd());
    }
}

} // namespace
