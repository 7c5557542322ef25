#pragma once
// The building catalogue as far as the game frame reaches it: the research table, by research name. The
// building types, cell values and the factory of map objects, and reading "building_config", arrive with the
// game simulation.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "source/singleton.h"

struct sResearchEntry {
    float time = 0.0f; // seconds a bought research runs before it completes
    int32_t moneyTime = 0;
    int32_t moneyFast = 0;
    std::vector<std::string> buildings;
};

class cBuildingManager : public Singletone<cBuildingManager> {
public:
    // The entry of that research, or null.
    const sResearchEntry* FindResearch(const std::string& name) const {
        auto found = researches.find(name);
        return found == researches.end() ? nullptr : &found->second;
    }

    std::map<std::string, sResearchEntry> researches;
};
