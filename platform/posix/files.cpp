/*
 * Wraps POSIX file and folder calls so that failure comes back as a return value, with the error
 * number kept per thread for LastError and put into words by ErrorText. A File works only between
 * Open and Close; Open also saves the injected fault for its path, and Write and SetSize go by
 * that saved value. Creating, deleting and renaming by path look the fault up at each call
 * instead. The fault and the sync hook are shared by the whole process, each behind its own mutex.
 */
#include "platform/files.h"
#include "platform/process.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>

namespace platform {

namespace {

// Success leaves the old value in place, so it tells something only after a failed call on the
// same thread.
thread_local int t_lastError = 0;

bool Fail() {
    t_lastError = errno;
    return false;
}

bool Fail(int error) {
    t_lastError = error;
    return false;
}

// The injected write fault of the tests; empty folder when there is none.
struct sWriteFault {
    std::mutex lock;
    std::string folder;
    int error = 0;
};

sWriteFault& WriteFault() {
    static sWriteFault fault;
    return fault;
}

struct sSyncHook {
    std::mutex lock;
    std::function<void()> hook;
};

sSyncHook& SyncHook() {
    static sSyncHook hook;
    return hook;
}

// The fault's error for a change of the path, 0 when the path is not below the faulty folder.
int FaultFor(const std::string& path) {
    sWriteFault& fault = WriteFault();
    std::lock_guard<std::mutex> hold(fault.lock);
    if (fault.folder.empty() || fault.error == 0)
        return 0;
    const std::string& folder = fault.folder;
    if (path.compare(0, folder.size(), folder) != 0)
        return 0;
    // A shared prefix is not enough: for the folder "/a/b", the path "/a/bc" has 'c' at index 4
    // and is spared, while "/a/b" and "/a/b/x" get the fault.
    if (path.size() != folder.size() && path[folder.size()] != '/' && folder.back() != '/')
        return 0;
    return fault.error;
}

// A fault that only a full disk gives: writes fail, the rest works.
int NonSpaceFaultFor(const std::string& path) {
    int error = FaultFor(path);
    return error == ENOSPC ? 0 : error;
}

// GNU and XSI strerror_r differ in what they return; the library's own is taken.
[[maybe_unused]] const char* ErrorMessage(const char* result, const char*) {
    return result;
}
// The return type of strerror_r picks the overload; a nonzero number here means no text, passed on
// as null.
[[maybe_unused]] const char* ErrorMessage(int result, const char* buffer) {
    return result == 0 ? buffer : nullptr;
}

char LowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Iterative wildcard match with one back-track point: linear in practice, never recursive.
bool MatchWildcards(const char* p, size_t pn, const char* s, size_t sn) {
    // SIZE_MAX means no star seen yet. With "a*bc" on "abbc" the star first takes nothing, 'c'
    // then fails on the second 'b', so the star takes one byte and "bc" matches from index 2.
    size_t pi = 0, si = 0, starP = SIZE_MAX, starS = 0;
    while (si < sn) {
        if (pi < pn && (p[pi] == '?' || LowerAscii(p[pi]) == LowerAscii(s[si]))) {
            ++pi;
            ++si;
        } else if (pi < pn && p[pi] == '*') {
            starP = pi++;
            starS = si;
        } else if (starP != SIZE_MAX) {
            pi = starP + 1;
            si = ++starS;
        } else {
            return false;
        }
    }
    // The name is used up, and stars left over match nothing: "ab*" finds "ab".
    while (pi < pn && p[pi] == '*')
        ++pi;
    return pi == pn;
}

// Letter case counts only as the last tie-break, so "AB" and "ab" still have a fixed order; a name
// that is a prefix of another comes first.
bool NameLess(const sDirEntry& a, const sDirEntry& b) {
    size_t n = std::min(a.name.size(), b.name.size());
    for (size_t i = 0; i < n; ++i) {
        char ca = LowerAscii(a.name[i]), cb = LowerAscii(b.name[i]);
        if (ca != cb)
            return static_cast<unsigned char>(ca) < static_cast<unsigned char>(cb);
    }
    if (a.name.size() != b.name.size())
        return a.name.size() < b.name.size();
    return a.name < b.name;
}

} // namespace

// The file held before is closed even when the new open fails. Access without either bit opens for
// reading, and an unlisted mode opens only what exists.
bool File::Open(const std::string& path, int mode, int access) {
    Close();
    int flags = O_CLOEXEC;
    bool read = (access & kAccessRead) != 0;
    bool write = (access & kAccessWrite) != 0;
    // Modes that can create or empty a file count as changes even with read-only access.
    const bool changes = write || mode == kCreateAlways || mode == kCreateNew || mode == kOpenAlways;
    m_writeFault = changes ? FaultFor(path) : 0;
    // A full disk does not stop the open; that fault waits in m_writeFault until data is written
    // or the file grows.
    if (m_writeFault && m_writeFault != ENOSPC)
        return Fail(m_writeFault);
    if (read && write)
        flags |= O_RDWR;
    else if (write)
        flags |= O_WRONLY;
    else
        flags |= O_RDONLY;
    switch (mode) {
    case kCreateAlways:
        flags |= O_CREAT | O_TRUNC;
        break;
    case kCreateNew:
        flags |= O_CREAT | O_EXCL;
        break;
    case kOpenAlways:
        flags |= O_CREAT;
        break;
    default:
        break;
    }
    // Truncation needs write access on POSIX; a create-always read-only open still gets an empty file.
    if ((flags & O_TRUNC) && !write)
        flags = (flags & ~(O_RDONLY | O_WRONLY | O_RDWR)) | O_RDWR;
    int fd;
    do {
        fd = ::open(path.c_str(), flags, 0644);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return Fail();
    // POSIX lets a folder be opened for reading, so it has to be turned away after the open.
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        t_lastError = EISDIR;
        return false;
    }
    m_fd = fd;
    return true;
}

void File::Close() {
    m_writeFault = 0;
    if (m_fd >= 0) {
        ::close(m_fd);
        // Forgetting the number makes a second Close harmless; the system may already have given
        // it to another file.
        m_fd = -1;
    }
}

int64_t File::Size() const {
    struct stat st;
    if (m_fd < 0 || ::fstat(m_fd, &st) != 0) {
        t_lastError = m_fd < 0 ? EBADF : errno;
        return -1;
    }
    return st.st_size;
}

int64_t File::Seek(int64_t offset, int origin) {
    // An unknown origin does not move the file.
    int whence = origin == kSeekBegin ? SEEK_SET : origin == kSeekEnd ? SEEK_END : SEEK_CUR;
    // With a zero offset from the current position, the call just returns where the file stands.
    if (origin != kSeekBegin && origin != kSeekCurrent && origin != kSeekEnd)
        offset = 0;
    if (m_fd < 0) {
        t_lastError = EBADF;
        return -1;
    }
    off_t result = ::lseek(m_fd, static_cast<off_t>(offset), whence);
    if (result < 0) {
        Fail();
        return -1;
    }
    return result;
}

// Loops because one read may give less than asked. True with got below n means the end of the
// file; after an error, got still counts the bytes that arrived.
bool File::Read(void* buffer, size_t n, size_t& got) {
    got = 0;
    if (m_fd < 0) {
        t_lastError = EBADF;
        return false;
    }
    char* out = static_cast<char*>(buffer);
    while (got < n) {
        ssize_t r = ::read(m_fd, out + got, std::min<size_t>(n - got, SSIZE_MAX));
        if (r < 0) {
            if (errno == EINTR)
                continue;
            return Fail();
        }
        if (r == 0)
            break;
        got += static_cast<size_t>(r);
    }
    return true;
}

// Leaves the file position alone, so it can be mixed with Read; the offset must therefore be
// advanced by hand for each part.
bool File::ReadAt(uint64_t position, void* buffer, size_t n, size_t& got) const {
    got = 0;
    if (m_fd < 0) {
        t_lastError = EBADF;
        return false;
    }
    char* out = static_cast<char*>(buffer);
    while (got < n) {
        ssize_t r = ::pread(m_fd, out + got, std::min<size_t>(n - got, SSIZE_MAX),
                            static_cast<off_t>(position + got));
        if (r < 0) {
            if (errno == EINTR)
                continue;
            return Fail();
        }
        if (r == 0)
            break;
        got += static_cast<size_t>(r);
    }
    return true;
}

bool File::Write(const void* buffer, size_t n, size_t& written) {
    written = 0;
    if (m_fd < 0) {
        t_lastError = EBADF;
        return false;
    }
    // Refused before the first byte, so written stays 0; an empty write still succeeds.
    if (m_writeFault && n > 0)
        return Fail(m_writeFault);
    const char* in = static_cast<const char*>(buffer);
    while (written < n) {
        ssize_t r = ::write(m_fd, in + written, std::min<size_t>(n - written, SSIZE_MAX));
        if (r < 0) {
            if (errno == EINTR)
                continue;
            return Fail();
        }
        // No progress without an error would loop forever, so it is reported as a full disk.
        if (r == 0) {
            t_lastError = ENOSPC;
            return false;
        }
        written += static_cast<size_t>(r);
    }
    return true;
}

bool File::SetSize(uint64_t n) {
    if (m_fd < 0) {
        t_lastError = EBADF;
        return false;
    }
    // The system's offset is signed; a larger value would turn negative in the cast.
    if (n > static_cast<uint64_t>(INT64_MAX)) {
        t_lastError = EINVAL;
        return false;
    }
    // Only growth needs space: with 100 bytes in the file, 100 passes and 101 fails. An unknown
    // size counts as 0.
    if (m_writeFault && n > static_cast<uint64_t>(std::max<int64_t>(Size(), 0)))
        return Fail(m_writeFault);
    // The position ends at the new size, so the next Write continues from there.
    if (::lseek(m_fd, static_cast<off_t>(n), SEEK_SET) < 0)
        return Fail();
    if (::ftruncate(m_fd, static_cast<off_t>(n)) != 0)
        return Fail();
    return true;
}

bool File::Sync() {
    if (m_fd < 0) {
        t_lastError = EBADF;
        return false;
    }
    // Copied under the lock but called outside it, so the hook may itself replace the hook without
    // a deadlock.
    std::function<void()> hook;
    {
        std::lock_guard<std::mutex> hold(SyncHook().lock);
        hook = SyncHook().hook;
    }
    if (hook)
        hook();
    if (::fsync(m_fd) != 0)
        return Fail();
    return true;
}

int LastError() {
    return t_lastError;
}

std::string ErrorText(int error) {
    char buffer[256] = {};
    const char* text = ErrorMessage(::strerror_r(error, buffer, sizeof buffer), buffer);
    if (!text || !*text)
        return "error " + std::to_string(error);
    return text;
}

// Files already open keep the fault they took in Open. An empty folder or a zero error turns the
// fault off.
void SetWriteFaultForTests(const std::string& folder, int error) {
    sWriteFault& fault = WriteFault();
    std::lock_guard<std::mutex> hold(fault.lock);
    fault.folder = folder;
    fault.error = error;
}

void SetSyncHookForTests(std::function<void()> hook) {
    std::lock_guard<std::mutex> hold(SyncHook().lock);
    SyncHook().hook = std::move(hook);
}

bool MatchPattern(const std::string& pattern, const std::string& name) {
    if (MatchWildcards(pattern.data(), pattern.size(), name.data(), name.size()))
        return true;
    // As on the original platform, "x.*" also finds "x".
    size_t n = pattern.size();
    // Dropping the last two characters turns "*.*" into "*", which finds "Makefile" although it
    // has no dot.
    if (n >= 2 && pattern[n - 2] == '.' && pattern[n - 1] == '*')
        return MatchWildcards(pattern.data(), n - 2, name.data(), name.size());
    return false;
}

// Adds to what out already holds and sorts only the new entries. No match is still a success, with
// nothing added.
bool ListFolder(const std::string& pattern, std::vector<sDirEntry>& out) {
    size_t slash = pattern.find_last_of('/');
    std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : pattern.substr(0, slash);
    std::string mask = slash == std::string::npos ? pattern : pattern.substr(slash + 1);
    if (mask.empty()) {
        t_lastError = ENOENT;
        return false;
    }
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return Fail();
    std::vector<sDirEntry> found;
    int dirFd = ::dirfd(dir);
    errno = 0;
    while (struct dirent* entry = ::readdir(dir)) {
        std::string name = entry->d_name;
        if (name == "." || name == ".." || !MatchPattern(mask, name))
            continue;
        sDirEntry item;
        item.name = name;
        if (entry->d_type == DT_DIR) {
            item.isFolder = true;
        } else if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK) {
            // Follows links, so a link to a folder counts as a folder and a dangling one does not.
            struct stat st;
            item.isFolder = ::fstatat(dirFd, entry->d_name, &st, 0) == 0 && S_ISDIR(st.st_mode);
        }
        found.push_back(std::move(item));
    }
    ::closedir(dir);
    std::sort(found.begin(), found.end(), NameLess);
    out.insert(out.end(), found.begin(), found.end());
    return true;
}

// Follows links: a dangling link is reported as not existing.
bool PathExists(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
        return Fail();
    return true;
}

bool GetModifiedTime(const std::string& path, int64_t& nanoseconds) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
        return Fail();
    // Widened before multiplying, to count in 64 bits: 2 s and 5 ns give 2000000005.
    nanoseconds = int64_t{st.st_mtim.tv_sec} * 1000000000 + st.st_mtim.tv_nsec;
    return true;
}

// False has two meanings: the path could not be examined, which sets the last error, or it is
// something else, which leaves it unchanged.
bool IsFolder(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
        return Fail();
    return S_ISDIR(st.st_mode);
}

bool IsLink(const std::string& path) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0)
        return Fail();
    return S_ISLNK(st.st_mode);
}

// Makes one level only; the parent must exist, and a folder already there is a failure.
bool CreateFolder(const std::string& path) {
    if (int fault = FaultFor(path))
        return Fail(fault);
    if (::mkdir(path.c_str(), 0755) != 0)
        return Fail();
    return true;
}

bool DeleteFile(const std::string& path) {
    if (int fault = NonSpaceFaultFor(path))
        return Fail(fault);
    if (::unlink(path.c_str()) != 0)
        return Fail();
    return true;
}

// A fault at either end stops the move. An existing target file is replaced in one step, and a
// move to another file system fails.
bool RenameFile(const std::string& from, const std::string& to) {
    int fault = NonSpaceFaultFor(from);
    if (!fault)
        fault = NonSpaceFaultFor(to);
    if (fault)
        return Fail(fault);
    if (std::rename(from.c_str(), to.c_str()) != 0)
        return Fail();
    return true;
}

std::string GetCurrentFolder() {
    std::string buffer(256, '\0');
    for (;;) {
        if (::getcwd(&buffer[0], buffer.size())) {
            buffer.resize(std::char_traits<char>::length(buffer.c_str()));
            return buffer;
        }
        // Only a short buffer is worth another try; it doubles from 256 bytes until the path fits
        // or the size has passed 1 MiB.
        if (errno != ERANGE || buffer.size() > (1u << 20)) {
            Fail();
            return std::string();
        }
        buffer.resize(buffer.size() * 2);
    }
}

bool SetCurrentFolder(const std::string& path) {
    if (::chdir(path.c_str()) != 0)
        return Fail();
    return true;
}

std::string GetExecutableFolder() {
    std::string path = GetExecutablePath();
    if (path.empty())
        return GetCurrentFolder();
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return path;
    // "/opt/app/run" gives "/opt/app", while "/run" gives "/" rather than an empty string.
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string GetUserDataFolder() {
    std::string folder;
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // Relative values are invalid by the XDG rules and are ignored.
    if (xdg && xdg[0] == '/') {
        folder = xdg;
    } else {
        // HOME comes first, then the user's entry in the password database, then /tmp, so there is
        // always a base.
        const char* home = std::getenv("HOME");
        std::string homeText = home && home[0] ? home : "";
        if (homeText.empty()) {
            if (struct passwd* pw = ::getpwuid(::getuid()))
                homeText = pw->pw_dir ? pw->pw_dir : "";
        }
        if (homeText.empty())
            homeText = "/tmp";
        folder = homeText + "/.local/share";
    }
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    // Create every missing level.
    for (size_t pos = 1; pos <= folder.size(); ++pos) {
        // For "/a/b" this makes "/a" at position 2 and "/a/b" at 4; starting at 1 skips the root.
        if (pos == folder.size() || folder[pos] == '/') {
            std::string part = folder.substr(0, pos);
            // A level already there is normal. Other failures are only recorded, and the path is
            // returned all the same.
            if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
                Fail();
        }
    }
    return folder;
}

} // namespace platform
