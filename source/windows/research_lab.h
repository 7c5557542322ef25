#pragma once
// The research lab ("research_lab"): research points buy the researches of "building_config"; a timed one
// runs on the game's research clock, one at a time, and can be finished at once for its "money_fast"
// price. The lab also buys the routes the level map offers.

#include <cstdint>
#include <string>
#include <vector>

#include "source/windows/game_window.h"

class cHoverHint;
class cResearchWindow;

class cResearchLab : public cModalWindow {
public:
    // Without a parent the window stays detached until it is posted (the loading thread builds it so).
    cResearchLab(const std::string& name, cGameObject* parent);
    ~cResearchLab() override;

    // The research buttons under "back" follow the research points and the technology map.
    void Refresh();
    // A research button: its "money_time" is paid; a timed research starts, an instant one is learned.
    void OnResearchBuy(cGameObject* button);
    // "buy": the running research is finished at once for its "money_fast" (a route's in wealth).
    void OnFastBuy(cGameObject* sender);
    // The level map's "on_buy_route": the route's "money_fast" comes off the wealth the map tested and the
    // route opens at once; the research slot keeps what runs there, unless that is the route itself.
    void BuyRoute(cGameObject* route);
    // "back/back": the lab goes, the map and the global panel come back.
    void OnClose(cGameObject* sender);

    // The base, then the running research's progress display.
    void Update(float dt) override;
    // Refreshes and shows the lab without a running research's display, behind the transition effect.
    void Show() override;
    // The base, behind the transition effect.
    void Hide() override;
    // Transparent while the transition effect appears; once it works it goes, and so does the global panel.
    bool UpdateAppear(float dt) override;
    bool UpdateDisappear(float dt) override;
    // Keeps the input while the lab is not working or the story holds the player's.
    bool HandleInput() override;

    cGameObject* back = nullptr;
    cGameObject* leftLabel = nullptr;
    cGameObject* timeLabel = nullptr;
    cGameObject* pointsText = nullptr;
    cGameObject* nameLabel = nullptr;
    cGameObject* buyButton = nullptr;
    cGameObject* progress = nullptr;
    std::vector<cGameObject*> pictures;
    // "hints": the research buttons' pages and the "buy" bubble, shown at once.
    cHoverHint* hoverHint = nullptr;
    cResearchWindow* researchWindow = nullptr;
    int32_t cachedPoints = INT32_MIN;
    bool runningShown = false;
    std::string shownResearch;
};
