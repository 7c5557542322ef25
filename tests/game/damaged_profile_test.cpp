// The current player's profile found damaged or missing at a start is told on the screen, once, over the
// menu: whose progress, what became of it (part of it could not be read, nothing of it could, all of it was
// read with bytes after it, or it was not found), and where the whole damaged file is kept. The game runs on
// the bundled content on the headless platform with kim current and her file damaged in one way per case;
// the copy beside it holds the damaged bytes after the run has saved kim again, and a player of whose
// progress nothing is left starts as a new player does.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>

#include "game/game_state.h"
#include "source/profile_manager.h"
#include "tests/game/play_fixtures.h"

namespace {

using namespace play;

// What the player is told of the file.
enum class eTold { Part, Nothing, More, Missing };

struct sDamage {
    const char* what;
    // The damaged file from kim's whole one; Missing removes it.
    std::function<std::string(const std::string&)> damage;
    eTold told;
};

const char* const kKimFile = "107105109.profile";

// kim's wealth is at byte 12 of her record, after two timers and a counter.
const sDamage kDamages[] = {
    {"cut short", [](const std::string& whole) { return whole.substr(0, whole.size() / 2); }, eTold::Part},
    {"all zero", [](const std::string& whole) { return std::string(whole.size(), '\0'); }, eTold::Nothing},
    {"cut inside the first field", [](const std::string& whole) { return whole.substr(0, 3); }, eTold::Nothing},
    {"empty", [](const std::string&) { return std::string(); }, eTold::Nothing},
    {"junk after the record", [](const std::string& whole) { return whole + "junk"; }, eTold::More},
    {"one flipped bit making the wealth negative",
     [](const std::string& whole) {
         std::string flipped = whole;
         flipped[15] = static_cast<char>(flipped[15] ^ 0x80);
         return flipped;
     },
     eTold::Part},
    {"missing", [](const std::string&) { return std::string(); }, eTold::Missing},
};

class DamagedProfile : public cBundledGameTest, public testing::WithParamInterface<sDamage> {
protected:
    // kim, saved as the game saves her with some wealth and Palm Cove won, current; her whole bytes.
    std::string MakeKim() {
        EXPECT_EQ(std::system(("mkdir -p '" + m_settings + "'").c_str()), 0);
        cConfig::Instance()->SetValue("engine_directory", m_settings);
        cProfileManager* profiles = cProfileManager::Create();
        profiles->Init(&CreateGameState, nullptr, 8);
        EXPECT_TRUE(profiles->CreateProfile(u"kim"));
        EXPECT_TRUE(profiles->SelectProfile(u"kim"));
        cGameState* kim = cGameState::GetCurrent();
        kim->wealth = 4321;
        kim->locations["location1"] = {4, 4};
        EXPECT_TRUE(profiles->SaveProfile(GetCurrentProfile()));
        SingletoneBase::DestroyAll();
        return cTempFolder::ReadFile(KimPath());
    }
    std::string KimPath() const { return m_settings + "/" + kKimFile; }
    // A file of the settings folder as the message names it.
    std::string InFolder(const std::string& file) const { return file + Text("file_in_folder") + m_settings; }
};

TEST_P(DamagedProfile, IsToldOnTheMenuAndTheDamagedBytesAreKept) {
    const sDamage& damage = GetParam();
    const std::string whole = MakeKim();
    ASSERT_FALSE(whole.empty());
    const std::string damaged = damage.damage(whole);
    const bool missing = damage.told == eTold::Missing;
    // Nothing of kim's progress is left: she starts as a new player does.
    const bool startsAnew = missing || damage.told == eTold::Nothing;
    if (missing)
        ASSERT_EQ(std::remove(KimPath().c_str()), 0);
    else
        ASSERT_TRUE(cTempFolder::WriteFile(KimPath(), damaged));
    const std::string copy = KimPath() + ".damaged.bak";
    const char* title = missing ? "missing_profile_title" : "damaged_profile_title";

    player.Then(
        "waiting for the game", [] { return Game() != nullptr; }, true);
    player.ClickUntil(
        "clicking the logos away", 900, 700, [] { return Working(Menu()); }, true);
    player.ThenWithin("waiting for the message", 5.0f, [title] { return OkBoxTitled(title) != nullptr; });
    player.Do("reading the message", [this, title, damage, whole] {
        const std::string text = TextOf(OkBoxTitled(title), "window_profile_small/text_window");
        EXPECT_NE(text.find("kim"), std::string::npos) << "whose progress: " << text;
        switch (damage.told) {
        case eTold::Missing:
            EXPECT_NE(text.find(Text("missing_profile_text_1")), std::string::npos) << text;
            EXPECT_NE(text.find(InFolder(kKimFile)), std::string::npos) << "where it was looked for: " << text;
            break;
        case eTold::Part:
            EXPECT_NE(text.find(Text("damaged_profile_text_0") + "kim" + Text("damaged_part_lost")), std::string::npos)
                << text;
            EXPECT_NE(text.find(Text("damaged_file_kept")), std::string::npos) << text;
            break;
        case eTold::Nothing:
            EXPECT_EQ(text.find(Text("damaged_profile_text_0")), std::string::npos) << "not part: " << text;
            EXPECT_NE(text.find(Text("damaged_nothing_text_0") + "kim" + Text("damaged_nothing_text_1")),
                      std::string::npos)
                << text;
            break;
        case eTold::More:
            EXPECT_EQ(text.find(Text("damaged_profile_text_0")), std::string::npos) << "all was read: " << text;
            EXPECT_NE(text.find(Text("damaged_more_text_0") + "kim" + Text("damaged_more_text_1") + "4" +
                                Text("damaged_more_text_2")),
                      std::string::npos)
                << "the four bytes after the record: " << text;
            break;
        }
        if (damage.told != eTold::Missing) {
            EXPECT_NE(text.find(InFolder(kKimFile + std::string(".damaged.bak"))), std::string::npos)
                << "where the damaged file is kept: " << text;
        }
        if (damage.told == eTold::More) {
            EXPECT_EQ(cGameState::GetCurrent()->wealth, 4321) << "kim's whole record is read";
        }
        EXPECT_EQ(TextOf(Menu(), "text_parent/text_profile_welcome"),
                  Text("profile_welcome_0") + " kim" + Text("profile_welcome_1"))
            << "kim stays the player";
        EXPECT_GE(cGameState::GetCurrent()->wealth, 0) << "no wealth the game cannot reach";
    });
    player.Click("the message's ok",
                 [title] { return Child(OkBoxTitled(title), "window_profile_small/ok"); });
    player.Then("waiting for the message to go", [] { return !Answering(GetMessageBoxOk()); });
    if (startsAnew) {
        // kim starts as a new player: the wealth a new player gets and the story's welcome.
        ReadTheWelcome();
        player.Do("seeing a new player's wealth", [] { EXPECT_EQ(cGameState::GetCurrent()->wealth, 5000); });
    } else {
        player.Do("seeing no new player's start", [] {
            EXPECT_EQ(Screen("dialog_welcome"), nullptr);
            EXPECT_NE(cGameState::GetCurrent()->wealth, 5000);
        });
    }
    player.Wait("playing on a little", 1.0f);
    EXPECT_EQ(Run(), 0);
    ASSERT_TRUE(player.Finished()) << "steps left: " << player.Left();
    SingletoneBase::DestroyAll();

    if (!missing) {
        EXPECT_TRUE(std::ifstream(copy).good()) << "the whole damaged file is kept";
        EXPECT_TRUE(cTempFolder::ReadFile(copy) == damaged) << "the whole damaged file is kept";
    }
    // kim's file is whole again: the next start reads her without a word.
    const cGameState* kim = ReadBackProfile();
    ASSERT_NE(kim, nullptr);
    EXPECT_EQ(CurrentProfileName(), "kim");
    EXPECT_FALSE(kim->IsDamaged());
    EXPECT_FALSE(kim->IsFileMissing());
    EXPECT_GE(kim->wealth, 0);
    SingletoneBase::DestroyAll();
}

INSTANTIATE_TEST_SUITE_P(Cases, DamagedProfile, testing::ValuesIn(kDamages),
                         [](const testing::TestParamInfo<sDamage>& info) {
                             std::string name;
                             for (const char* at = info.param.what; *at; ++at)
                                 if (std::isalnum(static_cast<unsigned char>(*at)))
                                     name += *at;
                             return name;
                         });

} // namespace
