// The game panel's hints and the building action page on the bundled content, as a player meets them in Palm
// Cove on the headless platform: the pointer resting on a build button brings up its info popup with the
// type's name and needs and the page's detail block with its figures; resting on the action page's buy,
// upgrade, sell and remove buttons brings up their popups with the prices of the building clicked, next to
// the button and inside the screen. An owned rating building and an owned support building open the action
// page with "sell" and "remove" and their own info; a click on the island ends the selection and leaves no
// info block behind. Once the hotel has guests, the income counter reads what the earning buildings make.
// Both demolish buttons say what they do before a click (the action page's pulls down at once, the panel's
// starts the mode that asks first), and the options' Help in the level shows the help page over them.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "game/hotel.h"
#include "game/map_object.h"
#include "source/string_utils.h"
#include "source/directx/text_layout.h"
#include "source/windows/help_window.h"
#include "source/windows/hint_popup.h"
#include "source/windows/in_game_options.h"
#include "source/windows/options_menu.h"
#include "source/windows/popup_window.h"
#include "tests/game/play_fixtures.h"

namespace {

using namespace play;

// A figure as the player reads it: its text and its font.
struct sFigure {
    std::string text;
    std::string font;
};
sFigure FigureOf(cGameObject* object) {
    if (!object)
        return {"(missing)", "(missing)"};
    return {object->properties.GetProperty("text"), object->properties.GetProperty("font_id")};
}
// A text as laid out: no wider and no taller than its box, so that none of it is cut or runs over.
void ExpectWithinItsBox(cGameObject* text, const std::string& what) {
    ASSERT_NE(text, nullptr) << what;
    ASSERT_NE(text->visual, nullptr) << what;
    const sTextLayout* layout = text->visual->GetTextLayout();
    ASSERT_NE(layout, nullptr) << what << " is no text";
    const cBoundingBox& box = text->visual->GetBounds();
    EXPECT_GT(layout->vertexCount, 0u) << what << " shows nothing";
    EXPECT_LE(layout->bounds.max.x - layout->bounds.min.x, box.max.x - box.min.x + 1.0f) << what;
    EXPECT_LE(layout->bounds.max.y - layout->bounds.min.y, box.max.y - box.min.y + 1.0f) << what;
}

class PlayPanel : public cPlayThroughTest {
protected:
    // The pointer rests on the object until the panel's hover hint shows the popup that `popup` names.
    void RestOn(const std::string& what, std::function<cGameObject*()> target, std::function<cHintPopup*()> popup) {
        player.Then("resting on " + what, [this, what, target] {
            cGameObject* object = target();
            int32_t x = 0, y = 0;
            if (!object || !OnScreen(object) || !play::cPlayer::PointOf(*object, x, y))
                return false;
            platform::headless::SetCursorPosition(x, y);
            return true;
        });
        player.Then("waiting for the popup of " + what, [popup] {
            const cHoverHint* hints = Panel()->hoverHint;
            cHintPopup* shown = popup();
            return shown && hints->shownPopup == shown && shown->properties.visible;
        });
    }
    // The action popup stands next to its button: above it, over it in x, and inside the screen.
    static void ExpectBesideItsButton(cHintPopup* popup, cGameObject* button, const std::string& what) {
        cGameObject* content = popup->GetChildren().empty() ? nullptr : popup->GetChildren().front();
        ASSERT_NE(content, nullptr) << what;
        const cBoundingBox box = content->transform.GetWorldBounds();
        const cBoundingBox under = button->transform.GetWorldBounds();
        EXPECT_GE(box.min.x, 0.0f) << what;
        EXPECT_GE(box.min.y, 0.0f) << what;
        EXPECT_LE(box.max.x, 1024.0f) << what;
        EXPECT_LE(box.max.y, 768.0f) << what;
        EXPECT_GE(box.min.y, under.max.y - 1.0f) << what << ": above its button";
        EXPECT_LE(box.min.y, under.max.y + 20.0f) << what << ": close above its button";
        const float middle = (under.min.x + under.max.x) * 0.5f;
        EXPECT_TRUE(box.min.x <= middle && middle <= box.max.x) << what << ": over its button";
        EXPECT_LT(content->transform.world.m[3][2], -1000.0f) << what << ": in front of the panel";
    }
    // The pointer on an action button of page 6; its popup shows these figures.
    void ReadActionPopup(const std::string& action, std::function<cPopupWindow*()> popup, const std::string& cost) {
        const std::string path = "page_6/" + action;
        RestOn(action, [path] { return Child(Panel(), path); }, [popup] { return popup(); });
        player.Do("reading the popup of " + action, [path, popup, cost, action] {
            cPopupWindow* shown = popup();
            const sFigure figure = FigureOf(Child(shown, "hotel_button_popup/cost"));
            EXPECT_EQ(figure.text, cost) << action;
            EXPECT_EQ(figure.font, "29") << action << ": the money covers it";
            ExpectBesideItsButton(shown, Child(Panel(), path), action);
        });
    }
    // Page 6 of an owned building without upgrades: "sell" and "remove" offered, no "upgrade", its info
    // object filled and the other info objects and the build buttons' detail blocks off the screen.
    void ExpectSellAndRemove(const std::string& what, const std::string& info, const std::string& type) {
        player.Then("seeing the action page of " + what, [] { return Panel()->currentPage == 6; });
        player.Do("reading the action page of " + what, [what, info, type] {
            for (const char* action : {"building/sell", "building/remove"}) {
                cGameObject* button = Child(Panel(), std::string("page_6/") + action);
                EXPECT_TRUE(OnScreen(button)) << what << ": " << action;
                EXPECT_TRUE(button && button->properties.enabled) << what << ": " << action;
            }
            EXPECT_FALSE(OnScreen(Child(Panel(), "page_6/building/upgrade"))) << what;
            EXPECT_FALSE(OnScreen(Child(Panel(), "page_6/buy"))) << what;
            EXPECT_TRUE(OnScreen(Child(Panel(), "page_6/" + info))) << what;
            EXPECT_EQ(Child(Panel(), "page_6/" + info + "/name")->properties.GetProperty("text_id"), type);
            for (const char* block : {"build_info", "rating_info", "income_info", "support_info"})
                EXPECT_FALSE(OnScreen(Child(Panel(), block))) << what << ": the detail block " << block;
        });
    }
};

TEST_F(PlayPanel, HintsActionPopupsActionPageAndIncomeCounterShowWhatThePlayerNeeds) {
    NewPlayer("nia");
    StartGame();
    OpenLocation("location1", 150.0f);

    // The hotel's info popup: its name and needs, met with the 40 materials and 4 workers of the start; the
    // detail block above it shows what a full hut earns (4 guests at 30) and its places.
    const auto hotelPopup = [] {
        for (const cHoverHint::sEntry& entry : Panel()->hoverHint->GetEntries())
            if (entry.target && entry.target->name == "hotel_button_0")
                return entry.popup;
        return static_cast<cHintPopup*>(nullptr);
    };
    RestOn("the hotel's build button", [] { return Child(Panel(), "page_0/hotel_button_0"); }, hotelPopup);
    player.Do("reading the hotel's info popup", [hotelPopup] {
        cHintPopup* popup = hotelPopup();
        EXPECT_EQ(Child(popup, "back/name")->properties.GetProperty("text_id"), "hotel_button_0");
        const sFigure materials = FigureOf(Child(popup, "back/m"));
        const sFigure workers = FigureOf(Child(popup, "back/w"));
        EXPECT_EQ(materials.text, "10");
        EXPECT_EQ(materials.font, "29");
        EXPECT_EQ(workers.text, "2");
        EXPECT_EQ(workers.font, "29");
        EXPECT_FALSE(OnScreen(Child(popup, "back/no_material")));
        EXPECT_TRUE(OnScreen(Child(Panel(), "build_info")));
        EXPECT_EQ(Child(Panel(), "build_info/name")->properties.GetProperty("text_id"), "hotel_button_0");
        EXPECT_EQ(TextOf(Panel(), "build_info/income"), "120");
        EXPECT_EQ(TextOf(Panel(), "build_info/tourist"), "4");
    });

    // A guest house whose guests will earn (built as early as can be, so that they come meanwhile).
    Build({"hotel_button_0", 14, 3});

    // The kiosk on offer: its price over the buy button, then bought.
    ClickBuilding("the kiosk on offer", 10, 3);
    ReadActionPopup("buy/buy", [] { return Panel()->buildingButtons.buyPopup; }, "500");
    player.Click("the buy button", [] {
        cGameObject* buy = Child(Panel(), "page_6/buy/buy");
        return OnScreen(buy) && buy->properties.enabled ? buy : nullptr;
    });
    player.Then("seeing the kiosk bought", [] { return BuildingAt(10, 3)->owned; });

    // The kiosk, now the player's: what its upgrade needs, what a sale pays (its value at level 0) and what a
    // demolition gives back (0.8 of its 6 materials).
    ClickBuilding("the kiosk", 10, 3);
    player.Then("seeing the kiosk's actions", [] { return OnScreen(Child(Panel(), "page_6/building/upgrade")); });
    RestOn("upgrade", [] { return Child(Panel(), "page_6/building/upgrade"); },
           [] { return Panel()->buildingButtons.upgradePopup; });
    player.Do("reading the upgrade popup", [] {
        cPopupWindow* popup = Panel()->buildingButtons.upgradePopup;
        for (const char* need : {"hotel_button_popup/m", "hotel_button_popup/w"}) {
            const sFigure figure = FigureOf(Child(popup, need));
            EXPECT_EQ(figure.text, "1") << need;
            EXPECT_EQ(figure.font, "29") << need;
        }
        EXPECT_FALSE(OnScreen(Child(popup, "hotel_button_popup/no_material")));
        EXPECT_FALSE(OnScreen(Child(popup, "hotel_button_popup/no_worker")));
        ExpectBesideItsButton(popup, Child(Panel(), "page_6/building/upgrade"), "upgrade");
    });
    ReadActionPopup("building/sell", [] { return Panel()->buildingButtons.sellPopup; }, "600");
    ReadActionPopup("building/remove", [] { return Panel()->buildingButtons.demolishPopup; }, "4");
    // No question follows the action page's demolish button: its popup says what it does before the click.
    player.Do("reading what the demolish button does", [] {
        cPopupWindow* popup = Panel()->buildingButtons.demolishPopup;
        for (const char* line : {"title", "text", "back", "icon"})
            EXPECT_TRUE(OnScreen(Child(popup, std::string("hotel_button_popup/") + line))) << line;
        EXPECT_EQ(TextOf(popup, "hotel_button_popup/title"), "Demolish");
        EXPECT_EQ(TextOf(popup, "hotel_button_popup/text"),
                  "Pulls this building down at once, without asking. Its guests leave.");
        EXPECT_EQ(TextOf(popup, "hotel_button_popup/back"), "Materials back:");
        for (const char* line : {"title", "text", "back", "cost"})
            ExpectWithinItsBox(Child(popup, std::string("hotel_button_popup/") + line), line);
    });

    // The panel's own demolish button starts the demolish mode; its popup says so, above it.
    player.ClickPoint("an empty corner of the island", [](int32_t& x, int32_t& y) { return CellOnScreen(1, 8, x, y); });
    player.Then("seeing the action page go", [] { return Panel()->currentPage != 6; });
    RestOn("the panel's demolish button", [] { return Child(Panel(), "remove"); },
           [] { return Panel()->demolishModePopup; });
    player.Do("reading the demolish mode's popup", [] {
        cHintPopup* popup = Panel()->demolishModePopup;
        EXPECT_EQ(TextOf(popup, "window/title"), "Demolish");
        EXPECT_EQ(TextOf(popup, "window/text"),
                  "Then click a building to pull it down; you are asked first. A right click stops.");
        for (const char* line : {"window/title", "window/text"})
            ExpectWithinItsBox(Child(popup, line), line);
        ExpectBesideItsButton(popup, Child(Panel(), "remove"), "the panel's demolish button");
        EXPECT_EQ(Panel()->placement.mode, cPlacementControl::kNone) << "resting on it starts nothing";
    });

    // A pavilion and a repair yard, clicked once they work.
    Build({"raiting_button_0", 9, 3});
    Build({"help_button_0", 10, 5});
    for (const std::pair<int, int>& at : {std::make_pair(9, 3), std::make_pair(10, 5)}) {
        const int column = at.first, row = at.second;
        player.ThenWithin("waiting for the building at " + std::to_string(column), 60.0f, [column, row] {
            cBuilding* building = BuildingAt(column, row);
            return building && building->state == cBuilding::kWorking && !building->progress;
        });
    }
    ClickBuilding("the pavilion", 9, 3);
    ExpectSellAndRemove("the pavilion", "rating_info", "raiting_button_0");
    player.Do("reading the pavilion's people", [] { EXPECT_EQ(TextOf(Panel(), "page_6/rating_info/bag"), "2"); });
    ReadActionPopup("building/sell", [] { return Panel()->buildingButtons.sellPopup; }, "400");
    ReadActionPopup("building/remove", [] { return Panel()->buildingButtons.demolishPopup; }, "3");
    ClickBuilding("the repair yard", 10, 5);
    ExpectSellAndRemove("the repair yard", "support_info", "help_button_0");
    player.Do("seeing the yard's range", [] {
        EXPECT_EQ(Child(Panel(), "page_6/support_info/desc")->properties.GetProperty("text_id"), "help_button_0_info");
        EXPECT_FALSE(OnScreen(Child(Panel(), "page_6/rating_info"))) << "the pavilion's info went with it";
    });

    // A click on the island ends the selection: the page shown before comes back, no info block stays.
    player.ClickPoint("an empty corner of the island", [](int32_t& x, int32_t& y) { return CellOnScreen(1, 8, x, y); });
    player.Then("seeing the action page go", [] { return Panel()->currentPage != 6; });
    player.Do("looking for info blocks", [] {
        EXPECT_EQ(cBuilding::GetSelected(), nullptr);
        for (const char* block : {"page_6/hotel_info", "page_6/rating_info", "page_6/income_info",
                                  "page_6/support_info", "build_info", "rating_info", "income_info", "support_info"})
            EXPECT_FALSE(OnScreen(Child(Panel(), block))) << block << " left on the screen";
    });

    // The guests fill the hotel; the income counter reads what the hotel and the kiosk make a cycle, and the
    // money rises by it when the cycle ends.
    player.ThenWithin("waiting for the hotel's guests", 120.0f, [] {
        const auto* hotel = dynamic_cast<const cHotel*>(BuildingAt(14, 3));
        return hotel && hotel->tourists == hotel->capacity;
    });
    auto before = std::make_shared<std::pair<int, std::string>>(0, "");
    player.Then("reading the income counter", [before] {
        const int earned = BuildingAt(14, 3)->GetIncome() + BuildingAt(10, 3)->GetIncome();
        const std::string shown = TextOf(Panel(), "income");
        if (shown != IntToString(earned))
            return false;
        EXPECT_TRUE(OnScreen(Child(Panel(), "income")));
        EXPECT_GT(earned, 0);
        *before = {cGameState::GetCurrent()->money, shown};
        return true;
    });
    player.ThenWithin("waiting for the cycle's end", 30.0f, [before] {
        const int money = cGameState::GetCurrent()->money;
        if (money == before->first) {
            before->second = TextOf(Panel(), "income");
            return false;
        }
        EXPECT_EQ(IntToString(money - before->first), before->second) << "the cycle pays what the counter read";
        return true;
    });

    // Help in the level's options: the menu, the options, their Help; the page tells how to play, what the
    // panel's buttons do and the keys, over the options, and a click closes it and leaves the options open.
    const auto inGame = [] { return static_cast<cGameObject*>(Working(Panel()->inGameOptions) ? Panel()->inGameOptions : nullptr); };
    const auto options = [] {
        cOptionsMenu* menu = Panel()->inGameOptions ? Panel()->inGameOptions->options : nullptr;
        return static_cast<cGameObject*>(Working(menu) ? menu : nullptr);
    };
    player.Click("the menu button", [] { return Child(Panel(), "menu"); });
    player.Click("the options button", In(inGame, "window_options/options"));
    player.Click("the options' help", In(options, "window_options/help"));
    player.Then("waiting for the help page", [] { return Working(GetHelpWindow()); });
    player.Do("reading the help page", [] {
        cCreditsWindow* help = GetHelpWindow();
        const struct {
            const char* path;
            const char* text;
        } kLines[] = {{"window_help/title", "Help"},
                      {"window_help/play_title", "How to play"},
                      {"window_help/panel/title", "The panel's buttons"},
                      {"window_help/keys_title", "Keys and mouse"},
                      {"window_help/hint", "Click anywhere to close"}};
        for (const auto& line : kLines)
            EXPECT_EQ(TextOf(help, line.path), line.text) << line.path;
        EXPECT_NE(TextOf(help, "window_help/play").find("click to place it"), std::string::npos)
            << TextOf(help, "window_help/play");
        EXPECT_NE(TextOf(help, "window_help/panel/demolish_mode").find("You are asked first"), std::string::npos);
        EXPECT_NE(TextOf(help, "window_help/panel/demolish").find("at once"), std::string::npos);
        EXPECT_NE(TextOf(help, "window_help/panel/repair").find("spanner"), std::string::npos);
        EXPECT_NE(TextOf(help, "window_help/keys").find("Escape"), std::string::npos);
        for (const char* text : {"title", "play_title", "play", "panel/title", "panel/pages", "panel/road",
                                 "panel/demolish_mode", "panel/menu", "panel/own", "panel/upgrade", "panel/sell",
                                 "panel/demolish", "panel/repair", "panel/rest", "keys_title", "keys", "hint"}) {
            EXPECT_TRUE(OnScreen(Child(help, std::string("window_help/") + text))) << text;
            ExpectWithinItsBox(Child(help, std::string("window_help/") + text), text);
        }
        EXPECT_GT(help->showOrder, Panel()->inGameOptions->options->showOrder) << "drawn over the options";
        // Its clips place it: the page must stand in front of its own shade, which would darken it.
        EXPECT_LT(Child(help, "window_help")->transform.world.m[3][2], Child(help, "shade")->transform.world.m[3][2]);
    });
    player.ClickUntil("clicking the help page away", 512, 700, [] { return Gone(GetHelpWindow()); });
    player.Wait("looking at the options again", 0.5f);
    player.Do("seeing the options still open", [options] { EXPECT_NE(options(), nullptr); });
    player.Click("the options' close", In(options, "window_options/close"));
    player.Click("the menu's close", In(inGame, "window_options/close"));
    player.Then("back in the level", [] { return Gone(Panel()->inGameOptions); });

    RunToTheEnd();
}

} // namespace
