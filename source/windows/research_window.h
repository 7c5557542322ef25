#pragma once
// The bubble over the research lab's "buy" button: what finishing the running research costs, in research
// points or for a route in wealth, marked and explained when the player cannot pay it.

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

    // Only for a research still to buy whose requirements are met: what the lab's "buy" button asks, the
    // finish price ("money_fast") beside the sign of what pays it (research points; a route's wealth), in the
    // font of whether the player can pay it, with the line of how much more is needed under it when not, and
    // the time the research has still to run.
    void Place(cGameObject* target) override;
    // While it stands, the price's look and the time follow the points and the research clock.
    void Update(float dt) override;

    // The research the bubble speaks of; the lab sets it to the running one.
    std::string researchName;
    cGameObject* timeText = nullptr;
    cGameObject* moneyText = nullptr;
    cGameObject* noMoney = nullptr;
    // The signs of research points and of wealth beside the price.
    cGameObject* moneyIcon = nullptr;
    cGameObject* wealthIcon = nullptr;

private:
    void ShowPrice();
};
