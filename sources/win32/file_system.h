#pragma once
// Small file-system helpers: path splitting, folder listings, folder creation, the current-folder
// stack and the special folders. Paths use "/".

#include <cstddef>
#include <string>
#include <vector>

// One path split into its parts.
struct sFileRecord {
    sFileRecord() = default;
    explicit sFileRecord(const std::string& path);

    std::string fullPath;      // the path unchanged
    std::string extension;     // after the file name's last ".", lower-cased; empty when none
    std::string folder;        // before the last separator; empty when none
    std::string baseName;      // file name without folder and extension
    std::string folderAndBase; // folder + separator + base name
};

// The per-user application-data folder (created when missing), without a trailing separator.
std::string GetAppDataFolder();
// The program's folder, without a trailing separator.
std::string GetExeFolder();
std::string GetCurrentFolder();
bool SetCurrentFolder(const std::string& path);
bool DeleteFile(const std::string& path);
// Replaces an existing file of the new name.
bool RenameFile(const std::string& oldPath, const std::string& newPath);

// Makes path current after remembering the current folder; Pop returns to it (nothing when the stack
// is empty). Returns whether the change succeeded.
bool PushCurrentFolder(const std::string& path);
void PopCurrentFolder();

// The longest file name the file systems take.
const size_t kMaxFileNameBytes = 255;

// A free name beside the file for keeping it aside: the path, ".", the tag, ".bak", with a number when
// that is taken. Empty when no free name is found.
std::string MakeBackupPath(const std::string& path, const std::string& tag);

// Creates every missing folder of the path, the outermost first.
bool CreateFolderPath(const std::string& path);

// Appends the entries that match the pattern (a path whose last part may hold * and ?, matched
// case-insensitively), except "." and "..", sorted by name: folders as bare names, files as records
// of their bare names.
void ListFolder(std::vector<std::string>& folders, std::vector<sFileRecord>& files,
                const std::string& pattern);

class cDirectoryListing {
public:
    explicit cDirectoryListing(const std::string& pattern);
    void Refresh();

    const std::string& GetPattern() const { return m_pattern; }
    const std::vector<std::string>& GetFolders() const { return m_folders; }
    const std::vector<sFileRecord>& GetFiles() const { return m_files; }

private:
    std::string m_pattern;
    std::vector<std::string> m_folders;
    std::vector<sFileRecord> m_files;
};

// The current local date and time as ctime writes it, ending with a line feed, in English whatever
// the user's locale: "Sun Dec 13 18:45:07 2026\n".
std::string GetDateTimeString();
