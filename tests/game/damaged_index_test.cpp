// A player index of zero bytes does not hide the players: the game, run on the bundled content on the headless
// platform, finds both players from their whole profile files, writes the index again at once (keeping the
// empty one aside) and lists them in the player window; typing a listed player's name at the name question
// continues that player's game instead of starting a new one.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "game/game_state.h"
#include "source/profile_manager.h"
#include "source/windows/profile_menu.h"
#include "tests/game/play_fixtures.h"

namespace {

using namespace play;

class DamagedIndex : public cBundledGameTest {
protected:
    // Players saved as the game saves them, each with its wealth.
    void MakePlayers(std::initializer_list<std::pair<const char*, int>> players) {
        cConfig::Instance()->SetValue("engine_directory", m_settings);
        cProfileManager* profiles = cProfileManager::Create();
        profiles->Init(&CreateGameState, nullptr, 8);
        for (const auto& made : players) {
            ASSERT_TRUE(profiles->CreateProfile(Utf8ToWide(made.first)));
            ASSERT_TRUE(profiles->SelectProfile(Utf8ToWide(made.first)));
            cGameState::GetCurrent()->wealth = made.second;
            ASSERT_TRUE(profiles->SaveProfile(GetCurrentProfile()));
        }
        SingletoneBase::DestroyAll();
    }
};

TEST_F(DamagedIndex, AnEmptyIndexListsThePlayersOfTheWholeFiles) {
    ASSERT_EQ(std::system(("mkdir -p '" + m_settings + "'").c_str()), 0);
    MakePlayers({{"ann", 111}, {"bo", 222}});
    const std::string ann = cTempFolder::ReadFile(m_settings + "/" + cProfileManager::GetProfileFileName(u"ann"));
    const std::string bo = cTempFolder::ReadFile(m_settings + "/" + cProfileManager::GetProfileFileName(u"bo"));
    ASSERT_FALSE(ann.empty());
    ASSERT_FALSE(bo.empty());
    ASSERT_TRUE(cTempFolder::WriteFile(m_settings + "/profiles.data", ""));

    player.Then("waiting for the game", [] { return Game() != nullptr; }, true);
    player.ClickUntil("clicking the logos away", 900, 700, [] { return Working(Menu()); }, true);
    player.Do("seeing the index written again", [this] {
        EXPECT_EQ(ProfileNames(), (std::vector<std::string>{"ann", "bo"}));
        const std::string index = cTempFolder::ReadFile(m_settings + "/profiles.data");
        EXPECT_EQ(index.substr(0, 4), "PRFL");
        EXPECT_NE(index.find(std::string("a\0n\0n\0", 6)), std::string::npos);
        EXPECT_NE(index.find(std::string("b\0o\0", 4)), std::string::npos);
        EXPECT_TRUE(cTempFolder::ReadFile(m_settings + "/profiles.data.damaged.bak").empty());
        EXPECT_TRUE(std::ifstream(m_settings + "/profiles.data.damaged.bak").good()) << "the empty index is kept";
    });
    // Nobody is current: the name question comes, and bo's name continues bo's game.
    const auto edit = [] { return static_cast<cGameObject*>(Answering(GetEditBoxDialog())); };
    player.Then("waiting for the name question", [edit] { return edit() != nullptr; }, true);
    player.Type("bo");
    player.Click("the name's ok", In(edit, "window_profile_small_q/ok"));
    player.Then("waiting for the greeting", [] {
        return TextOf(Menu(), "text_parent/text_profile_welcome") ==
               Text("profile_welcome_0") + " bo" + Text("profile_welcome_1");
    });
    player.Do("seeing bo's game", [] {
        EXPECT_EQ(cGameState::GetCurrent()->wealth, 222) << "bo continues, not a new player";
        EXPECT_EQ(Screen("dialog_welcome"), nullptr) << "no new player's welcome";
    });
    const auto profiles = [] {
        cProfileMenu* window = Menu() ? Menu()->profileWindow : nullptr;
        return static_cast<cGameObject*>(Working(window) ? window : nullptr);
    };
    player.Click("the profile button",
                 [] { return Working(Menu()) ? Child(Menu(), "text_parent/text_profile_select") : nullptr; });
    player.Then("waiting for the players", [profiles] { return profiles() != nullptr; });
    player.Do("reading the list", [profiles] {
        EXPECT_EQ(TextOf(profiles(), "window_users/user_text_0"), "ann");
        EXPECT_EQ(TextOf(profiles(), "window_users/user_text_1"), "bo");
        EXPECT_EQ(TextOf(profiles(), "window_users/user_text_2"), "");
    });
    // The run logs the empty index as an error: the run's end is checked without the fixture's error watch.
    EXPECT_EQ(Run(), 0);
    ASSERT_TRUE(player.Finished()) << "steps left: " << player.Left();
    SingletoneBase::DestroyAll();

    // Both files as they were; the next start finds both players and bo current.
    EXPECT_TRUE(cTempFolder::ReadFile(m_settings + "/" + cProfileManager::GetProfileFileName(u"ann")) == ann);
    const cGameState* state = ReadBackProfile();
    EXPECT_EQ(CurrentProfileName(), "bo");
    EXPECT_EQ(ProfileNames(), (std::vector<std::string>{"ann", "bo"}));
    EXPECT_TRUE(state && state->wealth == 222);
    SingletoneBase::DestroyAll();
}

} // namespace
