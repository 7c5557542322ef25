#include "platform/single_instance.h"

#include <cerrno>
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

eInstance AcquireSingleInstance(const std::string& name) {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_lockFd >= 0)
        return eInstance::First;
    std::string folder = GetInstanceFolder();
    if (folder.empty())
        return eInstance::Failed;
    std::string lockPath = folder + "/" + name + ".lock";
    int fd = open(lockPath.c_str(), O_CREAT | O_RDWR | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return eInstance::Failed;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        int error = errno;
        close(fd);
        return error == EWOULDBLOCK ? eInstance::AlreadyRunning : eInstance::Failed;
    }
    g_lockFd = fd;

    // Holding the lock makes any socket left by a crashed copy ours to replace.
    g_socketPath = folder + "/" + name + ".sock";
    sockaddr_un address;
    if (FillAddress(g_socketPath, address)) {
        unlink(g_socketPath.c_str());
        int listenFd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (listenFd >= 0 && bind(listenFd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            listen(listenFd, 4) == 0) {
            g_listenFd = listenFd;
        } else if (listenFd >= 0) {
            close(listenFd);
        }
    }
    return eInstance::First;
}

bool ActivateRunningInstance(const std::string& name) {
    std::string folder = GetInstanceFolder();
    sockaddr_un address;
    if (folder.empty() || !FillAddress(folder + "/" + name + ".sock", address))
        return false;
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    bool answered = false;
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        const char request = 'r';
        if (send(fd, &request, 1, MSG_NOSIGNAL) == 1) {
            pollfd wait{fd, POLLIN, 0};
            char reply = 0;
            answered = poll(&wait, 1, 3000) == 1 && recv(fd, &reply, 1, 0) == 1 && reply == 'k';
        }
    }
    close(fd);
    return answered;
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
