/*
 * Turns a declaration or packed bytes into one tree of object descriptions and indexes it by path.
 * Load and ReadXml each build a separate tree and hand it to SetRoot, which replaces the tree and
 * its index together. A resource with neither stream nor path counts as declared, which is how
 * Load and Unload know to leave its tree alone.
 */
#include "source/scene/scene_resource.h"

#include "source/log.h"
#include "source/scene/motion_resource.h"
#include "source/scene/object_factory.h"
#include "source/xml.h"
#include "sources/win32/memory_stream.h"

namespace {

// Counts the record itself and its whole subtree: menu with a child panel that holds ok gives 3.
size_t CountRecords(const sObjectDesc& record) {
    size_t count = 1;
    for (const sObjectDesc& child : record.children)
        count += CountRecords(child);
    return count;
}

} // namespace

cSceneResource::~cSceneResource() = default;

bool cSceneResource::Load() {
    cResourceFile& file = GetFile();
    // Declared in a list: the tree came from the declaration and stays.
    if (!file.GetStream() && file.GetPath().empty())
        return m_root != nullptr;
    cMemoryStream bytes;
    if (!file.ReadAll(bytes)) {
        SetRoot(nullptr);
        ZT_LOG(2, "Scene %s: its bytes could not be read", GetName());
        return false;
    }
    // Read into a tree of its own, so a failure halfway leaves no partial scene behind.
    std::unique_ptr<sObjectDesc> root(new sObjectDesc());
    if (!ReadObjectDesc(bytes, *root)) {
        SetRoot(nullptr);
        ZT_LOG(2, "Scene %s is damaged and was not loaded", GetName());
        return false;
    }
    SetRoot(std::move(root));
    return true;
}

bool cSceneResource::Unload() {
    cResourceFile& file = GetFile();
    if (file.GetStream() || !file.GetPath().empty())
        SetRoot(nullptr);
    return true;
}

bool cSceneResource::Save(cStream& output) {
    if (!m_root)
        return cResource::Save(output);
    return WriteObjectDesc(output, *m_root);
}

// A null element still gives a valid scene made of the root record alone.
void cSceneResource::ReadXml(cXmlNode* element) {
    std::unique_ptr<sObjectDesc> root(new sObjectDesc());
    root->name = GetNameString();
    root->typeIndex = cObjectFactory::GetObjectTypeIndex("object");
    if (element)
        for (const cXmlNode* child = element->GetFirstChild(); child; child = child->GetNext())
            ParseObject(child, *root, 2);
    SetRoot(std::move(root));
}

// The result points into the current tree and is valid until the next SetRoot.
const sObjectDesc* cSceneResource::FindObject(const std::string& path) const {
    auto found = m_pathIndex.find(path);
    if (found != m_pathIndex.end())
        return found->second;
    cLog::Report(0, "source/resource/cSceneResource", 199, "object[%s] not found", path.c_str());
    return nullptr;
}

void cSceneResource::SetRoot(std::unique_ptr<sObjectDesc> root) {
    // The index points into the old tree, so it is emptied before that tree is destroyed.
    m_pathIndex.clear();
    m_root = std::move(root);
    if (!m_root)
        return;
    // An upper bound, since records that share a path take one entry between them.
    m_pathIndex.reserve(CountRecords(*m_root));
    std::string path;
    IndexObjects(*m_root, path);
}

void cSceneResource::IndexObjects(const sObjectDesc& record, std::string& path) {
    // path holds the parent's path on entry and again on return; one buffer serves the whole walk.
    const size_t parentLength = path.size();
    if (parentLength)
        path += '/';
    path += record.name;
    // Pre-order, and an existing key is never replaced: the first record in document order keeps it.
    m_pathIndex.emplace(path, &record);
    for (const sObjectDesc& child : record.children)
        IndexObjects(child, path);
    path.resize(parentLength);
}

void RegisterSceneResourceTypes() {
    RegisterResourceType<cSceneResource>("scene_resource");
    RegisterResourceType<cMotionResource>("motion_resource", {"motion"});
}
