// What the screens show a player at the moments where things used to stand over one another or say the
// wrong thing, met on the bundled content on the headless platform as a new player meets them:
// - the story's two games left by their "Skip": Ada and Tom answer them as skipped, and claim no win; Ada's
//   answer stands until it could be read before Tom's request takes its place;
// - on the map, the assistant's answer to a click on a closed island stands whole with the pointer left on
//   the island; the
//   research lab's prices say what they cost, on its buttons and in its info page; a bought sea route shows
//   a ferry, not a clock; while the map zooms
//   into Palm Cove its flag keeps its place on the chart's island;
// - in Palm Cove the "+6000" of the start fades while the level still waits for the first action; the
//   clock of a running material delivery keeps clear of the road button; a broken shop's window says it is
//   broken and what its repair takes, and shows the income again once mended.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "game/income_building.h"
#include "game/quest_manager.h"
#include "source/windows/building_info_window.h"
#include "source/windows/hint_popup.h"
#include "source/windows/map_popups.h"
#include "source/windows/research_lab.h"
#include "tests/game/play_fixtures.h"

namespace {

using namespace play;

// The text an object shows: its own text, else the one its text id names.
std::string ShownText(cGameObject* object) {
    if (!object)
        return "(missing)";
    const std::string text = object->properties.GetProperty("text");
    if (!text.empty())
        return text;
    const std::string id = object->properties.GetProperty("text_id");
    return id.empty() ? std::string() : Text(id.c_str());
}

bool Below(const cGameObject* object, const cGameObject* top) {
    for (const cGameObject* up = object; up; up = up->GetParent())
        if (up == top)
            return true;
    return false;
}

// Where the first and the last drawn item of each of two subtrees stand in the frame's draw list.
struct sDrawnSpan {
    int first = -1;
    int last = -1;
};
sDrawnSpan DrawnSpanOf(const cGameObject* top) {
    sDrawnSpan span;
    const tDrawList& drawn = cGameObjectManager::Instance()->drawList;
    for (size_t i = 0; i < drawn.size(); ++i)
        if (Below(drawn[i].object, top)) {
            if (span.first < 0)
                span.first = static_cast<int>(i);
            span.last = static_cast<int>(i);
        }
    return span;
}

bool Overlap(const cBoundingBox& a, const cBoundingBox& b) {
    return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

class PlayScreens : public cPlayThroughTest {
protected:
    // The pointer on the object, every frame, until `shown` says its popup is up.
    void RestOn(const std::string& what, std::function<cGameObject*()> target, std::function<bool()> shown) {
        player.Then("resting on " + what, [target, shown] {
            cGameObject* object = target();
            int32_t x = 0, y = 0;
            if (!OnScreen(object) || !play::cPlayer::PointOf(*object, x, y))
                return false;
            platform::headless::SetCursorPosition(x, y);
            return shown();
        });
    }
};

TEST_F(PlayScreens, TheStorySkippedClaimsNoWinAndTheMapsPopupsZoomAndPricesReadRight) {
    NewPlayer("mae");
    StartGame();

    // The story's two games left by their "Skip": Ada and Tom answer them as skipped, and claim no win.
    // What a character says next in its bubble beside the global panel, once it says one of `ids`.
    const auto saysNext = [](const char* bubbleName, std::vector<std::string> ids, std::string expected) {
        return [bubbleName, ids, expected] {
            cGameWindow* bubble = Screen(bubbleName);
            cGameObject* message = bubble && Working(bubble) ? Child(bubble, "back/message") : nullptr;
            if (!message || std::find(ids.begin(), ids.end(), message->properties.GetProperty("text_id")) == ids.end())
                return false;
            const std::string said = ShownText(message);
            EXPECT_EQ(said, Text(expected.c_str()));
            for (const char* claim : {"win", "Win", "won", "beat", "Good game", "lovely finds"})
                EXPECT_EQ(said.find(claim), std::string::npos) << "a skipped game claimed a win: " << said;
            return true;
        };
    };

    const auto ispy = [] { return Screen("ispy_beach"); };
    player.ClickObjectUntil("clicking Ada", [] { return Descendant(GlobalPanel(), "ada"); },
                            [] { return cQuestManager::Instance()->IsClickCheckPending(); });
    player.ClickObjectUntil("clicking the shell beach", [] { return Descendant(Map(), "story_shell"); },
                            [ispy] { return Working(ispy()); });
    player.Click("the picture's skip", [ispy] { return Working(ispy()) ? Child(ispy(), "back/interface/skip") : nullptr; });
    player.Then("waiting for the picture to close", [ispy] { return !ispy() || !ispy()->IsUp(); });
    player.ThenWithin("waiting for Ada's words", 10.0f,
                      saysNext("bubble_message_r", {"quest_shells_thanks", "quest_shells_skipped"},
                               "quest_shells_skipped"));
    // Her words stand, without a click, for as long as they take to read at an ordinary pace (their eleven
    // words at three a second, and a moment to look up at them); only then does Tom's request take over.
    player.Wait("reading Ada's words", 5.0f);
    player.Do("seeing Ada's words still there", [] {
        cGameWindow* ada = Screen("bubble_message_r");
        ASSERT_TRUE(ada && Working(ada)) << "Ada's words went before they could be read";
        EXPECT_EQ(Child(ada, "back/message")->properties.GetProperty("text_id"), "quest_shells_skipped");
        cGameWindow* tom = Screen("bubble_tom_r");
        EXPECT_FALSE(tom && tom->IsUp()) << "Tom speaks over her";
    });
    player.ThenWithin("waiting for Tom's request", 10.0f, [] {
        cGameWindow* tom = Screen("bubble_tom_r");
        return tom && Working(tom) && !Screen("bubble_message_r")->IsUp();
    });
    const auto cards = [] { return Screen("cards_shells"); };
    player.ClickObjectUntil("clicking Tom's boat", [] { return Descendant(Map(), "story_boat"); },
                            [cards] { return Working(cards()); });
    player.Click("the cards' skip", [cards] { return Working(cards()) ? Child(cards(), "back/interface/skip") : nullptr; });
    player.Then("waiting for the cards to close", [cards] { return !cards() || !cards()->IsUp(); });
    player.ThenWithin("waiting for Tom's words", 10.0f,
                      saysNext("bubble_tom_r", {"quest_cards_done", "quest_cards_skipped"}, "quest_cards_skipped"));

    // The story waits no more: a click on closed Coral Bay has the assistant say what it asks, and with the
    // pointer left where it clicked, on the island, the words stand whole: nothing drawn after them covers
    // their text (Coral Bay's own list, which they repeat, waits while they stand).
    player.ThenWithin("waiting for the story to let go", 60.0f, [] {
        return Working(Map()) && !cQuestManager::IsStoryInputLocked();
    });
    const auto bubble = [] { return Screen("common"); };
    player.ClickObjectUntil("clicking closed Coral Bay", [] { return Child(Map(), "shadow/location2"); },
                            [bubble] { return bubble() && bubble()->IsUp(); });
    player.Then("waiting for the assistant's words", [bubble] { return Working(bubble()); });
    player.Wait("leaving the pointer on Coral Bay", 3.0f);
    player.Do("reading the assistant's words whole", [bubble] {
        ASSERT_TRUE(Working(bubble())) << "the assistant's words went";
        cGameObject* message = Child(bubble(), "back/message");
        ASSERT_TRUE(OnScreen(message));
        EXPECT_NE(ShownText(message).find(Text("location2")), std::string::npos) << ShownText(message);
        cGameObjectManager::Instance()->Render();
        const sDrawnSpan words = DrawnSpanOf(bubble());
        ASSERT_GE(words.first, 0) << "the bubble is not drawn";
        const cBoundingBox text = message->transform.GetWorldBounds();
        const tDrawList& drawn = cGameObjectManager::Instance()->drawList;
        for (size_t i = static_cast<size_t>(words.last) + 1; i < drawn.size(); ++i) {
            cGameObject* over = drawn[i].object;
            if (Below(over, bubble()) || over->transform.GetWorldBounds().IsEmpty())
                continue;
            EXPECT_FALSE(Overlap(over->transform.GetWorldBounds(), text))
                << over->name << " under " << (over->GetParent() ? over->GetParent()->name : "") << " covers "
                << ShownText(message);
        }
        const auto* goals = dynamic_cast<const cGoalsPanel*>(Map()->hoverHint->shownPopup);
        EXPECT_FALSE(goals && goals->properties.visible) << "a list under the pointer over the words";
    });
    player.Do("moving the pointer away", [] { platform::headless::SetCursorPosition(20, 700); });

    // The research lab: every price on a button has the points' flask before it, and the info page of the
    // research under the pointer names its price.
    player.ClickObjectUntil("clicking the research button",
                            [] { return Working(Map()) ? Child(GlobalPanel(), "line/bonus/research") : nullptr; },
                            [] { return Working(Lab()); });
    player.Do("reading the lab's prices", [] {
        int prices = 0;
        for (cGameObject* button : Child(Lab(), "back")->GetChildren()) {
            cGameObject* cost = Child(button, "cost");
            if (!OnScreen(cost))
                continue;
            ++prices;
            cGameObject* icon = Child(cost, "icon");
            EXPECT_TRUE(OnScreen(icon)) << button->name << ": a bare number";
            if (!icon)
                continue;
            EXPECT_NE(ShownText(cost).find_first_of("0123456789"), std::string::npos) << button->name;
            // The price is laid out from the left of its box, 60 units left of its middle.
            EXPECT_LT(icon->transform.world.GetTranslation().x,
                      cost->transform.world.GetTranslation().x - 60.0f)
                << button->name << ": the flask stands before the price";
        }
        EXPECT_GE(prices, 4) << "the lab offers its researches";
    });
    const auto page = [] {
        const cHintPopup* shown = Lab()->hoverHint->shownPopup;
        return shown && Working(shown) ? const_cast<cHintPopup*>(shown) : nullptr;
    };
    // The first research on offer.
    const auto research = [] {
        for (cGameObject* button : Child(Lab(), "back")->GetChildren())
            if (OnScreen(Child(button, "cost")))
                return button;
        return static_cast<cGameObject*>(nullptr);
    };
    RestOn("a research", research, [page] { return page() != nullptr; });
    player.Do("reading the research's price", [page] {
        cGameObject* label = Descendant(page(), "text_cost");
        cGameObject* cost = Descendant(page(), "cost");
        EXPECT_TRUE(OnScreen(label));
        EXPECT_EQ(ShownText(label), "Costs:");
        EXPECT_TRUE(OnScreen(cost));
        EXPECT_GT(std::atoi(ShownText(cost).c_str()), 0) << ShownText(cost);
        EXPECT_TRUE(OnScreen(Descendant(page(), "cost_icon")));
    });
    player.Click("the lab's close", [] { return Working(Lab()) ? Child(Lab(), "back/back") : nullptr; });
    player.Then("back on the map", [] { return Working(Map()) && !Lab()->IsUp(); });

    // The sea route bought on the map with the wealth: where its buy button stood, a ferry (the map's boat,
    // half its size) now sails the route, not a clock.
    player.Do("the wealth for the route", [] { cGameState::GetCurrent()->wealth = 6000; });
    player.Click("the route's buy button", [] {
        cGameObject* buy = Working(Map()) ? Child(Map(), "buy_route_1") : nullptr;
        return buy && buy->properties.visible && buy->properties.enabled ? buy : nullptr;
    });
    player.Then("seeing the route open", [] { return cGameState::GetCurrent()->technologies["route_1"]; });
    player.Do("seeing the ferry on the route", [] {
        cGameObject* route = Child(Map(), "zoom_parent/zoom_parent_scale/route_1");
        cGameObject* boat = Child(Map(), "zoom_parent/zoom_parent_scale/story_boat");
        ASSERT_TRUE(route && boat);
        EXPECT_TRUE(OnScreen(route));
        EXPECT_FALSE(OnScreen(Child(Map(), "buy_route_1")));
        const cBoundingBox ferry = route->transform.GetWorldBounds(), whole = boat->transform.GetWorldBounds();
        EXPECT_NEAR(ferry.max.x - ferry.min.x, (whole.max.x - whole.min.x) * 0.5f, 1.0f) << "no ferry on the route";
        EXPECT_NEAR(ferry.max.y - ferry.min.y, (whole.max.y - whole.min.y) * 0.5f, 1.0f) << "no ferry on the route";
    });

    // Palm Cove clicked: while the map zooms, its flag keeps its place on the chart's island (the pin's
    // place in the chart's own units does not move), and the chart does grow.
    auto start = std::make_shared<cVector3d>();
    auto grown = std::make_shared<float>(1.0f);
    auto drift = std::make_shared<float>(0.0f);
    const auto onChart = [] {
        cGameObject* chart = Descendant(Map(), "background");
        const cMatrix& world = chart->transform.world;
        const cVector3d pin = MapPin("location1")->transform.world.GetTranslation();
        const float scale = world.m[0][0];
        return cVector3d((pin.x - world.m[3][0]) / scale, (pin.y - world.m[3][1]) / scale, 0.0f);
    };
    player.Do("noting the flag's place on the chart", [start, onChart] { *start = onChart(); });
    player.Then("clicking Palm Cove", [] {
        int32_t x = 0, y = 0;
        if (!play::cPlayer::PointOf(*MapPin("location1"), x, y))
            return false;
        platform::headless::SetCursorPosition(x, y);
        platform::headless::SetMouseButton(0, !play::cPlayer::MouseDown());
        return !Map()->zoomClip.empty();
    });
    player.ThenWithin("watching the zoom", 10.0f, [start, grown, drift, onChart] {
        platform::headless::SetMouseButton(0, false);
        if (Map()->zoomClip.empty())
            return true;
        const cVector3d now = onChart();
        *grown = std::max(*grown, Descendant(Map(), "background")->transform.world.m[0][0]);
        *drift = std::max({*drift, std::fabs(now.x - start->x), std::fabs(now.y - start->y)});
        return false;
    });
    player.Do("seeing the chart zoomed with its flag", [grown, drift] {
        EXPECT_GT(*grown, 1.5f) << "the chart did not zoom";
        EXPECT_LT(*drift, 1.0f) << "the flag drifted off its island by " << *drift << " units of the chart";
    });
    player.Then("waiting for the goals", [] {
        return Level() && Working(Level()) && Panel() && Working(Panel()->goals.window);
    });

    RunToTheEnd();
}

TEST_F(PlayScreens, ALevelsMoneyDeliveryAndBreakdownShowClearly) {
    NewPlayer("ned");
    StartGame();

    // The start's money floats in over the goals window and is gone before the player has done anything.
    auto floated = std::make_shared<bool>(false);
    player.EveryFrame([floated] {
        cGameObject* money = Panel() ? Child(Panel(), "small_money") : nullptr;
        *floated = *floated || (OnScreen(money) && TextOf(Panel(), "small_money") == "+6000");
    });
    player.ClickObjectUntil("clicking Palm Cove", [] { return Working(Map()) ? MapPin("location1") : nullptr; },
                            [] { return Level() != nullptr; });
    player.Then("waiting for the goals", [] { return Panel() && Working(Panel()->goals.window); });
    player.Click("the goals' ok", [] {
        return Panel() && Working(Panel()->goals.window) ? Child(Panel()->goals.window, "window_goal/ok") : nullptr;
    });
    player.Then("waiting for the level to start", [] { return Playing(); });
    player.ThenWithin("waiting for the floating money to go", 5.0f, [] {
        EXPECT_TRUE(Panel()->frozen) << "an action was taken meanwhile";
        return !OnScreen(Child(Panel(), "small_money"));
    });
    player.Do("having seen the start's money float", [floated] { EXPECT_TRUE(*floated); });

    // Two shops; then materials bought: while they are on their way, the delivery's clock stands apart from
    // the road button.
    Build({"income_button_1", 5, 3});
    Build({"income_button_0", 7, 3});
    OpenPage("material_button_0");
    player.Click("the first materials", [this] { return PageChild("material_button_0"); });
    player.Then("seeing the delivery's clock", [] { return OnScreen(Child(Panel(), "page_4/clock_big")); });
    player.Do("seeing the road button clear", [] {
        const cBoundingBox clock = Child(Panel(), "page_4/clock_big")->transform.GetWorldBounds();
        cGameObject* road = Child(Panel(), "road");
        EXPECT_TRUE(OnScreen(road));
        EXPECT_FALSE(Overlap(clock, road->transform.GetWorldBounds())) << "the clock covers the road button";
        for (const char* counter : {"page_4/material_big_icon", "page_4/build_progress/frame"})
            EXPECT_FALSE(Overlap(clock, Child(Panel(), counter)->transform.GetWorldBounds())) << counter;
    });

    // A shop breaks down; the pointer resting on it brings up its window, which says so and what the
    // repair takes, in place of its income.
    auto broken = std::make_shared<cIncomeBuilding*>(nullptr);
    player.ThenWithin("waiting for a breakdown", 240.0f, [broken] {
        for (int column : {5, 7}) {
            auto* shop = dynamic_cast<cIncomeBuilding*>(BuildingAt(column, 3));
            if (shop && shop->IsBroken() && !shop->progress) {
                *broken = shop;
                return true;
            }
        }
        return false;
    });
    RestOn("the broken shop", [broken] { return static_cast<cGameObject*>(*broken); },
           [broken] { return (*broken)->hints->shownPopup == (*broken)->infoWindow && Working((*broken)->infoWindow); });
    player.Do("reading the broken shop's window", [broken] {
        cIncomeInfoWindow* window = (*broken)->infoWindow;
        cGameObject* note = Child(window, "back/broken");
        ASSERT_TRUE(OnScreen(note)) << "nothing says the shop is broken";
        EXPECT_EQ(ShownText(Child(note, "text")), "Broken! Click it to repair:");
        EXPECT_EQ(TextOf(note, "m"), std::to_string((*broken)->repairMaterials));
        EXPECT_EQ(TextOf(note, "w"), std::to_string((*broken)->repairWorkers));
        EXPECT_TRUE(OnScreen(Child(note, "materials")));
        EXPECT_TRUE(OnScreen(Child(note, "workers")));
        EXPECT_FALSE(OnScreen(Child(window, "back/m"))) << "the income figure stands under the note";
        // Everything of the note inside the window's panel: the icons whole, the texts' middles.
        const cBoundingBox panel = Child(window, "back")->transform.GetWorldBounds();
        ASSERT_FALSE(panel.IsEmpty());
        for (const char* part : {"text", "materials", "m", "workers", "w"}) {
            cGameObject* object = Child(note, part);
            const bool icon = std::string(part) == "materials" || std::string(part) == "workers";
            const cVector3d at = object->transform.world.GetTranslation();
            const cBoundingBox box = icon ? object->transform.GetWorldBounds() : cBoundingBox(at, at);
            EXPECT_GE(box.min.x, panel.min.x) << part;
            EXPECT_LE(box.max.x, panel.max.x) << part;
            EXPECT_GE(box.min.y, panel.min.y) << part;
            EXPECT_LE(box.max.y, panel.max.y) << part;
        }
    });
    player.ClickPoint("the broken shop",
                      [broken](int32_t& x, int32_t& y) { return play::cPlayer::PointOf(**broken, x, y); });
    player.ThenWithin("waiting for the repair", 60.0f, [broken] { return !(*broken)->IsBroken(); });
    player.Do("seeing the window show the income again", [broken] {
        cIncomeInfoWindow* window = (*broken)->infoWindow;
        window->Refresh();
        ASSERT_NE(Child(window, "back/broken"), nullptr);
        EXPECT_FALSE(Child(window, "back/broken")->properties.visible);
        EXPECT_TRUE(Child(window, "back/m")->properties.visible);
    });

    RunToTheEnd();
}

} // namespace
