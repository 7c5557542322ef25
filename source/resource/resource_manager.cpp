/*
 * Turns type names and file extensions into resource objects, owns the mounted groups and changes
 * reference counts under one lock. An extension is looked up to get a type name, and the type name
 * to get a factory; the new resource goes back to the caller. Declaration lists take the same
 * route by type name, with an XML handler appending to a list that is set only while a parse runs.
 * Types and extensions therefore have to be registered before files or lists that use them are
 * read.
 */
#include "source/resource/resource_manager.h"

#include <atomic>

#include "source/Archiver/archiver.h"
#include "source/log.h"
#include "source/resource/data_resource.h"
#include "source/resource/resource_group.h"
#include "source/resource/xml_resource.h"
#include "source/xml.h"
#include "sources/win32/file_stream.h"
#include "sources/win32/file_system.h"

namespace {

std::atomic<bool> g_shutDown{false};

std::vector<void (*)()>& RegistryClearers() {
    // Never deleted, so the list is there for a registry created during static initialisation and
    // for a manager destroyed at program exit.
    static std::vector<void (*)()>* clearers = new std::vector<void (*)()>();
    return *clearers;
}

} // namespace

cResourceManager::cResourceManager() {
    g_shutDown.store(false);
    // Made now, not by the first archive read: that read holds the manager lock, and making a singleton
    // there would take the singletons' creation lock inside it, the reverse of a singleton whose
    // constructor loads a resource (the loading thread and the main thread could then wait on each other).
    cArchiverManager::Instance();
    m_declarationHandlers = new cXmlHandlerMap();
    RegisterXmlType();
    RegisterExtension("xml", "xml");
    m_declarationHandlers->Register(
        "resource", cXmlHandlerMap::Handler(MakeMemberDelegate(this, &cResourceManager::OnResourceNode)));
}

cResourceManager::~cResourceManager() {
    // Set first: the groups' resources then leave the registries alone, and handles released from here
    // on (by singletons destroyed after this one) do nothing.
    g_shutDown.store(true);
    for (auto& group : m_groups)
        delete group.second;
    m_groups.clear();
    // The clearers stay listed: GetRegistry adds one only when its registry is first created, so a
    // later manager needs them again.
    for (void (*clear)() : RegistryClearers())
        clear();
    delete m_declarationHandlers;
    m_declarationHandlers = nullptr;
    m_factories.clear();
    m_extensions.clear();
}

bool cResourceManager::IsShutDown() {
    return g_shutDown.load();
}

void cResourceManager::AddRegistryClearer(void (*clear)()) {
    RegistryClearers().push_back(clear);
}

std::string cResourceManager::FilesOf(const std::string& typeName, const std::string& name) {
    std::string files;
    cCriticalSectionLock lock(m_lock);
    // With "bmp" and "png" mapped to the type, the name "tex" gives "tex." + "bmp", then "/." +
    // "png". The map sorts the extensions, so registration order does not matter.
    for (const auto& extension : m_extensions)
        if (extension.second == typeName)
            files += (files.empty() ? name + "." : std::string("/.")) + extension.first;
    return files.empty() ? name : files;
}

void cResourceManager::ReportMissing(const std::string& typeName, const std::string& name,
                                     const std::string& user) {
    ZT_LOG(1, "Missing %s %s: no file %s in the content%s", typeName.c_str(), name.c_str(),
           FilesOf(typeName, name).c_str(), UsedBy(user).c_str());
}

bool cResourceManager::RegisterType(const std::string& typeName, ResourceFactory factory) {
    m_factories[typeName] = factory;
    return true;
}

bool cResourceManager::RegisterExtension(const std::string& extension, const std::string& typeName) {
    m_extensions[extension] = typeName;
    return true;
}

void cResourceManager::RegisterXmlType() {
    RegisterType("xml", &CreateResourceOf<cXmlResource>);
}

cResource* cResourceManager::CreateResource(const std::string& typeName, const std::string& name,
                                            const cResourceFile& file) {
    auto found = m_factories.find(typeName);
    if (found != m_factories.end() && found->second)
        return found->second(name, file);
    // An unknown type still yields an object, so OnResourceNode can go on to ReadXml.
    return new cDataResource(name, file);
}

cResource* cResourceManager::CreateByExtension(const std::string& extension, const std::string& name,
                                               const cResourceFile& file) {
    auto found = m_extensions.find(extension);
    return CreateResource(found == m_extensions.end() ? std::string() : found->second, name, file);
}

void cResourceManager::ParseResourceList(const std::string& path, std::vector<cResource*>& list) {
    cFileStream file(path, 3, 2, 2);
    if (!file.IsOpen())
        return;
    cXmlDocument document;
    if (!document.Load(file))
        return;
    // The handler receives only the element, so the target list travels through this member. It is
    // reset afterwards because the vector belongs to the caller and may be gone by the next
    // dispatch.
    m_currentList = &list;
    m_declarationHandlers->DispatchSiblings(document.GetRoot().GetFirstChild());
    m_currentList = nullptr;
}

void cResourceManager::OnResourceNode(cXmlNode* element) {
    if (!element || !m_currentList)
        return;
    std::string name = GetXmlAttribute(element, "name", "");
    std::string type = GetXmlAttribute(element, "type", "");
    cResource* resource = CreateResource(type, name, cResourceFile());
    resource->ReadXml(element);
    m_currentList->push_back(resource);
}

void cResourceManager::GetGroup(const std::string& name) {
    if (m_groups.count(name))
        return;
    m_groups[name] = new cResourceGroup(name);
}

cResourceGroup* cResourceManager::FindGroup(const std::string& name) {
    // A lookup with [] would insert a null group, and GetGroup would then take the name as
    // mounted.
    auto found = m_groups.find(name);
    return found == m_groups.end() ? nullptr : found->second;
}

bool cResourceManager::PackGroup(const std::string& groupName, cStream& output, int mode) {
    cResourceGroup* group = FindGroup(groupName);
    if (!group)
        return false;
    return group->SaveArchive(output, mode);
}

bool cResourceManager::PackGroupToFile(const std::string& groupName, const std::string& path, int mode) {
    if (!FindGroup(groupName)) {
        ZT_LOG(2, "Cannot pack %s: no resource group %s", path.c_str(), groupName.c_str());
        return false;
    }
    std::string temporary = path + ".tmp";
    bool written;
    {
        // The block ends the stream's life before the rename or delete below, which Windows can
        // refuse for an open file.
        cFileStream file(temporary, 0, 2 | 4, 0);
        // The steps stop at the first failure, and a failed Sync also prevents the rename.
        written = file.IsOpen() && PackGroup(groupName, file, mode) && file.Sync();
    }
    if (written && RenameFile(temporary, path))
        return true;
    DeleteFile(temporary);
    ZT_LOG(2, "Could not write the archive %s of resource group %s", path.c_str(), groupName.c_str());
    return false;
}

int cResourceManager::Release(cResource* resource) {
    if (!resource)
        return -1;
    cCriticalSectionLock lock(m_lock);
    // Once the registries are cleared the pointer may refer to a deleted resource, so this test
    // has to come before any use of it.
    if (GetAllResources().empty())
        return -1;
    return resource->Release();
}

int cResourceManager::AddRef(cResource* resource) {
    if (!resource)
        return -1;
    cCriticalSectionLock lock(m_lock);
    return resource->AddRef();
}
