#pragma once
// The research lab ("research_lab"): research points buy the researches of "building_config"; a timed one
// runs on the game's research clock, one at a time, and can be finished at once for its "money_fast"
// price. The lab also buys the routes the level map offers.

#include <cstdint>
#include <string>
#include <vector>

#include "source/windows/game_window.h"

class cResearchLab : public cModalWindow {
public:
    // Without a parent the window stays detached until it is posted (the loading thread builds it so).
    cResearchLab(const std::string& name, cGameObject* parent);
    ~cResearchLab() override;

    // The research buttons under "back" follow the research points and the technology map.
    void Refresh();
    // A research button: its "money_time" is paid; a timed research starts, an instant one is learned.
    void OnResearchBuy(cGameObject* button);
    // "buy": the running research is finished at once for its "money_fast".
    void OnFastBuy(cGameObject* sender);
    // The level map's "on_buy_route": the route's "money_fast" comes off the research points (they may go
    // below zero; the map tested the wealth) and the route completes at the game's next update.
    void BuyRoute(cGameObject* route);
    // "back/back": the lab goes, the map and the global panel come back.
    void OnClose(cGameObject* sender);

    // The base, then the running research's progress display.
    void Update(float dt) override;
    // Refreshes and shows the lab without a running research's display.
    void Show() override;

    cGameObject* back = nullptr;
    cGameObject* leftLabel = nullptr;
    cGameObject* timeLabel = nullptr;
    cGameObject* pointsText = nullptr;
    cGameObject* nameLabel = nullptr;
    cGameObject* buyButton = nullptr;
    cGameObject* progress = nullptr;
    std::vector<cGameObject*> pictures;
    int32_t cachedPoints = INT32_MIN;
    bool runningShown = false;
    std::string shownResearch;
};
