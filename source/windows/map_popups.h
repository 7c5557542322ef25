#pragma once
// The level map's popups, shown by its hover hint without delay: a closed location's goals (what it asks
// before it opens, each need ticked once met), an open location's card (open, or the result it was passed
// with) and a route's price.

#include <string>
#include <vector>

#include "source/windows/hint_popup.h"
#include "source/windows/level_map.h"

class cGoalsPanel : public cHintPopup {
public:
    // Children from the scene of that name, under the map; the rows are "root/slot_1", "slot_2", ... The
    // location's description is copied from the map now.
    cGoalsPanel(const std::string& sceneName, cGameObject* location, cLevelMap* map);
    ~cGoalsPanel() override;

    // For every location with a description, beyond a route not bought too: row i shows the location's need i
    // (cLevelMap::ReadNeeds) by the criterion of its kind ("level", "route", "building", "money",
    // "people", "income"), ticked when met; the rows past the needs show nothing. The popup stands where
    // the location stands, moved in as far as its panel would leave the screen.
    void Place(cGameObject* target) override;
    // While up, the rows follow the game state: the map's income may pay the wealth asked while the list
    // stands.
    void Update(float dt) override;
    // The rows from the location's needs as they are now.
    void ShowNeeds();

    struct sRow {
        cGameObject* completeBack = nullptr;
        cGameObject* check = nullptr;
        std::vector<cGameObject*> criteria;
    };

    sLevelDesc description;
    std::vector<sRow> rows;
    cLevelMap* map;
    cGameObject* location;
    // A popup with fewer rows than its location's needs is logged once.
    bool toldTooFewRows = false;
};

// What an open location is for the player, where its goals list stood while it was closed: its name, the
// cup of its best result and a line: "root/back/title", "root/cups/<open|passed|bronze|silver|gold>" and
// "root/text" of its scene.
class cIslandCard : public cHintPopup {
public:
    cIslandCard(const std::string& sceneName, cGameObject* location, cLevelMap* map);
    ~cIslandCard() override;

    // Filled from the player's result on the location (open, passed, or the medal won); stands where the
    // location stands, moved in as far as its panel would leave the screen.
    void Place(cGameObject* target) override;

    cLevelMap* map;
    cGameObject* location;
};

class cMoneyWindow : public cHintPopup {
public:
    // Children from the scene of that name, under the map.
    cMoneyWindow(const std::string& sceneName, const std::string& routeName, cLevelMap* map);
    ~cMoneyWindow() override;

    // Only for a route still to buy whose requirements are met: its "money_fast", and the no-money sign
    // when the wealth is short of it.
    void Place(cGameObject* target) override;
    // While up, the no-money sign follows the wealth: the map's income may pay the price while the popup
    // stands.
    void Update(float dt) override;

    std::string routeName;
    cGameObject* moneyText = nullptr;
    cGameObject* noMoney = nullptr;
};
