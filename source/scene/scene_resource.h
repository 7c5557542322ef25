#pragma once
// "scene_resource": a scene description, the tree of object descriptions that windows and screens are
// built from. Declared in XML inside a resource list (read once, kept for the life of the resource) or
// delivered by an archive in the packed form (read at the first reference, dropped at the last).
// Single descriptions are found by a "/" path that begins with the scene's name: menu, menu/panel,
// menu/panel/ok.

#include <memory>
#include <string>

#include "source/name_hash.h"
#include "source/resource/resource_manager.h"
#include "source/scene/object_desc.h"

class cSceneResource : public cRegisteredResource<cSceneResource> {
public:
    using cRegisteredResource::cRegisteredResource;
    ~cSceneResource() override;

    // A declared scene keeps its tree. Otherwise the packed form is read into a new tree; false (logged)
    // when the bytes cannot be read or are damaged, and the scene then has no tree.
    bool Load() override;
    // A declared scene keeps its tree; a scene with a file drops it.
    bool Unload() override;
    // The packed form of the tree; without a tree, the stored bytes unchanged.
    bool Save(cStream& output) override;
    // Reads the objects of the declaration element into a new tree rooted in a record named after the
    // resource.
    void ReadXml(cXmlNode* element) override;
    const char* GetTypeName() override { return "scene_resource"; }

    // The record stands for the scene itself; null while nothing is loaded or the scene could not be read,
    // which every caller treats as a missing scene.
    const sObjectDesc* GetRoot() const { return m_root.get(); }
    // The description under the path, or null with the plain log line "object[<path>] not found".
    const sObjectDesc* FindObject(const std::string& path) const;

private:
    void SetRoot(std::unique_ptr<sObjectDesc> root);
    void IndexObjects(const sObjectDesc& record, std::string& path);

    std::unique_ptr<sObjectDesc> m_root;
    // The first record in document order keeps a path that several records share.
    cNameMap<const sObjectDesc*> m_pathIndex;
};

// Registers "scene_resource" and "motion_resource" with the extension "motion" (the scene manager does
// this when it is made).
void RegisterSceneResourceTypes();
