#include "platform/single_instance.h"

#include <cerrno>
#include <chrono>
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

#include <thread>
#include <vector>

namespace platform {

namespace {

std::mutex g_mutex;
int g_lockFd = -1;
int g_fileLockFd = -1;
int g_listenFd = -1;
std::string g_socketPath;
// Set once this copy is on its way out: every request is then told so.
bool g_leaving = false;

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

namespace {

// Opens the lock file for its lock without writing a byte of it: for writing where it can be (a lock on a
// file of a network mount is kept by the server, which takes an exclusive lock only on a file open for
// writing), else for reading; -1 where it cannot be opened at all (a read-only folder without one).
// `writeError` is why it cannot be written, 0 when it can.
int OpenLockFile(const std::string& path, int& writeError) {
    writeError = 0;
    int fd = open(path.c_str(), O_CREAT | O_RDWR | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        writeError = errno;
        fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    }
    return fd;
}

} // namespace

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
    // The lock file is locked as well, wherever it opens: an earlier build locked only it, and a lock on a
    // folder is seen only on the machine that took it, where the server of a network mount keeps a file's
    // lock for every machine. Found held, it is left as it was: its bytes name the other copy's socket.
    const std::string lockPath = folder + "/" + name + ".lock";
    int writeError = 0;
    int file = OpenLockFile(lockPath, writeError);
    if (file >= 0 && flock(file, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        if (error == EWOULDBLOCK) {
            close(file);
            close(fd);
            return eInstance::AlreadyRunning;
        }
        // Still open: it names the socket all the same.
        note = "The single-instance lock file " + lockPath + " cannot be locked (" + std::strerror(error) +
               "): a copy on another machine sharing the folder is not kept out";
    }
    g_lockFd = fd;
    g_fileLockFd = file;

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
        const std::string line = g_socketPath + "\n";
        int error = writeError != 0 ? writeError : file < 0 ? EBADF : 0;
        if (error == 0 && (ftruncate(file, 0) != 0 ||
                           pwrite(file, line.data(), line.size(), 0) != static_cast<ssize_t>(line.size())))
            error = errno;
        if (error != 0)
            note += (note.empty() ? "" : "; ") + std::string("The single-instance lock file ") + lockPath +
                    " cannot name its socket (" + std::strerror(error) +
                    "): a copy started with another runtime folder cannot reach it";
    }
    return eInstance::First;
}

eInstance WaitForSingleInstance(const std::string& folder, const std::string& name, std::string& note,
                                uint32_t waitMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    for (;;) {
        const eInstance got = AcquireSingleInstance(folder, name, note);
        if (got != eInstance::AlreadyRunning || std::chrono::steady_clock::now() >= deadline)
            return got;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

eRaise ActivateRunningInstance(const std::string& folder, const std::string& name) {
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
    eRaise result = eRaise::Unreached;
    for (size_t i = 0; i < sockets.size(); ++i) {
        sockaddr_un address;
        if ((i > 0 && sockets[i] == sockets[0]) || !FillAddress(sockets[i], address))
            continue;
        int socketFd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (socketFd < 0)
            return result;
        if (connect(socketFd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
            const char request = 'r';
            if (send(socketFd, &request, 1, MSG_NOSIGNAL) == 1) {
                pollfd wait{socketFd, POLLIN, 0};
                char reply = 0;
                if (poll(&wait, 1, 3000) != 1) {
                    result = eRaise::NoAnswer;
                } else if (recv(socketFd, &reply, 1, 0) == 1 && reply == 'k') {
                    close(socketFd);
                    return eRaise::Answered;
                } else {
                    // Told it is leaving, or its socket closed under the request: it is on its way out.
                    close(socketFd);
                    return eRaise::Leaving;
                }
            }
        }
        close(socketFd);
    }
    return result;
}

namespace {

// Answers every request waiting on the socket: 'k' (the window comes forward) or, from a copy on its way
// out, 'q'. True when one came.
bool AnswerRaiseRequests(bool leaving) {
    if (g_listenFd < 0)
        return false;
    bool came = false;
    for (;;) {
        int client = accept4(g_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            break;
        pollfd wait{client, POLLIN, 0};
        char request = 0;
        if (poll(&wait, 1, 200) == 1 && recv(client, &request, 1, 0) == 1 && request == 'r') {
            const char reply = leaving ? 'q' : 'k';
            send(client, &reply, 1, MSG_NOSIGNAL);
            came = true;
        }
        close(client);
    }
    return came;
}

// From the end of the loop until the folder is let go, the last saves hold up the thread that polled for
// requests: a thread of its own tells each one that this copy is leaving, so that a start then waits for the
// folder rather than take this copy for one that does not answer.
class cLeavingAnswers {
public:
    ~cLeavingAnswers() { Stop(); }

    void Start(int listenFd) {
        if (m_thread.joinable() || pipe2(m_wake, O_CLOEXEC) != 0)
            return;
        m_thread = std::thread([this, listenFd] {
            for (;;) {
                pollfd waits[2] = {{listenFd, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
                if (poll(waits, 2, -1) < 0 && errno != EINTR)
                    return;
                if (waits[1].revents != 0)
                    return;
                if (waits[0].revents != 0) {
                    std::lock_guard<std::mutex> lock(g_mutex);
                    AnswerRaiseRequests(true);
                }
            }
        });
    }

    void Stop() {
        if (!m_thread.joinable())
            return;
        (void)!write(m_wake[1], "x", 1);
        m_thread.join();
        close(m_wake[0]);
        close(m_wake[1]);
        m_wake[0] = m_wake[1] = -1;
    }

private:
    std::thread m_thread;
    int m_wake[2] = {-1, -1};
};

// Destroyed at exit before the lock it takes: a process that ends without letting the folder go stops it too.
cLeavingAnswers& LeavingAnswers() {
    static cLeavingAnswers answers;
    return answers;
}

} // namespace

bool TakeRaiseRequest(bool leaving) {
    std::lock_guard<std::mutex> lock(g_mutex);
    // A copy on its way out never comes forward again, whoever polls.
    return AnswerRaiseRequests(leaving || g_leaving) && !g_leaving;
}

void AnswerLeaving() {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_leaving)
        return;
    g_leaving = true;
    AnswerRaiseRequests(true);
    if (g_listenFd >= 0)
        LeavingAnswers().Start(g_listenFd);
}

void ReleaseSingleInstance() {
    // Outside the lock: the thread answering for a leaving copy takes it.
    LeavingAnswers().Stop();
    std::lock_guard<std::mutex> lock(g_mutex);
    // The socket goes before the locks: a start that asks now finds no one and waits for the folder.
    if (g_listenFd >= 0) {
        close(g_listenFd);
        g_listenFd = -1;
        unlink(g_socketPath.c_str());
    }
    if (g_fileLockFd >= 0) {
        close(g_fileLockFd);
        g_fileLockFd = -1;
    }
    if (g_lockFd >= 0) {
        close(g_lockFd);
        g_lockFd = -1;
    }
    g_leaving = false;
}

} // namespace platform
