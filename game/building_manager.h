#pragma once
// The building catalogue: the building types, cell-type bonus values and researches of "building_config",
// which types the running level offers and up to which upgrade level, the scenes every building shares
// (the "buildings" descriptions and the job bars), and the factory that makes the map object of a type name.

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "source/resource/xml_resource.h"
#include "source/scene/scene_resource.h"
#include "source/singleton.h"

class cGameObject;
class cMapObject;
class cXmlNode;

// One "building" element of the configuration.
struct cBuildingType {
    // Pad types: the ground a footprint needs.
    static constexpr int32_t kPadNone = 0; // no "pad_type": placed nowhere
    static constexpr int32_t kPadLand = 1;
    static constexpr int32_t kPadWater = 2;
    static constexpr int32_t kPadShore = 3; // land, with the footprint's last row in the water

    std::string name;
    int32_t padType = kPadNone;
    int32_t width = 0; // footprint in cells
    int32_t height = 0;
    int32_t income = 0;
    int32_t materials = 0;
    int32_t workers = 0;
    int32_t rating = 0;
    float buildTime = 5.0f; // seconds; also the selling time
    float demolishTime = 5.0f;
    float salePeriod = 0.0f; // above 0: a periodic sale event in every level
    int32_t demolishWorkers = 1;
    int32_t upgradeCost[4] = {0, 0, 0, 0}; // [0] the building's money value, [1..3] the upgrade prices
    // Every other attribute, as written.
    std::map<std::string, std::string> attributes;

    // An attribute of the map as a number, or the fallback when it is missing.
    int32_t GetInt(const std::string& attribute, int32_t fallback) const;
    float GetFloat(const std::string& attribute, float fallback) const;
};

struct sResearchEntry {
    float time = 0.0f; // seconds a bought research runs before it completes
    int32_t moneyTime = 0;
    int32_t moneyFast = 0;
    // The non-empty "building_0".."building_9", in digit order.
    std::vector<std::string> buildings;
};

// Makes the building object of a type name under the level.
using BuildingCreator = cMapObject* (*)(const std::string& typeName, cGameObject* level);

class cBuildingFactory {
public:
    // A name registered already keeps its first creator.
    void Register(const std::string& typeName, BuildingCreator creator);
    // The new object of the creator registered under the name, or null.
    cMapObject* Create(const std::string& typeName, cGameObject* level) const;
    bool Has(const std::string& typeName) const { return m_byName.count(typeName) != 0; }

private:
    std::vector<BuildingCreator> m_creators;
    std::unordered_map<std::string, size_t> m_byName;
};

class cBuildingManager : public Singletone<cBuildingManager> {
public:
    // Takes the shared scenes, reads "building_config" and registers the creators.
    cBuildingManager();

    // (Re)reads "building_config": the offered types are forgotten; the types, cell values and researches
    // in the file replace those of the same names, the others stay. Without the resource or its root
    // element, a log line and the tables stay as they are (false).
    bool LoadConfig();
    // The work of LoadConfig on a document's root element, which must be "building_config".
    bool LoadConfig(const cXmlNode& root);

    // A new map object of the type under the level, built from its "buildings" description with its job
    // effects and playing "working". A name without a creator gives a plain building; "ground_..." a
    // ground plot. Null without a level.
    cMapObject* CreateBuilding(cGameObject* level, const std::string& typeName);
    // The level offers the type ("base#n" offers the base too): its upgrade ceiling follows the player's
    // technologies "base#1".."base#3".
    void MakeTypeAvailable(const std::string& typeName);

    // Lookups; null or false for a name that is not there.
    const cBuildingType* FindType(const std::string& name) const;
    const sResearchEntry* FindResearch(const std::string& name) const;
    bool IsAvailable(const std::string& name) const;
    // The cell type's bonus factor, 0 when it has none.
    float GetCellValue(const std::string& cellType) const;
    // The highest upgrade level the level allows for the base type name, -1 when the table has none.
    int32_t GetCeiling(const std::string& baseName) const;

    cBuildingFactory factory;
    std::map<std::string, cBuildingType> types;
    std::map<std::string, bool> available;
    std::map<std::string, float> cellValues;
    std::map<std::string, sResearchEntry> researches;
    std::map<std::string, int32_t> ceilings;

    cResourceRef<cSceneResource> buildingsScene;
    cResourceRef<cSceneResource> buildBars;
    cResourceRef<cSceneResource> demolishBars;
    cResourceRef<cSceneResource> upgradeBars;
    cResourceRef<cSceneResource> repairBars;
    cResourceRef<cSceneResource> sellBars;
    cResourceRef<cSceneResource> noRoadScene;

    // Footprints are held to this many cells a side: a size beyond any grid is refused by placement anyway,
    // and cell arithmetic on it must not overflow.
    static constexpr int32_t kMaxFootprint = 1024;

private:
    void ReadBuilding(const cXmlNode& element);
    void ReadCellValues(const cXmlNode& element);
    void ReadResearches(const cXmlNode& element);
};
