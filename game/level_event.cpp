#include "game/level_event.h"

namespace {

template <class T> cLevelEvent* CreateEvent() {
    return new T();
}

// Built before the entry runs, so that it outlives the singletons that may still reach it at exit.
cEventRegistry& g_registry = cEventRegistry::Instance();

} // namespace

bool cLevelEvent::Advance(float t) {
    if (repeating) {
        accumulator += t;
        if (!(period <= accumulator))
            return false;
        accumulator = 0.0f;
    } else if (!(t >= time)) {
        return false;
    }
    for (const std::string& target : targets) {
        if (Test(target)) {
            Execute(target);
            break;
        }
    }
    return true;
}

cEventRegistry& cEventRegistry::Instance() {
    // Never destroyed: exit-time destructors of other objects may still look events up.
    static cEventRegistry* registry = new cEventRegistry();
    return *registry;
}

void cEventRegistry::Register(const std::string& typeName, tLevelEventCreator creator) {
    if (indexByName.count(typeName))
        return;
    indexByName[typeName] = static_cast<int>(creators.size());
    creators.push_back(creator);
}

int cEventRegistry::GetIndex(const std::string& typeName) const {
    auto found = indexByName.find(typeName);
    return found == indexByName.end() ? -1 : found->second;
}

cLevelEvent* cEventRegistry::Create(const std::string& typeName) const {
    const int index = GetIndex(typeName);
    if (index < 0 || !creators[static_cast<size_t>(index)])
        return nullptr;
    return creators[static_cast<size_t>(index)]();
}

void RegisterLevelEventTypes() {
    cEventRegistry& registry = cEventRegistry::Instance();
    registry.Register("breakdown", &CreateEvent<cBreakdownEvent>);
    registry.Register("drown_tourist", &CreateEvent<cDrownTouristEvent>);
    registry.Register("run_out_of_stock", &CreateEvent<cRunOutOfStockEvent>);
    registry.Register("building_sale", &CreateEvent<cBuildingSaleEvent>);
    registry.Register("sale_by_type", &CreateEvent<cSaleByTypeEvent>);
}
