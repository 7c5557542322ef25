// labels: threads
// The campaign played on the bundled content by the real run function on the headless platform, only as a
// player plays it: the pointer onto widgets and cells found in the scene as they are drawn, clicks and keys,
// scripted time and a fixed seed. A new player is named and welcomed, starts the game and opens Palm Cove from
// the map; once the goals are closed the player builds shops and pavilions through the panel's build pages,
// rescues the bather who gets into trouble, buys the kiosk on offer through the action page, buys materials
// and hires workers, and repairs the shop the island breaks down. The tasks done, the level ends with gold;
// the results are clicked through and the map comes back. The profile read back holds what the run earned,
// and the same script run a second time writes the same profile in the same number of frames, each step done
// in the same frame as before.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "game/game_level.h"
#include "game/game_state.h"
#include "game/hotel.h"
#include "game/tourist.h"
#include "source/profile_manager.h"
#include "tests/game/play_fixtures.h"

namespace {

using namespace play;

// What one play-through leaves behind.
struct sOutcome {
    std::string profile;
    int frames = 0;
    // Each step and the frame it was done in, counted from the fixed seed.
    std::vector<std::pair<std::string, int>> trace;
};

// Where two runs of one script first part: the step done in different frames, or empty.
std::string FirstDifference(const sOutcome& a, const sOutcome& b) {
    const size_t n = std::min(a.trace.size(), b.trace.size());
    for (size_t i = 0; i < n; ++i)
        if (a.trace[i] != b.trace[i])
            return "step " + std::to_string(i) + " \"" + a.trace[i].first + "\" done in frame " +
                   std::to_string(a.trace[i].second) + ", then \"" + b.trace[i].first + "\" in frame " +
                   std::to_string(b.trace[i].second);
    return a.trace.size() == b.trace.size() ? "" : "one run took fewer steps";
}

class PlayThrough : public cPlayThroughTest {
protected:
    sOutcome PlayPalmCove();
};

sOutcome PlayThrough::PlayPalmCove() {
    NewPlayer("mira");
    StartGame();
    OpenLocation("location1");

    // The first shop starts the clock.
    Build({"income_button_1", 5, 3});

    // A bather gets into trouble soon after: a click on the figure brings the helicopter.
    auto rescued = std::make_shared<bool>(false);
    player.ThenWithin("rescuing the bather", 60.0f, [rescued] {
        cGameLevel* level = Level();
        if (!level)
            return false;
        if (level->helicopterState != 0) {
            *rescued = true;
            platform::headless::SetMouseButton(0, false);
            return true;
        }
        cGameObject* figure = level->currentFigure >= 0 && level->currentFigure < 4
                                  ? level->figures[level->currentFigure]
                                  : nullptr;
        cGameObject* area = figure && figure->properties.visible
                                ? figure->node->FindChildByPath("tourist/click_area")
                                : nullptr;
        int32_t x = 0, y = 0;
        if (area && cPlayer::PointOf(*area, x, y)) {
            platform::headless::SetCursorPosition(x, y);
            platform::headless::SetMouseButton(0, !cPlayer::MouseDown());
        }
        return false;
    });

    // The kiosk on offer since the start, bought through the action page.
    player.Then("waiting for the kiosk's offer", [] {
        cBuilding* kiosk = BuildingAt(10, 3);
        return kiosk && !kiosk->owned && kiosk->offerSign && kiosk->offerSign->properties.visible;
    });
    ClickBuilding("the kiosk on offer", 10, 3);
    player.Click("the buy button", [] {
        cGameObject* buy = Panel() && Panel()->currentPage == 6 ? Panel()->node->FindChildByPath("page_6/buy/buy")
                                                                 : nullptr;
        return buy && buy->properties.visible && buy->properties.enabled ? buy : nullptr;
    });
    player.Then("seeing the kiosk bought", [] { return BuildingAt(10, 3)->owned; });

    // A guest house: tourists walk to it with their suitcases from the arrival point and fill it, and what
    // they pay comes in with the island's income.
    Build({"hotel_button_0", 14, 3});
    auto walkersSeen = std::make_shared<bool>(false);
    player.ThenWithin("waiting for the hotel's guests", 90.0f, [walkersSeen] {
        for (const cTourist* arrival : cTourist::GetInstances())
            for (const cTouristController* walker : arrival->walkers)
                *walkersSeen = *walkersSeen || walker->Hotel() == BuildingAt(14, 3);
        const auto* hotel = dynamic_cast<const cHotel*>(BuildingAt(14, 3));
        return hotel && hotel->tourists == hotel->capacity;
    });
    auto earned = std::make_shared<std::pair<int, int>>(0, 0); // the hotel's income, the money before
    player.Then("seeing the hotel earn", [earned] {
        const auto* hotel = dynamic_cast<const cHotel*>(BuildingAt(14, 3));
        *earned = {hotel->GetIncome(), cGameState::GetCurrent()->money};
        EXPECT_GT(earned->first, 0) << "a full hotel earns";
        return true;
    });
    player.ThenWithin("waiting for the income", 30.0f, [earned] {
        const int money = cGameState::GetCurrent()->money;
        if (money == earned->second)
            return false;
        EXPECT_GE(money - earned->second, earned->first) << "the hotel's guests pay with the income";
        return true;
    });

    Build({"income_button_0", 7, 5});
    Buy("material_button_0", Materials);
    Buy("worker_button_0", Workers);

    // A breakdown comes among the working buildings; a click on the broken one repairs it.
    auto broken = std::make_shared<std::pair<int, int>>(-1, -1);
    player.ThenWithin("waiting for a breakdown", 120.0f, [broken] {
        for (const std::pair<int, int>& at : {std::make_pair(5, 3), std::make_pair(10, 3), std::make_pair(7, 5)}) {
            cBuilding* building = BuildingAt(at.first, at.second);
            if (building && building->IsBroken() && !building->progress) {
                *broken = at;
                return true;
            }
        }
        return false;
    });
    player.ClickPoint("the broken building", [broken](int32_t& x, int32_t& y) {
        cBuilding* building = Playing() ? BuildingAt(broken->first, broken->second) : nullptr;
        return building && cPlayer::PointOf(*building, x, y);
    });
    auto repaired = std::make_shared<bool>(false);
    player.ThenWithin("waiting for the repair", 60.0f, [broken, repaired] {
        cBuilding* building = BuildingAt(broken->first, broken->second);
        *repaired = building && !building->IsBroken();
        return *repaired;
    });

    // The rest of the tasks: two more shops and two pavilions.
    const sSite rest[] = {
        {"income_button_0", 7, 3}, {"income_button_1", 5, 5}, {"raiting_button_0", 9, 5}, {"raiting_button_0", 9, 3}};
    for (const sSite& site : rest)
        Build(site);

    // The tasks done, the level ends: the results are clicked through.
    player.ThenWithin("waiting for the results", 300.0f, [] { return Working(Results()); });
    player.Do("reading the results", [] {
        EXPECT_TRUE(Level()->complete);
        EXPECT_EQ(Panel()->goals.GetMedalRank(), 1) << "played well: gold, in " << cGameState::GetCurrent()->levelTime;
        std::printf("Palm Cove done in %.1f s of play\n", cGameState::GetCurrent()->levelTime);
    });
    // A click shows everything at once; then the ok closes.
    player.ClickUntil("clicking the results through", 900, 700, [] { return Results()->stage == 6; });
    player.Click("the results' ok", [] {
        return Working(Results()) ? Child(Results(), "window_results/ok") : nullptr;
    });
    player.Then("waiting for the map", [] { return Working(Map()) && !Results()->IsUp(); });

    sOutcome outcome;
    EXPECT_EQ(Run(), 0);
    EXPECT_TRUE(player.Finished()) << "the play-through ran to its end; frames: " << player.Frames()
                                   << ", steps left: " << player.Left();
    outcome.frames = player.Frames() - m_firstFrame;
    for (const auto& step : player.Trace())
        if (step.second >= m_firstFrame)
            outcome.trace.emplace_back(step.first, step.second - m_firstFrame);
    SingletoneBase::DestroyAll();
    const std::string log = cTempFolder::ReadFile(m_work + "/zt_0.txt");
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);)
        EXPECT_EQ(line.find("): Error: "), std::string::npos) << line;
    outcome.profile = cTempFolder::ReadFile(m_settings + "/" + cProfileManager::GetProfileFileName(u"mira"));
    EXPECT_TRUE(*rescued) << "the bather was rescued";
    EXPECT_TRUE(*repaired) << "the breakdown was repaired";
    EXPECT_TRUE(*walkersSeen) << "tourists walked to the hotel";
    return outcome;
}

TEST_F(PlayThrough, PalmCoveFromANewPlayerToGoldAndBackToTheMapTheSameEveryTime) {
    const sOutcome first = PlayPalmCove();
    if (HasFailure())
        return;

    // What the next start finds.
    cConfig* config = cConfig::Create();
    config->SetValue("short_name", "zt");
    config->Load();
    cProfileManager* profiles = cProfileManager::Create();
    profiles->Init(&CreateGameState, nullptr, 8);
    ASSERT_EQ(CurrentProfileName(), "mira");
    const cGameState* state = cGameState::GetCurrent();
    ASSERT_NE(state, nullptr);
    ASSERT_TRUE(state->locations.count("location1"));
    EXPECT_EQ(state->locations.at("location1").best, 4) << "gold";
    EXPECT_EQ(state->researchPoints, 5) << "Palm Cove's gold pays five research points";
    EXPECT_GE(state->wealth, 5000) << "the new player's wealth, and the income since";
    SingletoneBase::DestroyAll();

    // The same script again, in folders of its own: the same frames, the same bytes.
    PrepareRun(m_root / "again");
    const sOutcome second = PlayPalmCove();
    EXPECT_EQ(FirstDifference(first, second), "") << "the two runs part";
    EXPECT_EQ(second.frames, first.frames);
    EXPECT_EQ(second.profile, first.profile) << "the profiles of two runs of one script differ";
}

} // namespace
