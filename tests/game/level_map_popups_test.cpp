// The level map under the mouse: a location's goals popup and a route's price popup shown at once by the
// map's hover hint, the assistant's line at a click on a location not open yet, and the zoom into a
// location's island before it runs.
#include "source/windows/map_popups.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/building_manager.h"
#include "game/game_object_types.h"
#include "source/windows/hint_popup.h"
#include "source/text_manager.h"
#include "source/windows/message_bubble.h"
#include "tests/game/quest_fixtures.h"

namespace {

using game_fixtures::g_raised;
using game_fixtures::Raised;

std::string Criterion(const std::string& name) {
    return "<object name=\"" + name + "\"><text name=\"text\"/></object>";
}

// An open location's card: its name, a cup by its result and a line.
const char kCardScene[] =
    "<object name=\"root\"><geometry name=\"back\" model=\"quad\" local=\"3.75 0 0 0 2.5 0 0 0 1 3.75 0 0\">"
    "<text name=\"title\"/></geometry><object name=\"cups\"><object name=\"open\"/><object name=\"passed\"/>"
    "<object name=\"bronze\"/><object name=\"silver\"/><object name=\"gold\"/></object><text name=\"text\"/>"
    "</object>";

// The goals list: rows of six slots, each with every kind of criterion (the sixth with none).
std::string GoalsScene() {
    std::string slots;
    for (int i = 1; i <= 6; ++i)
        slots += "<object name=\"slot_" + std::to_string(i) +
                 "\"><object name=\"complete_back\"/><object name=\"check\"/>" +
                 (i < 6 ? "<object name=\"criteria\">" + Criterion("level") + Criterion("route") +
                              Criterion("money") + Criterion("people") + Criterion("income") +
                              "<object name=\"building\"><object name=\"cafe\"/>"
                              "<object name=\"garden\"/></object></object>"
                        : std::string()) +
                 "</object>";
    // The panel stands right of the location, 300 units wide as the popup stands at the location (whose
    // world is 40 times larger).
    return "<object name=\"root\"><geometry name=\"back\" model=\"quad\" "
           "local=\"3.75 0 0 0 2.5 0 0 0 1 3.75 0 0\"/>" +
           slots + "</object>";
}

// What a row of a goals list shows: its criterion, its figure or building, and a tick when met.
std::string Row(cGameObject* popup, int i) {
    cGameObject* slot = popup->node->FindChildByPath("root/slot_" + std::to_string(i));
    std::string shown;
    if (cGameObject* criteria = slot->node->FindChild("criteria"))
        for (cGameObject* criterion : criteria->GetChildren()) {
            if (!criterion->properties.visible)
                continue;
            shown += criterion->name;
            if (cGameObject* text = criterion->node->FindChild("text"))
                shown += " " + text->properties.GetProperty("text");
            for (cGameObject* sign : criterion->GetChildren())
                if (sign->name != "text" && sign->properties.visible)
                    shown += " " + sign->name;
        }
    const bool check = slot->node->FindChild("check")->properties.visible;
    EXPECT_EQ(slot->node->FindChild("complete_back")->properties.visible, check);
    return shown + (check ? " ticked" : "");
}

// What a card shows: its title, the cup shown and its line.
std::string Card(cGameObject* popup) {
    std::string cups;
    for (cGameObject* cup : popup->node->FindChildByPath("root/cups")->GetChildren())
        if (cup->properties.visible)
            cups += cup->name;
    return popup->node->FindChildByPath("root/back/title")->properties.GetProperty("text") + " / " + cups + " / " +
           popup->node->FindChildByPath("root/text")->properties.GetProperty("text");
}

// The popup the map's hover hint shows, when it is up.
cHintPopup* ShownPopup(const cLevelMap* map) {
    cHintPopup* shown = map->hoverHint->shownPopup;
    return shown && shown->properties.visible ? shown : nullptr;
}

class LevelMapPopupsTest : public quest_fixtures::cQuestTest {
protected:
    void SetUp() override {
        cQuestTest::SetUp();
        if (HasFatalFailure())
            return;
        g_raised.clear();
        RegisterGameObjectTypes(manager->factory);
        cBuildingManager::Create();
        cBuildingManager::Instance()->researches["route_1"] = {20.0f, 0, 50, {"crane"}};
        cBuildingManager::Instance()->researches["cafe"] = {10.0f, 3, 3, {}};
        cBuildingManager::Instance()->researches["crane"] = {10.0f, 3, 3, {}};
        content.DeclareScene(
            "map",
            "<object name=\"zoom_parent\"><object name=\"zoom_parent_scale\">"
            "<level_button name=\"location1\" model=\"quad\" local=\"40 0 0 0 40 0 0 0 1 200 200 10\"/>"
            // Coral Bay's island reaches 120 right and left of its pin's middle, 80 below and 40 above it.
            "<level_button name=\"location2\" model=\"quad\" hint=\"goals\" local=\"40 0 0 0 40 0 0 0 1 500 200 10\">"
            "<geometry name=\"area\" model=\"quad\" color=\"0 1 1 1\" local=\"3 0 0 0 1.5 0 0 0 1 0 -0.5 1\"/>"
            "</level_button>"
            "<level_button name=\"location3\" model=\"quad\" hint=\"goals\" local=\"40 0 0 0 40 0 0 0 1 800 200 10\"/>"
            "<object name=\"route_1\"/></object></object>"
            "<object name=\"shadow\">"
            "<geometry name=\"location2\" model=\"quad\" local=\"40 0 0 0 40 0 0 0 1 500 200 15\"/>"
            "<geometry name=\"location42\" model=\"quad\" local=\"40 0 0 0 40 0 0 0 1 200 600 15\"/></object>"
            "<button name=\"buy_route_1\" model=\"quad\" local=\"30 0 0 0 30 0 0 0 1 500 500 10\"/>"
            "<object name=\"lab\" marker=\"research_lab\" local=\"1 0 0 0 1 0 0 0 1 900 700 0\"/>");
        content.DeclareScene("goals", GoalsScene());
        content.DeclareScene("location_open", kCardScene);
        content.DeclareScene("route_bubble", "<object name=\"window\"><text name=\"money\"/>"
                                             "<object name=\"no_money\"/></object>");
        content.DeclareScene("common", "<object name=\"back\"><text name=\"message\"/></object>");
        content.DeclareScene("build_button_arrow", "<object name=\"tip\"/>");
        content.AddXml("popup_texts", "<group><item name=\"texts\"><group name=\"default\"><group name=\"default\">"
                                      "<phrase name=\"need_level\" text=\"%s passed\"/>"
                                      "<phrase name=\"goal_route\" text=\"%s route open\"/>"
                                      "<phrase name=\"location1\" text=\"Palm Cove\"/>"
                                      "<phrase name=\"route_1\" text=\"The ferry\"/>"
                                      "<phrase name=\"location2\" text=\"Coral Bay\"/>"
                                      "<phrase name=\"location3\" text=\"Sunset Isle\"/>"
                                      "<phrase name=\"home_island_open\" text=\"Home\"/>"
                                      "<phrase name=\"island_open\" text=\"Open\"/>"
                                      "<phrase name=\"island_result_1\" text=\"Passed\"/>"
                                      "<phrase name=\"island_result_2\" text=\"Bronze\"/>"
                                      "<phrase name=\"island_result_3\" text=\"Silver\"/>"
                                      "<phrase name=\"island_result_4\" text=\"Gold\"/>"
                                      "<phrase name=\"level_open_now\" text=\"%s is open now.\"/>"
                                      "</group></group></item></group>");
        cTextManager::Instance()->LoadTexts(cResourceRef<cXmlResource>("popup_texts"));
        // location2 needs location1 passed, 500 wealth, 5 people and the cafe researched (the hut needs no
        // research); location3 lies across the sea.
        // Palm Cove passed pays an income of 2.
        content.AddXml("location1", "<level><settings none_money=\"2\"/><availability/></level>");
        content.AddXml("location2", "<level><availability level=\"1\" money=\"500\" tourist=\"5\"/>"
                                    "<available_building_types><building name=\"cafe\"/><building name=\"hut\"/>"
                                    "</available_building_types></level>");
        content.AddXml("location3", "<level><availability island=\"1\" income=\"1\"/></level>");
        for (const char* research : {"route_1", "cafe", "crane"})
            state->technologies[research] = false;
        map = new cLevelMap("map", manager->GetCamera());
        map->SetEventHandler("on_level_run", StaticDelegate(&Raised));
        Run(Lua(), "add_dialog_form('common') add_scene('build_button_arrow')");
        map->Show();
        Frame();
        Frame();
        ASSERT_EQ(map->GetState(), cGameWindow::kWorking);
        ASSERT_NE(map->hoverHint, nullptr);
        ASSERT_EQ(map->hoverHint->GetEntries().size(), 3u) << "two locations' popups and a price";
    }
    void TearDown() override {
        delete cBuildingManager::Peek();
        cQuestTest::TearDown();
    }
    cGameObject* At(const std::string& path) { return map->node->FindChildByPath(path); }
    cGameObject* Location(int i) { return map->locations.at(static_cast<size_t>(i - 1)); }
    // The hover entry of the target: a location's is on its island's area where it has one.
    const cHoverHint::sEntry* EntryOf(cGameObject* target) {
        for (const cHoverHint::sEntry& entry : map->hoverHint->GetEntries())
            if (entry.target == target || (entry.target->name == "area" && entry.target->GetParent() == target))
                return &entry;
        return nullptr;
    }
    cHintPopup* PopupOf(cGameObject* target) {
        const cHoverHint::sEntry* entry = EntryOf(target);
        return entry ? entry->popup : nullptr;
    }
    // A location's goals list and its card, whichever its hover entry offers now.
    cHintPopup* GoalsOf(cGameObject* location) { return PopupsOf(location).goals; }
    cHintPopup* CardOf(cGameObject* location) { return PopupsOf(location).card; }
    cLevelMap::sLocationPopups PopupsOf(cGameObject* location) {
        for (const cLevelMap::sLocationPopups& popups : map->locationPopups)
            if (popups.location == location)
                return popups;
        return {};
    }
    // The assistant's words: a heading by location, and a line a need with whether it is met.
    void LoadAnswerTexts() {
        content.AddXml("map_texts",
                       "<group><item name=\"texts\"><group name=\"default\"><group name=\"default\">"
                       "<phrase name=\"need_met\" text=\"%s: done\"/><phrase name=\"need_missing\" text=\"%s: not yet\"/>"
                       "<phrase name=\"need_level\" text=\"%s passed\"/><phrase name=\"need_route\" text=\"%s open\"/>"
                       "<phrase name=\"need_research\" text=\"%s researched\"/>"
                       "<phrase name=\"need_money\" text=\"wealth %s (%s)\"/>"
                       "<phrase name=\"need_people\" text=\"%s guests (%s)\"/>"
                       "<phrase name=\"need_income\" text=\"income %s (%s)\"/>"
                       "<phrase name=\"location1\" text=\"Palm Cove\"/><phrase name=\"route_1\" text=\"The ferry\"/>"
                       "<phrase name=\"cafe\" text=\"The cafe\"/></group>"
                       "<group name=\"level_inaccesible\"><phrase name=\"location2\" text=\"Closed. It needs:\\n%s\"/>"
                       "<phrase name=\"location3\" text=\"Far away:\\n%s\"/>"
                       "<phrase name=\"location42\" text=\"Not yet.\"/></group></group></item></group>");
        cTextManager::Instance()->LoadTexts(cResourceRef<cXmlResource>("map_texts"));
    }
    // The mouse rests on the point for a frame: the hover hint finds the target and shows its popup.
    void Hover(float x, float y) {
        MoveTo(x, y);
        Step(0.01f);
    }

    cLevelMap* map = nullptr;
};

// The rows are the location's needs in the order the assistant names them, each ticked once met as the map
// opens the location: equal is enough.
TEST_F(LevelMapPopupsTest, TheGoalsPopupTicksWhatIsMet) {
    cHintPopup* goals = GoalsOf(Location(2));
    ASSERT_NE(goals, nullptr);
    Hover(500, 200);
    EXPECT_TRUE(goals->properties.visible) << "shown without delay";
    EXPECT_EQ(goals->transform.world.GetTranslation().x, Location(2)->transform.world.GetTranslation().x)
        << "the popup stands where its location stands";
    Hover(100, 700);
    EXPECT_FALSE(goals->properties.visible) << "gone with the mouse";

    const struct {
        const char* what;
        int passed;
        int wealth;
        int people;
        bool cafe;
        const char* rows[5];
    } cases[] = {
        {"nothing met", 0, 0, 0, false, {"level Palm Cove passed", "building cafe", "money 500", "people 5", ""}},
        {"exactly the money and guests", 1, 500, 5, false,
         {"level Palm Cove passed ticked", "building cafe", "money 500 ticked", "people 5 ticked", ""}},
        {"everything", 1, 501, 6, true,
         {"level Palm Cove passed ticked", "building cafe ticked", "money 500 ticked", "people 5 ticked", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        state->wealth = c.wealth;
        state->locations["location1"].best = c.passed;
        state->locations["location1"].value = c.people;
        state->technologies["cafe"] = c.cafe;
        map->Refresh();
        goals->Place(Location(2));
        for (int row = 1; row <= 5; ++row)
            EXPECT_EQ(Row(goals, row), c.rows[row - 1]) << "row " << row;
        EXPECT_FALSE(goals->node->FindChildByPath("root/slot_6/check")->properties.visible) << "no criteria";
    }
}

// Across the sea the pointer on the island shows its list before the route is bought as after: the route is
// one of its rows, ticked once bought, and the island opens with the last tick (its card then says so).
TEST_F(LevelMapPopupsTest, AnIslandAcrossTheSeaShowsItsGoalsBeforeItsRouteIsBought) {
    cHintPopup* island = GoalsOf(Location(3));
    ASSERT_NE(island, nullptr);
    const struct {
        const char* what;
        bool route;
        bool palmCove; // passed, it pays the income asked
        const char* rows[3];
        bool open;
    } cases[] = {
        {"nothing met", false, false, {"route The ferry route open", "income 1", ""}, false},
        {"the income, not the route", false, true, {"route The ferry route open", "income 1 ticked", ""}, false},
        {"the route, not the income", true, false, {"route The ferry route open ticked", "income 1", ""}, false},
        {"both", true, true, {"route The ferry route open ticked", "income 1 ticked", ""}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        state->technologies["route_1"] = c.route;
        state->locations["location1"].best = c.palmCove ? 1 : 0;
        map->Refresh();
        Hover(100, 700);
        Hover(800, 200);
        EXPECT_EQ(Location(3)->properties.enabled, c.open);
        if (c.open) {
            EXPECT_EQ(ShownPopup(map), CardOf(Location(3))) << "an open island shows its card";
            island->Place(Location(3));
        } else {
            ASSERT_EQ(ShownPopup(map), island) << "no list under the pointer";
        }
        for (int row = 1; row <= 3; ++row)
            EXPECT_EQ(Row(island, row), c.rows[row - 1]) << "row " << row;
    }
}

TEST_F(LevelMapPopupsTest, TheRoutePriceShowsOnlyForARouteThatCanBeBought) {
    cGameObject* buy = At("buy_route_1");
    cHintPopup* price = PopupOf(buy);
    ASSERT_NE(price, nullptr);
    const struct {
        const char* what;
        bool crane;
        bool route;
        int wealth;
        bool shown;
        bool noMoney;
    } cases[] = {
        {"its requirement not researched", false, false, 100, false, false},
        {"short of money", true, false, 49, true, true},
        {"exactly the money", true, false, 50, true, false},
        {"bought", true, true, 100, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        price->Hide();
        Step(0.01f);
        state->technologies["crane"] = c.crane;
        state->technologies["route_1"] = c.route;
        state->wealth = c.wealth;
        price->Place(buy);
        EXPECT_EQ(price->IsUp(), c.shown);
        if (!c.shown)
            continue;
        EXPECT_EQ(price->node->FindChildByPath("window/money")->properties.GetProperty("text"), "50");
        EXPECT_EQ(price->node->FindChildByPath("window/no_money")->properties.visible, c.noMoney);
    }
}

// The price standing under the pointer while the map's income comes in: the no-money sign goes once the
// wealth pays the price, and comes back should the wealth fall short again.
TEST_F(LevelMapPopupsTest, TheRoutePricesNoMoneySignFollowsTheWealthWhileItStands) {
    cHintPopup* price = PopupOf(At("buy_route_1"));
    ASSERT_NE(price, nullptr);
    state->technologies["crane"] = true;
    state->wealth = 49;
    map->Refresh();
    Hover(500, 500);
    ASSERT_TRUE(price->IsUp());
    cGameObject* noMoney = price->node->FindChildByPath("window/no_money");
    EXPECT_TRUE(noMoney->properties.visible);
    state->wealth = 50;
    Step(0.01f);
    EXPECT_TRUE(price->IsUp());
    EXPECT_FALSE(noMoney->properties.visible) << "the wealth pays the price now";
    state->wealth = 10;
    Step(0.01f);
    EXPECT_TRUE(noMoney->properties.visible);
}

// What the assistant says at a click on a closed location: the heading of its "level_inaccesible" text and
// every requirement on a line of its own, each with whether it is met; the arrow goes to the research lab.
TEST_F(LevelMapPopupsTest, AClickOnALocationNotOpenYetHasTheAssistantNameEveryRequirement) {
    LoadAnswerTexts();
    state->locations["location1"].best = 1;
    state->wealth = 500;
    map->Refresh();
    ASSERT_FALSE(Location(2)->properties.enabled) << "too few guests and no cafe";
    ASSERT_TRUE(At("shadow/location2")->properties.visible);
    cMessageBubble* bubble = quests->FindDialogForm("common");
    cGameWindow* arrow = quests->FindForm("build_button_arrow");
    ASSERT_NE(bubble, nullptr);
    ASSERT_NE(arrow, nullptr);
    const auto said = [&] { return bubble->message->properties.GetProperty("text"); };

    // While the story holds the player nothing is said.
    quests->controlAllowed = false;
    MoveTo(500, 200);
    Press();
    Release();
    EXPECT_FALSE(bubble->IsUp());
    quests->controlAllowed = true;

    Press();
    Release();
    EXPECT_TRUE(bubble->IsUp());
    EXPECT_EQ(bubble->textId, "level_inaccesible\\location2");
    // The wealth is enough at equality, as the map opens locations; the hut waits for no research.
    EXPECT_EQ(said(), "Closed. It needs:\n"
                      "Palm Cove passed: done\nThe cafe researched: not yet\nwealth 500 (500): done\n"
                      "5 guests (0): not yet");
    EXPECT_TRUE(arrow->IsUp());
    EXPECT_EQ(arrow->transform.world.GetTranslation().x, 900.0f) << "over the research lab";
    EXPECT_TRUE(g_raised.empty());

    // Across the sea before its route is bought the location has no shadow area: its own pin answers, and
    // the route is named among what is missing.
    bubble->Hide();
    Steps(4, 0.5f);
    map->Refresh();
    // The income the map sums from the results, as a passed island would pay it.
    state->income = 3;
    ASSERT_FALSE(Location(3)->properties.enabled);
    MoveTo(800, 200);
    Press();
    Release();
    EXPECT_TRUE(bubble->IsUp());
    EXPECT_EQ(bubble->textId, "level_inaccesible\\location3");
    EXPECT_EQ(said(), "Far away:\nThe ferry open: not yet\nincome 1 (3): done");
    EXPECT_TRUE(g_raised.empty()) << "a closed location does not run";

    // The one location that gets no arrow; a text without a mark is shown as it is.
    bubble->Hide();
    arrow->Hide();
    Steps(4, 0.5f);
    MoveTo(200, 600);
    Press();
    Release();
    EXPECT_TRUE(bubble->IsUp());
    EXPECT_EQ(bubble->textId, "level_inaccesible\\location42");
    EXPECT_EQ(said(), "Not yet.");
    EXPECT_FALSE(arrow->IsUp());
}

// The pointer left where it clicked a closed island: the island's own list, which the answer repeats, waits
// while the answer stands instead of being drawn over it, for as long as the pointer stays; another island's
// list still comes under the pointer, and once the answer has gone the island's own comes back.
TEST_F(LevelMapPopupsTest, TheAnswerStandsClearOfTheIslandsListWhileThePointerStaysWhereItClicked) {
    LoadAnswerTexts();
    state->locations["location1"].best = 1;
    state->wealth = 100;
    map->Refresh();
    ASSERT_FALSE(Location(2)->properties.enabled);
    cMessageBubble* bubble = quests->FindDialogForm("common");
    cHintPopup* goals = GoalsOf(Location(2));
    ASSERT_NE(bubble, nullptr);
    ASSERT_NE(goals, nullptr);
    Hover(500, 200);
    ASSERT_TRUE(goals->properties.visible) << "the list under the pointer before the click";
    Press();
    Release();
    const auto listUp = [&](cHintPopup* popup) {
        return popup->properties.visible || map->hoverHint->shownPopup == popup;
    };
    for (int frame = 0; frame < 20; ++frame) {
        Step(0.1f);
        ASSERT_TRUE(bubble->IsUp()) << "frame " << frame;
        ASSERT_FALSE(listUp(goals)) << "the list is drawn over the answer, frame " << frame;
    }
    EXPECT_EQ(bubble->message->properties.GetProperty("text").rfind("Closed. It needs:", 0), 0u);

    Hover(800, 200);
    EXPECT_TRUE(listUp(GoalsOf(Location(3)))) << "another island's list";
    Hover(500, 200);
    Step(0.1f);
    EXPECT_FALSE(listUp(goals)) << "back on the island answered";
    bubble->Hide();
    Steps(4, 0.5f);
    EXPECT_TRUE(goals->properties.visible) << "the answer gone, the list comes back under the pointer";
}

// The answer standing while the map's income pays into the wealth says the wealth the player has now, as
// the list under the pointer does, and "done" once it is enough; once that opens the island, the answer says
// it is open now (where it said "not open yet" over a list of "done"), the arrow at the lab goes, and it
// lists the needs again should the wealth fall short before the island is played. With the pointer left on
// the island, its card comes once the answer has gone.
TEST_F(LevelMapPopupsTest, TheAnswerFollowsTheWealthWhileItStandsAndSaysWhenTheIslandOpens) {
    LoadAnswerTexts();
    state->locations["location1"].best = 1;
    state->locations["location1"].value = 5;
    state->technologies["cafe"] = true;
    state->wealth = 100;
    map->Refresh();
    ASSERT_FALSE(Location(2)->properties.enabled);
    cMessageBubble* bubble = quests->FindDialogForm("common");
    cGameWindow* arrow = quests->FindForm("build_button_arrow");
    ASSERT_NE(bubble, nullptr);
    ASSERT_NE(arrow, nullptr);
    MoveTo(500, 200);
    Press();
    Release();
    ASSERT_TRUE(bubble->IsUp());
    const std::string before = "Closed. It needs:\nPalm Cove passed: done\nThe cafe researched: done\n";
    const std::string after = "\n5 guests (5): done";
    const std::string open = "Coral Bay is open now.";
    EXPECT_EQ(bubble->message->properties.GetProperty("text"), before + "wealth 500 (100): not yet" + after);
    const struct {
        int wealth;
        std::string said;
        bool arrow;
    } cases[] = {
        {300, before + "wealth 500 (300): not yet" + after, true},
        {500, open, false},
        {499, before + "wealth 500 (499): not yet" + after, false},
        {8180, open, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.wealth);
        // As the income pays it: the map refreshes with the payment.
        state->wealth = c.wealth;
        map->Refresh();
        Step(0.1f);
        ASSERT_TRUE(bubble->IsUp());
        EXPECT_EQ(bubble->message->properties.GetProperty("text"), c.said);
        EXPECT_EQ(Location(2)->properties.enabled, c.said == open);
        EXPECT_EQ(arrow->IsUp(), c.arrow);
        EXPECT_EQ(ShownPopup(map), nullptr) << "nothing over the answer while it stands";
    }
    bubble->Hide();
    Steps(4, 0.5f);
    EXPECT_EQ(ShownPopup(map), CardOf(Location(2))) << "the answer gone, the open island's card under the pointer";
}

// The pointer on an open island shows what the island is for the player, never what it still needs: open
// to play, or the cup it was passed with; a closed one shows its list. The popup under a pointer left on the
// island changes with it when the island opens.
TEST_F(LevelMapPopupsTest, AnOpenIslandShowsItsCardAndAClosedOneItsList) {
    state->locations["location1"].best = 1;
    state->locations["location1"].value = 6;
    state->technologies["cafe"] = true;
    const struct {
        const char* what;
        int best;
        int wealth;
        const char* card; // empty: closed, its list shows
    } cases[] = {
        {"closed", 0, 100, ""},
        {"opened by the player", 0, 501, "Coral Bay / open / Open"},
        {"passed without a medal, penniless", 1, 0, "Coral Bay / passed / Passed"},
        {"bronze", 2, 0, "Coral Bay / bronze / Bronze"},
        {"silver", 3, 700, "Coral Bay / silver / Silver"},
        {"gold", 4, 0, "Coral Bay / gold / Gold"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        state->locations["location2"].best = c.best;
        state->wealth = c.wealth;
        map->Refresh();
        Hover(100, 700);
        Hover(610, 190);
        cHintPopup* shown = ShownPopup(map);
        ASSERT_NE(shown, nullptr) << "nothing under the pointer";
        if (!*c.card) {
            EXPECT_EQ(shown, GoalsOf(Location(2)));
            EXPECT_FALSE(Location(2)->properties.enabled);
            continue;
        }
        EXPECT_TRUE(Location(2)->properties.enabled);
        ASSERT_EQ(shown, CardOf(Location(2))) << "the list of what opens it, on an open island";
        EXPECT_EQ(Card(shown), c.card);
        EXPECT_EQ(shown->transform.world.GetTranslation().x, Location(2)->transform.world.GetTranslation().x)
            << "the card stands where its location stands";
    }

    // The pointer stays on the closed island while the income pays what it asks.
    state->locations["location2"].best = 0;
    state->wealth = 100;
    map->Refresh();
    Hover(100, 700);
    Hover(610, 190);
    ASSERT_EQ(ShownPopup(map), GoalsOf(Location(2)));
    state->wealth = 600;
    map->Refresh();
    Steps(4, 0.1f);
    EXPECT_EQ(ShownPopup(map), CardOf(Location(2))) << "the list goes with the last need met, the card comes";
    EXPECT_FALSE(GoalsOf(Location(2))->properties.visible);
}

// The goals popup names the location to pass first, and stands beside its location as far as the screen
// lets it: near the right edge it is moved in, never out of the screen.
TEST_F(LevelMapPopupsTest, TheGoalsPopupNamesTheLocationBeforeAndStaysOnTheScreen) {
    content.AddXml("goal_texts", "<group><item name=\"texts\"><group name=\"default\"><group name=\"default\">"
                                 "<phrase name=\"need_level\" text=\"%s passed\"/>"
                                 "<phrase name=\"location1\" text=\"Palm Cove\"/></group></group></item></group>");
    cTextManager::Instance()->LoadTexts(cResourceRef<cXmlResource>("goal_texts"));
    state->technologies["route_1"] = true;
    map->Refresh();
    const auto panelBox = [](cHintPopup* popup) {
        cGameObject* back = popup->node->FindChildByPath("root/back");
        return back->transform.GetWorldBounds();
    };
    for (const bool passed : {false, true}) {
        state->locations["location1"].best = passed ? 2 : 0;
        cHintPopup* goals = GoalsOf(Location(2));
        goals->Hide();
        Step(0.01f);
        Hover(100, 700);
        Hover(500, 200);
        ASSERT_TRUE(goals->properties.visible);
        // The next frame brings the world boxes up to date.
        Step(0.01f);
        EXPECT_EQ(Row(goals, 1), std::string("level Palm Cove passed") + (passed ? " ticked" : ""));
        const cBoundingBox box = panelBox(goals);
        EXPECT_NEAR(box.min.x, 500.0f, 0.01f) << "beside its location, which leaves room";
    }

    // location3 stands at x 800: beside it the panel would reach 1100.
    Hover(100, 700);
    Hover(800, 200);
    cHintPopup* far = GoalsOf(Location(3));
    ASSERT_TRUE(far->properties.visible);
    Step(0.01f);
    const cBoundingBox box = panelBox(far);
    EXPECT_NEAR(box.max.x, 1024.0f, 0.01f) << "moved in to the right edge";
    EXPECT_GE(box.min.x, 0.0f);
    EXPECT_GE(box.min.y, 0.0f);
    EXPECT_LE(box.max.y, 768.0f);
}

// A location is its island, not only its pin: the pointer anywhere on the island shows its popup and lights
// the pin, a click there opens the location, and on a closed one has the assistant say what it needs.
TEST_F(LevelMapPopupsTest, TheIslandAroundThePinTakesThePointerAndTheClick) {
    cLevelButton* coralBay = dynamic_cast<cLevelButton*>(Location(2));
    ASSERT_NE(coralBay, nullptr);
    // Open, it shows its card.
    cHintPopup* goals = CardOf(coralBay);
    ASSERT_NE(goals, nullptr);
    cMessageBubble* bubble = quests->FindDialogForm("common");
    ASSERT_NE(bubble, nullptr);
    // Open: Palm Cove passed, the wealth, guests and cafe there.
    const auto open = [&](bool rich) {
        state->locations["location1"].best = 1;
        state->locations["location1"].value = 6;
        state->technologies["cafe"] = true;
        state->wealth = rich ? 501 : 0;
        map->Refresh();
    };
    open(true);
    ASSERT_TRUE(coralBay->properties.enabled);
    // Off the pin (460..540 across, 160..240 up), on the island.
    const float points[][2] = {{610, 190}, {400, 130}, {500, 125}};
    for (const auto& point : points) {
        SCOPED_TRACE(std::to_string(point[0]) + " " + std::to_string(point[1]));
        Hover(100, 700);
        EXPECT_FALSE(goals->properties.visible);
        Hover(point[0], point[1]);
        EXPECT_TRUE(goals->properties.visible) << "the card on the island";
        EXPECT_TRUE(coralBay->hover) << "the pin lights";
    }
    Hover(700, 200);
    EXPECT_FALSE(goals->properties.visible) << "the sea beside it is not the island";
    EXPECT_FALSE(coralBay->hover);

    // Closed (too poor): the click on the island has the assistant speak.
    open(false);
    ASSERT_FALSE(coralBay->properties.enabled);
    MoveTo(610, 190);
    Press();
    Release();
    EXPECT_TRUE(bubble->IsUp());
    EXPECT_EQ(bubble->textId, "level_inaccesible\\location2");
    EXPECT_TRUE(map->selectedLocation.empty());
    bubble->Hide();
    Steps(4, 0.5f);

    // Open: the same click runs the location.
    open(true);
    ASSERT_TRUE(coralBay->properties.enabled);
    MoveTo(610, 190);
    Step(0.01f);
    Press();
    Release();
    EXPECT_EQ(map->selectedLocation, "location2");
    EXPECT_FALSE(bubble->IsUp());
}

// What opened a location decides only its first opening: once passed it stays open and playable when the
// wealth falls below what it asked (a route is paid from the wealth), and its goals stand ticked.
TEST_F(LevelMapPopupsTest, APassedLocationStaysOpenWhenTheWealthFallsBelowWhatOpenedIt) {
    state->locations["location1"].best = 1;
    state->locations["location1"].value = 6;
    state->technologies["cafe"] = true;
    const struct {
        const char* what;
        int best;
        int wealth;
        bool open;
    } cases[] = {
        {"not passed, rich enough", 0, 501, true},
        {"not passed, too poor", 0, 100, false},
        {"passed with gold, too poor", 4, 100, true},
        {"passed without a medal, penniless", 1, 0, true},
    };
    cHintPopup* goals = GoalsOf(Location(2));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        state->locations["location2"].best = c.best;
        state->wealth = c.wealth;
        map->Refresh();
        EXPECT_EQ(Location(2)->properties.enabled, c.open);
        EXPECT_EQ(At("shadow/location2")->properties.enabled, !c.open) << "the closed area answers only when closed";
        goals->Hide();
        Step(0.01f);
        goals->Place(Location(2));
        EXPECT_EQ(Row(goals, 3), std::string("money 500") + (c.wealth >= 500 || c.best > 0 ? " ticked" : ""));
    }
    // Sunset Isle asks its route and an income: passed, those rows stand ticked and the rows that ask nothing do not.
    state->technologies["route_1"] = true;
    state->locations["location3"].best = 2;
    cHintPopup* island = GoalsOf(Location(3));
    island->Place(Location(3));
    ASSERT_TRUE(island->IsUp());
    EXPECT_EQ(Row(island, 1), "route The ferry route open ticked");
    EXPECT_EQ(Row(island, 2), "income 1 ticked");
    EXPECT_EQ(Row(island, 3), "");
    MoveTo(500, 200);
    Step(0.01f);
    Press();
    Release();
    EXPECT_EQ(map->selectedLocation, "location2") << "played again";
    EXPECT_FALSE(quests->FindDialogForm("common")->IsUp()) << "nobody says it is closed";
}

// Ten islands, so that name order ("location1", "location10", "location2", ...) is not number order: each
// passed one pays 10 and holds a guest, and each asks an income of 90 and 9 guests, what the nine others pay
// and hold once passed.
class TenIslandsTest : public quest_fixtures::cQuestTest {
protected:
    static constexpr int kIslands = 10;

    void SetUp() override {
        cQuestTest::SetUp();
        if (HasFatalFailure())
            return;
        RegisterGameObjectTypes(manager->factory);
        cBuildingManager::Create();
        std::string pins;
        std::string texts = "<group><item name=\"texts\"><group name=\"default\"><group name=\"default\">"
                            "<phrase name=\"need_met\" text=\"%s: done\"/>"
                            "<phrase name=\"need_missing\" text=\"%s: not yet\"/>"
                            "<phrase name=\"need_people\" text=\"%s guests (%s)\"/>"
                            "<phrase name=\"need_income\" text=\"income %s (%s)\"/></group>"
                            "<group name=\"level_inaccesible\">";
        for (int n = 1; n <= kIslands; ++n) {
            const std::string name = "location" + std::to_string(n);
            const sPoint at = PinAt(n);
            pins += "<level_button name=\"" + name + "\" model=\"quad\" hint=\"goals\" local=\"40 0 0 0 40 0 0 0 1 " +
                    std::to_string(static_cast<int>(at.x)) + " " + std::to_string(static_cast<int>(at.y)) + " 10\"/>";
            texts += "<phrase name=\"" + name + "\" text=\"Closed:\\n%s\"/>";
            content.AddXml(name, "<level><settings none_money=\"10\"/><availability income=\"90\" tourist=\"9\"/>"
                                 "</level>");
        }
        content.DeclareScene("map", "<object name=\"zoom_parent\"><object name=\"zoom_parent_scale\">" + pins +
                                        "</object></object>");
        content.DeclareScene("goals", GoalsScene());
        content.DeclareScene("location_open", kCardScene);
        content.DeclareScene("common", "<object name=\"back\"><text name=\"message\"/></object>");
        content.AddXml("island_texts", texts + "</group></group></item></group>");
        cTextManager::Instance()->LoadTexts(cResourceRef<cXmlResource>("island_texts"));
        map = new cLevelMap("map", manager->GetCamera());
        Run(Lua(), "add_dialog_form('common')");
        map->Show();
        Frame();
        Frame();
        ASSERT_EQ(map->locations.size(), static_cast<size_t>(kIslands));
    }
    void TearDown() override {
        delete cBuildingManager::Peek();
        cQuestTest::TearDown();
    }
    struct sPoint {
        float x, y;
    };
    // Two rows of five pins across the screen.
    static sPoint PinAt(int n) {
        return {100.0f + 200.0f * static_cast<float>((n - 1) % 5), n <= 5 ? 250.0f : 550.0f};
    }
    cLevelMap::sLocationPopups PopupsOf(cGameObject* location) {
        for (const cLevelMap::sLocationPopups& popups : map->locationPopups)
            if (popups.location == location)
                return popups;
        return {};
    }

    cLevelMap* map = nullptr;
};

// The sums are read whole, whatever the islands' names: an island is open exactly when every row of its list
// is ticked, the pointer on it shows its card then and its list otherwise, and the assistant's answer at a
// click on a closed one says the same sums as the list. Before, the pin was judged by the sums of the islands
// before it in name order: "location1" and "location10" stayed closed with every row of their lists ticked.
TEST_F(TenIslandsTest, AnIslandIsOpenExactlyWhenItsListIsTickedWhateverTheNamesOrder) {
    cMessageBubble* answer = quests->FindDialogForm("common");
    ASSERT_NE(answer, nullptr);
    for (int n = 1; n <= kIslands; ++n)
        for (const int closed : {1, 2}) {
            // The island, and when two, the one after it too, not passed; the others passed.
            const int next = n % kIslands + 1;
            const std::string name = "location" + std::to_string(n);
            SCOPED_TRACE(name + (closed == 2 ? " and location" + std::to_string(next) : "") + " not passed");
            for (int other = 1; other <= kIslands; ++other) {
                const bool passed = other != n && !(closed == 2 && other == next);
                state->locations["location" + std::to_string(other)] = {passed ? 1 : 0, passed ? 1 : 0};
            }
            map->Refresh();
            cGameObject* pin = map->locations[static_cast<size_t>(n - 1)];
            const cLevelMap::sLocationPopups popups = PopupsOf(pin);
            ASSERT_NE(popups.goals, nullptr);
            popups.goals->Place(pin);
            bool everyRow = true;
            for (int row = 1; row <= 2; ++row)
                everyRow = everyRow && Row(popups.goals, row).find(" ticked") != std::string::npos;
            popups.goals->Hide();
            const std::string sums = std::to_string(10 * (kIslands - closed));
            EXPECT_EQ(Row(popups.goals, 1), "people 9" + std::string(closed == 1 ? " ticked" : ""));
            EXPECT_EQ(Row(popups.goals, 2), "income 90" + std::string(closed == 1 ? " ticked" : ""));
            EXPECT_EQ(pin->properties.enabled, everyRow)
                << (everyRow ? "every row ticked, the island closed" : "a row unticked, the island open");

            const sPoint at = PinAt(n);
            MoveTo(20, 740);
            Steps(2, 0.5f);
            MoveTo(at.x, at.y);
            Step(0.01f);
            cHintPopup* shown = map->hoverHint->shownPopup;
            EXPECT_EQ(shown, everyRow ? popups.card : popups.goals);
            if (everyRow)
                continue;
            Press();
            Release();
            ASSERT_TRUE(answer->IsUp());
            EXPECT_EQ(answer->message->properties.GetProperty("text"),
                      "Closed:\n9 guests (" + std::to_string(kIslands - closed) + "): not yet\nincome 90 (" +
                          sums + "): not yet");
            answer->Hide();
            Steps(4, 0.5f);
        }
}

TEST_F(LevelMapPopupsTest, AClickedLocationZoomsToItsIslandAndThenRuns) {
    Hover(500, 200);
    ASSERT_TRUE(GoalsOf(Location(2))->properties.visible);
    GiveClips(map, {{"zoom_0", 0.5f, false}});
    Location(1)->FireEvent("on_click");
    EXPECT_EQ(map->zoomClip, "zoom_0");
    EXPECT_FALSE(map->properties.enabled);
    EXPECT_FALSE(GoalsOf(Location(2))->IsUp()) << "the popup goes with the click";
    Location(3)->FireEvent("on_click");
    EXPECT_EQ(map->selectedLocation, "location1") << "one zoom at a time";

    Step(0.1f);
    EXPECT_TRUE(map->motions->IsNamedMotionPlaying("zoom_0"));
    EXPECT_FALSE(map->hoverHint->properties.enabled) << "no popup while zooming";
    EXPECT_TRUE(map->IsUp()) << "the zoom plays before the map leaves";
    Steps(10, 0.1f);
    EXPECT_TRUE(map->zoomClip.empty());
    EXPECT_FALSE(map->IsUp());
    Steps(10, 0.1f);
    EXPECT_EQ(g_raised, std::vector<std::string>{"location1"});
}

} // namespace
