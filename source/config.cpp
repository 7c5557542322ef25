#include "source/config.h"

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
    if (m_persistedSet.insert(key).second)
        m_persisted.push_back(key);
}

std::string cConfig::SetUpFolder() {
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
    return folder;
}

bool cConfig::Load() {
    SetUpFolder();
    cXmlDocument document;
    bool parsed = false;
    uint32_t size = 0;
    // No file yet is what a first start finds: nothing to read and nothing to report.
    if (!platform::PathExists(m_filePath))
        return false;
    {
        cFileStream file(m_filePath, platform::kOpenExisting, platform::kAccessRead, platform::kShareRead);
        if (!file.IsOpen())
            return false;
        size = file.GetSize();
        // Not read at all: its tree would cost many times its size before the first item is looked at.
        if (size <= kLargestFile)
            parsed = document.Load(file);
    }
    if (size > kLargestFile) {
        KeepDamagedFile("is " + std::to_string(size) + " bytes, more than any settings file the game writes");
        return false;
    }
    const cXmlNode& root = document.GetRoot();
    // A document without any element holds nothing to lose; one of another shape is kept like a damaged one.
    if (parsed && root.name.empty() && !root.GetFirstChild() && !root.GetFirstAttribute())
        return true;
    cXmlNode* inner = parsed ? root.FindChildByPath("config") : nullptr;
    if (!inner) {
        KeepDamagedFile("is damaged");
        return false;
    }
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
        cCriticalSectionLock lock(m_lock);
        if (m_fileKeySet.insert(id->value).second)
            m_fileKeys.push_back(id->value);
    }
    return true;
}

void cConfig::KeepDamagedFile(const std::string& why) {
    // The defaults are written over the file at exit: whatever it held is moved out of the way first.
    std::string backup = MakeBackupPath(m_filePath, "damaged");
    std::string report;
    bool moved = !backup.empty() && RenameFile(m_filePath, backup);
    if (moved)
        report = "Settings file " + m_filePath + " " + why +
                 "; the defaults are used and the file is kept as " + backup;
    else
        report = "Settings file " + m_filePath + " " + why +
                 " and cannot be moved aside; the defaults are used and the file is not written over";
    ZT_LOG(2, "%s", report.c_str());
    cCriticalSectionLock lock(m_lock);
    m_loadReport = report;
    m_keepFile = !moved;
}

std::vector<std::string> cConfig::GetSavedKeys() {
    cCriticalSectionLock lock(m_lock);
    std::vector<std::string> keys = m_persisted;
    for (const std::string& key : m_fileKeys)
        if (!m_persistedSet.count(key))
            keys.push_back(key);
    return keys;
}

std::string cConfig::GetLoadReport() {
    cCriticalSectionLock lock(m_lock);
    return m_loadReport;
}

bool cConfig::Save() {
    std::string folder, path;
    bool keepFile = false;
    {
        cCriticalSectionLock lock(m_lock);
        folder = m_folder;
        path = m_filePath;
        keepFile = m_keepFile;
    }
    if (path.empty())
        return false;
    if (keepFile) {
        ZT_LOG(2, "Settings are not saved: the damaged file %s could not be kept aside", path.c_str());
        return false;
    }
    std::vector<std::string> keys = GetSavedKeys();

    cXmlDocument document("config");
    cXmlNode* inner = document.GetRoot().AddChild("config");
    for (const std::string& key : keys) {
        cXmlNode* item = inner->AddChild("item");
        item->AddAttribute("id")->value = key;
        item->AddAttribute("value")->value = GetValue(key);
    }
    cMemoryStream bytes;
    // The file on disk stays as it was when the document cannot be written as XML.
    if (!document.Save(bytes)) {
        ZT_LOG(2, "Settings are not saved: the settings cannot be written as XML");
        return false;
    }
    // Escaping makes the written form up to six times the text (a '"' read from a file is written as
    // "&quot;"), and a value set during the run may be of any size: bytes the next start would keep aside
    // unread are not written over a file that reads.
    if (bytes.GetSize() > kLargestFile) {
        const std::string kept = platform::PathExists(path)
                                     ? "the settings file " + path + " is left as it was"
                                     : "no settings file is written";
        ZT_LOG(2,
               "Settings are not saved: written they would take %u bytes, more than the next start "
               "reads (%u); %s",
               bytes.GetSize(), kLargestFile, kept.c_str());
        return false;
    }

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
        const int error = platform::LastError();
        ZT_LOG(2, "Could not save the settings file %s: %s (error %d)", path.c_str(),
               platform::ErrorText(error).c_str(), error);
        DeleteFile(temporary);
        return false;
    }
    return true;
}
