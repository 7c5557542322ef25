#pragma once
// The level events by type name: the registry the level creates its timed and periodic events through, and
// the five event types the start-up registers. A level fires its timed events by its clock and its periodic
// ones by their period; each acts on the first of its targets that qualifies now.

#include <string>
#include <unordered_map>
#include <vector>

class cBuilding;
class cGameLevel;

class cLevelEvent {
public:
    // Every field at its start: one-shot, time 0, no targets, no duration.
    cLevelEvent(const std::string& name, cGameLevel* level);
    virtual ~cLevelEvent() = default;
    virtual const char* GetTypeName() const = 0;

    // What each type does with one target, and whether the target qualifies now.
    virtual void Execute(const std::string& target) = 0;
    virtual bool Test(const std::string& target) = 0;
    // The first target that passes Test now, or null. The types whose test looks for a building of the
    // target's type answer it in one walk over the buildings, however many targets a document merged.
    virtual const std::string* FirstPassing();

    // t is the step for a repeating event and the level clock for a one-shot one. A repeating event
    // gathers the steps and fires once they reach its period (the overshoot is dropped); a one-shot event
    // fires once t reaches its time. Firing executes the first target that passes the test. True when it
    // fired, whether or not a target passed.
    bool Advance(float t);

    // The event's name in the level ("drown", "refill", "break", "sale", or "event" for a timed one).
    std::string name;
    // Seconds gathered toward the next period of a repeating event.
    float accumulatedTime = 0.0f;
    // A repeating event's period, or a one-shot event's time on the level clock, seconds.
    float time = 0.0f;
    // What the event acts on, tried in order: building type names, or a cell index.
    std::vector<std::string> targets;
    bool repeating = false;
    // How long a sale the event starts lasts.
    float duration = 0.0f;
    cGameLevel* level;
};

// Breaks one random working building of the target type, while at least two buildings earn.
class cBreakdownEvent : public cLevelEvent {
public:
    using cLevelEvent::cLevelEvent;
    const char* GetTypeName() const override { return "breakdown"; }
    bool Test(const std::string& target) override;
    void Execute(const std::string& target) override;
    const std::string* FirstPassing() override;
};

// A tourist starts drowning, whatever the target.
class cDrownTouristEvent : public cLevelEvent {
public:
    using cLevelEvent::cLevelEvent;
    const char* GetTypeName() const override { return "drown_tourist"; }
    bool Test(const std::string& target) override;
    void Execute(const std::string& target) override;
};

// Looks over the player's working hotels of the target type; the stock itself is not modelled, so nothing
// changes.
class cRunOutOfStockEvent : public cLevelEvent {
public:
    using cLevelEvent::cLevelEvent;
    const char* GetTypeName() const override { return "run_out_of_stock"; }
    bool Test(const std::string& target) override;
    void Execute(const std::string& target) override;
    const std::string* FirstPassing() override;
};

// Offers the building on the target cell (a decimal index) for the event's duration.
class cBuildingSaleEvent : public cLevelEvent {
public:
    using cLevelEvent::cLevelEvent;
    const char* GetTypeName() const override { return "building_sale"; }
    bool Test(const std::string& target) override;
    void Execute(const std::string& target) override;

    // The building on the target's cell that a sale may offer, or null.
    cBuilding* FindOffer(const std::string& target) const;
};

// Offers one random building of the target type (or one without a type) for 20 seconds.
class cSaleByTypeEvent : public cLevelEvent {
public:
    using cLevelEvent::cLevelEvent;
    const char* GetTypeName() const override { return "sale_by_type"; }
    bool Test(const std::string& target) override;
    void Execute(const std::string& target) override;
    const std::string* FirstPassing() override;

    static constexpr float kSaleTime = 20.0f;
};

using tLevelEventCreator = cLevelEvent* (*)(const std::string& name, cGameLevel* level);

// One process-wide registry, there before the entry runs and until after every singleton has gone. The
// first registration of a name wins. Main thread.
class cEventRegistry {
public:
    static cEventRegistry& Instance();

    // Nothing changes when the name is registered already or the creator is null.
    void Register(const std::string& typeName, tLevelEventCreator creator);
    // -1 when the name is not registered.
    int GetIndex(const std::string& typeName) const;
    // A new event of the type registered under the name, named and bound to the level; null for an unknown
    // name.
    cLevelEvent* Create(const std::string& typeName, const std::string& name, cGameLevel* level) const;

    std::vector<tLevelEventCreator> creators;
    std::unordered_map<std::string, int> indexByName;
};

// The five types of the game in their order: "breakdown", "drown_tourist", "run_out_of_stock",
// "building_sale", "sale_by_type".
void RegisterLevelEventTypes();
