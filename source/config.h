#pragma once
// The settings: named text values with defaults set in code, loaded from the per-user settings file
// at start and written back at the end of the run. Components bind settings to their variables
// through the map (GetSettings().BindInt and the rest) and register the keys to be saved with Persist.

#include <string>
#include <vector>

#include "source/property.h"
#include "source/singleton.h"
#include "source/thread.h"

class cConfig : public Singletone<cConfig> {
public:
    // Folder level between the per-user data folder and the short name.
    static const char* const kMakerName;

    cConfig();
    ~cConfig() override;

    void SetValue(const std::string& key, const std::string& text);
    // The key's text (empty for a key never set); a bound key reads its variable.
    std::string GetValue(const std::string& key);
    // Adds the key to the saved keys, once, in registration order.
    void Persist(const std::string& key);

    // Builds the folder and file names, creates the folder, sets "log_directory" and
    // "engine_directory", then reads the file. False when the file was missing or damaged (the
    // defaults stay).
    bool Load();
    // Writes the saved keys through a temporary file that replaces the old one only when it was
    // written whole. False on failure (the old file stays).
    bool Save();

    PropertySet& GetSettings() { return m_settings; }
    const std::vector<std::string>& GetPersisted() const { return m_persisted; }
    const std::string& GetFolder() const { return m_folder; }
    const std::string& GetFilePath() const { return m_filePath; }

private:
    PropertySet m_settings;
    std::vector<std::string> m_persisted;
    std::string m_folder;
    std::string m_filePath;
    cCriticalSection m_lock;
};
