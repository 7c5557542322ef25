// A story request that asks for a click on the map waits for the map. A player saved while one of the
// story's requests was running (Ada's shells or Tom's pairs, in each state their quest can be saved in) comes
// back and enters Palm Cove from the main menu, leaves it for the map and enters it again from the map: in
// the level no request shows, the player's input stays free and the panel's build page opens; back on the map
// the request comes, its bubble beside the character and its marker over what it asks for.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/game_state.h"
#include "game/quest_manager.h"
#include "source/windows/hint_popup.h"
#include "source/windows/in_game_options.h"
#include "source/windows/map_popups.h"
#include "tests/game/play_fixtures.h"
#include "tests/game/profile_fixtures.h"

namespace {

using namespace play;

struct sSavedRequest {
    const char* what;
    const char* quest;
    // The quest progress the player was saved with ("" none yet).
    const char* progress;
    // The request's bubble beside the character, and the map object it asks for (its marker's tag).
    const char* bubble;
    const char* tag;
};

const sSavedRequest kSavedRequests[] = {
    {"AdaAsked", "quest_shells", "", "bubble_message_r", "shell_beach"},
    {"AdaSearching", "quest_shells", "searching", "bubble_message_r", "shell_beach"},
    {"TomAsked", "quest_cards", "", "bubble_tom_r", "tom_boat"},
    {"TomPlaying", "quest_cards", "playing", "bubble_tom_r", "tom_boat"},
};

// kim after the first errands, saved instead while the request's quest was running.
void SaveWithTheRequestRunning(cGameState& kim, const sSavedRequest& request) {
    const bool shells = std::string(request.quest) == "quest_shells";
    const std::string key = shells ? "shells" : "cards";
    kim.runningQuests = {request.quest};
    kim.questProgress.clear();
    if (!shells)
        kim.questProgress["shells"] = "found";
    if (*request.progress)
        kim.questProgress[key] = request.progress;
    kim.enabledCharacters = shells ? std::vector<std::string>{"ada"} : std::vector<std::string>{"ada", "tom"};
    kim.characterQuests = {{"ada", {"quest_shells"}}};
    if (!shells)
        kim.characterQuests["tom"] = {"quest_cards"};
}

// A story bubble or marker shown, by name; empty when none.
std::string StoryFormShown() {
    for (const char* name : {"bubble_message", "bubble_message_r", "bubble_tom", "bubble_tom_r", "form_marker"}) {
        cGameWindow* form = Screen(name);
        if (form && form->properties.visible)
            return name;
    }
    return std::string();
}

class PlayStoryRequests : public cPlayThroughTest, public testing::WithParamInterface<sSavedRequest> {
protected:
    // Palm Cove from the map, its goals closed; a few seconds of play (the story's timer runs on) with no
    // request and free input, then the build page opened; then left for the map through the level's menu.
    void EnterPalmCoveAndBuild(const std::string& how) {
        OpenLocation("location1", 150.0f);
        auto frames = std::make_shared<int>(static_cast<int>(6.0f * kFramesPerSecond));
        player.Then("playing Palm Cove entered " + how, [this, frames, how] {
            const std::string shown = StoryFormShown();
            if (!shown.empty() || cQuestManager::IsStoryInputLocked()) {
                player.Fail("in Palm Cove entered " + how + " the story holds the level" +
                            (shown.empty() ? std::string() : ": " + shown + " shows"));
                return false;
            }
            return --*frames <= 0;
        });
        OpenPage("income_button_1");
        const auto inGame = [] {
            return static_cast<cGameObject*>(Working(Panel()->inGameOptions) ? Panel()->inGameOptions : nullptr);
        };
        const auto yesNo = [] { return static_cast<cGameObject*>(Answering(GetMessageBoxYesNo())); };
        player.Click("the level's menu", [] { return Playing() ? Child(Panel(), "menu") : nullptr; });
        player.Click("the menu's map", In(inGame, "window_options/map"));
        player.Click("yes", In(yesNo, "window_profile_small/yes"));
        player.Then("waiting for the map", [] { return Working(Map()) && !Level(); });
    }
};

TEST_P(PlayStoryRequests, AMapRequestWaitsOutTheLevelAndComesBackOnTheMap) {
    const sSavedRequest request = GetParam();
    profile_fixtures::CopyPlayersChanged("after_first_errands", m_settings, u"kim",
                                         [&request](cGameState& kim) { SaveWithTheRequestRunning(kim, request); });
    if (HasFatalFailure())
        return;
    ReturnToTheMenu();
    StartGame();
    EnterPalmCoveAndBuild("from the main menu");
    EnterPalmCoveAndBuild("from the map");

    const std::string bubble = request.bubble, tag = request.tag;
    player.ThenWithin("waiting for the request on the map", 10.0f, [bubble, tag] {
        cQuestManager* quests = cQuestManager::Instance();
        cGameObject* asked = quests->GetClickObject();
        return Working(Map()) && asked && asked->properties.GetProperty("marker") == tag &&
               Working(Screen(bubble)) && Working(Screen("form_marker"));
    });
    player.Do("reading the request", [bubble] {
        EXPECT_TRUE(cQuestManager::IsStoryInputLocked()) << "the request holds the map";
        cGameObject* message = Child(Screen(bubble), "back/message");
        ASSERT_NE(message, nullptr);
        EXPECT_NE(message->properties.GetProperty("text_id").find("_ask"), std::string::npos)
            << message->properties.GetProperty("text_id");
    });
    RunToTheEnd();
}

INSTANTIATE_TEST_SUITE_P(SavedRequests, PlayStoryRequests, testing::ValuesIn(kSavedRequests),
                         [](const testing::TestParamInfo<sSavedRequest>& info) { return info.param.what; });

// The popup the map shows under the pointer, when one is up.
cHintPopup* MapPopupShown() {
    cHintPopup* shown = Map()->hoverHint->shownPopup;
    return shown && shown->properties.visible ? shown : nullptr;
}

// The goals list under the pointer on the location, when that is what the map shows.
bool ListOf(const std::string& location) {
    const auto* goals = dynamic_cast<const cGoalsPanel*>(MapPopupShown());
    return goals && goals->location == MapPin(location);
}

class PlayStoryRequestsHover : public cPlayThroughTest {};

// A hover list follows the pointer while a story request stands, as it does otherwise. Ada's shells found
// with the pointer left on Sunset Isle as the picture closes; Tom's boat request then stands, and the list
// under the pointer goes when the pointer leaves the island and comes on Coral Bay. Before, the list shown as
// the request came stayed over Sunset Isle and the route's button until the request was answered, whatever
// the pointer did: the request held the map's input, its hover hint's among it.
TEST_F(PlayStoryRequestsHover, AHoverListFollowsThePointerWhileARequestStands) {
    profile_fixtures::CopyPlayersChanged("after_first_errands", m_settings, u"kim",
                                         [](cGameState& kim) { SaveWithTheRequestRunning(kim, kSavedRequests[0]); });
    if (HasFatalFailure())
        return;
    ReturnToTheMenu();
    StartGame();
    const auto ispy = [] { return Screen("ispy_beach"); };
    const auto asked = [](const char* tag) {
        cGameObject* object = cQuestManager::Instance()->GetClickObject();
        return Working(Map()) && object && object->properties.GetProperty("marker") == tag;
    };
    player.ThenWithin("waiting for Ada's request", 20.0f, [asked] { return asked("shell_beach"); });
    FindTheShells();
    const auto restOn = [this](const std::string& location) {
        player.Then("moving the pointer onto " + location, [location] {
            int32_t x = 0, y = 0;
            if (!cPlayer::PointOf(*MapPin(location), x, y))
                return false;
            platform::headless::SetCursorPosition(x, y);
            return true;
        });
    };
    restOn("location3");
    player.Then("waiting for the picture to close", [ispy] { return !ispy() || !ispy()->IsUp(); });
    player.ThenWithin("waiting for Tom's request", 30.0f, [asked] {
        return asked("tom_boat") && Working(Screen("bubble_tom_r"));
    });
    player.Wait("resting on Sunset Isle", 1.0f);
    player.Do("seeing Sunset Isle's list", [] { EXPECT_TRUE(ListOf("location3")) << "no list under the pointer"; });
    const struct {
        const char* where;
        const char* list; // the location whose list shows, "" none
    } moves[] = {{"the open sea", ""}, {"location2", "location2"}, {"the open sea", ""}, {"location3", "location3"}};
    for (const auto& move : moves) {
        const std::string where = move.where, list = move.list;
        if (list.empty())
            player.Do("moving the pointer to " + where, [] { platform::headless::SetCursorPosition(20, 700); });
        else
            restOn(where);
        player.Wait("resting there", 0.5f);
        player.Do("reading what the map shows at " + where, [where, list] {
            EXPECT_TRUE(cQuestManager::IsStoryInputLocked()) << "Tom's request still stands";
            if (list.empty()) {
                const cHintPopup* shown = MapPopupShown();
                EXPECT_EQ(shown, nullptr) << "a popup stands over the map with the pointer on " << where << ": "
                                          << shown->name;
            } else {
                EXPECT_TRUE(ListOf(list)) << "no list of " << list << " under the pointer";
            }
        });
    }
    ASSERT_TRUE(RunToTheEnd());
}

} // namespace
