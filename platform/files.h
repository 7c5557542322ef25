#pragma once
// Files and folders. Paths use "/". One POSIX implementation serves every backend.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform {

// Open dispositions; any other value opens an existing file.
enum eOpenMode : int {
    kCreateAlways = 0, // create or truncate
    kCreateNew = 1,    // fail when the file exists
    kOpenAlways = 2,   // open or create, never truncate
    kOpenExisting = 3,
};

// Access bits.
enum eAccess : int { kAccessExecute = 1, kAccessRead = 2, kAccessWrite = 4 };

// Share bits are accepted for the callers' sake; POSIX files are not locked against other openers.
enum eShare : int { kShareDelete = 1, kShareRead = 2, kShareWrite = 4 };

enum eSeekOrigin : int { kSeekBegin = 0, kSeekCurrent = 1, kSeekEnd = 2 };

// One open file. Reads and writes go straight to the operating system (no buffering).
class File {
public:
    File() = default;
    ~File() { Close(); }
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // False on failure; LastError() then tells why. Without read or write access the file is
    // opened for reading.
    bool Open(const std::string& path, int mode, int access);
    void Close();
    bool IsOpen() const { return m_fd >= 0; }

    // -1 on failure.
    int64_t Size() const;
    // The new position, or -1 (a position before the start is refused).
    int64_t Seek(int64_t offset, int origin);
    // Read until n bytes or the end; got tells how many arrived.
    bool Read(void* buffer, size_t n, size_t& got);
    // Reads at a position without moving the file position (safe for several readers of one file).
    bool ReadAt(uint64_t position, void* buffer, size_t n, size_t& got) const;
    bool Write(const void* buffer, size_t n, size_t& written);
    // Moves to n and ends the file there (truncating or extending with zeros).
    bool SetSize(uint64_t n);
    // Waits until the written bytes are on the disk.
    bool Sync();

private:
    int m_fd = -1;
    // The error an injected write fault gives this file's writes (0: none).
    int m_writeFault = 0;
};

// The error code (errno) of the calling thread's last failed file call.
int LastError();
// The system's own words for an error code ("No space left on device"), for logs and messages.
std::string ErrorText(int error);

// For tests: from here on, changes below the folder fail with the error code as the system would give
// it. ENOSPC (a full disk) fails every write, extension and new folder there, while opening, renaming
// and deleting still work; any other code (EROFS, EACCES) fails every open for writing, rename, delete
// and new folder. An empty folder or a code of 0 ends the fault.
void SetWriteFaultForTests(const std::string& folder, int error);
// For tests: the hook runs before each sync (a file's bytes waited onto the disk), on the thread that syncs,
// as a slow disk holds it up there. Null ends it.
void SetSyncHookForTests(std::function<void()> hook);

struct sDirEntry {
    std::string name; // bare name
    bool isFolder = false;
};

// Whether a bare name matches a pattern of * and ? (ASCII case-insensitive). A pattern ending in
// ".*" also matches names without that dot, so "*.*" matches every name.
bool MatchPattern(const std::string& pattern, const std::string& name);

// Appends the entries of the pattern's folder whose names match its last part, except "." and "..",
// sorted by name (case-insensitive, then bytewise): callers rely on a stable order. A pattern without
// a folder lists the current folder. False when the folder cannot be read.
bool ListFolder(const std::string& pattern, std::vector<sDirEntry>& out);

bool PathExists(const std::string& path);
// When the file's content was last changed, in nanoseconds since the epoch; false when it cannot be read.
bool GetModifiedTime(const std::string& path, int64_t& nanoseconds);
bool IsFolder(const std::string& path);
// Whether the path itself is a symbolic link (the link is not followed).
bool IsLink(const std::string& path);
bool CreateFolder(const std::string& path);
bool DeleteFile(const std::string& path);
// Replaces an existing file of the new name.
bool RenameFile(const std::string& from, const std::string& to);

// Empty on failure.
std::string GetCurrentFolder();
bool SetCurrentFolder(const std::string& path);
// The folder of the running program, without a trailing "/".
std::string GetExecutableFolder();
// The per-user application-data folder ($XDG_DATA_HOME, else ~/.local/share), created when missing,
// without a trailing "/".
std::string GetUserDataFolder();

} // namespace platform
