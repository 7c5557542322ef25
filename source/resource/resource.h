#pragma once
// Named, typed, reference-counted game content. A resource is created unloaded when its group is mounted,
// loads at its first reference and unloads at its last release. See resource_manager.h for how a new
// resource type is declared and registered.

#include <cstdint>
#include <string>

#include "source/shared_ptr.h"
#include "sources/win32/stream.h"

class cXmlNode;

// Where a resource's bytes live: a file of a folder group (path), a block of an archive (stream and the
// pack method of the block), or nowhere (a resource declared in a list, configured from its element).
class cResourceFile {
public:
    cResourceFile() = default;
    explicit cResourceFile(const std::string& path) : m_path(path) {}
    cResourceFile(const cSharedPtr<cStream>& stream, const std::string& method)
        : m_stream(stream), m_method(method) {}

    // The stored size: the stream's (for an archive block the packed size), else the file's, else 0.
    uint32_t GetSize();
    // The size the bytes take once read (ReadAll's output), told without reading them: the file's, a raw
    // block's, or what a packed block records. False when there is nothing to read or the pack method cannot
    // tell.
    bool GetUnpackedSize(uint32_t& size);
    // The stream, opening the file once for reading when there is none yet; null without a path or
    // when the file cannot be opened.
    cSharedPtr<cStream> OpenStream();
    // Appends the resource's bytes, unpacked, to the output and rewinds it. False when there is nothing
    // to read, the file cannot be opened or read whole, or the block cannot be unpacked.
    bool ReadAll(cStream& output);

    const std::string& GetPath() const { return m_path; }
    const std::string& GetMethod() const { return m_method; }
    // Where the bytes are, for a log line: the file's path, else what holds them.
    std::string Describe() const;
    const cSharedPtr<cStream>& GetStream() const { return m_stream; }

private:
    cSharedPtr<cStream> m_stream;
    std::string m_path;
    std::string m_method;
};

// Who asks for resources on this thread: the warnings of a resource that is missing or cannot be loaded
// name it. A scope names its user while it lives and gives way to the user around it after; a resource
// that loads names itself as the user of what its load asks for.
class cResourceUser {
public:
    explicit cResourceUser(std::string who);
    ~cResourceUser();
    cResourceUser(const cResourceUser&) = delete;
    cResourceUser& operator=(const cResourceUser&) = delete;

    // The innermost user of this thread, or "" outside every scope.
    static std::string Current();

private:
    std::string m_who;
    cResourceUser* m_outer;
};

class cResource {
public:
    cResource(const std::string& name, const cResourceFile& file);
    virtual ~cResource() = default;
    cResource(const cResource&) = delete;
    cResource& operator=(const cResource&) = delete;

    // Reads the content; a failed load leaves the resource without content.
    virtual bool Load() = 0;
    virtual bool Unload() = 0;
    // Enters the resource in the all-resources registry under its name (replacing an earlier holder of
    // the name). Types with a registry of their own also enter it there (cRegisteredResource does).
    virtual void Register();
    // Takes the resource out of the registries when it is the one registered under its name. Nothing
    // once the manager is shut down. Returns whether the registries are still in use.
    virtual bool Unregister();
    // Writes the form in which an archive stores the resource: by default its bytes unchanged. False
    // when the bytes cannot be read or the output does not take them all.
    virtual bool Save(cStream& output);
    // Configures a resource declared in a list from its element.
    virtual void ReadXml(cXmlNode* element);
    // Whether the archive writer may pack this resource.
    virtual bool IsCompressible() { return true; }
    virtual const char* GetTypeName() = 0;

    // Loads first when the count was 0 (a failed load counts all the same, with a warning that names the
    // file and the user). Callers outside the manager go through cResourceRef, FindResource and
    // ReleaseResource, which hold the manager lock.
    int32_t AddRef();
    // Unloads when the count drops from 1 to 0; a count below 1 is left alone and returned.
    int32_t Release();

    const char* GetName() const { return m_name.c_str(); }
    const std::string& GetNameString() const { return m_name; }
    cResourceFile& GetFile() { return m_file; }
    int32_t GetRefCount() const { return m_refCount; }
    // Whether the last load failed (false before any).
    bool LoadFailed() const { return m_loadFailed; }
    // Who asked for the resource when it last loaded (cResourceUser::Current then): a failure found after
    // the load (a picture or a sound decoded later) names it.
    const std::string& GetUser() const { return m_user; }
    // ", used by <user>" for a log line, or nothing without a user.
    std::string UsedBy() const;

private:
    int32_t m_refCount = 0;
    bool m_loadFailed = false;
    std::string m_user;
    std::string m_name;
    cResourceFile m_file;
};

// Releases one reference through the manager; -1 for null or once the manager is gone.
int ReleaseResource(cResource* resource);

// ", used by <user>" for a log line, or nothing for an empty user.
std::string UsedBy(const std::string& user);
