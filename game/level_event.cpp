#include "game/level_event.h"

#include <climits>
#include <cstdlib>

#include "game/building_manager.h"
#include "game/game_level.h"
#include "game/map_object.h"
#include "game/repairable_building.h"
#include "source/name_hash.h"
#include "source/random.h"

namespace {

template <class T> cLevelEvent* CreateEvent(const std::string& name, cGameLevel* level) {
    return new T(name, level);
}

// Built before the entry runs, so that it outlives the singletons that may still reach it at exit.
cEventRegistry& g_registry = cEventRegistry::Instance();

const std::string& TypeName(const cMapObject* object) {
    static const std::string none;
    return object->type ? object->type->name : none;
}

// The buildings on the level's grid, in grid order.
template <class F> void ForEachBuilding(cGameLevel* level, F visit) {
    if (!level)
        return;
    // A building's own reaction may change the grid (a script it calls): walk a copy.
    const std::vector<cMapObject*> objects = level->grid.GetObjects();
    for (cMapObject* object : objects)
        if (cBuilding* building = dynamic_cast<cBuilding*>(object))
            visit(building);
}

// The repairable buildings on the level's grid, in the order they were made (the breakdown's order).
template <class F> void ForEachRepairable(cGameLevel* level, F visit) {
    if (!level)
        return;
    // Breaking one plays its sound and may reach a script: walk a copy.
    for (cRepairableBuilding* building : cRepairableBuilding::GetInstancesOn(level, level->grid))
        visit(building);
}

// The first target among the type names that pass, or null; with any set, the first target passes.
const std::string* FirstNamed(const std::vector<std::string>& targets, const cNameSet& passing, bool any) {
    if (any)
        return targets.empty() ? nullptr : &targets.front();
    if (passing.empty())
        return nullptr;
    for (const std::string& target : targets)
        if (passing.count(target))
            return &target;
    return nullptr;
}

// Working for the player and not broken: the state every event rule starts from.
bool WorksForPlayer(const cBuilding* building) {
    return building->owned && !building->IsBroken() && building->state == cBuilding::kWorking;
}

} // namespace

cLevelEvent::cLevelEvent(const std::string& name, cGameLevel* level) : name(name), level(level) {}

bool cLevelEvent::Advance(float t) {
    if (repeating) {
        accumulatedTime += t;
        if (!(time <= accumulatedTime))
            return false;
        accumulatedTime = 0.0f;
    } else if (!(t >= time)) {
        return false;
    }
    // Execute may reach a script that replaces this very event: the level keeps it alive until its walk
    // is over, and the target is copied, so nothing of the event is read once it runs.
    if (const std::string* target = FirstPassing()) {
        const std::string chosen = *target;
        Execute(chosen);
    }
    return true;
}

const std::string* cLevelEvent::FirstPassing() {
    for (const std::string& target : targets)
        if (Test(target))
            return &target;
    return nullptr;
}

// --- breakdown ---

bool cBreakdownEvent::Test(const std::string& target) {
    bool found = false;
    ForEachRepairable(level, [&](cBuilding* building) {
        if (!found && building->CanBreak() && TypeName(building) == target &&
            WorksForPlayer(building) && !building->progress)
            found = true;
    });
    return found;
}

const std::string* cBreakdownEvent::FirstPassing() {
    cNameSet passing;
    ForEachRepairable(level, [&](cBuilding* building) {
        if (building->CanBreak() && WorksForPlayer(building) && !building->progress)
            passing.insert(TypeName(building));
    });
    return FirstNamed(targets, passing, false);
}

void cBreakdownEvent::Execute(const std::string& target) {
    std::vector<cBuilding*> candidates;
    int productive = 0;
    ForEachRepairable(level, [&](cBuilding* building) {
        if (!WorksForPlayer(building))
            return;
        // A building busy with a job is earning in the player's eyes, but a breakdown waits for it.
        if (building->progress) {
            ++productive;
            return;
        }
        if (building->IsHotel() || building->GetIncome() > 0)
            ++productive;
        if (building->CanBreak() && TypeName(building) == target)
            candidates.push_back(building);
    });
    // A lone earner is never broken: the player would have nothing left to pay the repair with.
    if (candidates.empty() || productive < 2)
        return;
    cBuilding* chosen = candidates[static_cast<size_t>(RandomIndex(static_cast<int>(candidates.size())))];
    chosen->Break();
}

// --- drown_tourist ---

bool cDrownTouristEvent::Test(const std::string& /*target*/) {
    return true;
}

void cDrownTouristEvent::Execute(const std::string& /*target*/) {
    if (level)
        level->OnTouristDrown();
}

// --- run_out_of_stock ---

bool cRunOutOfStockEvent::Test(const std::string& target) {
    bool found = false;
    ForEachBuilding(level, [&](cBuilding* building) {
        if (!found && building->IsHotel() && TypeName(building) == target && building->owned &&
            !building->IsBroken())
            found = true;
    });
    return found;
}

const std::string* cRunOutOfStockEvent::FirstPassing() {
    cNameSet passing;
    ForEachBuilding(level, [&](cBuilding* building) {
        if (building->IsHotel() && building->owned && !building->IsBroken())
            passing.insert(TypeName(building));
    });
    return FirstNamed(targets, passing, false);
}

void cRunOutOfStockEvent::Execute(const std::string& target) {
    // The hotels are gathered as the check finds them; running out of stock has no effect on them yet.
    std::vector<cBuilding*> hotels;
    ForEachBuilding(level, [&](cBuilding* building) {
        if (building->IsHotel() && TypeName(building) == target && building->owned && !building->IsBroken())
            hotels.push_back(building);
    });
}

// --- building_sale ---

cBuilding* cBuildingSaleEvent::FindOffer(const std::string& target) const {
    if (!level)
        return nullptr;
    // Leading digits, as the level document writes cell indices; no digits read as cell 0.
    const long long value = std::strtoll(target.c_str(), nullptr, 10);
    const cCellGrid& grid = level->grid;
    // A grid without columns has no cells, whatever its list holds.
    if (grid.GetWidth() <= 0 || value < 0 || value > INT32_MAX || !grid.IsInside(static_cast<int32_t>(value)))
        return nullptr;
    cBuilding* building = dynamic_cast<cBuilding*>(grid.FindObjectAtCell(static_cast<int32_t>(value)));
    return building && building->IsAvailable() ? building : nullptr;
}

bool cBuildingSaleEvent::Test(const std::string& target) {
    return FindOffer(target) != nullptr;
}

void cBuildingSaleEvent::Execute(const std::string& target) {
    if (target.empty())
        return;
    if (cBuilding* building = FindOffer(target))
        building->PutForSale(duration);
}

// --- sale_by_type ---

namespace {

bool OfferableOfType(const cBuilding* building, const std::string& target) {
    return building->IsAvailable() && (!building->type || building->type->name == target);
}

} // namespace

bool cSaleByTypeEvent::Test(const std::string& target) {
    bool found = false;
    ForEachBuilding(level, [&](cBuilding* building) { found = found || OfferableOfType(building, target); });
    return found;
}

const std::string* cSaleByTypeEvent::FirstPassing() {
    cNameSet passing;
    bool untyped = false;
    ForEachBuilding(level, [&](cBuilding* building) {
        if (!building->IsAvailable())
            return;
        // One without a type is offered under any target.
        if (!building->type)
            untyped = true;
        else
            passing.insert(building->type->name);
    });
    return FirstNamed(targets, passing, untyped);
}

void cSaleByTypeEvent::Execute(const std::string& target) {
    std::vector<cBuilding*> offers;
    ForEachBuilding(level, [&](cBuilding* building) {
        if (OfferableOfType(building, target))
            offers.push_back(building);
    });
    if (offers.empty())
        return;
    // The sale lasts its own fixed time, whatever the event's duration says.
    offers[static_cast<size_t>(RandomIndex(static_cast<int>(offers.size())))]->PutForSale(kSaleTime);
}

// --- the registry ---

cEventRegistry& cEventRegistry::Instance() {
    // Made during static initialisation (g_registry above), so destroyed at exit after everything made
    // later, the levels and singletons among them.
    static cEventRegistry registry;
    return registry;
}

void cEventRegistry::Register(const std::string& typeName, tLevelEventCreator creator) {
    if (!creator || indexByName.count(typeName))
        return;
    indexByName[typeName] = static_cast<int>(creators.size());
    creators.push_back(creator);
}

int cEventRegistry::GetIndex(const std::string& typeName) const {
    auto found = indexByName.find(typeName);
    return found == indexByName.end() ? -1 : found->second;
}

cLevelEvent* cEventRegistry::Create(const std::string& typeName, const std::string& name,
                                    cGameLevel* level) const {
    const int index = GetIndex(typeName);
    if (index < 0 || index >= static_cast<int>(creators.size()) || !creators[static_cast<size_t>(index)])
        return nullptr;
    return creators[static_cast<size_t>(index)](name, level);
}

void RegisterLevelEventTypes() {
    cEventRegistry& registry = cEventRegistry::Instance();
    registry.Register("breakdown", &CreateEvent<cBreakdownEvent>);
    registry.Register("drown_tourist", &CreateEvent<cDrownTouristEvent>);
    registry.Register("run_out_of_stock", &CreateEvent<cRunOutOfStockEvent>);
    registry.Register("building_sale", &CreateEvent<cBuildingSaleEvent>);
    registry.Register("sale_by_type", &CreateEvent<cSaleByTypeEvent>);
}
