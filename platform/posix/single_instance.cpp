#include "platform/single_instance.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <vector>

namespace platform {

namespace {

std::mutex g_mutex;
int g_lockFd = -1;
int g_listenFd = -1;
std::string g_socketPath;

bool IsPrivateFolder(const std::string& path) {
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0)
        return false;
    return S_ISDIR(info.st_mode) && info.st_uid == getuid() && (info.st_mode & 077) == 0;
}

bool FillAddress(const std::string& path, sockaddr_un& address) {
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

// The name of a data folder's socket in the shared runtime folder: the folder's path hashed (FNV-1a, the same
// in every build), so copies on different data folders never meet there.
std::string KeyedName(const std::string& folder, const std::string& name) {
    uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : folder) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return name + "-" + text;
}

} // namespace

std::string GetInstanceFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime && IsPrivateFolder(runtime))
        return runtime;
    // No runtime folder: a private one of our own, refused when someone else made it.
    std::string folder = "/tmp/zt-" + std::to_string(getuid());
    mkdir(folder.c_str(), 0700);
    if (!IsPrivateFolder(folder))
        return std::string();
    return folder;
}

eInstance AcquireSingleInstance(const std::string& folder, const std::string& name, std::string& note) {
    std::lock_guard<std::mutex> lock(g_mutex);
    note.clear();
    if (g_lockFd >= 0)
        return eInstance::First;
    // The lock is the data folder itself: a folder opened for reading takes flock on a read-only mount as
    // well, and every copy on that folder meets there, whatever its runtime folder.
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        note = "No single-instance lock could be taken for " + folder + " (" + std::strerror(errno) +
               "): another copy may run on the same data";
        return eInstance::Failed;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        close(fd);
        if (error == EWOULDBLOCK)
            return eInstance::AlreadyRunning;
        note = "The single-instance lock on " + folder + " cannot be taken (" + std::strerror(error) +
               "): another copy may run on the same data";
        return eInstance::Failed;
    }
    g_lockFd = fd;

    // Holding the lock makes any socket left by a crashed copy ours to replace.
    const std::string runtime = GetInstanceFolder();
    g_socketPath = runtime.empty() ? std::string() : runtime + "/" + KeyedName(folder, name) + ".sock";
    sockaddr_un address;
    if (!g_socketPath.empty() && FillAddress(g_socketPath, address)) {
        unlink(g_socketPath.c_str());
        int listenFd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (listenFd >= 0 && bind(listenFd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            listen(listenFd, 4) == 0) {
            g_listenFd = listenFd;
        } else if (listenFd >= 0) {
            close(listenFd);
        }
    }
    // The lock file names the socket: a second copy started with another runtime folder still finds it.
    if (g_listenFd >= 0) {
        const std::string lockPath = folder + "/" + name + ".lock";
        const std::string line = g_socketPath + "\n";
        const int file = open(lockPath.c_str(), O_CREAT | O_RDWR | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (file < 0 || ftruncate(file, 0) != 0 ||
            pwrite(file, line.data(), line.size(), 0) != static_cast<ssize_t>(line.size()))
            note = "The single-instance lock file " + lockPath + " cannot name its socket (" +
                   std::strerror(errno) + "): a copy started with another runtime folder cannot reach it";
        if (file >= 0)
            close(file);
    }
    return eInstance::First;
}

bool ActivateRunningInstance(const std::string& folder, const std::string& name) {
    std::vector<std::string> sockets;
    // The path the running copy wrote into its lock file, then the one this copy's runtime folder gives.
    const int fd = open((folder + "/" + name + ".lock").c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd >= 0) {
        char text[sizeof(sockaddr_un::sun_path) + 1] = {};
        const ssize_t got = pread(fd, text, sizeof text - 1, 0);
        close(fd);
        const std::string content(text, got > 0 ? static_cast<size_t>(got) : 0);
        const size_t end = content.find('\n');
        if (end != std::string::npos && end > 0 && content[0] == '/')
            sockets.push_back(content.substr(0, end));
    }
    const std::string runtime = GetInstanceFolder();
    if (!runtime.empty())
        sockets.push_back(runtime + "/" + KeyedName(folder, name) + ".sock");
    for (size_t i = 0; i < sockets.size(); ++i) {
        sockaddr_un address;
        if ((i > 0 && sockets[i] == sockets[0]) || !FillAddress(sockets[i], address))
            continue;
        int socketFd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (socketFd < 0)
            return false;
        bool answered = false;
        if (connect(socketFd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
            const char request = 'r';
            if (send(socketFd, &request, 1, MSG_NOSIGNAL) == 1) {
                pollfd wait{socketFd, POLLIN, 0};
                char reply = 0;
                answered = poll(&wait, 1, 3000) == 1 && recv(socketFd, &reply, 1, 0) == 1 && reply == 'k';
            }
        }
        close(socketFd);
        if (answered)
            return true;
    }
    return false;
}

void ReleaseSingleInstance() {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_listenFd >= 0) {
        close(g_listenFd);
        g_listenFd = -1;
        unlink(g_socketPath.c_str());
    }
    if (g_lockFd >= 0) {
        close(g_lockFd);
        g_lockFd = -1;
    }
}

bool TakeRaiseRequest() {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_listenFd < 0)
        return false;
    bool raised = false;
    for (;;) {
        int client = accept4(g_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            break;
        pollfd wait{client, POLLIN, 0};
        char request = 0;
        if (poll(&wait, 1, 200) == 1 && recv(client, &request, 1, 0) == 1 && request == 'r') {
            const char reply = 'k';
            send(client, &reply, 1, MSG_NOSIGNAL);
            raised = true;
        }
        close(client);
    }
    return raised;
}

} // namespace platform
