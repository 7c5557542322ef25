// The hidden-object mini-game opened by "show_ispy": its slots found in the scene (a slot without its thing
// left out), things found by clicks fading out while their copies fly into the slots once the effect there
// has played, "win" only after the last flight and fade, one callback after a win or a skip, and none into a
// script that has gone.
#include "source/windows/ispy_game.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/game/quest_fixtures.h"

namespace {

// Two things to find in the picture and a slot whose thing is missing; the effect and "win" last 0.5 s and
// 1 s. The buttons that end the game: "menu" at (100, 300), "skip" at (900, 300).
const char* const kBeach =
    "<object name=\"back\">"
    "<geometry name=\"shell\" model=\"quad\" local=\"20 0 0 0 20 0 0 0 1 200 500 10\"/>"
    "<geometry name=\"star\" model=\"quad\" local=\"20 0 0 0 20 0 0 0 1 800 500 10\"/>"
    "<object name=\"interface\"><object name=\"inventory\">"
    "<object name=\"shell\" local=\"1 0 0 0 1 0 0 0 1 300 100 10\">"
    "<geometry name=\"item\" model=\"quad\" visible=\"0\"/><geometry name=\"contour\" model=\"quad\"/></object>"
    "<object name=\"star\" local=\"1 0 0 0 1 0 0 0 1 400 100 10\">"
    "<geometry name=\"item\" model=\"quad\" visible=\"0\"/><geometry name=\"contour\" model=\"quad\"/></object>"
    "<object name=\"lost\"><object name=\"item\"/><object name=\"contour\"/></object>"
    "</object><button name=\"skip\" model=\"quad\" local=\"40 0 0 0 20 0 0 0 1 900 300 10\"/>"
    "<button name=\"menu\" model=\"quad\" local=\"40 0 0 0 20 0 0 0 1 100 300 10\"/></object></object>"
    "<object name=\"banner\" motion=\"clips\"><add_motion name=\"win\" first=\"0\" last=\"10\" length=\"1\"/></object>";
const char* const kEffect =
    "<object name=\"glow\" motion=\"clips\"><add_motion name=\"ispy_sfx\" first=\"0\" last=\"10\" length=\"0.5\"/>"
    "</object>";
const char* const kCountDoneScript = "function done() done_count = (done_count or 0) + 1 end\n";
// Also keeps what the callback was told: 1 for a game won, 0 for one skipped.
const char* const kDoneHowScript = "function done(won) done_count = (done_count or 0) + 1 done_won = won end\n";

class IspyGameTest : public quest_fixtures::cQuestTest {
protected:
    cIspyGame* Open(cScriptInterface* script) {
        content.DeclareScene("beach", kBeach);
        content.DeclareScene("ispy_sfx", kEffect);
        Run(script, "show_ispy('beach', 'done')");
        const std::vector<cGameWindow*>& open = dialogs->GetOpenWindows();
        cIspyGame* game = open.empty() ? nullptr : dynamic_cast<cIspyGame*>(open.back());
        if (game)
            Step(0.01f);
        return game;
    }
    void ClickAt(float x, float y) {
        MoveTo(x, y);
        Press();
        Release();
    }
    static float X(cGameObject* object) { return object->transform.world.m[3][0]; }
};

TEST_F(IspyGameTest, TwoThingsFoundFlyHomeThenWinAndOneCallback) {
    cScriptInterface* lua = Lua();
    Run(lua, kCountDoneScript);
    cIspyGame* game = nullptr;
    const std::string log = Logged([&] { game = Open(lua); });
    ASSERT_NE(game, nullptr);
    EXPECT_NE(log.find("slot lost has no thing in the picture"), std::string::npos) << log;
    ASSERT_EQ(game->slots.size(), 2u);
    ASSERT_EQ(game->GetState(), cGameWindow::kWorking);
    EXPECT_TRUE(dialogs->IsBusy());
    cIspyGame::sSlot shell = game->slots[0];
    cIspyGame::sSlot star = game->slots[1];
    EXPECT_EQ(shell.effect->GetParent(), game);
    EXPECT_NE(shell.effect->node->FindChild("glow"), nullptr);

    ClickAt(200, 500);
    EXPECT_FALSE(shell.pictureItem->properties.enabled);
    EXPECT_TRUE(shell.item->properties.visible);
    ASSERT_EQ(game->flights.size(), 1u);
    EXPECT_FLOAT_EQ(game->flights[0].start.z, cIspyGame::kEffectDepth);
    EXPECT_FLOAT_EQ(game->flights[0].target.x, 300.0f);
    EXPECT_EQ(game->fades.size(), 2u) << "the thing and the slot's outline";
    // Found already: a second click does nothing; a click on the other thing finds it too.
    ClickAt(200, 500);
    EXPECT_EQ(game->flights.size(), 1u);
    ClickAt(800, 500);
    EXPECT_EQ(game->flights.size(), 2u);
    EXPECT_EQ(game->fades.size(), 4u);

    // While the effects play the copies wait where the things were, and the things fade for 0.4 s.
    Steps(3, 0.1f);
    EXPECT_FLOAT_EQ(X(shell.item), 200.0f);
    EXPECT_TRUE(shell.pictureItem->properties.visible);
    Steps(2, 0.1f);
    EXPECT_FALSE(shell.pictureItem->properties.visible);
    EXPECT_FALSE(shell.contour->properties.visible);
    EXPECT_TRUE(game->fades.empty());
    // Then 0.5 s to the slots.
    Steps(2, 0.1f);
    EXPECT_GT(X(shell.item), 200.0f);
    EXPECT_LT(X(shell.item), 300.0f);
    EXPECT_FALSE(game->finished) << "not before the last flight";
    Steps(6, 0.1f);
    EXPECT_FLOAT_EQ(X(shell.item), 300.0f);
    EXPECT_FLOAT_EQ(X(star.item), 400.0f);
    EXPECT_TRUE(game->finished);
    EXPECT_EQ(game->GetState(), cGameWindow::kWorking) << "while \"win\" plays";
    EXPECT_EQ(Eval(lua, "done_count"), "nil");
    Steps(8, 0.2f);
    EXPECT_FALSE(game->properties.visible);
    EXPECT_EQ(Eval(lua, "done_count"), "1");
    EXPECT_FALSE(dialogs->IsBusy());
    Steps(4, 0.2f);
    EXPECT_EQ(Eval(lua, "done_count"), "1");
}

TEST_F(IspyGameTest, NothingIsFoundBeforeTheGameWorks) {
    cScriptInterface* lua = Lua();
    Run(lua, kCountDoneScript);
    content.DeclareScene("beach", kBeach);
    Run(lua, "show_ispy('beach', 'done')");
    auto* game = dynamic_cast<cIspyGame*>(dialogs->GetOpenWindows().back());
    ASSERT_NE(game, nullptr);
    GiveClips(game, {{"appear", 1.0f, false}});
    game->Show();
    ClickAt(200, 500);
    EXPECT_EQ(game->GetState(), cGameWindow::kAppearing);
    EXPECT_TRUE(game->flights.empty()) << "the click that opened the game finds nothing";
    EXPECT_TRUE(game->slots[0].pictureItem->properties.enabled);
}

TEST_F(IspyGameTest, SkipClosesWithoutWinAndStillCallsBack) {
    cScriptInterface* lua = Lua();
    Run(lua, kCountDoneScript);
    cIspyGame* game = Open(lua);
    ASSERT_NE(game, nullptr);
    ClickAt(200, 500);
    game->node->FindChildByPath("back/interface/skip")->FireEvent("on_click");
    Step(0.01f);
    EXPECT_FALSE(game->node->FindChild("banner")->motions->IsNamedMotionPlaying("win"));
    EXPECT_FALSE(game->IsUp());
    Steps(3, 0.01f);
    EXPECT_EQ(Eval(lua, "done_count"), "1");
    EXPECT_FALSE(dialogs->IsBusy());
}

// A game left by its buttons before it is won stays skipped, however often they are pressed before the
// window has gone and in whichever order: the story hears once that it was skipped. The first press is the
// player's click; the window goes in the update after it, so the second press (a double click) is the
// button's click event again in that same frame.
TEST_F(IspyGameTest, AGameLeftByItsButtonsStaysSkippedHoweverOftenTheyArePressed) {
    const struct {
        const char* what;
        float x;            // the button clicked
        const char* second; // the button pressed again
    } cases[] = {{"skip twice", 900.0f, "skip"},
                 {"menu twice", 100.0f, "menu"},
                 {"skip, then menu", 900.0f, "menu"},
                 {"menu, then skip", 100.0f, "skip"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        cScriptInterface* lua = Lua();
        Run(lua, kDoneHowScript);
        cIspyGame* game = Open(lua);
        ASSERT_NE(game, nullptr);
        ClickAt(200, 500);
        ClickAt(c.x, 300);
        ASSERT_TRUE(game->finished) << "the click reached the button";
        game->node->FindChildByPath(std::string("back/interface/") + c.second)->FireEvent("on_click");
        Steps(3, 0.01f);
        EXPECT_FALSE(game->properties.visible);
        EXPECT_EQ(Eval(lua, "done_count"), "1");
        EXPECT_EQ(Eval(lua, "done_won"), "0") << "told the game was skipped";
    }
}

TEST_F(IspyGameTest, AScriptGoneBeforeTheEndIsNotCalled) {
    cScriptInterface* lua = cScriptServer::Instance()->CreateInterface();
    Run(lua, kCountDoneScript);
    cIspyGame* game = Open(lua);
    ASSERT_NE(game, nullptr);
    cScriptServer::ReleaseInterface(lua);
    game->OnSkip(nullptr);
    const std::string log = Logged([&] { Steps(4, 0.01f); });
    EXPECT_FALSE(game->properties.visible);
    EXPECT_NE(log.find("done is not called"), std::string::npos) << log;
    EXPECT_FALSE(dialogs->IsBusy());
}

} // namespace
