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
#include <string>
#include <utility>
#include <vector>

#include "game/game_level.h"
#include "game/game_state.h"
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
    sOutcome PlayPalmCoveOnce();
};

sOutcome PlayThrough::PlayPalmCoveOnce() {
    NewPlayer("mira");
    StartGame();
    const sPalmCove seen = PlayPalmCove();

    sOutcome outcome;
    EXPECT_EQ(Run(), 0);
    EXPECT_TRUE(player.Finished()) << "the play-through ran to its end; frames: " << player.Frames()
                                   << ", steps left: " << player.Left();
    outcome.frames = player.Frames() - m_firstFrame;
    for (const auto& step : player.Trace())
        if (step.second >= m_firstFrame)
            outcome.trace.emplace_back(step.first, step.second - m_firstFrame);
    SingletoneBase::DestroyAll();
    ExpectNoErrorsLogged();
    outcome.profile = cTempFolder::ReadFile(m_settings + "/" + cProfileManager::GetProfileFileName(u"mira"));
    EXPECT_TRUE(*seen.rescued) << "the bather was rescued";
    EXPECT_TRUE(*seen.repaired) << "the breakdown was repaired";
    EXPECT_TRUE(*seen.walkersSeen) << "tourists walked to the hotel";
    return outcome;
}

TEST_F(PlayThrough, PalmCoveFromANewPlayerToGoldAndBackToTheMapTheSameEveryTime) {
    const sOutcome first = PlayPalmCoveOnce();
    if (HasFailure())
        return;

    // What the next start finds.
    const cGameState* state = ReadBackProfile();
    ASSERT_EQ(CurrentProfileName(), "mira");
    ASSERT_NE(state, nullptr);
    ASSERT_TRUE(state->locations.count("location1"));
    EXPECT_EQ(state->locations.at("location1").best, 4) << "gold";
    EXPECT_EQ(state->researchPoints, 5) << "Palm Cove's gold pays five research points";
    EXPECT_GE(state->wealth, 5000) << "the new player's wealth, and the income since";
    SingletoneBase::DestroyAll();

    // The same script again, in folders of its own: the same frames, the same bytes.
    PrepareRun(m_root / "again");
    const sOutcome second = PlayPalmCoveOnce();
    EXPECT_EQ(FirstDifference(first, second), "") << "the two runs part";
    EXPECT_EQ(second.frames, first.frames);
    EXPECT_EQ(second.profile, first.profile) << "the profiles of two runs of one script differ";
}

} // namespace
