// The players the real-window tests start from, written by the game itself: on the bundled content through
// the real run function on the headless platform.
// - "after_first_errands": a new player "kim" is named and welcomed, starts the game and plays the story's
//   first errands on the map (Ada's shells found, Tom's card pairs turned) until the story lets go of the map.
// - "after_palm_cove": kim as checked in above comes back, plays Palm Cove to gold and stays on the map until
//   the income has brought the wealth within one payment of the sea route's price.
// The profile index and the player's profile each run leaves are the files checked in under
// tests/profiles/<name>; a test fails when the game would write them differently. ZT_WRITE_TEST_PROFILES=1
// writes them there instead (after a change to what a profile holds, to the story's first errands or to Palm
// Cove), to be looked at and committed with the change; "after_palm_cove" starts from the checked-in
// "after_first_errands", so that one is written first.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>

#include "game/game_state.h"
#include "source/profile_manager.h"
#include "tests/game/play_fixtures.h"

namespace {

using namespace play;

class FirstErrandsProfile : public cPlayThroughTest {
protected:
    // The profile index and kim's profile the run left, against those checked in as tests/profiles/<name>
    // (or written there with ZT_WRITE_TEST_PROFILES=1).
    void ExpectCheckedIn(const std::string& name) {
        const std::string checkedIn = std::string(std::getenv("ZT_SOURCE_DIR")) + "/tests/profiles/" + name;
        const char* wanted = std::getenv("ZT_WRITE_TEST_PROFILES");
        const bool write = wanted && std::string(wanted) == "1";
        if (write) {
            ASSERT_EQ(std::system(("mkdir -p '" + checkedIn + "'").c_str()), 0);
        }
        for (const std::string& file :
             {std::string(cProfileManager::kIndexName), cProfileManager::GetProfileFileName(u"kim")}) {
            const std::string written = cTempFolder::ReadFile(m_settings + "/" + file);
            ASSERT_FALSE(written.empty()) << "the run wrote no " << file;
            if (write) {
                ASSERT_TRUE(cTempFolder::WriteFile(checkedIn + "/" + file, written)) << checkedIn << "/" << file;
                continue;
            }
            EXPECT_TRUE(cTempFolder::ReadFile(checkedIn + "/" + file) == written)
                << file << " differs from the one checked in as " << name
                << ": run this test with ZT_WRITE_TEST_PROFILES=1, look at what changed and commit it";
        }
    }
};

TEST_F(FirstErrandsProfile, TheCheckedInPlayerIsTheOneTheGameWritesAfterTheFirstErrands) {
    NewPlayer("kim");
    StartGame();
    PlayTheStory();
    // Tom's thanks close his quest; the profile the run leaves at its end holds that.
    player.ThenWithin("waiting for Tom's thanks", 60.0f, [] {
        const cGameState* state = cGameState::GetCurrent();
        const auto cards = state->questProgress.find("cards");
        return cards != state->questProgress.end() && cards->second == "won" && state->runningQuests.empty();
    });
    ASSERT_TRUE(RunToTheEnd());

    // What the next start finds: kim, with the errands done and Palm Cove still to play.
    {
        const cGameState* state = ReadBackProfile();
        ASSERT_EQ(CurrentProfileName(), "kim");
        ASSERT_NE(state, nullptr);
        EXPECT_EQ(state->questProgress, (std::map<std::string, std::string>{{"cards", "won"}, {"shells", "found"}}))
            << "the errands done";
        EXPECT_TRUE(state->runningQuests.empty()) << "no errand left running";
        EXPECT_FALSE(state->locations.count("location1") && state->locations.at("location1").best > 0);
        SingletoneBase::DestroyAll();
    }

    ExpectCheckedIn("after_first_errands");
}

// The sea route's price in wealth and Palm Cove's gold income on the map, as the bundled content has them.
constexpr int64_t kRoutePrice = 6000;
constexpr int64_t kPalmCoveGoldIncome = 300;

TEST_F(FirstErrandsProfile, TheCheckedInPlayerAfterPalmCoveIsTheOneTheGameWritesWhenKimWinsIt) {
    const std::string from = std::string(std::getenv("ZT_SOURCE_DIR")) + "/tests/profiles/after_first_errands";
    ASSERT_EQ(std::system(("mkdir -p '" + m_settings + "' && cp '" + from + "'/* '" + m_settings + "'/").c_str()), 0);
    ReturnToTheMenu();
    StartGame();
    PlayPalmCove();
    player.ThenWithinLongFrames("waiting for the wealth to come within one payment of the route", 200.0f, [] {
        return cGameState::GetCurrent()->wealth + kPalmCoveGoldIncome >= kRoutePrice;
    });
    ASSERT_TRUE(RunToTheEnd());

    // What the next start finds: kim with Palm Cove's gold, its income, and a wealth one payment short of the
    // route.
    {
        const cGameState* state = ReadBackProfile();
        ASSERT_EQ(CurrentProfileName(), "kim");
        ASSERT_NE(state, nullptr);
        ASSERT_TRUE(state->locations.count("location1"));
        EXPECT_EQ(state->locations.at("location1").best, 4) << "gold";
        EXPECT_LT(state->wealth, kRoutePrice);
        EXPECT_GE(state->wealth + kPalmCoveGoldIncome, kRoutePrice);
        EXPECT_EQ(state->questProgress, (std::map<std::string, std::string>{{"cards", "won"}, {"shells", "found"}}))
            << "the errands stay done";
        SingletoneBase::DestroyAll();
    }
    ExpectCheckedIn("after_palm_cove");
}

} // namespace
