/*
 * Runs a game of finding pairs on top of the window states of cMiniGame. HandleInput fills
 * firstCard, then secondCard, and sets comparing; Update waits for the turning to end, judges the
 * pair and clears all three, and only then can a new pair be started. A card's enabled property
 * doubles as the mark that it is still in play, so the game is finished once no card has it.
 */
#include "source/windows/cards_game.h"

#include <algorithm>

#include "source/log.h"
#include "source/scene/scene_resource.h"
#include "source/windows/dialog_manager.h"

namespace {

const char* const kRows[] = {"card_1", "card_2", "card_3"};

void PlayOn(cGameObject* object, const std::string& clip) {
    object->motions->PlayMotion(clip);
    object->animations->PlayAnimation(clip);
}

} // namespace

cCardsGame::cCardsGame(const std::string& sceneName, cScriptInterface* script, const std::string& callbackName,
                       cGameObject* parent)
    : cMiniGame(sceneName, script, callbackName, parent) {
    std::vector<cGameObject*> found;
    for (const char* row : kRows)
        node->FindNumberedChildren(found, row, 1);
    cResourceRef<cSceneResource> effectScene("minigame_1_sfx");
    for (cGameObject* card : found) {
        if (!card->node->FindChild(card->name)) {
            ZT_LOG(1, "Card game %s: card %s has no picture child of its name; it is left out", sceneName.c_str(),
                   card->name.c_str());
            continue;
        }
        // The holder is made even when the effect scene is missing; it then just stays empty.
        cGameObject* effect = cGameObject::CreateHolder("sfx", card);
        if (effectScene)
            effect->CreateChildren(effectScene->GetRoot());
        cards.push_back(card);
    }
}

cCardsGame::~cCardsGame() = default;

std::string cCardsGame::CardPicture(const cGameObject* card) {
    const cGameObject* picture = card->node->FindChild(card->name);
    return picture ? picture->properties.GetProperty("card") : std::string();
}

void cCardsGame::Show() {
    cMiniGame::Show();
    PlayClip("start");
    for (cGameObject* card : cards)
        card->properties.SetEnabled(true);
    // A pair left half turned by an earlier showing must not count in the new round.
    firstCard = secondCard = nullptr;
    comparing = false;
    // Without cards there is nothing to play: the window closes again rather than stay up for good.
    finished = cards.empty();
    cDialogManager::Instance()->SetBusy(this, true);
}

void cCardsGame::Hide() {
    cMiniGame::Hide();
    // Peek, unlike Instance in Show, leaves room for the manager being gone already when the
    // window hides.
    if (cDialogManager* manager = cDialogManager::Peek())
        manager->SetBusy(this, false);
}

bool cCardsGame::HandleInput() {
    // Only while working: the click that opened the game must not turn a card under it too.
    if (!comparing && !finished && state == kWorking && LeftButtonPressed()) {
        for (cGameObject* card : cards) {
            // Cards may overlap: a pair is all one click can turn.
            if (comparing)
                break;
            // Skipping firstCard keeps a second click on it from making the card its own pair;
            // removed cards are disabled and drop out here too.
            if (card == firstCard || !card->properties.enabled || !card->HitTestVisual(card->GetLocalPickRay()))
                continue;
            if (!firstCard) {
                firstCard = card;
            } else {
                secondCard = card;
                comparing = true;
            }
            PlayOn(card, "turn_1");
        }
    }
    return cMiniGame::HandleInput();
}

void cCardsGame::Update(float dt) {
    cMiniGame::Update(dt);
    // comparing is set only together with both cards, so neither pointer is null below.
    if (comparing && !finished && !IsClipPlaying("turn_1")) {
        if (CardPicture(firstCard) != CardPicture(secondCard)) {
            PlayOn(firstCard, "turn_2");
            PlayOn(secondCard, "turn_2");
        } else {
            for (cGameObject* card : {firstCard, secondCard}) {
                card->properties.SetEnabled(false);
                PlayOn(card, "hide");
            }
            // This has to follow the disabling above: with four cards, the second matching pair
            // leaves none enabled and the game is won in this same update.
            finished = std::none_of(cards.begin(), cards.end(),
                                    [](const cGameObject* card) { return card->properties.enabled; });
            if (finished)
                PlayClip("win");
        }
        firstCard = secondCard = nullptr;
        comparing = false;
    }
    HideWhenWon();
}
