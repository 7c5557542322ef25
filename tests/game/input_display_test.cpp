// labels: display
// Real key and mouse events, sent to the running program through the X server, arrive in the input slots
// (seen through the program's input trace).
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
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

class cProgram {
public:
    ~cProgram() { Stop(); }

    bool Start(const std::string& binary, const std::string& folder) {
        int fds[2];
        if (pipe(fds) != 0)
            return false;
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

    // Reads the trace until the line appears; false when the program ended or nothing came for long.
    bool WaitForLine(const std::string& line, int seconds = 20) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        for (;;) {
            size_t end;
            while ((end = m_buffer.find('\n')) != std::string::npos) {
                std::string got = m_buffer.substr(0, end);
                m_buffer.erase(0, end + 1);
                m_lines.push_back(got);
                if (got == line)
                    return true;
            }
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            pollfd entry{m_out, POLLIN, 0};
            if (poll(&entry, 1, 200) > 0) {
                char chunk[512];
                ssize_t n = read(m_out, chunk, sizeof chunk);
                if (n <= 0)
                    return false;
                m_buffer.append(chunk, static_cast<size_t>(n));
            }
        }
    }

    // Asks it to end as a desktop would; true when it ended by itself with code 0.
    bool Stop() {
        if (m_pid <= 0)
            return false;
        kill(m_pid, SIGTERM);
        int status = 0;
        bool ended = false;
        for (int i = 0; i < 200 && !ended; ++i) {
            ended = waitpid(m_pid, &status, WNOHANG) == m_pid;
            if (!ended)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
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
        for (const std::string& line : m_lines)
            all += line + "\n";
        return all;
    }

private:
    pid_t m_pid = -1;
    int m_out = -1;
    std::string m_buffer;
    std::vector<std::string> m_lines;
};

TEST(InputDisplay, RealKeysAndClicksReachTheInputSlots) {
    const char* display = std::getenv("ZT_TEST_DISPLAY");
    if (!display || !*display)
        GTEST_SKIP() << "no test display";
    if (Shell("command -v xdotool").empty())
        GTEST_SKIP() << "xdotool is not installed";
    setenv("DISPLAY", display, 1);
    const char* binaryDir = std::getenv("ZT_BINARY_DIR");
    ASSERT_NE(binaryDir, nullptr);

    char folderTemplate[] = "/tmp/zt_input_XXXXXX";
    ASSERT_NE(mkdtemp(folderTemplate), nullptr);
    std::string folder = folderTemplate;

    {
        cProgram program;
        ASSERT_TRUE(program.Start(std::string(binaryDir) + "/zt", folder));
        std::string window;
        for (int i = 0; i < 100 && window.empty(); ++i) {
            window = Shell("xdotool search --pid " + std::to_string(program.GetPid()) +
                           " --name '^Loading\\.\\.\\.$' 2>/dev/null | head -n 1");
            while (!window.empty() && (window.back() == '\n' || window.back() == '\r'))
                window.pop_back();
            if (window.empty())
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        ASSERT_FALSE(window.empty()) << "the window never appeared";
        ASSERT_TRUE(program.WaitForLine("input: ready")) << program.Seen();

        // Keys go to the focused window; without a window manager we give it the focus ourselves. The
        // focus change reaches the program some time after xdotool returns, and input read before it is
        // refused, so the first click is repeated until one is seen.
        bool clicked = false;
        for (int attempt = 0; attempt < 10 && !clicked; ++attempt) {
            Shell("xdotool windowraise " + window);
            Shell("xdotool windowfocus --sync " + window);
            Shell("xdotool mousemove --window " + window + " 100 120");
            Shell("xdotool click 1");
            clicked = program.WaitForLine("input: button 0 down at 100 120", 3);
        }
        EXPECT_TRUE(clicked) << program.Seen();
        Shell("xdotool click 3");
        EXPECT_TRUE(program.WaitForLine("input: button 1 down at 100 120")) << program.Seen();

        // Held long enough for a frame to see it: the keyboard reports what is down, it latches nothing.
        Shell("xdotool keydown a sleep 0.2 keyup a");
        EXPECT_TRUE(program.WaitForLine("input: key 0x1e down")) << program.Seen();
        EXPECT_TRUE(program.WaitForLine("input: text a")) << program.Seen();
        EXPECT_TRUE(program.WaitForLine("input: key 0x1e up")) << program.Seen();
        Shell("xdotool keydown shift keydown b sleep 0.2 keyup b keyup shift");
        EXPECT_TRUE(program.WaitForLine("input: key 0x2a down")) << program.Seen();
        EXPECT_TRUE(program.WaitForLine("input: text B")) << program.Seen();
        Shell("xdotool keydown KP_Enter sleep 0.2 keyup KP_Enter");
        EXPECT_TRUE(program.WaitForLine("input: key 0x9c down")) << program.Seen();
        Shell("xdotool click 5");
        EXPECT_TRUE(program.WaitForLine("input: wheel -120")) << program.Seen();

        EXPECT_TRUE(program.Stop()) << "ends cleanly when asked";
    }
    Shell("rm -rf '" + folder + "'");
}

} // namespace
