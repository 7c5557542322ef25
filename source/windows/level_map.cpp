#include "source/windows/level_map.h"

#include "game/game.h"
#include "game/quest_manager.h"
#include "source/scene/scene_resource.h"
#include "source/string_utils.h"
#include "source/xml.h"

cLevelMap::cLevelMap(const std::string& name, cGameObject* parent) : cGameWindow(name, parent, false) {
    cResourceRef<cSceneResource> scene("map");
    CreateChildren(scene ? scene->GetRoot() : nullptr);
    if (cGameObject* holder = node->FindChildByPath("zoom_parent/zoom_parent_scale"))
        holder->node->FindNumberedChildren(locations, "location", 1);
    for (cGameObject* location : locations) {
        location->SetEventHandler("on_click", MemberDelegate(this, &cLevelMap::OnLocationClick));
        LoadLevelsDesc(location->name);
    }
}

void cLevelMap::Show() {
    properties.SetEnabled(true);
    cGameWindow::Show();
}

void cLevelMap::OnLocationClick(cGameObject* location) {
    if (!location || !IsUp())
        return;
    selectedLocation = location->name;
    properties.SetEnabled(false);
    Hide();
}

bool cLevelMap::UpdateDisappear(float dt) {
    cGame* game = cGame::GetCurrent();
    cGameWindow* effect = game ? game->effectWindow : nullptr;
    if (effect && effect->GetState() == kAppearing)
        return false;
    if (!cGameWindow::UpdateDisappear(dt))
        return false;
    if (!selectedLocation.empty()) {
        cGameObject* location = nullptr;
        for (cGameObject* candidate : locations)
            if (candidate->name == selectedLocation)
                location = candidate;
        selectedLocation.clear();
        auto handler = events.find("on_level_run");
        if (location && handler != events.end() && !handler->second.IsNull()) {
            tObjectHandler run = handler->second;
            run->Invoke(location);
        }
    }
    if (effect && effect->IsUp())
        effect->Hide();
    return true;
}

void cLevelMap::LoadLevelsDesc(const std::string& location) {
    sLevelDesc& description = levelDescs[location];
    description.levelDocument.SetByName(location);
    description.medalMoney[0] = 0;
    description.medalResearch[0] = 0;
    {
        cResourceRef<cXmlResource> levels("levels_desc");
        const cXmlNode* entry =
            levels ? levels->GetRoot().FindChildByPath("locations_desc/" + location) : nullptr;
        const char* const results[4] = {"common", "bronze", "silver", "gold"};
        for (int i = 0; i < 4; ++i)
            description.medalResearch[i + 1] =
                entry ? StringToInt(GetXmlAttribute(entry, results[i], "0")) : 0;
    }
    if (!description.levelDocument)
        return;
    const cXmlNode& root = description.levelDocument->GetRoot();
    const cXmlNode* settings = root.FindChildByPath("settings");
    const char* const money[4] = {"none_money", "bronze_money", "silver_money", "gold_money"};
    for (int i = 0; i < 4; ++i)
        description.medalMoney[i + 1] = settings ? StringToInt(GetXmlAttribute(settings, money[i], "0")) : 0;
    const cXmlNode* availability = root.FindChildByPath("availability");
    auto read = [&](const char* attribute, int32_t fallback) {
        return availability ? StringToInt(GetXmlAttribute(availability, attribute, IntToString(fallback)))
                            : fallback;
    };
    description.island = read("island", -1);
    description.money = read("money", -1);
    description.tourist = read("tourist", 0);
    description.income = read("income", -1);
    description.level = read("level", -1);
    description.quest = read("quest", -1);
    description.buildingTypes.clear();
    if (const cXmlNode* types = root.FindChildByPath("available_building_types"))
        for (const cXmlNode* type = types->GetFirstChild(); type; type = type->GetNext())
            description.buildingTypes.push_back(GetXmlAttribute(type, "name", ""));
}

cLevelMap::~cLevelMap() = default;

void cLevelMap::Refresh() {}

bool cLevelMap::HandleInput() {
    return cGameWindow::HandleInput() || cQuestManager::IsStoryInputLocked();
}

void cLevelMap::ChangeState(int32_t newState) {
    cGameWindow::ChangeState(newState);
    cGame* game = cGame::GetCurrent();
    if (newState == kDisappearing && game && game->effectWindow)
        game->effectWindow->Show();
}
