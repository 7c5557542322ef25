// Typed text on a German keyboard, on the real SDL backend: the X server of the test's own gets the layout,
// xdotool types on it, and the program's input trace shows the characters the layout made.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

std::string Shell(const std::string& command) {
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        while (fgets(buffer, sizeof buffer, pipe))
            out += buffer;
        pclose(pipe);
    }
    return out;
}

// The game with its input trace on, read line by line; asked to end when the test is done.
class cTracedGame {
public:
    ~cTracedGame() { Stop(); }

    bool Start(const std::string& folder) {
        const char* binaryDir = std::getenv("ZT_BINARY_DIR");
        int fds[2];
        if (!binaryDir || pipe(fds) != 0)
            return false;
        std::string binary = std::string(binaryDir) + "/zt";
        m_pid = fork();
        if (m_pid == 0) {
            dup2(fds[1], STDOUT_FILENO);
            close(fds[0]);
            close(fds[1]);
            if (chdir(folder.c_str()) != 0)
                _exit(127);
            unsetenv("ZT_PLATFORM");
            setenv("ZT_INPUT_TRACE", "1", 1);
            setenv("XDG_RUNTIME_DIR", folder.c_str(), 1); // its own single-instance lock
            execl(binary.c_str(), binary.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        m_out = fds[0];
        return m_pid > 0;
    }

    // True once the line has come; false when the program ended or the deadline passed first.
    bool WaitForLine(const std::string& line, int seconds = 120) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        for (;;) {
            for (size_t end; (end = m_pending.find('\n')) != std::string::npos;) {
                m_seen.push_back(m_pending.substr(0, end));
                m_pending.erase(0, end + 1);
                if (m_seen.back() == line)
                    return true;
            }
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            pollfd entry{m_out, POLLIN, 0};
            if (poll(&entry, 1, 200) <= 0)
                continue;
            char chunk[512];
            ssize_t n = read(m_out, chunk, sizeof chunk);
            if (n <= 0)
                return false; // the program ended
            m_pending.append(chunk, static_cast<size_t>(n));
        }
    }

    // Asks it to end as a desktop would; true when it ended by itself with code 0.
    bool Stop() {
        if (m_pid <= 0)
            return false;
        kill(m_pid, SIGTERM);
        int status = 0;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        bool ended = false;
        while (!(ended = waitpid(m_pid, &status, WNOHANG) == m_pid) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (!ended) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, &status, 0);
        }
        m_pid = -1;
        close(m_out);
        return ended && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

    pid_t GetPid() const { return m_pid; }

    std::string Seen() const {
        std::string all;
        for (const std::string& line : m_seen)
            all += line + "\n";
        return all;
    }

private:
    pid_t m_pid = -1;
    int m_out = -1;
    std::string m_pending;
    std::vector<std::string> m_seen;
};

class cOwnXServer {
public:
    ~cOwnXServer() {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
    }

    // Starts Xvfb on a display number it picks itself; "" when it could not start.
    std::string Start() {
        int fds[2];
        if (pipe(fds) != 0)
            return std::string();
        m_pid = fork();
        if (m_pid == 0) {
            close(fds[0]);
            int quiet = open("/dev/null", O_WRONLY);
            if (quiet >= 0)
                dup2(quiet, STDERR_FILENO);
            std::string fd = std::to_string(fds[1]);
            // Without -noreset the server starts afresh, keyboard layout and all, whenever its last
            // client leaves: the layout set before the program connects would be lost.
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
                   "-noreset", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        std::string number;
        pollfd entry{fds[0], POLLIN, 0};
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (number.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
            if (poll(&entry, 1, 200) <= 0)
                continue;
            char chunk[32];
            ssize_t n = read(fds[0], chunk, sizeof chunk);
            if (n <= 0)
                break;
            number.append(chunk, static_cast<size_t>(n));
        }
        close(fds[0]);
        while (!number.empty() && (number.back() == '\n' || number.back() == '\r'))
            number.pop_back();
        return number.empty() ? std::string() : ":" + number;
    }

private:
    pid_t m_pid = -1;
};

// Starts the game in the folder and waits for its window on the current display; "" when it never came.
std::string StartAndWait(cTracedGame& program, const std::string& folder) {
    if (!program.Start(folder))
        return std::string();
    std::string window;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (window.empty() && std::chrono::steady_clock::now() < deadline) {
        window = Shell("xdotool search --pid " + std::to_string(program.GetPid()) +
                       " --name '^Loading\\.\\.\\.$' 2>/dev/null | head -n 1");
        while (!window.empty() && (window.back() == '\n' || window.back() == '\r'))
            window.pop_back();
        if (window.empty())
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return window;
}

TEST(KeyboardLayout, TypedTextIsWhatTheLayoutMakes) {
    if (Shell("command -v Xvfb").empty() || Shell("command -v xdotool").empty() ||
        Shell("command -v setxkbmap").empty())
        GTEST_SKIP() << "Xvfb, xdotool or setxkbmap is not installed";
    cOwnXServer server;
    std::string display = server.Start();
    ASSERT_FALSE(display.empty()) << "Xvfb did not start";
    setenv("DISPLAY", display.c_str(), 1);
    // A German keyboard: Y and Z trade places, Shift+2 types a double quote, AltGr+Q the at sign.
    ASSERT_EQ(std::system(("setxkbmap -display " + display + " de").c_str()), 0);

    char folderTemplate[] = "/tmp/zt_layout_XXXXXX";
    ASSERT_NE(mkdtemp(folderTemplate), nullptr);
    std::string folder = folderTemplate;
    {
        cTracedGame program;
        std::string window = StartAndWait(program, folder);
        ASSERT_FALSE(window.empty()) << "the window never appeared";
        ASSERT_TRUE(program.WaitForLine("input: ready")) << program.Seen();
        // Without a window manager the test gives the window the focus; keys typed before the focus
        // arrived are not seen, so the first key is typed again until it is.
        bool focused = false;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        while (!focused && std::chrono::steady_clock::now() < deadline) {
            Shell("xdotool windowfocus --sync " + window);
            Shell("xdotool keydown a sleep 0.2 keyup a");
            focused = program.WaitForLine("input: text a", 3);
        }
        ASSERT_TRUE(focused) << program.Seen();

        const struct {
            const char* keys; // xdotool key names, pressed in order and released in reverse
            const char* key;  // the trace line of the key that types (null: not checked)
            const char* text; // null: types nothing to wait for
        } cases[] = {
            {"shift 2", "input: key 0x03 down", "input: text \""},
            {"ISO_Level3_Shift q", "input: key 0x10 down", "input: text @"},
            {"y", "input: key 0x2c down", "input: text y"}, // where a US keyboard has Z
            {"shift z", "input: key 0x15 down", "input: text Z"},
            {"odiaeresis", "input: key 0x27 down", "input: text \u00f6"},
            {"shift odiaeresis", "input: key 0x27 down", "input: text \u00d6"},
            {"ssharp", "input: key 0x0c down", "input: text \u00df"},
            {"ISO_Level3_Shift e", "input: key 0x12 down", "input: text \u20ac"},
            // A dead key types nothing by itself; the next key types the composed letter.
            {"dead_circumflex", nullptr, nullptr},
            {"e", "input: key 0x12 down", "input: text \u00ea"},
        };
        for (const auto& c : cases) {
            std::vector<std::string> keys;
            std::istringstream names(c.keys);
            for (std::string name; names >> name;)
                keys.push_back(name);
            std::string command = "xdotool";
            for (const std::string& key : keys)
                command += " keydown " + key;
            command += " sleep 0.2";
            for (auto key = keys.rbegin(); key != keys.rend(); ++key)
                command += " keyup " + *key;
            Shell(command);
            if (c.key) {
                EXPECT_TRUE(program.WaitForLine(c.key)) << c.keys << "\n" << program.Seen();
            }
            if (c.text) {
                EXPECT_TRUE(program.WaitForLine(c.text)) << c.keys << "\n" << program.Seen();
            }
        }
        EXPECT_TRUE(program.Stop()) << "ends cleanly when asked";
    }
    Shell("rm -rf '" + folder + "'");
}

} // namespace
