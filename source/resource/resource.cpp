/*
 * Gives resource types their common base: reaching the stored bytes, loading on the first
 * reference and unloading on the last release. AddRef calls the type's own Load, while a
 * per-thread chain of user scopes supplies the name printed when that load fails. Registration
 * goes to the manager's shared map, which Unregister no longer touches after shutdown.
 */
#include "source/resource/resource.h"

#include "source/Archiver/archiver.h"
#include "source/log.h"
#include "source/resource/resource_manager.h"
#include "sources/win32/file_stream.h"
#include "sources/win32/memory_stream.h"

uint32_t cResourceFile::GetSize() {
    if (m_stream)
        return m_stream->GetSize();
    if (m_path.empty())
        return 0;
    // Uses a temporary stream, so asking for the size neither sets m_stream nor keeps the file
    // open.
    cFileStream file(m_path, 3, 2, 2);
    return file.GetSize();
}

bool cResourceFile::GetUnpackedSize(uint32_t& size) {
    if (m_stream)
        return cArchiverManager::Instance()->GetUnpackedSize(*m_stream, m_method, size);
    // A file is read as it is stored (a missing one as nothing).
    size = GetSize();
    return !m_path.empty();
}

cSharedPtr<cStream> cResourceFile::OpenStream() {
    if (m_stream || m_path.empty())
        return m_stream;
    cFileStream* file = new cFileStream(m_path, 3, 2, 2);
    if (!file->IsOpen()) {
        delete file;
        return cSharedPtr<cStream>();
    }
    // From here on GetSize and ReadAll go through this stream instead of opening the path again.
    m_stream.Reset(file);
    return m_stream;
}

bool cResourceFile::ReadAll(cStream& output) {
    if (!m_stream) {
        if (m_path.empty())
            return false;
        cFileStream file(m_path, 3, 2, 2);
        if (!file.IsOpen())
            return false;
        uint32_t size = file.GetSize();
        // An empty file counts as read whole without a copy; otherwise the copied count must equal
        // the file's size.
        bool whole = size == 0 || output.CopyFrom(file, cStream::kWhole) == size;
        output.Seek(0, kStreamBegin);
        if (!whole)
            ZT_LOG(2, "Could not read all of %s", m_path.c_str());
        return whole;
    }
    bool ok = cArchiverManager::Instance()->Unpack(*m_stream, output, m_method);
    output.Seek(0, kStreamBegin);
    return ok;
}

std::string cResourceFile::Describe() const {
    if (!m_path.empty())
        return m_path;
    return m_stream ? std::string("a packed archive entry") : std::string("a declaration list");
}

namespace {
thread_local cResourceUser* t_innermostUser = nullptr;
} // namespace

// The scopes form a linked stack through m_outer, so they must end on the thread that made them,
// in reverse order of creation.
cResourceUser::cResourceUser(std::string who) : m_who(std::move(who)), m_outer(t_innermostUser) {
    t_innermostUser = this;
}

cResourceUser::~cResourceUser() {
    t_innermostUser = m_outer;
}

std::string cResourceUser::Current() {
    return t_innermostUser ? t_innermostUser->m_who : std::string();
}

std::string UsedBy(const std::string& user) {
    return user.empty() ? std::string() : ", used by " + user;
}

cResource::cResource(const std::string& name, const cResourceFile& file) : m_name(name), m_file(file) {}

void cResource::Register() {
    cResourceManager::GetAllResources()[m_name] = this;
}

bool cResource::Unregister() {
    if (cResourceManager::IsShutDown())
        return false;
    auto& all = cResourceManager::GetAllResources();
    if (all.empty())
        return false;
    auto found = all.find(m_name);
    // A later resource may have taken the name over in Register; erasing by name alone would then
    // remove that newer holder.
    if (found != all.end() && found->second == this)
        all.erase(found);
    return true;
}

bool cResource::Save(cStream& output) {
    cMemoryStream bytes;
    if (!m_file.ReadAll(bytes))
        return false;
    uint32_t size = bytes.GetSize();
    return size == 0 || output.CopyFrom(bytes, cStream::kWhole) == size;
}

void cResource::ReadXml(cXmlNode*) {}

std::string cResource::UsedBy() const {
    return ::UsedBy(m_user);
}

int32_t cResource::AddRef() {
    // The reference counts all the same; the resource is empty. One warning a load, with the file and the
    // user; what the resource's own load asks for names the resource as its user.
    if (m_refCount == 0) {
        // Taken before the scope below begins, since after that Current would return this resource
        // itself.
        m_user = cResourceUser::Current();
        {
            // The inner block ends this scope before the warning, so the asker is current again by
            // then.
            cResourceUser self(std::string(GetTypeName()) + " " + m_name);
            m_loadFailed = !Load();
        }
        if (m_loadFailed)
            ZT_LOG(1, "Could not load %s resource %s (%s)%s", GetTypeName(), m_name.c_str(),
                   m_file.Describe().c_str(), UsedBy().c_str());
    }
    return ++m_refCount;
}

int32_t cResource::Release() {
    if (m_refCount < 1)
        return m_refCount;
    if (--m_refCount == 0)
        Unload();
    return m_refCount;
}

int ReleaseResource(cResource* resource) {
    // The shutdown test comes before Instance, so a late release does not reach for the manager.
    if (!resource || cResourceManager::IsShutDown())
        return -1;
    return cResourceManager::Instance()->Release(resource);
}
