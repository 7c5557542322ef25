#pragma once
// An X server of a test's own (Xvfb on a display number it picks itself), for a test that changes what the
// shared display of the suite must keep as it is: its keyboard layout, its screen size, a window manager.
// Whatever it started is stopped when it goes.

#include <sys/types.h>

#include <string>

namespace test {

class cOwnDisplay {
public:
    cOwnDisplay() = default;
    ~cOwnDisplay();
    cOwnDisplay(const cOwnDisplay&) = delete;
    cOwnDisplay& operator=(const cOwnDisplay&) = delete;

    // Starts Xvfb with one screen of that size; the display's name (":N"), "" with the reason in `error`.
    std::string Start(int width, int height, std::string& error);
    // Starts the window manager (an executable found on the PATH, such as "openbox") on the display and
    // waits until it manages it (it names itself on the root window); false with the reason in `error`.
    bool StartWindowManager(const std::string& executable, std::string& error);
    // What the window manager printed, for a failure message.
    std::string WindowManagerOutput() const;

    const std::string& Name() const { return m_name; }

private:
    pid_t m_server = -1;
    pid_t m_windowManager = -1;
    std::string m_name;
    std::string m_windowManagerLog;
};

// The name the running window manager gives itself on the display's root window (_NET_SUPPORTING_WM_CHECK's
// window, its _NET_WM_NAME), "" when none manages the display.
std::string WindowManagerName(const std::string& display);

} // namespace test
