#pragma once
// The bubble over the research lab's "buy" button: what finishing the running research costs, marked when
// the player cannot pay it.

#include <string>

#include "source/windows/hint_popup.h"

struct sResearchEntry;

// The research of that name when it can be bought now: it has an entry in the catalogue, is not bought (no
// technology entry counts as bought unless `needsEntry` is false) and all it needs is researched; else null.
const sResearchEntry* FindResearchOnOffer(const std::string& name, bool needsEntry);

class cResearchWindow : public cHintPopup {
public:
    // Children from the scene of that name (an empty bubble without it, logged).
    cResearchWindow(const std::string& sceneName, cGameObject* parent);
    ~cResearchWindow() override;

    // Only for a research still to buy whose requirements are met: the price ("money_time" when the bubble
    // shows a time, else "money_fast") in the font of what can or cannot be paid from the wealth, and the
    // research's time.
    void Place(cGameObject* target) override;

    // The research the bubble speaks of; the lab sets it to the running one.
    std::string researchName;
    cGameObject* timeText = nullptr;
    cGameObject* moneyText = nullptr;
    cGameObject* noMoney = nullptr;
};
