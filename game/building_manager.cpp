/*
 * Fills the building catalogue from the XML configuration and makes map objects for building type
 * names. Loading hands each known child of the root element to a reader that writes one table, and
 * the small lookups at the end read those tables. Attributes with a field of their own are parsed
 * while loading; the rest stay text until GetInt or GetFloat converts them. Loading also forgets
 * which types are offered, so MakeTypeAvailable has to run after it. CreateBuilding goes by the
 * registered creators and the shared scenes and does not check the tables first.
 */
#include "game/building_manager.h"

#include <cctype>
#include <climits>

#include "game/game_object_types.h"
#include "game/game_state.h"
#include "game/ground_plot.h"
#include "game/help_building.h"
#include "game/hotel.h"
#include "game/map_object.h"
#include "game/rating_building.h"
#include "source/log.h"
#include "source/scene/game_object.h"
#include "source/scene/game_object_manager.h"
#include "source/scene/object_desc.h"
#include "source/scene/object_factory.h"
#include "source/string_utils.h"
#include "source/xml.h"

namespace {

// One integer as the C library's "%i" reads it (sign, then hexadecimal after "0x", octal after "0", else
// decimal), held to the int range. False when no digit is there; at moves behind what was read.
bool ScanInt(const char*& at, int32_t& out) {
    const char* p = at;
    // The cast matters: isspace is undefined for a negative char, which a byte above 127 can be.
    while (std::isspace(static_cast<unsigned char>(*p)))
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    int base = 10;
    // The prefix counts only with a hexadecimal digit behind it. "0x1F" gives 31, while "0x,"
    // falls to the octal branch, reads the 0 and stops at the x.
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && std::isxdigit(static_cast<unsigned char>(p[2]))) {
        base = 16;
        p += 2;
    } else if (p[0] == '0') {
        // The 0 is not skipped, so a lone "0" still counts as a digit read. "010" gives 8; "09"
        // gives 0 and stops at the 9.
        base = 8;
    }
    long long value = 0;
    const char* digits = p;
    for (;; ++p) {
        int digit = -1;
        if (*p >= '0' && *p <= '9')
            digit = *p - '0';
        else if (*p >= 'a' && *p <= 'f')
            digit = *p - 'a' + 10;
        else if (*p >= 'A' && *p <= 'F')
            digit = *p - 'A' + 10;
        if (digit < 0 || digit >= base)
            break;
        value = value * base + digit;
        // Capping at each digit keeps the next multiplication far inside long long, while the
        // remaining digits are still consumed. The cap is one above INT_MAX so that INT_MIN stays
        // reachable: "3000000000" is held at 2147483648 and ends as 2147483647, and with a minus
        // sign it ends as -2147483648.
        if (value > static_cast<long long>(INT_MAX) + 1)
            value = static_cast<long long>(INT_MAX) + 1;
    }
    // Nothing but white space or a sign was found: at and out are left untouched, even though p
    // has moved.
    if (p == digits)
        return false;
    if (negative)
        value = -value;
    out = static_cast<int32_t>(value > INT_MAX ? INT_MAX : (value < INT_MIN ? INT_MIN : value));
    at = p;
    return true;
}

// "size" as the scan "%i, %i" reads it: the width, then a comma and any white space, then the height.
// Fields the scan does not reach keep their value.
void ScanSize(const std::string& text, int32_t& width, int32_t& height) {
    const char* at = text.c_str();
    // The width is stored before the comma is tested, and no space may precede the comma. "3, 4"
    // gives 3 and 4; "3x4" and "3 ,4" set the width to 3 and leave the height alone.
    if (!ScanInt(at, width) || *at != ',')
        return;
    ++at;
    ScanInt(at, height);
}

// The plain number attributes of a "building" and the fields they set.
struct sNumberField {
    const char* name;
    // Each row sets exactly one of the two member pointers. ReadBuilding tests intField and
    // otherwise uses floatField untested, so a row with neither would write through a null member
    // pointer.
    int32_t cBuildingType::*intField;
    float cBuildingType::*floatField;
};

// An attribute listed here no longer reaches the attributes map, so GetInt and GetFloat would
// answer their fallback for it. Adding a row means moving its readers to the field.
const sNumberField kNumberFields[] = {
    {"income", &cBuildingType::income, nullptr},
    {"materials", &cBuildingType::materials, nullptr},
    {"worker", &cBuildingType::workers, nullptr},
    {"demolish_time", nullptr, &cBuildingType::demolishTime},
    {"demolish_worker", &cBuildingType::demolishWorkers, nullptr},
    {"building_time", nullptr, &cBuildingType::buildTime},
    {"raiting_0", &cBuildingType::rating, nullptr},
    {"periodicity_buy_time", nullptr, &cBuildingType::salePeriod},
};

const sNumberField* FindNumberField(const std::string& name) {
    for (const sNumberField& field : kNumberFields)
        if (name == field.name)
            return &field;
    return nullptr;
}

// A footprint side held to 1 .. the largest the catalogue allows.
int32_t FootprintSide(int32_t cells) {
    // 0 and negative sides become 1, and 5000 becomes 1024.
    return cells < 1 ? 1
                     : (cells > cBuildingManager::kMaxFootprint ? cBuildingManager::kMaxFootprint : cells);
}

// Matches "building_" plus exactly one decimal digit: "building_7" sets digit to 7, while
// "building_10" is refused by its length. The digit is written only on a match.
bool IsResearchBuildingAttribute(const std::string& name, int& digit) {
    if (name.size() != 10 || name.compare(0, 9, "building_") != 0 || name[9] < '0' || name[9] > '9')
        return false;
    digit = name[9] - '0';
    return true;
}

// The objects of the description's children, made by their types under the parent.
void CreateObjectsOf(const sObjectDesc& description, cGameObject* parent) {
    cObjectFactory* factory = &cGameObjectManager::Instance()->factory;
    for (const sObjectDesc& child : description.children) {
        cGameObject* object = factory->Create(child.typeIndex, child.name, parent);
        // A child whose type yields no object is skipped together with its whole subtree; its
        // siblings are still made.
        if (!object)
            continue;
        object->properties.SetEnabled(child.enable != 0);
        object->SetVisible(child.visible != 0);
        object->CreateChildren(&child);
    }
}

} // namespace

// The fallback covers only a missing attribute. One that is present but empty still goes through
// the conversion.
int32_t cBuildingType::GetInt(const std::string& attribute, int32_t fallback) const {
    auto found = attributes.find(attribute);
    return found == attributes.end() ? fallback : StringToInt(found->second);
}

float cBuildingType::GetFloat(const std::string& attribute, float fallback) const {
    auto found = attributes.find(attribute);
    return found == attributes.end() ? fallback : StringToFloat(found->second);
}

void cBuildingFactory::Register(const std::string& typeName, BuildingCreator creator) {
    if (!creator || m_byName.count(typeName))
        return;
    // The index is taken before the push, so it is the slot the creator is about to get. Swapping
    // the two lines would make each name point one past its creator.
    m_byName.emplace(typeName, m_creators.size());
    m_creators.push_back(creator);
}

cMapObject* cBuildingFactory::Create(const std::string& typeName, cGameObject* level) const {
    auto found = m_byName.find(typeName);
    return found == m_byName.end() ? nullptr : m_creators[found->second](typeName, level);
}

cBuildingManager::cBuildingManager() {
    // The scene references are set once here and shared by all buildings; LoadConfig does not
    // touch them.
    buildingsScene.SetByName("buildings");
    buildBars.SetByName("building_bars");
    demolishBars.SetByName("demolishing_bars");
    upgradeBars.SetByName("upgrading_bars");
    repairBars.SetByName("repairing_bars");
    sellBars.SetByName("sell_bars");
    noRoadScene.SetByName("no_road");
    LoadConfig();
    // The building kinds register their creators here as they join the game; a name without one makes a
    // plain building.
    RegisterEarningBuildings(factory);
    // Rating and support buildings.
    RegisterRatingBuildings(factory);
    // As the first creator registered for a name stays, the order of these calls decides which one
    // wins if two groups use the same name.
    RegisterHelpBuildings(factory);
    // Hotels and tourist arrival points.
    RegisterHotelsAndTourists(factory);
}

bool cBuildingManager::LoadConfig() {
    // Cleared before the resource is looked up, so no type stays offered even when the
    // configuration is missing.
    available.clear();
    cResourceRef<cXmlResource> config("building_config");
    if (!config) {
        ZT_LOG(1, "No building configuration \"building_config\": the building tables stay as they are");
        return false;
    }
    return LoadConfig(config->GetRoot());
}

bool cBuildingManager::LoadConfig(const cXmlNode& root) {
    available.clear();
    if (root.name != "building_config") {
        ZT_LOG(
            1,
            "The building configuration's root element is \"%s\", not \"building_config\": nothing is read",
            root.name.c_str());
        return false;
    }
    // Only the first "cell_type_values" and the first "researches" element count, whereas every
    // "building" element is read. The elements may come in any order, since each reader writes its
    // own table.
    bool cellValuesRead = false, researchesRead = false;
    for (const cXmlNode* child = root.GetFirstChild(); child; child = child->GetNext()) {
        if (child->name == "building") {
            ReadBuilding(*child);
        } else if (child->name == "cell_type_values" && !cellValuesRead) {
            cellValuesRead = true;
            ReadCellValues(*child);
        } else if (child->name == "researches" && !researchesRead) {
            researchesRead = true;
            ReadResearches(*child);
        }
    }
    return true;
}

void cBuildingManager::ReadBuilding(const cXmlNode& element) {
    // Starts from the defaults, so a type read again is replaced whole and keeps nothing of its
    // earlier attributes.
    cBuildingType record;
    bool sized = false;
    for (const cXmlNode* attribute = element.GetFirstAttribute(); attribute;
         attribute = attribute->GetNext()) {
        const std::string& key = attribute->name;
        const std::string& value = attribute->value;
        if (key == "name") {
            record.name = value;
        } else if (key == "size") {
            sized = true;
            ScanSize(value, record.width, record.height);
        } else if (key == "pad_type") {
            // Any value other than "land" or "water" means shore. Without the attribute the type
            // stays at kPadNone.
            record.padType = value == "land"
                                 ? cBuildingType::kPadLand
                                 : (value == "water" ? cBuildingType::kPadWater : cBuildingType::kPadShore);
        } else if (const sNumberField* field = FindNumberField(key)) {
            if (field->intField)
                record.*(field->intField) = StringToInt(value);
            else
                record.*(field->floatField) = StringToFloat(value);
        } else if (key.size() == 14 && key.compare(0, 13, "upgrade_cost_") == 0 && key[13] >= '0' &&
                   key[13] <= '3') {
            // The last character is the index: "upgrade_cost_2" fills upgradeCost[2].
            // "upgrade_cost_4" fails the range test and lands in the attributes map.
            record.upgradeCost[key[13] - '0'] = StringToInt(value);
        } else {
            record.attributes[key] = value;
        }
    }
    // A footprint without cells would fit anywhere, over anything: at least one cell each way, and no more
    // than any grid could hold.
    const int32_t width = FootprintSide(record.width), height = FootprintSide(record.height);
    // A missing size arrives as 0x0 and becomes 1x1; "3x4" was scanned as 3x0 and becomes 3x1.
    // Both are logged.
    if (width != record.width || height != record.height) {
        ZT_LOG(1, "Building type \"%s\": size %s%dx%d is not a footprint; it takes %dx%d cells",
               record.name.c_str(), sized ? "" : "(missing) ", record.width, record.height, width, height);
        record.width = width;
        record.height = height;
    }
    // The key is copied from record.name before the assignment moves the record's contents. For a
    // duplicate name the later element wins.
    types[record.name] = std::move(record);
}

void cBuildingManager::ReadCellValues(const cXmlNode& element) {
    for (const cXmlNode* child = element.GetFirstChild(); child; child = child->GetNext()) {
        if (child->name != "cell_type_value")
            continue;
        // The file gives percentages and the table holds factors: a value of 25 is stored as 0.25.
        cellValues[GetXmlAttribute(child, "cell_type", "")] =
            GetXmlAttributeFloat(child, "value", 0.0f) / 100.0f;
    }
}

void cBuildingManager::ReadResearches(const cXmlNode& element) {
    for (const cXmlNode* child = element.GetFirstChild(); child; child = child->GetNext()) {
        if (child->name != "research")
            continue;
        sResearchEntry& entry = researches[GetXmlAttribute(child, "building", "")];
        entry.time = GetXmlAttributeFloat(child, "time", 0.0f);
        entry.moneyTime = StringToInt(GetXmlAttribute(child, "money_time", "0"));
        entry.moneyFast = StringToInt(GetXmlAttribute(child, "money_fast", "0"));
        // The entry may already exist from an earlier element or load, and its old list must not
        // be added to.
        entry.buildings.clear();
        std::string names[10];
        for (const cXmlNode* attribute = child->GetFirstAttribute(); attribute;
             attribute = attribute->GetNext()) {
            int digit = 0;
            // Collecting by digit makes the order independent of how the attributes are written:
            // building_2="b" before building_0="a" still gives a, b, with no gap for the missing
            // 1.
            if (IsResearchBuildingAttribute(attribute->name, digit) && names[digit].empty())
                names[digit] = attribute->value;
        }
        for (const std::string& name : names)
            if (!name.empty())
                entry.buildings.push_back(name);
    }
}

cMapObject* cBuildingManager::CreateBuilding(cGameObject* level, const std::string& typeName) {
    if (!level) {
        ZT_LOG(1, "Building \"%s\" asked for without a level: none is made", typeName.c_str());
        return nullptr;
    }
    cMapObject* made = nullptr;
    // Every ground plot is one type, "ground", whatever its description.
    if (typeName.compare(0, 7, "ground_") == 0)
        made = new cGroundPlot("ground", level);
    if (!made)
        made = factory.Create(typeName, level);
    if (!made)
        made = new cBuilding(typeName, level);

    // The lookup uses the full type name, so different "ground_..." plots get their own
    // descriptions although their objects share the type "ground".
    const sObjectDesc* description =
        buildingsScene ? buildingsScene->FindObject("buildings/" + typeName) : nullptr;
    if (!buildingsScene)
        ZT_LOG(2, "object[buildings/%s] not found", typeName.c_str());
    // Without a description the object has no children, but its creation hook still fits its footprint.
    if (!description || !made->CreateChildren(description))
        made->OnCreate();

    // Searched only after the children are built, since "pb" may come from the description. A
    // building without it gets no sale effects.
    if (cGameObject* bar = made->node->FindChild("pb")) {
        cGameObject* effects = cGameObject::CreateHolder("sfx", bar);
        for (const char* sceneName : {"sale_sfx", "buy_house_sfx"}) {
            cResourceRef<cSceneResource> scene(sceneName);
            if (scene && scene->GetRoot())
                CreateObjectsOf(*scene->GetRoot(), effects);
        }
    }
    made->motions->PlayMotion("working");
    made->animations->PlayAnimation("working");
    return made;
}

void cBuildingManager::MakeTypeAvailable(const std::string& typeName) {
    // "house#2" gives "house"; without a '#', find returns npos and substr keeps the whole name.
    const std::string base = typeName.substr(0, typeName.find('#'));
    const cGameState* state = cGameState::GetCurrent();
    // A technology is withheld only by an explicit false entry. With no current game state, or no
    // entry for the name, it counts as granted.
    auto granted = [&](const std::string& technology) {
        if (!state)
            return true;
        auto found = state->technologies.find(technology);
        return found == state->technologies.end() || found->second;
    };
    // The highest granted level wins without checking those below. With "#3" and "#2" false and
    // "#1" true the ceiling is 1; with no entries it is 3; with all three false it is 0.
    int32_t ceiling = 0;
    if (granted(base + "#3"))
        ceiling = 3;
    else if (granted(base + "#2"))
        ceiling = 2;
    else if (granted(base + "#1"))
        ceiling = 1;
    ceilings[base] = ceiling;
    available[base] = true;
    available[typeName] = true;
}

// The pointer leads into the map itself. Adding other types leaves it valid, and reading the same
// name again changes the record behind it.
const cBuildingType* cBuildingManager::FindType(const std::string& name) const {
    auto found = types.find(name);
    return found == types.end() ? nullptr : &found->second;
}

const sResearchEntry* cBuildingManager::FindResearch(const std::string& name) const {
    auto found = researches.find(name);
    return found == researches.end() ? nullptr : &found->second;
}

bool cBuildingManager::IsAvailable(const std::string& name) const {
    auto found = available.find(name);
    return found != available.end() && found->second;
}

float cBuildingManager::GetCellValue(const std::string& cellType) const {
    auto found = cellValues.find(cellType);
    return found == cellValues.end() ? 0.0f : found->second;
}

// Expects the name without its "#n" part, as the table is keyed by base names. 0 means offered
// without upgrades, unlike -1 for a base that was not made available.
int32_t cBuildingManager::GetCeiling(const std::string& baseName) const {
    auto found = ceilings.find(baseName);
    return found == ceilings.end() ? -1 : found->second;
}
