// What an island asks before it opens, read on the bundled map as a player reads it: the goals list under the
// pointer on a closed island (each row's words and its tick; an open one shows its card instead) and, at a
// click on the closed island, the assistant's list (each line "...: done" or "...: not yet"). The checked-in
// kim of "after_palm_cove" comes back to the map; for every island, a player who meets none of its needs, one
// who meets all but the wealth (with exactly the guests asked) and one who meets them all. The two lists name
// the same needs in the same order and agree on each one.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "game/game_state.h"
#include "game/quest_manager.h"
#include "source/windows/hint_popup.h"
#include "source/windows/map_popups.h"
#include "tests/game/play_fixtures.h"

namespace {

using namespace play;

// A row of the goals list as it shows: its words, and whether it is ticked.
struct sShownNeed {
    std::string words;
    bool ticked = false;
};

std::string WordsOf(cGameObject* text) {
    if (!text || !text->properties.visible)
        return std::string();
    const std::string shown = text->properties.GetProperty("text");
    if (!shown.empty())
        return shown;
    const std::string id = text->properties.GetProperty("text_id");
    return id.empty() ? std::string() : Text(id.c_str());
}

// The rows of the goals list that show a need.
std::vector<sShownNeed> ReadGoals(cGameObject* popup) {
    std::vector<sShownNeed> rows;
    for (int i = 1; cGameObject* slot = Child(popup, "root/slot_" + std::to_string(i)); ++i) {
        cGameObject* criteria = Child(slot, "criteria");
        if (!criteria)
            continue;
        for (cGameObject* criterion : criteria->GetChildren()) {
            if (!criterion->properties.visible)
                continue;
            sShownNeed row;
            for (cGameObject* part : criterion->GetChildren())
                row.words += WordsOf(part);
            row.ticked = OnScreen(Child(slot, "check"));
            rows.push_back(row);
        }
    }
    return rows;
}

// The card under the pointer on an open island: its title and its line, "" when none shows for it.
std::string ShownCard(const std::string& island) {
    auto* card = dynamic_cast<cIslandCard*>(Map()->hoverHint->shownPopup);
    if (!card || card->location != MapPin(island) || !card->properties.visible)
        return std::string();
    return WordsOf(Child(card, "root/back/title")) + " / " + WordsOf(Child(card, "root/text"));
}

// The players: what each has done before the map is read. The earlier build's player has done it all, and
// holds besides the researches that build stored unbought and the lab no longer sells.
enum class ePlayer { None, AllButTheWealth, All, EarlierBuild };

void MakePlayer(ePlayer who, const std::string& island) {
    cGameState* state = cGameState::GetCurrent();
    const bool some = who != ePlayer::None;
    // Palm Cove's 5 guests and Coral Bay's 7: exactly the 12 Sunset Isle asks.
    state->locations["location1"] = {some ? 4 : 0, some ? 5 : 0};
    state->locations["location2"] = {some && island == "location3" ? 4 : 0, some ? 7 : 0};
    for (const char* research : {"hotel_button_1", "raiting_button_3", "route_1"})
        state->technologies[research] = some;
    const int wealth = Map()->GetLevelDesc(island).money;
    state->wealth = who == ePlayer::AllButTheWealth ? wealth - 1 : some ? wealth : 0;
    for (const char* retired : {"hotel_button_2", "income_button_3"}) {
        if (who == ePlayer::EarlierBuild)
            state->technologies[retired] = false;
        else
            state->technologies.erase(retired);
    }
    state->incomeTimer = 0;
    Map()->Refresh();
}

class PlayIslandNeeds : public cPlayThroughTest {
protected:
    void ComeBackAsKim() {
        const std::string from = std::string(std::getenv("ZT_SOURCE_DIR")) + "/tests/profiles/after_palm_cove";
        ASSERT_EQ(std::system(("mkdir -p '" + m_settings + "' && cp '" + from + "'/* '" + m_settings + "'/").c_str()),
                  0);
    }

    // The pointer rests on the island a few frames: its goals list, when it has one to show, comes up.
    void RestOn(const std::string& island) {
        auto frames = std::make_shared<int>(0);
        player.Then("resting on " + island, [island, frames] {
            int32_t x = 0, y = 0;
            if (!Working(Map()) || !cPlayer::PointOf(*MapPin(island), x, y))
                return false;
            platform::headless::SetCursorPosition(x, y);
            return ++*frames > 3;
        });
    }

    void ReadIsland(const std::string& island, ePlayer who, const char* what) {
        player.Do("becoming a player who meets " + std::string(what) + " of " + island,
                  [island, who] { MakePlayer(who, island); });
        RestOn(island);
        auto goals = std::make_shared<std::vector<sShownNeed>>();
        auto listShown = std::make_shared<bool>(false);
        player.Do("reading " + island + "'s goals", [island, goals, listShown] {
            auto* popup = dynamic_cast<cGoalsPanel*>(Map()->hoverHint->shownPopup);
            *listShown = popup && popup->location == MapPin(island) && popup->properties.visible;
            if (*listShown)
                *goals = ReadGoals(popup);
        });
        const bool open = who == ePlayer::All || island == "location1";
        if (open) {
            player.Do("seeing " + island + " open", [island, listShown] {
                EXPECT_TRUE(MapPin(island)->properties.enabled);
                EXPECT_FALSE(*listShown) << "a list of what opens it, on an open island";
                const std::string card = ShownCard(island);
                const std::string title = Text(island.c_str()) + " / ";
                EXPECT_EQ(card.rfind(title, 0), 0u) << "its card under its name: " << card;
                EXPECT_GT(card.size(), title.size()) << "its card says what it is for the player";
            });
            return;
        }
        const auto bubble = [] { return Screen("common"); };
        player.Click("closed " + island, [island] { return Working(Map()) ? MapPin(island) : nullptr; });
        player.Then("waiting for the assistant", [bubble] { return Working(bubble()); });
        player.Do("comparing the two lists of " + island, [bubble, goals, listShown, who] {
            std::istringstream said(TextOf(bubble(), "back/message"));
            std::vector<std::string> lines;
            for (std::string line; std::getline(said, line);)
                lines.push_back(line);
            ASSERT_GE(lines.size(), 2u) << "a heading and the needs";
            lines.erase(lines.begin());
            // Across the sea before the route is bought as well.
            ASSERT_TRUE(*listShown) << "no goals list";
            ASSERT_EQ(goals->size(), lines.size()) << TextOf(bubble(), "back/message");
            int notYet = 0;
            for (size_t i = 0; i < lines.size(); ++i) {
                const sShownNeed& row = (*goals)[i];
                SCOPED_TRACE(lines[i]);
                EXPECT_FALSE(row.words.empty());
                EXPECT_NE(lines[i].find(row.words), std::string::npos) << "the list's row says " << row.words;
                const bool done = lines[i].size() > 6 && lines[i].compare(lines[i].size() - 6, 6, ": done") == 0;
                EXPECT_EQ(row.ticked, done) << "ticked on the list, said by the assistant";
                notYet += done ? 0 : 1;
            }
            EXPECT_EQ(notYet, who == ePlayer::None ? static_cast<int>(lines.size()) : 1);
        });
        player.Do("closing the assistant's words", [bubble] { bubble()->Hide(); });
        player.Then("waiting for the words to go", [bubble] { return !bubble()->IsUp(); });
    }
};

// One rule opens an island and ticks its list: for every island and every player, the pin is open exactly
// when every row of its list is ticked: the pointer on it shows its card then, else its list with a row
// unticked. Among the players one of an earlier build, whose
// saved researches hold the guest house and the restaurant unbought from when the lab sold them: nothing
// on the list asks for them, so nothing keeps the island closed for them either.
TEST_F(PlayIslandNeeds, AnIslandIsOpenExactlyWhenEveryRowOfItsListIsTicked) {
    const std::string earlier = std::string(std::getenv("ZT_SOURCE_DIR")) +
                                "/tests/profiles/earlier_build_after_palm_cove/107105109.profile";
    const std::string saved = cTempFolder::ReadFile(earlier);
    for (const char* retired : {"hotel_button_2", "income_button_3"})
        ASSERT_NE(saved.find(retired), std::string::npos) << retired << ": not what the earlier build saved";
    ComeBackAsKim();
    ReturnToTheMenu();
    StartGame();
    player.ThenWithin("waiting for the story to let go", 60.0f, [] {
        return Working(Map()) && !cQuestManager::IsStoryInputLocked();
    });
    const struct {
        ePlayer who;
        const char* what;
    } players[] = {{ePlayer::None, "none"},
                   {ePlayer::AllButTheWealth, "all but the wealth"},
                   {ePlayer::All, "all"},
                   {ePlayer::EarlierBuild, "all, as a player of an earlier build,"}};
    for (const char* island : {"location1", "location2", "location3"})
        for (const auto& p : players) {
            const std::string name = island;
            player.Do("becoming a player who meets " + std::string(p.what) + " of " + name,
                      [name, who = p.who] { MakePlayer(who, name); });
            RestOn(name);
            player.Do("reading " + name + "'s popup and pin", [name, what = p.what] {
                SCOPED_TRACE(name + ", a player who meets " + what);
                // Open, the island shows its card; closed, its list, with what is still missing unticked.
                if (MapPin(name)->properties.enabled) {
                    EXPECT_FALSE(ShownCard(name).empty()) << "no card on the open island";
                    return;
                }
                auto* popup = dynamic_cast<cGoalsPanel*>(Map()->hoverHint->shownPopup);
                ASSERT_TRUE(popup && popup->location == MapPin(name) && popup->properties.visible) << "no list";
                bool everyRow = true;
                for (const sShownNeed& row : ReadGoals(popup))
                    everyRow = everyRow && row.ticked;
                EXPECT_FALSE(everyRow) << "every row ticked, the island closed";
            });
        }
    ASSERT_TRUE(RunToTheEnd());
}

TEST_F(PlayIslandNeeds, TheGoalsListAndTheAssistantAgreeOnEveryIsland) {
    ComeBackAsKim();
    ReturnToTheMenu();
    StartGame();
    player.ThenWithin("waiting for the story to let go", 60.0f, [] {
        return Working(Map()) && !cQuestManager::IsStoryInputLocked();
    });
    const struct {
        ePlayer who;
        const char* what;
    } players[] = {{ePlayer::None, "none"}, {ePlayer::AllButTheWealth, "all but the wealth"}, {ePlayer::All, "all"}};
    for (const char* island : {"location1", "location2", "location3"})
        for (const auto& p : players)
            ReadIsland(island, p.who, p.what);
    ASSERT_TRUE(RunToTheEnd());
}

} // namespace
