// A player's file is read against what the game can hold: a count or amount out of the range the game
// reaches, and a name of the game's content (an island, a research, a task, a quest, a character) that this
// build's content does not have, is damage. The game runs on the bundled content on the headless platform
// with kim as the game wrote her after Palm Cove (tests/profiles/after_palm_cove), one field of her file
// changed the way one changed byte changes it; she is told on the menu what could not be read and what the
// game goes on with, the rest of her progress is read, and the damaged bytes are kept beside her file. Every
// checked-in player and what earlier builds wrote start without a word.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "game/game_state.h"
#include "source/profile_manager.h"
#include "tests/game/play_fixtures.h"
#include "tests/game/profile_fixtures.h"

namespace {

using namespace play;

const char* const kPartTexts[kProgressParts] = {"progress_part_wealth",     "progress_part_islands",
                                                "progress_part_researches", "progress_part_picture",
                                                "progress_part_goals",      "progress_part_story"};

// A string of the file as the game writes it: its 32-bit length, then its bytes.
std::string Stored(const std::string& text) {
    const uint32_t size = static_cast<uint32_t>(text.size());
    return std::string(reinterpret_cast<const char*>(&size), 4) + text;
}

// Where the nth stored string (from 0) starts in the bytes; the test fails when there is none.
size_t At(const std::string& bytes, const std::string& text, int nth = 0) {
    size_t at = bytes.find(Stored(text));
    for (int i = 0; i < nth && at != std::string::npos; ++i)
        at = bytes.find(Stored(text), at + 1);
    EXPECT_NE(at, std::string::npos) << text;
    return at == std::string::npos ? 0 : at;
}
// The byte after the stored string.
size_t After(const std::string& bytes, const std::string& text, int nth = 0) {
    return At(bytes, text, nth) + 4 + text.size();
}
void Flip(std::string& bytes, size_t at, uint8_t mask) {
    bytes[at] = static_cast<char>(bytes[at] ^ mask);
}
// The stored string's name changed in place, as one changed byte changes it.
void Rename(std::string& bytes, const std::string& from, const std::string& to, int nth = 0) {
    ASSERT_EQ(from.size(), to.size());
    bytes.replace(At(bytes, from, nth) + 4, to.size(), to);
}

struct sFieldDamage {
    const char* what;
    std::function<void(std::string&)> damage;
    std::vector<int> lost; // the parts, in their order
};

int P(eProgressPart part) {
    return static_cast<int>(part);
}

// kim after Palm Cove: wealth 5900, Palm Cove (location1) won with gold, 5 research points, every research
// unbought, the three tasks of Palm Cove done, Ada's and Tom's quests won. Her research points are the last
// field but the (empty) quest start-up values.
const sFieldDamage kFieldDamages[] = {
    {"research points one byte up",
     [](std::string& b) { Flip(b, b.size() - 8 + 3, 0x01); },
     {P(eProgressPart::Researches)}},
    {"research points one byte down",
     [](std::string& b) { Flip(b, b.size() - 8 + 3, 0xFF); },
     {P(eProgressPart::Researches)}},
    {"wealth below zero", [](std::string& b) { Flip(b, 15, 0x80); }, {P(eProgressPart::Wealth)}},
    {"an island's result beyond gold",
     [](std::string& b) { Flip(b, After(b, "location1"), 0x08); },
     {P(eProgressPart::Islands)}},
    {"an island's tourists below zero",
     [](std::string& b) { Flip(b, After(b, "location1") + 7, 0xFF); },
     {P(eProgressPart::Islands)}},
    {"a research's flag neither 0 nor 1",
     [](std::string& b) { Flip(b, After(b, "str_1"), 0xFE); },
     {P(eProgressPart::Researches)}},
    {"a task's done flag neither 0 nor 1",
     [](std::string& b) { Flip(b, After(b, "income", 1), 0x02); },
     {P(eProgressPart::Goals)}},
    {"an island's name",
     [](std::string& b) { Rename(b, "location1", "mocation1"); },
     {P(eProgressPart::Islands)}},
    {"a research's name",
     [](std::string& b) { Rename(b, "str_1", "sts_1"); },
     {P(eProgressPart::Researches)}},
    {"a task's name", [](std::string& b) { Rename(b, "income", "incoma"); }, {P(eProgressPart::Goals)}},
    {"a quest's name",
     [](std::string& b) { Rename(b, "quest_cards", "quest_carts"); },
     {P(eProgressPart::Story)}},
    {"a character's name", [](std::string& b) { Rename(b, "ada", "adb", 1); }, {P(eProgressPart::Story)}},
    // Two damages at once, and a name unknown in a record read whole with bytes after it.
    {"research points and an island's name",
     [](std::string& b) {
         Flip(b, b.size() - 8 + 3, 0x01);
         Rename(b, "location1", "mocation1");
     },
     {P(eProgressPart::Islands), P(eProgressPart::Researches)}},
    {"an island's name and bytes after the record",
     [](std::string& b) {
         Rename(b, "location1", "mocation1");
         b += "junk";
     },
     {P(eProgressPart::Islands)}},
};

// The parts in the player's words, ", " between them and " and " before the last.
std::string PartList(const std::vector<int>& parts) {
    std::string list;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i > 0)
            list += i + 1 == parts.size() ? Text("list_and") : ", ";
        list += Text(kPartTexts[parts[i]]);
    }
    return list;
}

class ProfileFields : public cBundledGameTest, public testing::WithParamInterface<sFieldDamage> {
protected:
    std::string KimPath() const { return m_settings + "/" + cProfileManager::GetProfileFileName(u"kim"); }
};

TEST_P(ProfileFields, OneOutOfRangeOrUnknownIsToldAndTheRestIsRead) {
    const sFieldDamage& damage = GetParam();
    ASSERT_NO_FATAL_FAILURE(profile_fixtures::CopyPlayersChanged("after_palm_cove", m_settings, u"kim"));
    std::string bytes = cTempFolder::ReadFile(KimPath());
    ASSERT_FALSE(bytes.empty());
    damage.damage(bytes);
    ASSERT_TRUE(cTempFolder::WriteFile(KimPath(), bytes));
    const std::vector<int> lost = damage.lost;
    const auto isLost = [lost](eProgressPart part) {
        return std::find(lost.begin(), lost.end(), static_cast<int>(part)) != lost.end();
    };

    player.Then(
        "waiting for the game", [] { return Game() != nullptr; }, true);
    player.ClickUntil(
        "clicking the logos away", 900, 700, [] { return Working(Menu()); }, true);
    player.ThenWithin("waiting for the message", 5.0f,
                      [] { return OkBoxTitled("damaged_profile_title") != nullptr; });
    player.Do("reading the message", [lost, isLost] {
        const std::string text =
            TextOf(OkBoxTitled("damaged_profile_title"), "window_profile_small/text_window");
        std::vector<int> kept;
        for (int part = 0; part < kProgressParts; ++part)
            if (!isLost(static_cast<eProgressPart>(part)))
                kept.push_back(part);
        EXPECT_NE(text.find(Text("damaged_profile_text_0") + "kim" + Text("damaged_part_lost") +
                            PartList(lost) + Text("damaged_part_kept") + PartList(kept) +
                            Text("damaged_part_end")),
                  std::string::npos)
            << "what could not be read and what the game goes on with: " << text;
        EXPECT_NE(text.find(Text("damaged_file_kept") + "107105109.profile.damaged.bak"), std::string::npos)
            << "where the damaged file is kept: " << text;
    });
    player.Do("seeing the rest read", [isLost] {
        const cGameState* kim = cGameState::GetCurrent();
        ASSERT_NE(kim, nullptr);
        const auto part = isLost;
        EXPECT_EQ(kim->wealth, part(eProgressPart::Wealth) ? 0 : 5900);
        EXPECT_GE(kim->wealth, 0);
        EXPECT_GE(kim->researchPoints, part(eProgressPart::Researches) ? 0 : 5);
        EXPECT_LE(kim->researchPoints, 5) << "no free points";
        if (!part(eProgressPart::Islands)) {
            EXPECT_EQ(kim->locations.count("location1") ? kim->locations.at("location1").best : -1, 4)
                << "Palm Cove's gold";
        }
        for (const auto& location : kim->locations) {
            EXPECT_EQ(location.first.compare(0, 8, "location"), 0) << location.first;
            EXPECT_GE(location.second.best, 0);
            EXPECT_GE(location.second.value, 0);
        }
        if (!part(eProgressPart::Goals)) {
            EXPECT_EQ(kim->tasks.size(), 3u);
        }
        if (!part(eProgressPart::Story)) {
            EXPECT_EQ(kim->enabledCharacters, (std::vector<std::string>{"ada", "tom"}));
            EXPECT_EQ(kim->characterQuests.size(), 2u);
        }
        for (const auto& technology : kim->technologies)
            EXPECT_NE(technology.first, "sts_1") << "no research of another build";
        EXPECT_EQ(kim->characterQuests.count("adb"), 0u);
    });
    player.Click("the message's ok",
                 [] { return Child(OkBoxTitled("damaged_profile_title"), "window_profile_small/ok"); });
    player.Then("waiting for the message to go", [] { return !Answering(GetMessageBoxOk()); });
    player.Wait("playing on a little", 0.5f);
    EXPECT_EQ(Run(), 0);
    ASSERT_TRUE(player.Finished()) << "steps left: " << player.Left();
    SingletoneBase::DestroyAll();

    EXPECT_TRUE(cTempFolder::ReadFile(KimPath() + ".damaged.bak") == bytes)
        << "the whole damaged file is kept";
    // kim's file is whole again.
    const cGameState* kim = ReadBackProfile();
    ASSERT_NE(kim, nullptr);
    EXPECT_FALSE(kim->IsDamaged());
    EXPECT_EQ(kim->GetFileRead(), cProfile::eFileRead::Whole);
    SingletoneBase::DestroyAll();
}

std::string CaseName(const char* what) {
    std::string name;
    for (const char* at = what; *at; ++at)
        if (std::isalnum(static_cast<unsigned char>(*at)))
            name += *at;
    return name;
}

INSTANTIATE_TEST_SUITE_P(Cases, ProfileFields, testing::ValuesIn(kFieldDamages),
                         [](const testing::TestParamInfo<sFieldDamage>& info) {
                             return CaseName(info.param.what);
                         });

// What a build wrote: the checked-in players as they are, and as earlier builds could leave them.
struct sSavedPlayer {
    const char* what;
    const char* players; // under tests/profiles
    void (*change)(cGameState&);
};

const sSavedPlayer kSavedPlayers[] = {
    {"after the first errands", "after_first_errands", nullptr},
    {"after Palm Cove", "after_palm_cove", nullptr},
    {"an earlier build after Palm Cove", "earlier_build_after_palm_cove", nullptr},
    // The guest house, which the lab sold then, being researched.
    {"an earlier build researching the guest house", "earlier_build_after_palm_cove",
     [](cGameState& kim) {
         kim.researchRunning = true;
         kim.researchName = "hotel_button_2";
         kim.researchTime = 20.0f;
     }},
    // Builds before the 16th of December took the sea routes' prices from the research points unchecked: the
    // first routes (12,000 and 20,000), then the one sold later (6,000).
    {"an earlier build that bought every sea route with the research points", "earlier_build_after_palm_cove",
     [](cGameState& kim) {
         for (const char* route : {"route_1", "route_2", "route_3"})
             kim.technologies[route] = true;
         kim.researchPoints = 5 - 38000;
     }},
};

class SavedPlayer : public cBundledGameTest, public testing::WithParamInterface<sSavedPlayer> {};

TEST_P(SavedPlayer, StartsWithoutADamageBox) {
    const sSavedPlayer& saved = GetParam();
    ASSERT_NO_FATAL_FAILURE(
        profile_fixtures::CopyPlayersChanged(saved.players, m_settings, u"kim", saved.change));
    player.Then(
        "waiting for the game", [] { return Game() != nullptr; }, true);
    player.ClickUntil(
        "clicking the logos away", 900, 700, [] { return Working(Menu()); }, true);
    player.Wait("letting anything that would be told come up", 1.0f);
    player.Do("seeing no message and kim's progress", [] {
        EXPECT_EQ(Answering(GetMessageBoxOk()), nullptr)
            << "told: " << TextOf(GetMessageBoxOk(), "window_profile_small/text_window");
        EXPECT_EQ(TextOf(Menu(), "text_parent/text_profile_welcome"),
                  Text("profile_welcome_0") + " kim" + Text("profile_welcome_1"));
        const cGameState* kim = cGameState::GetCurrent();
        ASSERT_NE(kim, nullptr);
        EXPECT_EQ(kim->GetFileRead(), cProfile::eFileRead::Whole);
        EXPECT_EQ(kim->enabledCharacters, (std::vector<std::string>{"ada", "tom"}));
    });
    EXPECT_TRUE(RunToTheEnd()) << "no damage logged either";
}

INSTANTIATE_TEST_SUITE_P(Builds, SavedPlayer, testing::ValuesIn(kSavedPlayers),
                         [](const testing::TestParamInfo<sSavedPlayer>& info) {
                             return CaseName(info.param.what);
                         });

} // namespace
