#pragma once
// The settings: named text values with defaults set in code, loaded from the per-user settings file
// at start and written back at the end of the run. Components bind settings to their variables
// through the map (GetSettings().BindInt and the rest) and register the keys to be saved with Persist.

#include <cstdint>
#include <string>
#include <vector>

#include "source/name_hash.h"
#include "source/property.h"
#include "source/singleton.h"
#include "source/thread.h"

class cConfig : public Singletone<cConfig> {
public:
    // Folder level between the per-user data folder and the short name.
    static const char* const kMakerName;
    // A larger settings file is kept aside unread: Save writes none larger, whatever the escaping adds.
    static constexpr uint32_t kLargestFile = 1u << 20;

    cConfig();
    ~cConfig() override;

    void SetValue(const std::string& key, const std::string& text);
    // The key's text (empty for a key never set); a bound key reads its variable.
    std::string GetValue(const std::string& key);
    // Adds the key to the saved keys, once, in registration order.
    void Persist(const std::string& key);

    // Builds the folder and file names, creates the folder and sets "log_directory" and
    // "engine_directory"; returns the folder. Reads and writes no file in it.
    std::string SetUpFolder();
    // SetUpFolder, then reads the file. False when the file was missing or damaged (the
    // defaults stay); a damaged file is moved aside first, so the next save does not destroy it.
    bool Load();
    // Writes the saved keys through a temporary file that replaces the old one only when it was
    // written whole. False on failure (the old file stays), and when the written form would be larger
    // than kLargestFile: the next start would not read it.
    bool Save();
    // What Save writes: the persisted keys in registration order, then the keys read from the file
    // that nothing persisted in this run (a component that is not created in every run must not lose
    // its setting), in file order.
    std::vector<std::string> GetSavedKeys();
    // What went wrong reading the file, for the log once it is open; empty when nothing did.
    std::string GetLoadReport();

    PropertySet& GetSettings() { return m_settings; }
    const std::vector<std::string>& GetPersisted() const { return m_persisted; }
    const std::string& GetFolder() const { return m_folder; }
    const std::string& GetFilePath() const { return m_filePath; }

private:
    // Moves the file aside and reports why (", the defaults are used..." follows it).
    void KeepDamagedFile(const std::string& why);

    PropertySet m_settings;
    // Both in order, each with a set beside it: a file of many keys loads and saves in linear time.
    std::vector<std::string> m_persisted;
    cNameSet m_persistedSet;
    std::vector<std::string> m_fileKeys;
    cNameSet m_fileKeySet;
    // A damaged file that could not be moved aside is never written over.
    bool m_keepFile = false;
    std::string m_loadReport;
    std::string m_folder;
    std::string m_filePath;
    cCriticalSection m_lock;
};
