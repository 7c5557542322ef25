#pragma once
// The resource manager: resource types and file extensions, the mounted groups, the per-type registries,
// the typed finds and handles, and the declaration lists.
//
// Adding a resource type "sound" whose files end in ".ogg" and ".wav":
//
//   class cSoundResource : public cRegisteredResource<cSoundResource> {
//   public:
//       using cRegisteredResource::cRegisteredResource;   // (name, cResourceFile)
//       bool Load() override;                              // GetFile().ReadAll(stream) gives the bytes
//       bool Unload() override;
//       const char* GetTypeName() override { return "sound"; }
//   };
//
//   // Once at start-up, before the groups are mounted:
//   RegisterResourceType<cSoundResource>("sound", {"ogg", "wav"});
//
// cRegisteredResource keeps the type's own registry, so cResourceManager::Find<cSoundResource>(name) and
// cResourceRef<cSoundResource> work at once. Declaration lists ("*.resource" files of <resource name=...
// type="sound"> elements) create the type by name and hand it its element through ReadXml. A type name
// without a factory (and an unregistered extension) gives a cDataResource.

#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "source/name_hash.h"
#include "source/resource/resource.h"
#include "source/singleton.h"
#include "source/thread.h"

class cResourceGroup;
class cXmlHandlerMap;

// Creates an unloaded, unregistered resource.
using ResourceFactory = cResource* (*)(const std::string& name, const cResourceFile& file);

template <class T> cResource* CreateResourceOf(const std::string& name, const cResourceFile& file) {
    return new T(name, file);
}

class cResourceManager : public Singletone<cResourceManager> {
public:
    template <class T> using Registry = cNameMap<T*>;

    // Registers the "xml" type for the extension "xml" and the "resource" declaration element.
    cResourceManager();
    // Deletes every group with its resources and empties every registry; finds and releases that come
    // later (from singletons destroyed after this one) do nothing.
    ~cResourceManager() override;

    // A second registration of a name replaces the first.
    bool RegisterType(const std::string& typeName, ResourceFactory factory);
    // Extensions are lower case, without the dot.
    bool RegisterExtension(const std::string& extension, const std::string& typeName);
    void RegisterXmlType();

    // Not registered and not referenced; a type without a factory gives a cDataResource.
    cResource* CreateResource(const std::string& typeName, const std::string& name,
                              const cResourceFile& file);
    cResource* CreateByExtension(const std::string& extension, const std::string& name,
                                 const cResourceFile& file);
    // Appends every resource that the declaration list at the path declares.
    void ParseResourceList(const std::string& path, std::vector<cResource*>& list);

    // Mounts the group once: the folder or archive of that name (a path, relative to the working folder).
    void GetGroup(const std::string& name);
    // The mounted group, or null.
    cResourceGroup* FindGroup(const std::string& name);
    // Writes the group as an archive into the stream (see cResourceGroup::SaveArchive for the modes).
    // False when no group has the name or a write failed.
    bool PackGroup(const std::string& groupName, cStream& output, int mode);
    // Writes the group as an archive file: into path + ".tmp" first, renamed over the path only once
    // complete, so a failed write never leaves a damaged archive under the real name. Logged on failure.
    bool PackGroupToFile(const std::string& groupName, const std::string& path, int mode);

    // The type's registry (created on first use, emptied when the manager goes).
    template <class T> static Registry<T>& GetRegistry() {
        static Registry<T>* registry = [] {
            Registry<T>* created = new Registry<T>();
            AddRegistryClearer([] { GetRegistry<T>().clear(); });
            return created;
        }();
        return *registry;
    }
    static Registry<cResource>& GetAllResources() { return GetRegistry<cResource>(); }

    // The named resource of T's registry with one reference taken (loading it when it was unreferenced),
    // or null. The load runs under the manager lock. Nothing is logged.
    template <class T> T* Find(const std::string& name) {
        if (name.empty())
            return nullptr;
        cCriticalSectionLock lock(m_lock);
        Registry<T>& registry = GetRegistry<T>();
        auto found = registry.find(name);
        if (found == registry.end())
            return nullptr;
        found->second->AddRef();
        return found->second;
    }
    // The typed find of a resource its user cannot do without: a name that no resource has is logged once
    // for the call, naming the files looked for and the user (cResourceUser::Current). T names its kind
    // for the line (T::kKind, a type name whose extensions are its files).
    template <class T> T* FindNeeded(const std::string& name) {
        T* found = Find<T>(name);
        if (!found && !name.empty())
            ReportMissing(T::kKind, name, cResourceUser::Current());
        return found;
    }
    // Whether T's registry has the name: nothing is referenced or loaded.
    template <class T> bool Has(const std::string& name) {
        cCriticalSectionLock lock(m_lock);
        return GetRegistry<T>().count(name) != 0;
    }
    // The warning for a resource of that type name that is missing: the files that would have been it and
    // the user.
    void ReportMissing(const std::string& typeName, const std::string& name, const std::string& user);
    // The files that would be the resource: the name with each extension of the type ("main.lua",
    // "tex.bmp/.png"), or the name alone for a type without one.
    std::string FilesOf(const std::string& typeName, const std::string& name);
    // The size the named resource of T's registry takes once read (cResourceFile::GetUnpackedSize), told
    // without loading it: a caller may refuse it first. False when there is no such resource or no size.
    template <class T> bool GetUnpackedSize(const std::string& name, uint32_t& size) {
        cCriticalSectionLock lock(m_lock);
        Registry<T>& registry = GetRegistry<T>();
        auto found = registry.find(name);
        return found != registry.end() && found->second->GetFile().GetUnpackedSize(size);
    }
    // How many resources of T's registry are referenced now (and so loaded): what a screen or a level left
    // loaded shows here once it is gone.
    template <class T> size_t CountReferenced() {
        cCriticalSectionLock lock(m_lock);
        size_t count = 0;
        for (const auto& entry : GetRegistry<T>())
            count += entry.second->GetRefCount() > 0;
        return count;
    }
    // Releases one reference under the manager lock; -1 for null or when nothing is registered.
    int Release(cResource* resource);
    // Takes one more reference of a resource already held (copying a handle).
    int AddRef(cResource* resource);

    // The manager lock: recursive, the innermost lock of the program.
    cCriticalSection& GetLock() { return m_lock; }
    // True from the manager's destruction until a new manager is made.
    static bool IsShutDown();

private:
    static void AddRegistryClearer(void (*clear)());
    void OnResourceNode(cXmlNode* element);

    cCriticalSection m_lock;
    std::map<std::string, cResourceGroup*> m_groups;
    std::map<std::string, ResourceFactory> m_factories;
    std::map<std::string, std::string> m_extensions;
    cXmlHandlerMap* m_declarationHandlers = nullptr;
    std::vector<cResource*>* m_currentList = nullptr;
};

// Base of a resource type with its own registry: keeps that registry in step with the all-resources one.
template <class T> class cRegisteredResource : public cResource {
public:
    using cResource::cResource;

    void Register() override {
        cResource::Register();
        cResourceManager::GetRegistry<T>()[GetNameString()] = static_cast<T*>(this);
    }
    bool Unregister() override {
        if (!cResource::Unregister())
            return false;
        auto& registry = cResourceManager::GetRegistry<T>();
        auto found = registry.find(GetNameString());
        if (found != registry.end() && found->second == static_cast<T*>(this))
            registry.erase(found);
        return true;
    }
};

// Makes typeName create T and maps each extension to it.
template <class T>
void RegisterResourceType(const std::string& typeName, std::initializer_list<const char*> extensions = {}) {
    cResourceManager* manager = cResourceManager::Instance();
    manager->RegisterType(typeName, &CreateResourceOf<T>);
    for (const char* extension : extensions)
        manager->RegisterExtension(extension, typeName);
}

// The typed find for callers that may run after the manager is gone (handles, singletons at exit):
// null then, and for an empty name without touching the manager.
template <class T> T* FindResource(const std::string& name) {
    if (name.empty() || cResourceManager::IsShutDown())
        return nullptr;
    return cResourceManager::Instance()->Find<T>(name);
}

// FindResource of a resource its user cannot do without (cResourceManager::FindNeeded).
template <class T> T* FindNeededResource(const std::string& name) {
    if (name.empty() || cResourceManager::IsShutDown())
        return nullptr;
    return cResourceManager::Instance()->FindNeeded<T>(name);
}

// A typed handle owning one reference of a resource (or nothing).
template <class T> class cResourceRef {
public:
    cResourceRef() = default;
    explicit cResourceRef(const std::string& name) { SetByName(name); }
    explicit cResourceRef(const char* name) { SetByName(name); }
    cResourceRef(const cResourceRef& other) : m_resource(other.m_resource) {
        if (m_resource && !cResourceManager::IsShutDown())
            cResourceManager::Instance()->AddRef(m_resource);
    }
    cResourceRef& operator=(const cResourceRef& other) {
        if (this != &other) {
            cResourceRef copy(other);
            std::swap(m_resource, copy.m_resource);
        }
        return *this;
    }
    ~cResourceRef() { Reset(); }

    // The find takes the new reference before the old one goes, so naming the held resource again never
    // unloads it in between.
    void SetByName(const std::string& name) {
        T* found = FindResource<T>(name);
        Reset();
        m_resource = found;
    }
    void SetByName(const char* name) { SetByName(std::string(name ? name : "")); }
    // SetByName of a resource the user cannot do without: a missing one is logged (FindNeeded).
    void SetNeeded(const std::string& name) {
        T* found = FindNeededResource<T>(name);
        Reset();
        m_resource = found;
    }
    void Reset() {
        if (m_resource)
            ReleaseResource(m_resource);
        m_resource = nullptr;
    }

    T* Get() const { return m_resource; }
    T* operator->() const { return m_resource; }
    T& operator*() const { return *m_resource; }
    explicit operator bool() const { return m_resource != nullptr; }

private:
    T* m_resource = nullptr;
};
