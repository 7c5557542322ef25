// The research lab: which researches can be bought for the points held, a timed research's progress and
// its fast finish, and the routes bought from the level map.
#include "source/windows/research_lab.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "game/building_manager.h"
#include "source/windows/hint_popup.h"
#include "source/windows/research_pages.h"
#include "source/text_manager.h"
#include "source/windows/research_window.h"
#include "tests/game/game_fixtures.h"

namespace {

class ResearchLabTest : public game_fixtures::cGameTest {
protected:
    void SetUp() override {
        cGameTest::SetUp();
        if (HasFatalFailure())
            return;
        cBuildingManager::Create();
        std::string buttons;
        for (const char* research : {"crane", "dock", "radio"})
            buttons += std::string("<button name=\"") + research +
                       "\" hint=\"bonus\"><text name=\"cost\"/><object name=\"done\"/>"
                       "<object name=\"avail\"/><object name=\"no_stars\"/><text name=\"needs\"/></button>";
        // One button of each timed page kind, and the pages' objects.
        const char* kinds[][2] = {{"inn#2", "hotel"}, {"inn", "hotel"}, {"shop", "income"}, {"park", "raiting"},
                                  {"pond", "raiting"}};
        for (const auto& kind : kinds)
            buttons += std::string("<button name=\"") + kind[0] + "\" hint=\"" + kind[1] +
                       "\"><text name=\"cost\"/><object name=\"done\"/></button>";
        std::string pages;
        for (const char* info : {"bonus_info", "hotel_info", "income_info", "raiting_info"}) {
            pages += std::string("<object name=\"") + info + "\" visible=\"0\">";
            for (const char* part : {"name", "desc", "time", "text_time", "research_process", "another_research",
                                     "cost", "income", "tourists", "bag"})
                pages += std::string("<text name=\"") + part + "\"/>";
            pages += "</object>";
        }
        content.DeclareScene("research_buy_bubble", "<object name=\"research\"><text name=\"time\"/>"
                                                    "<text name=\"money\"/><text name=\"no_money\"/></object>");
        content.DeclareScene(
            "research_lab",
            pages + "<object name=\"back\">" + buttons +
                "<text name=\"rp\"/><text name=\"time\"/><text name=\"name\"/>"
                "<object name=\"left\"/><object name=\"research_progress\"/>"
                "<button name=\"back\"/></object><button name=\"buy\"/>"
                "<object name=\"pictures\"><object name=\"crane\"/><object name=\"dock\"/></object>");
        state = Player();
        cBuildingManager* catalogue = cBuildingManager::Instance();
        catalogue->researches["crane"] = {60.0f, 5, 3, {}};
        catalogue->researches["dock"] = {10.0f, 6, 1, {}};
        catalogue->researches["radio"] = {0.0f, 1, 1, {}};
        catalogue->researches["route_1"] = {20.0f, 0, 300, {}};
        catalogue->researches["inn#2"] = {30.0f, 4, 2, {}};
        catalogue->researches["inn"] = {30.0f, 4, 2, {}};
        catalogue->researches["shop"] = {0.0f, 2, 2, {}};
        catalogue->researches["park"] = {45.0f, 3, 3, {}};
        catalogue->researches["pond"] = {45.0f, 3, 3, {}};
        catalogue->types["inn"].attributes = {{"income_2", "15"}, {"max_people", "4"}, {"income_0", "9"}};
        catalogue->types["shop"].income = 12;
        catalogue->types["park"].attributes = {{"people", "6"}};
        catalogue->types["pond"];
        for (const char* name : {"crane", "dock", "radio", "route_1", "inn#2", "inn", "shop", "park", "pond"})
            state->technologies[name] = false;
        lab = new cResearchLab("research_lab", manager->GetCamera());
        Frame();
    }
    void TearDown() override {
        delete cBuildingManager::Peek();
        cGameTest::TearDown();
    }
    cGameObject* At(const std::string& path) { return lab->node->FindChildByPath(path); }
    cHintPopup* PopupOf(const std::string& path) {
        for (const cHoverHint::sEntry& entry : lab->hoverHint->GetEntries())
            if (entry.target == At(path))
                return entry.popup;
        return nullptr;
    }
    // What the page shows, in scene order: each text written ("name=text") and each sign.
    static std::string Shown(cHintPopup* page) {
        const std::string signs = " text_time research_process another_research ";
        std::string shown;
        for (cGameObject* part : page->GetChildren().front()->GetChildren()) {
            if (!part->properties.visible)
                continue;
            std::string text = part->properties.GetProperty("text");
            if (text.empty())
                text = part->properties.GetProperty("text_id");
            const bool sign = signs.find(" " + part->name + " ") != std::string::npos;
            if (!sign && text.empty())
                continue;
            shown += (shown.empty() ? "" : " ") + part->name + (sign ? "" : "=" + text);
        }
        return shown;
    }
    bool Visible(const std::string& path) { return At(path)->properties.visible; }

    cGameState* state = nullptr;
    cResearchLab* lab = nullptr;
};

TEST_F(ResearchLabTest, PointsDecideWhatCanBeBoughtAndATimedResearchRunsAlone) {
    state->researchPoints = 5;
    lab->Show();
    EXPECT_EQ(At("back/rp")->properties.GetProperty("text"), "5");
    EXPECT_TRUE(At("back/crane")->properties.enabled);
    EXPECT_TRUE(Visible("back/crane/avail"));
    EXPECT_EQ(At("back/crane/cost")->properties.GetProperty("text"), "5");
    EXPECT_FALSE(At("back/dock")->properties.enabled) << "costs 6";
    EXPECT_TRUE(Visible("back/dock/no_stars"));

    state->researchPoints = 7;
    At("back/crane")->FireEvent("on_click");
    EXPECT_EQ(state->researchPoints, 2);
    EXPECT_TRUE(state->researchRunning);
    EXPECT_EQ(state->researchName, "crane");
    state->researchPoints = 10;
    lab->Refresh();
    EXPECT_FALSE(At("back/dock")->properties.enabled) << "another timed research waits";
    EXPECT_TRUE(At("back/radio")->properties.enabled) << "an instant one does not";

    // Halfway: the time left and the progress position.
    state->researchTime = 30.0f;
    Frame();
    EXPECT_EQ(At("back/time")->properties.GetProperty("text"), "00:30");
    EXPECT_TRUE(Visible("back/research_progress"));
    EXPECT_TRUE(Visible("pictures/crane"));
    EXPECT_FALSE(Visible("pictures/dock"));
    EXPECT_TRUE(At("buy")->properties.enabled);

    // Finished at once for its fast price; the display goes at the next update.
    At("buy")->FireEvent("on_click");
    EXPECT_EQ(state->researchPoints, 7);
    EXPECT_FALSE(state->researchRunning);
    EXPECT_TRUE(state->technologies.at("crane"));
    Frame();
    EXPECT_FALSE(Visible("back/research_progress"));
    EXPECT_FALSE(Visible("buy"));
    EXPECT_TRUE(Visible("back/crane/done"));
    EXPECT_FALSE(Visible("back/crane/cost"));
    EXPECT_FALSE(At("back/crane")->properties.enabled);

    // A bought research is not bought again.
    At("back/crane")->FireEvent("on_click");
    EXPECT_EQ(state->researchPoints, 7);
}

TEST_F(ResearchLabTest, ALockedResearchKeepsItsSlotAndSaysWhatItNeedsFirst) {
    // The radio needs the dock: its button stands, locked, with its note in place of the price.
    cBuildingManager::Instance()->researches["radio"].buildings = {"dock"};
    state->researchPoints = 20;
    lab->Show();
    EXPECT_TRUE(Visible("back/radio")) << "no empty slot";
    EXPECT_FALSE(At("back/radio")->properties.enabled);
    EXPECT_FALSE(Visible("back/radio/cost"));
    EXPECT_FALSE(Visible("back/radio/avail"));
    EXPECT_TRUE(Visible("back/radio/needs"));
    EXPECT_FALSE(Visible("back/crane/needs")) << "an open research has no note";
    At("back/radio")->FireEvent("on_click");
    EXPECT_EQ(state->researchPoints, 20) << "a locked research is not bought";

    // Once the dock is researched the radio opens with its price.
    state->technologies["dock"] = true;
    lab->Refresh();
    EXPECT_FALSE(Visible("back/radio/needs"));
    EXPECT_TRUE(Visible("back/radio/cost"));
    EXPECT_TRUE(At("back/radio")->properties.enabled);
}

// A route bought on the map opens at once beside the lab's research slot: what runs there goes on, unless it
// is the route itself, which the purchase finishes. (Put into the slot, the route once dropped the research
// running there with the points paid for it.)
TEST_F(ResearchLabTest, ARouteIsPaidFromTheWealthAndOpensBesideTheRunningResearch) {
    const struct {
        const char* running; // empty: none
        bool stillRunning;
    } cases[] = {{"", false}, {"dock", true}, {"route_1", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.running);
        state->wealth = 500;
        state->researchPoints = 100;
        state->technologies["route_1"] = false;
        state->researchRunning = *c.running != 0;
        state->researchName = c.running;
        state->researchTime = 4.0f;
        cGameObject route("route_1", nullptr);
        lab->BuyRoute(&route);
        EXPECT_EQ(state->wealth, 200) << "the price shown on the map is taken from the wealth";
        EXPECT_EQ(state->researchPoints, 100) << "the research points are not touched";
        EXPECT_TRUE(state->technologies.at("route_1")) << "open at once";
        EXPECT_EQ(state->researchRunning, c.stillRunning);
        EXPECT_EQ(state->researchName, c.running) << "the slot keeps its research";
        EXPECT_FLOAT_EQ(state->researchTime, 4.0f) << "and its time";
        lab->BuyRoute(&route);
        EXPECT_EQ(state->wealth, 200) << "bought once";
        cGameObject unknown("route_9", nullptr);
        lab->BuyRoute(&unknown);
        EXPECT_EQ(state->wealth, 200);
    }
}

TEST_F(ResearchLabTest, NoPurchaseTakesMoreThanThereIs) {
    // A route dearer than the wealth is refused with a log line, and nothing changes.
    state->wealth = 299;
    state->researchPoints = 0;
    state->researchRunning = false;
    cGameObject route("route_1", nullptr);
    lab->BuyRoute(&route);
    EXPECT_EQ(state->wealth, 299);
    EXPECT_FALSE(state->researchRunning);
    EXPECT_FALSE(state->technologies.at("route_1"));

    // A research or a fast finish dearer than the points leaves them as they are, even when clicked.
    state->researchPoints = 0;
    At("back/crane")->FireEvent("on_click");
    EXPECT_EQ(state->researchPoints, 0);
    EXPECT_FALSE(state->technologies.at("crane"));
    state->researchPoints = 2;
    state->researchRunning = true;
    state->researchName = "crane";
    At("buy")->FireEvent("on_click");
    EXPECT_EQ(state->researchPoints, 2) << "the crane's finish costs 3 points";
    EXPECT_TRUE(state->researchRunning);
    // The route researched in the lab is finished with the wealth it is sold for.
    state->researchPoints = 1000;
    state->researchRunning = true;
    state->researchName = "route_1";
    At("buy")->FireEvent("on_click");
    EXPECT_EQ(state->wealth, 299) << "the fast finish costs 300 of the wealth";
    EXPECT_EQ(state->researchPoints, 1000) << "and no research points";
    EXPECT_TRUE(state->researchRunning);
    state->wealth = 300;
    At("buy")->FireEvent("on_click");
    EXPECT_EQ(state->wealth, 0);
    EXPECT_EQ(state->researchPoints, 1000);
    EXPECT_FALSE(state->researchRunning);
    EXPECT_TRUE(state->technologies.at("route_1"));
}

TEST_F(ResearchLabTest, EachButtonsPageShowsWhatItsResearchBrings) {
    ASSERT_NE(lab->hoverHint, nullptr);
    struct sCase {
        const char* button;
        const char* shown;
    };
    // Each page placed as the hover hint places it, then hidden.
    auto expectPages = [this](const std::vector<sCase>& cases) {
        for (const sCase& c : cases) {
            SCOPED_TRACE(c.button);
            cHintPopup* page = PopupOf(std::string("back/") + c.button);
            ASSERT_NE(page, nullptr);
            EXPECT_EQ(page->alignment, 0u) << "shown where the scene puts it";
            page->Place(At(std::string("back/") + c.button));
            EXPECT_TRUE(page->IsUp());
            EXPECT_EQ(Shown(page), c.shown);
            page->Hide();
            EXPECT_FALSE(page->properties.visible) << "gone at once";
        }
    };
    expectPages({
        {"crane", "name=crane desc=research\\crane time=01:00 text_time cost=5"},
        {"inn#2", "name=inn#2 desc=research\\inn#2 time=00:30 text_time cost=4 income=60 tourists=4"},
        // Without a level: "income_0".
        {"inn", "name=inn desc=research\\inn time=00:30 text_time cost=4 income=36 tourists=4"},
        {"shop", "name=shop desc=research\\shop cost=2 income=12"},
        {"park", "name=park desc=research\\park time=00:45 text_time cost=3 bag=6"},
        {"pond", "name=pond desc=research\\pond time=00:45 text_time cost=3 bag=1"},
    });
    EXPECT_EQ(PopupOf("back/rp"), nullptr) << "no page without a hint";

    // While a timed research runs: its own page says so, another timed one says another runs, an instant
    // one and a bonus say neither.
    state->researchRunning = true;
    state->researchName = "park";
    expectPages({
        {"park", "name=park desc=research\\park research_process cost=3 bag=6"},
        {"pond", "name=pond desc=research\\pond another_research cost=3 bag=1"},
        {"shop", "name=shop desc=research\\shop cost=2 income=12"},
        {"dock", "name=dock desc=research\\dock time=00:10 text_time cost=6"},
    });

    // A bought research's page is no longer offered.
    state->technologies["crane"] = true;
    lab->Refresh();
    for (const cHoverHint::sEntry& entry : lab->hoverHint->GetEntries())
        EXPECT_EQ(entry.enabled, entry.target != At("back/crane")) << entry.target->name;
}

// The bubble over "Finish now" names what the button asks, the finish price in research points, and the time
// it saves; when the points fall short (the button is grey) it says how many more are needed.
TEST_F(ResearchLabTest, TheBuyBubbleNamesThePriceTheFinishButtonAsks) {
    content.AddXml("lab_texts", "<group><item name=\"texts\"><group name=\"default\"><group name=\"default\">"
                                "<phrase name=\"research_points_missing\" text=\"%s more research points needed\"/>"
                                "<phrase name=\"research_point_missing\" text=\"1 more research point needed\"/>"
                                "</group></group></item></group>");
    cTextManager::Instance()->LoadTexts(cResourceRef<cXmlResource>("lab_texts"));
    cResearchWindow* bubble = lab->researchWindow;
    ASSERT_NE(bubble, nullptr);
    EXPECT_EQ(PopupOf("buy"), bubble);
    lab->Show();
    state->researchPoints = 10;
    // The crane: 5 points to start, 60 s to run, 3 points to finish at once.
    At("back/crane")->FireEvent("on_click");
    Frame();
    EXPECT_EQ(bubble->researchName, "crane");
    state->researchTime = 15.0f;
    const struct {
        int points;
        int wealth;
        const char* font;
        const char* needs;
    } cases[] = {
        // The wealth does not pay for it: only the points count. The sign says what is missing, not the price.
        {0, 100000, "31", "3 more research points needed"},
        {2, 100000, "31", "1 more research point needed"},
        {3, 0, "29", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.points);
        state->researchPoints = c.points;
        state->wealth = c.wealth;
        Frame();
        bubble->Place(At("buy"));
        EXPECT_TRUE(bubble->IsUp());
        EXPECT_EQ(bubble->moneyText->properties.GetProperty("text"), "3") << "the finish price, not the start's 5";
        EXPECT_EQ(bubble->moneyText->properties.GetProperty("font_id"), c.font);
        EXPECT_EQ(At("buy")->properties.enabled, c.needs == nullptr) << "the button agrees with the bubble";
        EXPECT_EQ(bubble->noMoney->properties.visible, c.needs != nullptr);
        if (c.needs) {
            EXPECT_EQ(bubble->noMoney->properties.GetProperty("text"), c.needs);
        }
        EXPECT_EQ(bubble->timeText->properties.GetProperty("text"), "00:45") << "the time left";
        bubble->Hide();
        Frame();
    }
    // Standing while the points come: the sign goes.
    state->researchPoints = 0;
    bubble->Place(At("buy"));
    EXPECT_TRUE(bubble->noMoney->properties.visible);
    state->researchPoints = 4;
    Frame();
    EXPECT_FALSE(bubble->noMoney->properties.visible);
    EXPECT_EQ(bubble->moneyText->properties.GetProperty("font_id"), "29");
    // Finished: nothing to offer any more.
    At("buy")->FireEvent("on_click");
    EXPECT_EQ(state->researchPoints, 1) << "the finish price paid";
    bubble->Hide();
    Frame();
    bubble->Place(At("buy"));
    EXPECT_FALSE(bubble->IsUp());
}

} // namespace
