#include "game/content_names.h"

#include "game/building_manager.h"
#include "source/resource/resource_manager.h"
#include "source/resource/xml_resource.h"
#include "source/scene/object_desc.h"
#include "source/scene/scene_resource.h"
#include "source/script/script_resource.h"
#include "source/windows/game_panel.h"
#include "source/xml.h"

namespace {

// Researches the lab sold in earlier builds: the guest house, the restaurant and the first sea routes. A
// player's file may still name them; they are dropped when the map comes up, without a word.
const char* const kEarlierResearches[] = {"hotel_button_2", "income_button_3", "route_2", "route_3"};

void AddChildNames(const cSceneResource* scene, std::set<std::string>& names,
                   bool (*keep)(const std::string&)) {
    if (!scene || !scene->GetRoot())
        return;
    for (const sObjectDesc& child : scene->GetRoot()->children)
        if (!keep || keep(child.name))
            names.insert(child.name);
}

} // namespace

sContentNames ReadContentNames() {
    sContentNames names;
    cResourceRef<cXmlResource> levels("levels_desc");
    if (const cXmlNode* locations = levels ? levels->GetRoot().FindChildByPath("locations_desc") : nullptr)
        for (const cXmlNode* location = locations->GetFirstChild(); location; location = location->GetNext())
            names.locations.insert(location->name);

    const cBuildingManager* catalogue = cBuildingManager::Instance();
    for (const auto& research : catalogue->researches)
        names.researches.insert(research.first);
    // Without a research table every entry would look unknown.
    if (!names.researches.empty())
        names.researches.insert(std::begin(kEarlierResearches), std::end(kEarlierResearches));

    cResourceManager* resources = cResourceManager::Instance();
    {
        cCriticalSectionLock lock(resources->GetLock());
        for (const auto& script : cResourceManager::GetRegistry<cScriptResource>())
            names.quests.insert(script.first);
    }
    AddChildNames(cResourceRef<cSceneResource>("characters").Get(), names.characters, nullptr);
    AddChildNames(cResourceRef<cSceneResource>("goals").Get(), names.tasks, &cGoals::IsTaskIcon);
    return names;
}
