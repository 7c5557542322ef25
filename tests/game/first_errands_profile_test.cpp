// The player the real-window tests start from, written by the game itself: on the bundled content through
// the real run function on the headless platform, a new player "kim" is named and welcomed, starts the game
// and plays the story's first errands on the map (Ada's shells found, Tom's card pairs turned) until the
// story lets go of the map. The profile index and the player's profile the run leaves are the files checked
// in under tests/profiles/after_first_errands; the test fails when the game would write them differently.
// ZT_WRITE_TEST_PROFILES=1 writes them there instead (after a change to what a profile holds or to the
// story's first errands), to be looked at and committed with the change.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>

#include "game/game_state.h"
#include "source/profile_manager.h"
#include "tests/game/play_fixtures.h"

namespace {

using namespace play;

class FirstErrandsProfile : public cPlayThroughTest {};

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
    EXPECT_EQ(Run(), 0);
    ASSERT_TRUE(player.Finished()) << "frames: " << player.Frames() << ", steps left: " << player.Left();
    SingletoneBase::DestroyAll();
    ExpectNoErrorsLogged();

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

    const std::string checkedIn =
        std::string(std::getenv("ZT_SOURCE_DIR")) + "/tests/profiles/after_first_errands";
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
            << file << " differs from the one checked in: run this test with ZT_WRITE_TEST_PROFILES=1, look at "
            << "what changed and commit it";
    }
}

} // namespace
