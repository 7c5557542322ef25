/*
 * Splits paths, finds free backup names, creates and lists folders, and formats the local time,
 * leaving the actual disk work to the platform layer. The folder stack is shared by the whole
 * process and guarded by one mutex; each push is meant to be undone by one pop, in reverse order.
 * Folder creation uses sFileRecord to find the parent and calls itself until it meets a folder
 * that exists. cDirectoryListing keeps the result of one ListFolder call until it is refreshed.
 */
#include "sources/win32/file_system.h"

#include <cstdio>
#include <ctime>
#include <mutex>

#include "platform/files.h"

namespace {

// Held across both the stack access and the folder change, so two threads cannot interleave them
// and save or restore the wrong folder.
std::mutex g_folderStackLock;

// Built on first use, so it is ready even for a call made during static initialization. Callers
// hold g_folderStackLock.
std::vector<std::string>& FolderStack() {
    static std::vector<std::string> stack;
    return stack;
}

bool IsSeparator(char c) {
    return c == '/' || c == '\\';
}

} // namespace

// For example "Data/Maps/Level.One.XML" gives folder "Data/Maps", base name "Level.One", extension
// "xml" and folderAndBase "Data/Maps/Level.One".
sFileRecord::sFileRecord(const std::string& path) : fullPath(path) {
    size_t sep = path.find_last_of("/\\");
    std::string name = sep == std::string::npos ? path : path.substr(sep + 1);
    folder = sep == std::string::npos ? std::string() : path.substr(0, sep);
    // Searched in the file name alone, so a dot in a folder name, as in "v1.2/readme", does not
    // start an extension.
    size_t dot = name.find_last_of('.');
    if (dot == std::string::npos) {
        baseName = name;
    } else {
        baseName = name.substr(0, dot);
        extension = name.substr(dot + 1);
        for (char& c : extension) {
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        }
    }
    // Keep the path's own separator style.
    char separator = sep == std::string::npos ? '/' : path[sep];
    folderAndBase = folder + separator + baseName;
}

std::string GetAppDataFolder() {
    return platform::GetUserDataFolder();
}

std::string GetExeFolder() {
    return platform::GetExecutableFolder();
}

std::string GetCurrentFolder() {
    return platform::GetCurrentFolder();
}

// With the path "save/game.dat" and the tag "old" it tries "save/game.dat.old.bak", then
// "save/game.dat.old-2.bak", up to number 9999. The name is only looked up, not created, so it
// should be used soon.
std::string MakeBackupPath(const std::string& path, const std::string& tag) {
    size_t slash = path.find_last_of('/');
    std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    std::string fileName = slash == std::string::npos ? path : path.substr(slash + 1);
    for (int number = 1; number < 10000; ++number) {
        std::string suffix =
            "." + tag + (number == 1 ? std::string() : "-" + std::to_string(number)) + ".bak";
        // Starts from the full name in each round, because a longer number leaves less room: the 8
        // bytes of ".old.bak" allow 247 bytes of name, ".old-2.bak" only 245.
        std::string base = fileName;
        // A name at the file system's limit is shortened so its backup still fits beside it.
        if (base.size() + suffix.size() > kMaxFileNameBytes)
            base.resize(suffix.size() < kMaxFileNameBytes ? kMaxFileNameBytes - suffix.size() : 0);
        std::string candidate = folder + base + suffix;
        if (!platform::PathExists(candidate))
            return candidate;
    }
    return std::string();
}

bool SetCurrentFolder(const std::string& path) {
    return platform::SetCurrentFolder(path);
}

bool DeleteFile(const std::string& path) {
    return platform::DeleteFile(path);
}

bool RenameFile(const std::string& oldPath, const std::string& newPath) {
    return platform::RenameFile(oldPath, newPath);
}

bool PushCurrentFolder(const std::string& path) {
    std::lock_guard<std::mutex> lock(g_folderStackLock);
    // Saved even when the change below fails, so a push needs its matching pop whatever it
    // returned.
    FolderStack().push_back(platform::GetCurrentFolder());
    return platform::SetCurrentFolder(path);
}

void PopCurrentFolder() {
    std::lock_guard<std::mutex> lock(g_folderStackLock);
    std::vector<std::string>& stack = FolderStack();
    if (stack.empty())
        return;
    platform::SetCurrentFolder(stack.back());
    stack.pop_back();
}

bool CreateFolderPath(const std::string& path) {
    std::string trimmed = path;
    // Stops at one character so that the root "/" is not trimmed to nothing.
    while (trimmed.size() > 1 && IsSeparator(trimmed.back()))
        trimmed.pop_back();
    if (trimmed.empty() || platform::IsFolder(trimmed))
        return true;
    sFileRecord record(trimmed);
    // The parent comes first: "a/b/c" recurses into "a/b", then "a". A path without a parent part,
    // such as "a", goes straight to the creation.
    if (!record.folder.empty() && !platform::IsFolder(record.folder)) {
        if (!CreateFolderPath(record.folder))
            return false;
    }
    // The second test accepts a folder that something else created since the check above.
    return platform::CreateFolder(trimmed) || platform::IsFolder(trimmed);
}

void ListFolder(std::vector<std::string>& folders, std::vector<sFileRecord>& files,
                const std::string& pattern) {
    std::vector<platform::sDirEntry> entries;
    platform::ListFolder(pattern, entries);
    for (const platform::sDirEntry& entry : entries) {
        if (entry.isFolder)
            folders.push_back(entry.name);
        else
            files.emplace_back(entry.name);
    }
}

cDirectoryListing::cDirectoryListing(const std::string& pattern) : m_pattern(pattern) {
    Refresh();
}

void cDirectoryListing::Refresh() {
    // ListFolder appends, so without clearing a refresh would double the entries.
    m_folders.clear();
    m_files.clear();
    ListFolder(m_folders, m_files, m_pattern);
}

std::string GetDateTimeString() {
    static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    static std::mutex lock; // localtime shares one result buffer
    std::time_t now = std::time(nullptr);
    // Zeroed so that a null result from localtime still formats, as "Sun Jan  0 00:00:00 1900".
    std::tm local{};
    {
        std::lock_guard<std::mutex> guard(lock);
        if (const std::tm* t = std::localtime(&now))
            local = *t;
    }
    char text[64];
    // The double modulo keeps the index inside the table even for a negative field: -1 becomes 6
    // for the days.
    std::snprintf(text, sizeof text, "%.3s %.3s%3d %.2d:%.2d:%.2d %d\n", kDays[(local.tm_wday % 7 + 7) % 7],
                  kMonths[(local.tm_mon % 12 + 12) % 12], local.tm_mday, local.tm_hour, local.tm_min,
                  local.tm_sec, local.tm_year + 1900);
    return text;
}
