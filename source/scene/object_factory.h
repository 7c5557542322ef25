#pragma once
// Turns type names into objects. The index of a type is its position in registration order; the first
// registration of a name wins, so a game type cannot replace a built-in one by accident.

#include <string>
#include <unordered_map>
#include <vector>

class cGameObject;

using tObjectCreator = cGameObject* (*)(const std::string& name, cGameObject* parent);

class cObjectFactory {
public:
    virtual ~cObjectFactory() = default;

    void Register(const std::string& typeName, tObjectCreator creator);
    // -1 when the name is not registered.
    int GetIndex(const std::string& typeName) const;
    // Empty when no type has that index.
    std::string GetTypeName(int index) const;
    // Null for an index without a creator, or when the creator refuses.
    cGameObject* Create(int index, const std::string& name, cGameObject* parent) const;
    size_t GetCount() const { return creators.size(); }

    // Through the scene manager's factory.
    static int GetObjectTypeIndex(const std::string& typeName);
    static std::string GetObjectTypeName(int index);

    std::vector<tObjectCreator> creators;
    std::unordered_map<std::string, int> indexByName;
};
