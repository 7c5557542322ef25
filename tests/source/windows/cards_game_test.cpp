// The card mini-game opened by "show_game": cards collected row by row (a missing row skipped, a card
// without its picture left out), pairs turned and compared once "turn_1" is over, matching pairs removed
// and others turned back, at most two cards turned by one click over overlapping cards, "win" after the
// last pair, and one callback after a win or a skip, told which of the two it was.
#include "source/windows/cards_game.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/game/quest_fixtures.h"

namespace {

// A card at (x, 400) showing the picture, with a cover that turns over 0.5 s and fades out on "hide".
std::string Card(const std::string& name, const std::string& picture, int x) {
    return "<geometry name=\"" + name + "\" model=\"quad\" local=\"40 0 0 0 60 0 0 0 1 " + std::to_string(x) +
           " 400 10\"><object name=\"" + name + "\" card=\"" + picture +
           "\"/><object name=\"cover\" motion=\"clips\">"
           "<add_motion name=\"turn_1\" first=\"0\" last=\"10\" length=\"0.5\"/>"
           "<add_motion name=\"turn_2\" first=\"0\" last=\"10\" length=\"0.5\"/>"
           "<add_motion name=\"hide\" first=\"0\" last=\"10\" length=\"0.5\"/></object></geometry>";
}
// The buttons that end the game lie below the cards: "menu" at (100, 100), "skip" at (900, 100).
const char* const kFrame =
    "<object name=\"back\"><object name=\"interface\">"
    "<button name=\"skip\" model=\"quad\" local=\"40 0 0 0 20 0 0 0 1 900 100 10\"/>"
    "<button name=\"menu\" model=\"quad\" local=\"40 0 0 0 20 0 0 0 1 100 100 10\"/></object>"
    "</object><object name=\"banner\" motion=\"clips\"><add_motion name=\"win\" first=\"0\" last=\"10\" "
    "length=\"1\"/></object>";
// The callback counts its calls and keeps what it was told: 1 for a game won, 0 for one skipped.
const char* const kOpener = "function done(won) done_count = (done_count or 0) + 1 done_won = won end\n";

class CardsGameTest : public quest_fixtures::cQuestTest {
protected:
    cCardsGame* Open(const std::string& cards) {
        content.DeclareScene("shells", kFrame + cards);
        content.DeclareScene("minigame_1_sfx", "<object name=\"sparkle\"/>");
        lua = Lua();
        Run(lua, kOpener);
        Run(lua, "show_game('shells', 'done')");
        const std::vector<cGameWindow*>& open = dialogs->GetOpenWindows();
        cCardsGame* game = open.empty() ? nullptr : dynamic_cast<cCardsGame*>(open.back());
        if (game)
            Step(0.01f);
        return game;
    }
    void ClickAt(int x, int y = 400) {
        MoveTo(static_cast<float>(x), static_cast<float>(y));
        Press();
        Release();
    }
    static bool Turning(cGameObject* card, const char* clip) {
        return card->node->FindChild("cover")->motions->IsNamedMotionPlaying(clip);
    }

    cScriptInterface* lua = nullptr;
};

TEST_F(CardsGameTest, PairsAreRemovedOthersTurnBackAndTheLastPairWins) {
    // Row 2 is missing; card_14 has no picture.
    const std::string cards = Card("card_11", "shell", 100) + Card("card_12", "star", 200) +
                              Card("card_13", "shell", 300) + "<geometry name=\"card_14\" model=\"quad\"/>" +
                              Card("card_31", "star", 400);
    cCardsGame* game = nullptr;
    const std::string log = Logged([&] { game = Open(cards); });
    ASSERT_NE(game, nullptr);
    EXPECT_NE(log.find("card card_14 has no picture"), std::string::npos) << log;
    std::vector<std::string> names;
    for (cGameObject* card : game->cards)
        names.push_back(card->name);
    EXPECT_EQ(names, (std::vector<std::string>{"card_11", "card_12", "card_13", "card_31"}));
    EXPECT_NE(game->node->FindChildByPath("card_11/sfx/sparkle"), nullptr);
    EXPECT_TRUE(dialogs->IsBusy());

    const struct {
        int first, second;
        bool pair;
    } turns[] = {{100, 200, false}, {100, 300, true}, {200, 400, true}};
    for (const auto& turn : turns) {
        SCOPED_TRACE(std::to_string(turn.first) + " and " + std::to_string(turn.second));
        ClickAt(turn.first);
        ClickAt(turn.first);
        EXPECT_FALSE(game->comparing) << "the first card again does nothing";
        ClickAt(turn.second);
        ASSERT_TRUE(game->comparing);
        cGameObject* first = game->firstCard;
        cGameObject* second = game->secondCard;
        EXPECT_TRUE(Turning(first, "turn_1") && Turning(second, "turn_1"));
        ClickAt(turn.first == 100 ? 300 : 100);
        EXPECT_EQ(game->firstCard, first) << "no click counts while a pair waits";
        Step(0.1f);
        EXPECT_TRUE(game->comparing) << "the pair stays face up while its covers turn";
        Steps(3, 0.25f);
        EXPECT_FALSE(game->comparing);
        EXPECT_EQ(game->firstCard, nullptr);
        EXPECT_EQ(first->properties.enabled, !turn.pair);
        EXPECT_EQ(Turning(first, turn.pair ? "hide" : "turn_2"), true);
        Steps(3, 0.25f);
    }
    EXPECT_TRUE(game->finished);
    Steps(6, 0.25f);
    EXPECT_FALSE(game->properties.visible);
    EXPECT_EQ(Eval(lua, "done_count"), "1");
    EXPECT_EQ(Eval(lua, "done_won"), "1") << "told the game was won";
    EXPECT_FALSE(dialogs->IsBusy());
}

TEST_F(CardsGameTest, AClickOverThreeOverlappingCardsTurnsTwo) {
    cCardsGame* game = Open(Card("card_11", "shell", 300) + Card("card_12", "star", 300) +
                            Card("card_13", "shell", 300));
    ASSERT_NE(game, nullptr);
    ClickAt(300);
    EXPECT_EQ(game->firstCard, game->cards[0]);
    EXPECT_EQ(game->secondCard, game->cards[1]);
    EXPECT_FALSE(Turning(game->cards[2], "turn_1")) << "a third card would never be compared";
    Steps(3, 0.25f);
    EXPECT_TRUE(game->cards[2]->properties.enabled);
    EXPECT_FALSE(game->comparing);
}

TEST_F(CardsGameTest, NoCardTurnsBeforeTheGameWorks) {
    cCardsGame* game = Open(Card("card_11", "shell", 300) + Card("card_12", "shell", 500));
    ASSERT_NE(game, nullptr);
    GiveClips(game, {{"appear", 1.0f, false}});
    game->Show();
    ClickAt(300);
    EXPECT_EQ(game->GetState(), cGameWindow::kAppearing);
    EXPECT_EQ(game->firstCard, nullptr) << "the click that opened the game turns nothing";
}

TEST_F(CardsGameTest, SkipClosesWithoutWinAndStillCallsBack) {
    cCardsGame* game = Open(Card("card_11", "shell", 100) + Card("card_12", "shell", 200));
    ASSERT_NE(game, nullptr);
    game->node->FindChildByPath("back/interface/skip")->FireEvent("on_click");
    Step(0.01f);
    EXPECT_FALSE(game->IsUp());
    EXPECT_FALSE(dialogs->IsBusy()) << "given back on hiding";
    EXPECT_FALSE(game->node->FindChild("banner")->motions->IsNamedMotionPlaying("win"));
    Steps(3, 0.01f);
    EXPECT_EQ(Eval(lua, "done_count"), "1");
    EXPECT_EQ(Eval(lua, "done_won"), "0") << "told the game was skipped";

    // A scene without cards closes again at once.
    cCardsGame* empty = Open("");
    ASSERT_NE(empty, nullptr);
    Steps(3, 0.01f);
    EXPECT_FALSE(empty->properties.visible);
    EXPECT_EQ(Eval(lua, "done_count"), "1");
}

// A game left by its buttons before it is won stays skipped, however often they are pressed before the
// window has gone and in whichever order: the story hears once that it was skipped. The first press is the
// player's click; the window goes in the update after it, so the second press (a double click) is the
// button's click event again in that same frame.
TEST_F(CardsGameTest, AGameLeftByItsButtonsStaysSkippedHoweverOftenTheyArePressed) {
    const struct {
        const char* what;
        int x;              // the button clicked
        const char* second; // the button pressed again
    } cases[] = {{"skip twice", 900, "skip"},
                 {"menu twice", 100, "menu"},
                 {"skip, then menu", 900, "menu"},
                 {"menu, then skip", 100, "skip"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        cCardsGame* game = Open(Card("card_11", "shell", 300) + Card("card_12", "shell", 500));
        ASSERT_NE(game, nullptr);
        ClickAt(c.x, 100);
        ASSERT_TRUE(game->finished) << "the click reached the button";
        game->node->FindChildByPath(std::string("back/interface/") + c.second)->FireEvent("on_click");
        Steps(3, 0.01f);
        EXPECT_FALSE(game->properties.visible);
        EXPECT_EQ(Eval(lua, "done_count"), "1");
        EXPECT_EQ(Eval(lua, "done_won"), "0") << "told the game was skipped";
    }
}

} // namespace
