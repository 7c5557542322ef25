#pragma once
// The level events by type name: the registry the level creates its timed and periodic events through, and
// the five event types the start-up registers. The events' own rules arrive with the level simulation; here
// each type is the class its name makes.

#include <string>
#include <unordered_map>
#include <vector>

class cLevelEvent {
public:
    virtual ~cLevelEvent() = default;
    virtual const char* GetTypeName() const = 0;

    // A repeating event gathers the step and fires once its period is reached (the overshoot is dropped); a
    // one-shot event fires once t, the level clock, reaches its time. Firing executes the first target that
    // passes the test. True when it fired, whether or not a target passed.
    bool Advance(float t);
    // What each type checks and does with one target; the types' own rules come with the level's events.
    virtual bool Test(const std::string& /*target*/) { return false; }
    virtual void Execute(const std::string& /*target*/) {}

    // The event's name in the level ("drown", "refill", "break", "sale", or a timed event's).
    std::string name;
    // A timed event's time on the level clock, seconds.
    float time = 0.0f;
    // A repeating event comes back every period; it lasts duration once it has come.
    bool repeating = false;
    float period = 0.0f;
    float duration = 0.0f;
    // Seconds gathered toward the next period.
    float accumulator = 0.0f;
    // What the event acts on: building type names, or a count.
    std::vector<std::string> targets;
};

class cBreakdownEvent : public cLevelEvent {
public:
    const char* GetTypeName() const override { return "breakdown"; }
};

class cDrownTouristEvent : public cLevelEvent {
public:
    const char* GetTypeName() const override { return "drown_tourist"; }
};

class cRunOutOfStockEvent : public cLevelEvent {
public:
    const char* GetTypeName() const override { return "run_out_of_stock"; }
};

class cBuildingSaleEvent : public cLevelEvent {
public:
    const char* GetTypeName() const override { return "building_sale"; }
};

class cSaleByTypeEvent : public cLevelEvent {
public:
    const char* GetTypeName() const override { return "sale_by_type"; }
};

using tLevelEventCreator = cLevelEvent* (*)();

// One process-wide registry, there before the entry runs and until after every singleton has gone. The
// first registration of a name wins. Main thread.
class cEventRegistry {
public:
    static cEventRegistry& Instance();

    // Nothing changes when the name is registered already.
    void Register(const std::string& typeName, tLevelEventCreator creator);
    // -1 when the name is not registered.
    int GetIndex(const std::string& typeName) const;
    // A new event of the type registered under the name; null for an unknown name.
    cLevelEvent* Create(const std::string& typeName) const;

    std::vector<tLevelEventCreator> creators;
    std::unordered_map<std::string, int> indexByName;
};

// The five types of the game in their order: "breakdown", "drown_tourist", "run_out_of_stock",
// "building_sale", "sale_by_type".
void RegisterLevelEventTypes();
