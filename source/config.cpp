#include "source/config.h"

#include <algorithm>

#include "platform/files.h"
#include "source/log.h"
#include "source/xml.h"
#include "sources/win32/file_stream.h"
#include "sources/win32/file_system.h"
#include "sources/win32/memory_stream.h"

const char* const cConfig::kMakerName = "Kestrow";

namespace {

// Keys that decide which folders the log rotation and the profile wipe delete from: a settings file
// must not be able to point them elsewhere.
bool IsProtectedKey(const std::string& key) {
    return key == "short_name" || key == "log_directory" || key == "engine_directory";
}

} // namespace

cConfig::cConfig() {
    SetValue("music_volume", "1.0");
    SetValue("sound_volume", "1.0");
}

cConfig::~cConfig() = default;

void cConfig::SetValue(const std::string& key, const std::string& text) {
    cCriticalSectionLock lock(m_lock);
    m_settings[key].Set(text);
}

std::string cConfig::GetValue(const std::string& key) {
    cCriticalSectionLock lock(m_lock);
    sPropertyEntry& entry = m_settings[key];
    if (!entry.value.IsNull())
        entry.value->Get(entry.cached);
    return entry.cached;
}

void cConfig::Persist(const std::string& key) {
    cCriticalSectionLock lock(m_lock);
    if (std::find(m_persisted.begin(), m_persisted.end(), key) == m_persisted.end())
        m_persisted.push_back(key);
}

bool cConfig::Load() {
    std::string shortName = GetValue("short_name");
    std::string folder = GetAppDataFolder() + "/" + kMakerName + "/" + shortName;
    CreateFolderPath(folder);
    {
        cCriticalSectionLock lock(m_lock);
        m_folder = folder;
        m_filePath = folder + "/" + shortName + ".xml";
    }
    SetValue("log_directory", folder);
    SetValue("engine_directory", folder);

    cFileStream file(m_filePath, platform::kOpenExisting, platform::kAccessRead, platform::kShareRead);
    if (!file.IsOpen())
        return false;
    cXmlDocument document;
    if (!document.Load(file)) {
        ZT_LOG(2, "Settings file %s is damaged; the defaults stay", m_filePath.c_str());
        return false;
    }
    cXmlNode* inner = document.GetRoot().FindChildByPath("config");
    if (!inner)
        return true;
    for (cXmlNode* item = inner->GetFirstChild(); item; item = item->GetNext()) {
        cXmlNode* id = item->FindAttribute("id");
        cXmlNode* value = item->FindAttribute("value");
        if (!id || !value)
            continue;
        if (IsProtectedKey(id->value)) {
            ZT_LOG(1, "Settings file entry %s ignored", id->value.c_str());
            continue;
        }
        SetValue(id->value, value->value);
    }
    return true;
}

bool cConfig::Save() {
    std::string folder, path;
    std::vector<std::string> keys;
    {
        cCriticalSectionLock lock(m_lock);
        folder = m_folder;
        path = m_filePath;
        keys = m_persisted;
    }
    if (path.empty())
        return false;

    cXmlDocument document("config");
    cXmlNode* inner = document.GetRoot().AddChild("config");
    for (const std::string& key : keys) {
        cXmlNode* item = inner->AddChild("item");
        item->AddAttribute("id")->value = key;
        item->AddAttribute("value")->value = GetValue(key);
    }
    cMemoryStream bytes;
    document.Save(bytes);

    CreateFolderPath(folder);
    std::string temporary = path + ".tmp";
    bool written = false;
    {
        cFileStream file(temporary, platform::kCreateAlways, platform::kAccessRead | platform::kAccessWrite,
                         platform::kShareRead);
        if (file.IsOpen()) {
            uint32_t size = bytes.GetSize();
            written = file.Write(bytes.GetBuffer(), size) == size && file.Sync();
        }
    }
    if (!written || !RenameFile(temporary, path)) {
        ZT_LOG(2, "Could not save the settings file %s error: %x", path.c_str(),
               static_cast<unsigned>(platform::LastError()));
        DeleteFile(temporary);
        return false;
    }
    return true;
}
