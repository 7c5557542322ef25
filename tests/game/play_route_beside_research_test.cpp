// The sea route and the lab's one research slot, as a player comes to them: kim of "after_palm_cove", given
// 5 research points and a wealth of the route's price, starts the game. She may start a research in the lab
// first; then she buys the route on the map with the wealth. The route opens at once and leaves the research
// slot to what runs there: that research goes on to its end and is learned, its points paid once. In the lab
// the ferry, too, can be researched; its "Finish now" asks the route's price in the wealth that pays it, as
// the map does, and the map's purchase of the ferry running in the lab finishes it.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>

#include "game/game_state.h"
#include "source/windows/global_panel.h"
#include "source/windows/level_map.h"
#include "source/windows/research_lab.h"
#include "source/windows/research_window.h"
#include "tests/game/play_fixtures.h"
#include "tests/game/profile_fixtures.h"

namespace {

using namespace play;

// The bundled content's ferry: 5 points and two minutes in the lab, or 6000 of the wealth on the map (or to
// finish it in the lab); and the bungalows: 3 points and a minute and a half.
constexpr const char* kFerry = "route_1";
constexpr int kFerryPoints = 5;
constexpr int kFerryWealth = 6000;
constexpr const char* kBungalowResearch = "hotel_button_1";
constexpr int kBungalowPoints = 3;
constexpr int kPointsAtStart = 5;

class RouteBesideResearch : public cPlayThroughTest {
protected:
    // kim with the points and wealth given, the ferry and the bungalows still to buy and nothing running.
    void PrepareKim(int wealth) {
        ASSERT_NO_FATAL_FAILURE(profile_fixtures::CopyPlayersChanged(
            "after_palm_cove", m_settings, u"kim", [wealth](cGameState& kim) {
                for (const char* research : {kFerry, kBungalowResearch})
                    kim.technologies[research] = false;
                kim.researchRunning = false;
                kim.researchName.clear();
                kim.researchTime = 0;
                kim.researchPoints = kPointsAtStart;
                kim.wealth = wealth;
            }));
    }
    // The lab opened from the global panel, once it takes clicks.
    void OpenLab() {
        player.ClickObjectUntil(
            "clicking the research button",
            [] {
                return Working(Map()) && GlobalPanel() ? Child(GlobalPanel(), "line/bonus/research")
                                                       : nullptr;
            },
            [] { return Lab()->IsUp(); });
        player.Then("waiting for the lab", [] { return Working(Lab()); });
    }
    // Every research the lab's slot held, seen frame by frame from now on.
    std::shared_ptr<std::set<std::string>> WatchTheSlot() {
        auto held = std::make_shared<std::set<std::string>>();
        player.EveryFrame([held] {
            const cGameState* state = cGameState::GetCurrent();
            if (state && state->researchRunning)
                held->insert(state->researchName);
        });
        return held;
    }
};

bool Learned(const std::string& research) {
    const cGameState* state = cGameState::GetCurrent();
    const auto found = state->technologies.find(research);
    return found != state->technologies.end() && found->second;
}

TEST_F(RouteBesideResearch, TheRouteOpensAndTheRunningResearchGoesOnToItsEnd) {
    const struct {
        const char* what;
        const char* research; // started in the lab before the purchase; empty: none
        int points;           // what the research costs to start
        float left;           // the purchase waits until the research has at most this many seconds to run
    } cases[] = {
        {"no research running", "", 0, 0.0f},
        {"the bungalows just started", kBungalowResearch, kBungalowPoints, 1000.0f},
        {"the bungalows about to end", kBungalowResearch, kBungalowPoints, 1.5f},
        {"the ferry itself running in the lab", kFerry, kFerryPoints, 1000.0f},
    };
    int run = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (run > 0)
            PrepareRun(m_root / ("run" + std::to_string(run)));
        ++run;
        ASSERT_NO_FATAL_FAILURE(PrepareKim(kFerryWealth));
        ReturnToTheMenu();
        StartGame();
        const std::string research = c.research;
        const int points = kPointsAtStart - c.points;
        const auto held = WatchTheSlot();
        if (!research.empty()) {
            Research(research);
            const float left = c.left;
            player.ThenWithinLongFrames(
                "waiting on the map until " + research + " is near its end", 150.0f, [research, left] {
                    const cGameState* state = cGameState::GetCurrent();
                    const float time = cBuildingManager::Instance()->researches.at(research).time;
                    EXPECT_TRUE(state->researchRunning) << research << " ended before the purchase";
                    return !state->researchRunning || time - state->researchTime <= left;
                });
        }
        auto wealth = std::make_shared<int>(0);
        player.Do("reading the wealth", [wealth] { *wealth = cGameState::GetCurrent()->wealth; });
        player.Click("the route's buy button", [] {
            cGameObject* buy = Working(Map()) ? Child(Map(), "buy_route_1") : nullptr;
            return OnScreen(buy) && buy->properties.enabled ? buy : nullptr;
        });
        player.Do("seeing the route bought", [research, points, wealth] {
            const cGameState* state = cGameState::GetCurrent();
            EXPECT_TRUE(Learned(kFerry)) << "the route opens at once";
            EXPECT_EQ(state->wealth, *wealth - kFerryWealth) << "the route's price comes off the wealth";
            EXPECT_EQ(state->researchPoints, points) << "the points stay as the lab left them";
            if (research.empty() || research == kFerry) {
                EXPECT_FALSE(state->researchRunning) << "nothing is left running";
            } else {
                EXPECT_TRUE(state->researchRunning) << "the research still runs";
                EXPECT_EQ(state->researchName, research);
            }
        });
        if (!research.empty() && research != kFerry)
            player.ThenWithinLongFrames("waiting for " + research + " to end", 120.0f, [research] {
                return Learned(research) && !cGameState::GetCurrent()->researchRunning;
            });
        player.Do("reading the map", [held, research, points] {
            EXPECT_EQ(*held, research.empty() ? std::set<std::string>() : std::set<std::string>{research})
                << "the research slot held only what the lab started";
            EXPECT_EQ(cGameState::GetCurrent()->researchPoints, points) << "paid once, nothing given back";
            EXPECT_TRUE(OnScreen(Child(Map(), "zoom_parent/zoom_parent_scale/route_1"))) << "the ferry sails";
            EXPECT_FALSE(OnScreen(Child(Map(), "buy_route_1"))) << "and is not offered again";
        });
        OpenLab();
        player.Do("reading the lab", [research, points] {
            EXPECT_EQ(TextOf(Lab(), "back/rp"), std::to_string(points));
            EXPECT_FALSE(OnScreen(Child(Lab(), "buy"))) << "nothing runs to finish";
            EXPECT_FALSE(OnScreen(Child(Lab(), "back/research_progress")));
            EXPECT_TRUE(OnScreen(Child(Lab(), "back/route_1/done"))) << "the ferry is bought";
            if (!research.empty()) {
                EXPECT_TRUE(OnScreen(Child(Lab(), "back/" + research + "/done")))
                    << research << " is learned";
            }
            EXPECT_EQ(OnScreen(Child(Lab(), std::string("back/") + kBungalowResearch + "/done")),
                      research == kBungalowResearch);
        });
        player.Click("Back to the map", [] { return Working(Lab()) ? Child(Lab(), "back/back") : nullptr; });
        player.Then("waiting for the map", [] { return Working(Map()) && !Lab()->IsUp(); });
        ASSERT_TRUE(RunToTheEnd());
    }
}

// The ferry researched in the lab: the pointer on "Finish now" shows the route's price with the sign of the
// wealth, in the font of whether the wealth pays it and with how much more is needed when not; the button is
// enabled exactly when the wealth pays it, and its click takes that wealth and opens the route.
TEST_F(RouteBesideResearch, TheFerrysFinishNowAsksTheWealthThatBuysTheRoute) {
    const struct {
        const char* what;
        int wealth;
        bool pays;
    } cases[] = {
        {"the wealth short of the price", 2000, false},
        {"the wealth enough", kFerryWealth + 500, true},
    };
    int run = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (run > 0)
            PrepareRun(m_root / ("run" + std::to_string(run)));
        ++run;
        ASSERT_NO_FATAL_FAILURE(PrepareKim(c.wealth));
        ReturnToTheMenu();
        StartGame();
        OpenLab();
        player.Click("the ferry", [] {
            cGameObject* button = Child(Lab(), std::string("back/") + kFerry);
            return OnScreen(button) && button->properties.enabled ? button : nullptr;
        });
        player.Then("seeing the ferry researched", [] {
            const cGameState* state = cGameState::GetCurrent();
            return state->researchRunning && state->researchName == kFerry;
        });
        player.Then("pointing at Finish now", [] {
            cGameObject* buy = Working(Lab()) ? Child(Lab(), "buy") : nullptr;
            int32_t x = 0, y = 0;
            if (!OnScreen(buy) || !cPlayer::PointOf(*buy, x, y))
                return false;
            platform::headless::SetCursorPosition(x, y);
            return true;
        });
        player.Then("waiting for the bubble", [] { return Working(Lab()->researchWindow); });
        const bool pays = c.pays;
        auto wealth = std::make_shared<int>(0);
        player.Do("reading the bubble", [pays, wealth] {
            const cGameState* state = cGameState::GetCurrent();
            *wealth = state->wealth;
            ASSERT_EQ(state->wealth >= kFerryWealth, pays) << "the income has not changed the case";
            cResearchWindow* bubble = Lab()->researchWindow;
            EXPECT_EQ(TextOf(bubble, "research/money"), std::to_string(kFerryWealth)) << "the route's price";
            EXPECT_TRUE(OnScreen(Child(bubble, "research/wealth_icon"))) << "paid with the wealth";
            EXPECT_FALSE(OnScreen(Child(bubble, "research/money_icon"))) << "not with research points";
            EXPECT_EQ(Child(bubble, "research/money")->properties.GetProperty("font_id"), pays ? "29" : "31");
            EXPECT_EQ(OnScreen(Child(bubble, "research/no_money")), !pays);
            if (!pays) {
                std::string line = Text("wealth_missing");
                const size_t mark = line.find("%s");
                ASSERT_NE(mark, std::string::npos) << line;
                line.replace(mark, 2, std::to_string(kFerryWealth - state->wealth));
                EXPECT_EQ(TextOf(bubble, "research/no_money"), line) << "how much more, in wealth";
            }
            EXPECT_EQ(Child(Lab(), "buy")->properties.enabled, pays) << "the button agrees with the bubble";
            EXPECT_EQ(state->researchPoints, kPointsAtStart - kFerryPoints);
        });
        if (pays) {
            player.Click("Finish now", [] { return Working(Lab()) ? Child(Lab(), "buy") : nullptr; });
            player.Then("seeing the ferry done", [] { return !cGameState::GetCurrent()->researchRunning; });
            player.Do("reading the lab", [wealth] {
                const cGameState* state = cGameState::GetCurrent();
                EXPECT_TRUE(Learned(kFerry));
                EXPECT_EQ(state->wealth, *wealth - kFerryWealth) << "the price came off the wealth";
                EXPECT_EQ(state->researchPoints, kPointsAtStart - kFerryPoints) << "and not off the points";
            });
            player.Wait("looking at the lab", 1.0f);
            player.Do("reading the lab after", [] {
                EXPECT_TRUE(OnScreen(Child(Lab(), "back/route_1/done")));
                EXPECT_FALSE(OnScreen(Child(Lab(), "buy")));
            });
        } else {
            // A click on the grey button buys nothing.
            player.Do("pressing on Finish now", [] { platform::headless::SetMouseButton(0, true); });
            player.Then("holding the button on Finish now", [] { return cPlayer::MouseDown(); });
            player.Release("Finish now");
            player.Do("reading the lab", [wealth] {
                const cGameState* state = cGameState::GetCurrent();
                EXPECT_TRUE(state->researchRunning) << "the ferry still runs";
                EXPECT_FALSE(Learned(kFerry));
                EXPECT_EQ(state->researchPoints, kPointsAtStart - kFerryPoints);
                EXPECT_LT(state->wealth, kFerryWealth);
            });
        }
        player.Click("Back to the map", [] { return Working(Lab()) ? Child(Lab(), "back/back") : nullptr; });
        player.Then("waiting for the map", [] { return Working(Map()) && !Lab()->IsUp(); });
        player.Do("reading the map", [pays] {
            EXPECT_EQ(OnScreen(Child(Map(), "buy_route_1")), !pays) << "offered on the map until bought";
        });
        ASSERT_TRUE(RunToTheEnd());
    }
}

} // namespace
