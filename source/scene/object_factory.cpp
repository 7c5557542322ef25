/*
 * Keeps creator functions in a list and maps type names to positions in it, so that an object can
 * be made from a name by way of its index. The static lookups go through the scene manager's
 * instance, which must exist by then.
 */
#include "source/scene/object_factory.h"

#include "source/scene/game_object_manager.h"

void cObjectFactory::Register(const std::string& typeName, tObjectCreator creator) {
    auto it = indexByName.find(typeName);
    if (it != indexByName.end() && it->second >= 0 && static_cast<size_t>(it->second) < creators.size())
        return;
    // The index is the list size before the push: with three creators present, the new type gets
    // 3.
    indexByName[typeName] = static_cast<int>(creators.size());
    creators.push_back(creator);
}

int cObjectFactory::GetIndex(const std::string& typeName) const {
    auto it = indexByName.find(typeName);
    return it == indexByName.end() ? -1 : it->second;
}

std::string cObjectFactory::GetTypeName(int index) const {
    // The map is keyed by name, so finding the name of an index takes a scan.
    for (const auto& entry : indexByName)
        if (entry.second == index)
            return entry.first;
    return std::string();
}

cGameObject* cObjectFactory::Create(int index, const std::string& name, cGameObject* parent) const {
    if (index < 0 || static_cast<size_t>(index) >= creators.size() || !creators[static_cast<size_t>(index)])
        return nullptr;
    return creators[static_cast<size_t>(index)](name, parent);
}

int cObjectFactory::GetObjectTypeIndex(const std::string& typeName) {
    return cGameObjectManager::Instance()->factory.GetIndex(typeName);
}

std::string cObjectFactory::GetObjectTypeName(int index) {
    return cGameObjectManager::Instance()->factory.GetTypeName(index);
}
