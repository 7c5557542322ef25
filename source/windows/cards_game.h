#pragma once
// The card mini-game: pairs of cards ("card_1N", "card_2N", "card_3N" for rows 1 to 3, N from 1 up to the
// first gap), each holding a child of its own name whose property "card" names its picture. The player turns
// two cards ("turn_1"); a pair is removed ("hide"), two different cards turn back ("turn_2"). No card left:
// "win", then the window closes and calls back the script that opened it ("show_game").
//
// Main thread only.

#include <string>
#include <vector>

#include "source/windows/mini_game.h"

class cCardsGame : public cMiniGame {
public:
    // Rows of cards; a card without the child of its name is left out with a log line. Each card gets a
    // child "sfx" with the scene "minigame_1_sfx".
    cCardsGame(const std::string& sceneName, cScriptInterface* script, const std::string& callbackName,
               cGameObject* parent);
    ~cCardsGame() override;

    // On a fresh left press while working and no pair waits: the cards under the pointer turn, the first
    // two only.
    bool HandleInput() override;
    // Compares a turned pair once "turn_1" is over; "win" after the last pair; hides after "win".
    void Update(float dt) override;
    // "start", every card in play again; takes the story busy flag.
    void Show() override;
    // Gives the story busy flag back.
    void Hide() override;

    // The picture a card shows.
    static std::string CardPicture(const cGameObject* card);

    std::vector<cGameObject*> cards;
    cGameObject* firstCard = nullptr;
    cGameObject* secondCard = nullptr;
    bool comparing = false;
};
