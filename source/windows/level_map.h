#pragma once
// The level map between levels, as far as the game frame reaches it: the screen "map" built from its scene,
// the level descriptions it keeps by level name, its refresh and its change of state. The locations, routes,
// cups and bonuses on it arrive with the game screens.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "source/resource/xml_resource.h"
#include "source/script/script_resource.h"
#include "source/windows/game_window.h"

class cHintPopup;
class cHoverHint;
class cMessageBubble;
class cGameState;

// The description of one level, handed to a new level and to the game panel. -1 in an availability field
// means no requirement.
struct sLevelDesc {
    cResourceRef<cXmlResource> levelDocument;
    // By medal index: 0 unused, 1 none, 2 bronze, 3 silver, 4 gold.
    int32_t medalMoney[5] = {0, 0, 0, 0, 0};
    // By medal index: 0 unused, 1 common, 2 bronze, 3 silver, 4 gold.
    int32_t medalResearch[5] = {0, 0, 0, 0, 0};
    int32_t island = -1;
    int32_t money = -1;
    int32_t income = -1;
    int32_t tourist = 0;
    int32_t level = -1;
    int32_t quest = -1;
    std::vector<std::string> buildingTypes;
};

// One thing a location asks before it opens. The goals popup shows these rows and the assistant says these
// lines, both from one reading, so the two cannot disagree.
struct sLevelNeed {
    // "level" (a location passed), "route" (an island's route open), "building" (a type researched),
    // "money", "people" or "income" (a figure reached).
    std::string kind;
    // The location, route or building type named; empty for a figure.
    std::string subject;
    // The figure asked and the player's own.
    int32_t figure = 0;
    int32_t have = 0;
    bool met = false;
};

class cLevelMap : public cGameWindow {
public:
    // Children from the scene "map" (an empty screen without it).
    // Without a parent the window stays detached until it is posted (the loading thread builds it so).
    cLevelMap(const std::string& name, cGameObject* parent);
    ~cLevelMap() override;

    // Recomputes the game state's income and people from the best results, and the looks of the bonuses,
    // locations (enabled, shadow, cups, "sfx", "passed", "route", the popup the pointer finds) and routes
    // with their buy buttons.
    virtual void Refresh();
    // The game state's income and guests summed over every location's best result, whole before any
    // location is judged by them: the pins, the goals lists and the assistant all read these sums.
    void SumIslands(cGameState& state) const;
    // A fresh click on an open shadow area (a location reachable but not open yet), or on a closed
    // location's pin that has none (beyond a route not open yet), has the assistant say what the location
    // needs and points at the research lab. Keeps the map's input while the map is not working or the
    // story holds the player's (cQuestManager::IsStoryInputLocked); while only the story holds it, the
    // popups still follow the pointer.
    bool HandleInput() override;
    // Every requirement of the location, in order: the location before passed, the island's route, the
    // researches its building types wait for, then the wealth, guests and income (with the player's own
    // figures). Met as the map opens locations (equal is enough); all met once the location is passed,
    // which keeps it open. Empty for a location without a description.
    std::vector<sLevelNeed> ReadNeeds(const std::string& location) const;
    // ReadNeeds as the assistant says it: a line each, with whether it is met.
    std::string DescribeRequirements(const std::string& location) const;
    // The words for one need ("Palm Cove passed", "A wealth of 8000 (you have 100)"), without whether it
    // is met; for the goals popup's row a route's are shorter.
    static std::string DescribeNeed(const sLevelNeed& need, bool onPopup = false);
    // The hover hint only while no zoom runs; the assistant's answer follows the figures (and says so once
    // its location opens); once the global panel has gone, the zoom clip plays and when it has ended the map
    // hides.
    void Update(float dt) override;
    // Transparent while the transition effect appears; then the effect goes, and once the map is up it is
    // opaque and the global panel comes back.
    bool UpdateAppear(float dt) override;
    // Closes the story's dialogs and, once hidden, its forms.
    void Hide() override;
    // Open exactly when every need of the location's list (ReadNeeds) is met: what the list shows is what
    // opens it. A passed location stays open: the requirements decide only the first opening, since a route
    // is paid from the wealth, and a wealth fallen below an island's needs must not lock again what the
    // player has already played.
    bool IsLevelAvailable(const std::string& location, const sLevelDesc& description) const;
    // The location before passed and the island's route researched.
    bool IsLevelReachable(const sLevelDesc& description) const;
    // The location's island is the home island or its route is researched; false without a description.
    bool IsRouteOpen(const cGameObject* location) const;
    // The zoom container's child of that name (where the locations and routes sit), else the map's own.
    cGameObject* FindMapObject(const std::string& objectName) const;
    // A route's buy button: "on_buy_route" with the route, then a refresh.
    void OnBuyRoute(cGameObject* button);
    // Adds or removes a bonus of the game state and refreshes; nothing when there is nothing to change.
    void ApplyBonus(const std::string& bonus);
    void RemoveBonus(const std::string& bonus);
    // The record of that level name; a name without one gets a default record, entered and returned.
    sLevelDesc& GetLevelDesc(const std::string& levelName) { return levelDescs[levelName]; }
    // The base, then on entering the disappearing state the game's transition effect is shown.
    void ChangeState(int32_t newState) override;
    // Every research gets a technology entry (false when new), the map refreshes, shows and is enabled.
    void Show() override;
    // Waits while the transition effect appears; once gone, a clicked location raises "on_level_run" with
    // the location as sender and the effect hides.
    bool UpdateDisappear(float dt) override;

    // A location's "on_click", unless a quest takes the level over: the global panel and the popups go,
    // the map zooms to the location's island and leaves, and the location runs once it has gone.
    void OnLocationClick(cGameObject* location);
    // The location's description: its level document (the XML resource of its name) with the money by
    // result, the availability and the offered building types, and the research points by result of
    // "levels_desc". A location without a document keeps the defaults.
    void LoadLevelsDesc(const std::string& location);

    // "zoom_parent/zoom_parent_scale/location1", "location2", ... until a number is missing.
    std::vector<cGameObject*> locations;
    // "zoom_parent/zoom_parent_scale/route_1", "route_2", ... until a number is missing.
    std::vector<cGameObject*> routes;
    cGameObject* shadow = nullptr;
    // The location to run once the map has gone; empty when none.
    std::string selectedLocation;
    // "zoom_" and the selected location's island while a zoom runs, else empty.
    std::string zoomClip;
    // The zoom clip waits for the global panel to go before it starts.
    bool zoomPending = false;
    // The location the assistant last said the needs of; empty when none.
    std::string answeredLocation;
    // "manager": the goals popups of the locations and the price popups of the routes' buy buttons.
    cHoverHint* hoverHint = nullptr;
    // What the pointer on a location finds: its goals list while it is closed, its card once open (none
    // without the card's scene).
    struct sLocationPopups {
        cGameObject* location = nullptr;
        cGameObject* target = nullptr;
        cHintPopup* goals = nullptr;
        cHintPopup* card = nullptr;
    };
    std::vector<sLocationPopups> locationPopups;
    cResourceRef<cScriptResource> mainScript;

    // Objects whose look follows the applied bonuses (the global panel's "line/bonus" children).
    std::vector<cGameObject*> bonusObjects;
    std::map<std::string, sLevelDesc> levelDescs;

    // Raises the event with that sender when a handler is bound.
    void FireEventFrom(const std::string& eventName, cGameObject* sender);

private:
    // The assistant's answer about the location last answered while it stands, else null.
    cMessageBubble* StandingAnswer() const;
    // The goals of the location the standing answer is about wait while it stands: the answer says the
    // same, and the popup under the pointer would be drawn over it.
    void HoldAnsweredGoals(const cMessageBubble* answer);
    // While it stands the answer follows the player's figures, as the goals list does, and says that its
    // location is open once it is.
    void FollowAnswer();
    // The location's hover entry offers its goals list while it is closed and its card once it is open.
    void OfferLocationPopup(const sLocationPopups& popups, bool open);
    // ReadNeeds of that description.
    std::vector<sLevelNeed> ReadNeedsOf(const std::string& location, const sLevelDesc& description) const;
    static void RegisterScriptFunctions();
    // The assistant's words on a closed location: its heading and its requirements.
    void SayWhyClosed(const std::string& location);
    // "fake_final" of the bonus container: "on_fake_button" in the main script.
    void OnFakeButton(cGameObject* sender);
};
