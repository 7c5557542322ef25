/*
 * Runs an Xvfb server, and on request a window manager, as child processes owned by one object.
 * Start must come first: it forks the server, reads the display number the server picked from a
 * pipe and stores the name that StartWindowManager needs. StartWindowManager forks the manager
 * with its output sent to a temporary file, then polls WindowManagerName until the manager has
 * announced itself or exited. The destructor ends both children through End and removes the file.
 */
#include "tests/support/own_display.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "tests/support/temp_folder.h"
#include "tests/support/wait.h"

namespace test {

namespace {

// Asks the process to end and reaps it; one that does not end within a few seconds is killed.
void End(pid_t& pid) {
    // The guard matters beyond skipping unused slots: kill with -1 would signal every process the
    // user may signal, and with 0 the caller's whole process group.
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    int status = 0;
    // With WNOHANG, waitpid gives 0 while the child still runs. The pid once it is reaped, or -1
    // on an error, ends the loop.
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() >= deadline) {
            kill(pid, SIGKILL);
            // SIGKILL cannot be caught or ignored, so this wait may block: it collects the child
            // and leaves no zombie.
            waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Marks the slot as empty, so a second End on it does nothing and cannot signal a process that
    // has since been given the same number.
    pid = -1;
}

// Xlib's default handler ends the program on a protocol error. A window can vanish between two
// requests, so the error is dropped and the failed call's result tells the caller.
int IgnoreErrors(Display*, XErrorEvent*) {
    return 0;
}

// The window named by a WINDOW property of `window`, 0 when there is none.
Window WindowProperty(Display* display, Window window, const char* name) {
    // True asks for an existing atom without creating one. None then means that nobody on this
    // server has used the name, so no window can carry the property.
    const Atom property = XInternAtom(display, name, True);
    if (property == None)
        return 0;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    Window found = 0;
    if (XGetWindowProperty(display, window, property, 0, 1, False, XA_WINDOW, &type, &format, &count, &after,
                           &data) == Success &&
        data) {
        // Xlib hands over format 32 items as C longs, 8 bytes each on 64-bit Linux, hence the read
        // through unsigned long. A property of another type or size counts as absent.
        if (type == XA_WINDOW && format == 32 && count == 1)
            found = static_cast<Window>(*reinterpret_cast<unsigned long*>(data));
        XFree(data);
    }
    return found;
}

} // namespace

cOwnDisplay::~cOwnDisplay() {
    // The manager is a client of the server, so it goes first and can end normally while its
    // display still exists. The log is unlinked after its writer is gone.
    End(m_windowManager);
    End(m_server);
    if (!m_windowManagerLog.empty())
        unlink(m_windowManagerLog.c_str());
}

std::string cOwnDisplay::Start(int width, int height, std::string& error) {
    int fds[2];
    if (pipe(fds) != 0) {
        error = "no pipe for the display's number";
        return std::string();
    }
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    m_server = fork();
    if (m_server == 0) {
        close(fds[0]);
        const int quiet = open("/dev/null", O_WRONLY);
        if (quiet >= 0)
            dup2(quiet, STDERR_FILENO);
        // The write end stays open across exec, and the server learns its descriptor number from
        // the argument of -displayfd.
        const std::string fd = std::to_string(fds[1]);
        // Without -noreset the server starts afresh whenever its last client leaves, and a test's short
        // connections (a screenshot, xdotool) are such clients: whatever was set on it before would be lost.
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
               "-noreset", static_cast<char*>(nullptr));
        // Reached when exec fails. _exit skips the exit handlers and the stdio buffers copied from
        // the test program, which must not run or be flushed twice.
        _exit(127);
    }
    // With the parent's copy of the write end closed, a server that dies makes read return 0, and
    // the loop below stops at once instead of waiting for the deadline.
    close(fds[1]);
    if (m_server < 0) {
        close(fds[0]);
        error = "cannot fork for Xvfb";
        return std::string();
    }
    // The server writes its number once it takes connections; a loaded machine may take a while.
    std::string number;
    pollfd entry{fds[0], POLLIN, 0};
    const auto deadline = std::chrono::steady_clock::now() + kSlowDeadline;
    // The number may arrive in pieces, so the text is gathered until its newline: "1" and then
    // "07\n" make 107. The poll timeout of 200 ms lets the deadline be checked while nothing
    // arrives.
    while (number.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        if (poll(&entry, 1, 200) <= 0)
            continue;
        char chunk[32];
        const ssize_t n = read(fds[0], chunk, sizeof chunk);
        if (n <= 0)
            break;
        number.append(chunk, static_cast<size_t>(n));
    }
    close(fds[0]);
    // Leaves the digits alone: "99\n" becomes "99" and the display's name ":99".
    while (!number.empty() && (number.back() == '\n' || number.back() == '\r'))
        number.pop_back();
    if (number.empty()) {
        error = "Xvfb did not start";
        End(m_server);
        return std::string();
    }
    m_name = ":" + number;
    return m_name;
}

bool cOwnDisplay::StartWindowManager(const std::string& executable, std::string& error) {
    if (m_name.empty()) {
        error = "no display to manage";
        return false;
    }
    const char* base = std::getenv("TMPDIR");
    std::string log = std::string(base && base[0] ? base : "/tmp") + "/zt_wm_XXXXXX";
    // mkstemp replaces the six X characters in place, so it needs the string's own writable
    // buffer; afterwards log holds the real path.
    const int output = mkstemp(&log[0]);
    if (output < 0) {
        error = "no file for the window manager's output";
        return false;
    }
    m_windowManagerLog = log;
    m_windowManager = fork();
    if (m_windowManager == 0) {
        dup2(output, STDOUT_FILENO);
        dup2(output, STDERR_FILENO);
        setenv("DISPLAY", m_name.c_str(), 1);
        execlp(executable.c_str(), executable.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(output);
    if (m_windowManager < 0) {
        error = "cannot fork for " + executable;
        return false;
    }
    const bool managing = WaitUntil(
        [&] {
            int status = 0;
            // A manager that exits early ends the wait too. It has been reaped here, so the slot
            // is cleared, and the check after the wait reads the -1 as failure although the
            // condition returned true.
            if (waitpid(m_windowManager, &status, WNOHANG) == m_windowManager) {
                m_windowManager = -1;
                return true;
            }
            return !WindowManagerName(m_name).empty();
        },
        kSlowDeadline, std::chrono::milliseconds(50));
    // A manager that merely timed out is still running here; its pid stays in m_windowManager for
    // the destructor to end.
    if (!managing || m_windowManager < 0) {
        error = executable + " does not manage " + m_name + ": " + WindowManagerOutput();
        return false;
    }
    return true;
}

std::string cOwnDisplay::WindowManagerOutput() const {
    return m_windowManagerLog.empty() ? std::string() : cTempFolder::ReadFile(m_windowManagerLog);
}

std::string WindowManagerName(const std::string& displayName) {
    XSetErrorHandler(IgnoreErrors);
    Display* display = XOpenDisplay(displayName.c_str());
    if (!display)
        return std::string();
    std::string name;
    // The check window names itself as the root names it, as long as the manager that set it runs.
    const Window check = WindowProperty(display, DefaultRootWindow(display), "_NET_SUPPORTING_WM_CHECK");
    if (check && WindowProperty(display, check, "_NET_SUPPORTING_WM_CHECK") == check) {
        const Atom property = XInternAtom(display, "_NET_WM_NAME", True);
        const Atom utf8 = XInternAtom(display, "UTF8_STRING", True);
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        if (property != None &&
            XGetWindowProperty(display, check, property, 0, 256, False, utf8, &type, &format, &count, &after,
                               &data) == Success &&
            data) {
            if (format == 8)
                name.assign(reinterpret_cast<const char*>(data), count);
            XFree(data);
        }
        // A manager that set a check window but no readable name still counts as managing, so it
        // gets a placeholder: an empty result means that there is none.
        if (name.empty())
            name = "?";
    }
    XCloseDisplay(display);
    return name;
}

} // namespace test
